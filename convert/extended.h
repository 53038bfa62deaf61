// SPDX-License-Identifier: MIT
// Checked extended-precision arithmetic.
//
// Every value of the calculation is computed in the x87 80-bit extended format (64-bit
// significand, round to nearest, ties to even). The calculator treats an invalid operation, a
// division by zero and an overflow as failures of the operation that caused them, while
// underflow, denormal operands and inexact results pass silently. Rounding an extended value to
// a double is itself such an operation: 1e400L fits an extended value but overflows a double.
//
// The hardware keeps every fault masked. Each operation below is one short x87 instruction
// sequence that loads the program's own control word (all faults masked, 64-bit precision,
// nearest rounding), clears the sticky flags, runs the instruction, reads the status word, clears
// the flags again and puts the caller's control word back. Nothing leaks to other code: no flag
// stays set (after a FlagScope's end, for the operations inside it) and the caller never sees
// another control word. Because the operations are asm
// statements, the compiler can neither fold them into constants, fuse them, nor reorder them
// across the flag reads, so -O0 and -O3 give the same bits.
//
//   ext::Div(1.0L, 0.0L)          throws EZeroDivide("Floating point division by zero")
//   ext::Div(0.0L, 0.0L)          throws EInvalidOp("Invalid floating point operation")
//   ext::ToDouble(1e400L)         throws EOverflow("Floating point overflow")
//   ext::ToDouble(1e-400L) == 0.0 underflow is silent
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "convert/extended_bits.h"

// Where the x87 unit is absent, or with DISCALC_EMULATED_EXTENDED on x86 too, the values are
// SoftExtended: the same 80-bit format and the same operations, computed with GNU MPFR
// (convert/soft_extended.h), bit for bit and flag for flag those of the x87 unit.
#if defined(DISCALC_EMULATED_EXTENDED) || !(defined(__x86_64__) || defined(__i386__))
#define DISCALC_SOFT_EXTENDED 1
#include "convert/soft_extended.h"
#else
#define DISCALC_SOFT_EXTENDED 0
#endif

namespace discalc {

#if DISCALC_SOFT_EXTENDED

using Extended = SoftExtended;

inline constexpr ExtendedBits BitsOf(Extended x) noexcept { return x.Bits(); }

inline constexpr Extended FromBits(std::uint64_t significand,
                                   std::uint16_t sign_exponent) noexcept {
  return SoftExtended::FromBits(significand, sign_exponent);
}

#else

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the x87 80-bit extended format (x86 long double)");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384);

// The ten bytes of the value as the x87 unit stores them, then the padding of a long double.
inline ExtendedBits BitsOf(Extended x) noexcept {
  ExtendedBits bits;
  std::memcpy(&bits.significand, &x, sizeof bits.significand);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8,
              sizeof bits.sign_exponent);
  return bits;
}

inline constexpr Extended FromBits(std::uint64_t significand,
                                   std::uint16_t sign_exponent) noexcept {
  struct Layout {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    unsigned char padding[sizeof(Extended) - 10];
  };
  static_assert(sizeof(Layout) == sizeof(Extended));
  return std::bit_cast<Extended>(Layout{significand, sign_exponent, {}});
}

#endif

