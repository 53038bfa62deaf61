// SPDX-License-Identifier: MIT

#include "convert/extended.h"

#include "convert/failures.h"

#include <cmath>
#include <limits>

namespace discalc::ext {

#if !DISCALC_SOFT_EXTENDED

namespace {

// All six faults masked, 64-bit precision control, round to nearest.
constexpr std::uint16_t kCalcControlWord = 0x037F;

// How many FlagScopes are open on this thread. Initial-exec where the libraries are linked into
// the programs themselves: the count is one load at a fixed offset from the thread pointer. Code
// built for a shared object as well (the Python module) takes the default model, which a module
// loaded at run time needs, and which the linker turns into the same offset in the programs.
#if defined(__PIC__) && !defined(__PIE__)
thread_local int flag_scopes = 0;
#else
thread_local int flag_scopes __attribute__((tls_model("initial-exec"))) = 0;
#endif

// Each sequence: save the caller's control word, load ours, clear the sticky flags, run the
// instruction, read the status word, clear the flags, restore the caller's control word; `clear`
// is "fnclex" for the clearing sequence and empty for the one inside a FlagScope.
//
// Inside a scope the status word read after the instruction holds the flags that stood before it
// as well. Where it shows no unmasked fault, the instruction raised none. Where it shows one, the
// fault may have stood before (left by other code: a comparison with a NaN, a long double rounded
// to a double), so the clearing sequence runs the instruction again, which on the same operands
// gives the same result, and tells its own faults exactly.
#define DISCALC_X87_CLEAR "fnclex\n\t"
#define DISCALC_X87_KEEP ""

// With both operands on the register stack, b in st(0) and a in st(1), the AT&T forms
// fsubrp/fdivrp compute st(1) op st(0), that is a - b and a / b, and pop.
#define DISCALC_X87_BINARY_SEQUENCE(insn, clear) \
  asm volatile(                                  \
      "fnstcw %2\n\t"                            \
      "fldcw %5\n\t" clear insn                  \
      "\n\t"                                     \
      "fnstsw %w1\n\t" clear "fldcw %2"          \
      : "=t"(r), "=a"(sw), "=m"(saved)           \
      : "0"(b), "u"(a), "m"(kCalcControlWord)    \
      : "st(1)")

#define DISCALC_X87_BINARY(insn)                                \
  Extended r;                                                   \
  std::uint16_t sw;                                             \
  std::uint16_t saved;                                          \
  if (flag_scopes != 0) {                                       \
    DISCALC_X87_BINARY_SEQUENCE(insn, DISCALC_X87_KEEP);        \
    if ((sw & kUnmaskedFaults) != 0) {                          \
      DISCALC_X87_BINARY_SEQUENCE(insn, DISCALC_X87_CLEAR);     \
    }                                                           \
  } else {                                                      \
    DISCALC_X87_BINARY_SEQUENCE(insn, DISCALC_X87_CLEAR);       \
  }                                                             \
  flags = static_cast<std::uint16_t>(flags | (sw & kAllFlags)); \
  return r

#define DISCALC_X87_ROUND(clear)        \
  asm volatile(                         \
      "fnstcw %2\n\t"                   \
      "fldcw %4\n\t" clear              \
      "frndint\n\t"                     \
      "fnstsw %w1\n\t" clear "fldcw %2" \
      : "=t"(r), "=a"(sw), "=m"(saved)  \
      : "0"(a), "m"(kCalcControlWord))

#define DISCALC_X87_TO_DOUBLE(clear)    \
  asm volatile(                         \
      "fnstcw %2\n\t"                   \
      "fldcw %4\n\t" clear              \
      "fstpl %0\n\t"                    \
      "fnstsw %w1\n\t" clear "fldcw %2" \
      : "=m"(d), "=a"(sw), "=m"(saved)  \
      : "t"(a), "m"(kCalcControlWord)   \
      : "st")

}  // namespace

FlagScope::FlagScope() noexcept { ++flag_scopes; }

FlagScope::~FlagScope() {
  if (--flag_scopes == 0) asm volatile("fnclex");
}

namespace quiet {

Extended Add(Extended a, Extended b, std::uint16_t& flags) noexcept { DISCALC_X87_BINARY("faddp"); }

Extended Sub(Extended a, Extended b, std::uint16_t& flags) noexcept {
  DISCALC_X87_BINARY("fsubrp");
}

Extended Mul(Extended a, Extended b, std::uint16_t& flags) noexcept { DISCALC_X87_BINARY("fmulp"); }

Extended Div(Extended a, Extended b, std::uint16_t& flags) noexcept {
  DISCALC_X87_BINARY("fdivrp");
}

Extended RoundToIntegral(Extended a, std::uint16_t& flags) noexcept {
  Extended r;
  std::uint16_t sw;
  std::uint16_t saved;
  if (flag_scopes != 0) {
    DISCALC_X87_ROUND(DISCALC_X87_KEEP);
    if ((sw & kUnmaskedFaults) != 0) DISCALC_X87_ROUND(DISCALC_X87_CLEAR);
  } else {
    DISCALC_X87_ROUND(DISCALC_X87_CLEAR);
  }
  flags = static_cast<std::uint16_t>(flags | (sw & kAllFlags));
  return r;
}

double ToDouble(Extended a, std::uint16_t& flags) noexcept {
  double d;
  std::uint16_t sw;
  std::uint16_t saved;
  if (flag_scopes != 0) {
    DISCALC_X87_TO_DOUBLE(DISCALC_X87_KEEP);
    if ((sw & kUnmaskedFaults) != 0) DISCALC_X87_TO_DOUBLE(DISCALC_X87_CLEAR);
  } else {
    DISCALC_X87_TO_DOUBLE(DISCALC_X87_CLEAR);
  }
  flags = static_cast<std::uint16_t>(flags | (sw & kAllFlags));
  return d;
}

}  // namespace quiet

namespace unchecked {

// No status word is read: inside a FlagScope nothing needs clearing before, and what the
// instruction sets stands until the scope ends or the next operation that reads the word.
#define DISCALC_X87_UNCHECKED_MUL(clear)      \
  asm volatile(                               \
      "fnstcw %1\n\t"                         \
      "fldcw %4\n\t"                          \
      "fmulp\n\t" clear "fldcw %1"            \
      : "=t"(r), "=m"(saved)                  \
      : "0"(b), "u"(a), "m"(kCalcControlWord) \
      : "st(1)")

#define DISCALC_X87_UNCHECKED_ROUND(clear) \
  asm volatile(                            \
      "fnstcw %1\n\t"                      \
      "fldcw %3\n\t"                       \
      "frndint\n\t" clear "fldcw %1"       \
      : "=t"(r), "=m"(saved)               \
      : "0"(a), "m"(kCalcControlWord))

Extended Mul(Extended a, Extended b) noexcept {
  Extended r;
  std::uint16_t saved;
  if (flag_scopes != 0) {
    DISCALC_X87_UNCHECKED_MUL(DISCALC_X87_KEEP);
  } else {
    DISCALC_X87_UNCHECKED_MUL(DISCALC_X87_CLEAR);
  }
  return r;
}

Extended RoundToIntegral(Extended a) noexcept {
  Extended r;
  std::uint16_t saved;
  if (flag_scopes != 0) {
    DISCALC_X87_UNCHECKED_ROUND(DISCALC_X87_KEEP);
  } else {
    DISCALC_X87_UNCHECKED_ROUND(DISCALC_X87_CLEAR);
  }
  return r;
}

}  // namespace unchecked

std::uint16_t PendingFlags() noexcept {
  std::uint16_t sw;
  asm volatile("fnstsw %w0" : "=a"(sw));
  return static_cast<std::uint16_t>(sw & kAllFlags);
}

std::uint16_t ControlWord() noexcept {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

#endif

#if DISCALC_SOFT_EXTENDED

// Without an x87 unit nothing stands between operations: every operation reports its own
// flags, and a scope has nothing to clear.
FlagScope::FlagScope() noexcept = default;
FlagScope::~FlagScope() = default;

namespace quiet {
Extended Add(Extended a, Extended b, std::uint16_t& flags) noexcept {
  return soft::Add(a, b, flags);
}
Extended Sub(Extended a, Extended b, std::uint16_t& flags) noexcept {
  return soft::Sub(a, b, flags);
}
Extended Mul(Extended a, Extended b, std::uint16_t& flags) noexcept {
  return soft::Mul(a, b, flags);
}
Extended Div(Extended a, Extended b, std::uint16_t& flags) noexcept {
  return soft::Div(a, b, flags);
}
Extended RoundToIntegral(Extended a, std::uint16_t& flags) noexcept {
  return soft::RoundToIntegral(a, flags);
}
double ToDouble(Extended a, std::uint16_t& flags) noexcept { return soft::ToDouble(a, flags); }
}  // namespace quiet

namespace unchecked {
Extended Mul(Extended a, Extended b) noexcept {
  std::uint16_t flags = 0;
  return soft::Mul(a, b, flags);
}
Extended RoundToIntegral(Extended a) noexcept {
  std::uint16_t flags = 0;
  return soft::RoundToIntegral(a, flags);
}
double ToDouble(Extended a) noexcept {
  std::uint16_t flags = 0;
  return soft::ToDouble(a, flags);
}
}  // namespace unchecked

std::uint16_t PendingFlags() noexcept { return 0; }

std::uint16_t ControlWord() noexcept { return 0x037F; }

#endif

long double ToLongDouble(Extended x) noexcept {
#if DISCALC_SOFT_EXTENDED
  if (IsNan(x)) return std::numeric_limits<long double>::quiet_NaN();
  const ExtendedBits bits = BitsOf(x);
  const long double sign = bits.Negative() ? -1.0L : 1.0L;
  if (IsInf(x)) return sign * std::numeric_limits<long double>::infinity();
  const int field = bits.ExponentField() == 0 ? 1 : bits.ExponentField();  // a denormal's too
  return sign *
         std::ldexp(static_cast<long double>(bits.significand), field - ExtendedBits::kBias - 63);
#else
  return x;
#endif
}

void RaiseFaults(std::uint16_t flags) {
  if ((flags & kUnmaskedFaults) == 0) return;
  if (flags & kInvalid) RaiseInvalidOp();
  if (flags & kZeroDivide) RaiseZeroDivide();
  RaiseOverflow();
}

namespace {
template <typename Op>
Extended Checked(Op op, Extended a, Extended b) {
  std::uint16_t flags = 0;
  Extended r = op(a, b, flags);
  RaiseFaults(flags);
  return r;
}
}  // namespace

Extended Add(Extended a, Extended b) { return Checked(quiet::Add, a, b); }
Extended Sub(Extended a, Extended b) { return Checked(quiet::Sub, a, b); }
Extended Mul(Extended a, Extended b) { return Checked(quiet::Mul, a, b); }
Extended Div(Extended a, Extended b) { return Checked(quiet::Div, a, b); }

double ToDouble(Extended a) {
  std::uint16_t flags = 0;
  double d = quiet::ToDouble(a, flags);
  RaiseFaults(flags);
  return d;
}

}  // namespace discalc::ext