namespace ext {

// x87 status-word fault bits.
enum FpFlag : std::uint16_t {
  kInvalid = 0x01,
  kDenormal = 0x02,
  kZeroDivide = 0x04,
  kOverflow = 0x08,
  kUnderflow = 0x10,
  kInexact = 0x20,
  kAllFlags = 0x3F,
};

// The faults that the calculator's control word (1332 hexadecimal) leaves unmasked.
inline constexpr std::uint16_t kUnmaskedFaults = kInvalid | kZeroDivide | kOverflow;

// A stretch of calculation that leaves the masked flags standing between its operations.
//
// Clearing the sticky flags is the dearest part of an operation: fnclex takes about twenty
// nanoseconds, and the next instruction that sets the inexact flag anew, nearly every one,
// another twenty-five, where the instruction alone takes a few. Inside a scope the operations
// below clear nothing after themselves: each checked or quiet one reads the status word first and
// clears it only when an unmasked fault stands (left by other code, or by an operation before
// it), and the scope's end clears every flag once. The results and the failures raised are those
// of the operations outside a scope; only the masked bits (inexact, underflow, denormal) that a
// quiet operation reports may include those of the operations before it in the scope. Scopes
// nest (the outermost one clears) and belong to the thread that opens them.
//
//   {
//     ext::FlagScope scope;
//     const Extended x = ext::Div(a, b);  // may throw as ever; the scope still clears the flags
//   }
//   // ext::PendingFlags() == 0 again
class FlagScope {
 public:
  FlagScope() noexcept;
  ~FlagScope();
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
};

// Quiet operations: the result as the masked hardware gives it (inf, NaN, zero or subnormal),
// with the fault bits of the operation OR-ed into `flags`. They never throw.
namespace quiet {
Extended Add(Extended a, Extended b, std::uint16_t& flags) noexcept;
Extended Sub(Extended a, Extended b, std::uint16_t& flags) noexcept;
Extended Mul(Extended a, Extended b, std::uint16_t& flags) noexcept;
Extended Div(Extended a, Extended b, std::uint16_t& flags) noexcept;
// Rounds to an integral value, to nearest with ties to even (frndint).
Extended RoundToIntegral(Extended a, std::uint16_t& flags) noexcept;
double ToDouble(Extended a, std::uint16_t& flags) noexcept;
}  // namespace quiet

// Unchecked operations: the quiet ones for a caller that has no use for the flags (only inexact
// can arise), with the same results. They skip the status-word read: on the x87 unit the first
// read after an operation has newly set a flag (nearly every inexact result) costs about a
// hundred cycles, more than the instruction itself. The sticky flags are cleared after the
// instruction, so none stays set.
namespace unchecked {
Extended Mul(Extended a, Extended b) noexcept;
Extended RoundToIntegral(Extended a) noexcept;
// The double nearest to `a` (an infinity past the largest), for a caller that checks the result.
#if DISCALC_SOFT_EXTENDED
double ToDouble(Extended a) noexcept;
#else
inline double ToDouble(Extended a) noexcept { return static_cast<double>(a); }
#endif
}  // namespace unchecked

// Raises the failure kind of the first unmasked fault in `flags` (invalid operation first, then
// division by zero, then overflow); returns when there is none.
void RaiseFaults(std::uint16_t flags);

// Checked operations: each raises EInvalidOp, EZeroDivide or EOverflow at the operation.
Extended Add(Extended a, Extended b);
Extended Sub(Extended a, Extended b);
Extended Mul(Extended a, Extended b);
Extended Div(Extended a, Extended b);
double ToDouble(Extended a);

// The classes of a value, from its bits alone, so that classifying sets no flag. As the x87
// unit takes them, the encodings that it refuses as operands (unnormals, pseudo-NaNs and
// pseudo-infinities) count as NaNs; the denormals and pseudo-denormals as finite.
inline bool IsInf(Extended x) noexcept {
  const ExtendedBits b = BitsOf(x);
  return b.ExponentField() == ExtendedBits::kExponentMask &&
         b.significand == ExtendedBits::kIntegerBit;
}
inline bool IsNan(Extended x) noexcept {
  const ExtendedBits b = BitsOf(x);
  const int field = b.ExponentField();
  const bool integer_bit = (b.significand & ExtendedBits::kIntegerBit) != 0;
  if (field == ExtendedBits::kExponentMask) return b.significand != ExtendedBits::kIntegerBit;
  return field != 0 && !integer_bit;
}
inline bool IsFinite(Extended x) noexcept { return !IsInf(x) && !IsNan(x); }
inline bool SignBit(Extended x) noexcept { return BitsOf(x).Negative(); }

// The value as the machine's long double (exact where that has 64 bits or more and the x87 range:
// x86, IEEE quad), for tests and harnesses that check a result against an estimate of their own.
// The calculation never uses it.
long double ToLongDouble(Extended x) noexcept;

// The x87 status word's fault bits as they stand; for tests that check nothing leaked.
std::uint16_t PendingFlags() noexcept;
// The x87 control word as it stands; for tests that check nothing leaked.
std::uint16_t ControlWord() noexcept;

}  // namespace ext
}  // namespace discalc
