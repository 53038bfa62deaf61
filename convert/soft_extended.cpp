// SPDX-License-Identifier: MIT

#include "convert/soft_extended.h"

#include <gmp.h>
#include <mpfr.h>

#include <climits>

namespace discalc::soft {
namespace {

using Bits = ExtendedBits;

// MPFR's exponent e means a value 0.1xxx * 2^e, so the x87 extended range is: the least normal
// 2^-16382 has e = -16381, the least denormal 2^-16445 has e = -16444, and the largest finite
// value lies below 2^16384, e = 16384. The double: -1021, -1073 and 1024.
struct Format {
  mpfr_prec_t precision;
  mpfr_exp_t least_normal;
  mpfr_exp_t least_denormal;
  mpfr_exp_t largest;
};
constexpr Format kExtended{64, -16381, -16444, 16384};
constexpr Format kDouble{53, -1021, -1073, 1024};

// The x87 unit's default NaN (the "indefinite"): negative, quiet, no payload.
constexpr SoftExtended kIndefinite = SoftExtended::FromBits(0xC000000000000000u, 0xFFFF);

enum class Kind { kZero, kFinite, kInfinity, kQuietNan, kSignalingNan, kUnsupported };

struct Operand {
  Bits bits;
  Kind kind;
  bool denormal;  // a denormal or a pseudo-denormal: the exponent field 0 and a nonzero significand
};

Operand Classify(SoftExtended x) noexcept {
  const Bits bits = x.Bits();
  const int field = bits.ExponentField();
  const bool integer_bit = (bits.significand & Bits::kIntegerBit) != 0;
  if (field == Bits::kExponentMask) {
    if (!integer_bit) return {bits, Kind::kUnsupported, false};  // pseudo-infinity or pseudo-NaN
    if (bits.significand == Bits::kIntegerBit) return {bits, Kind::kInfinity, false};
    return {bits, (bits.significand & Bits::kQuietBit) != 0 ? Kind::kQuietNan : Kind::kSignalingNan,
            false};
  }
  if (field == 0) {
    if (bits.significand == 0) return {bits, Kind::kZero, false};
    return {bits, Kind::kFinite, true};
  }
  if (!integer_bit) return {bits, Kind::kUnsupported, false};  // an unnormal
  return {bits, Kind::kFinite, false};
}

bool IsNan(const Operand& x) noexcept {
  return x.kind == Kind::kQuietNan || x.kind == Kind::kSignalingNan;
}

SoftExtended Quieted(const Bits& bits) noexcept {
  return SoftExtended::FromBits(bits.significand | Bits::kQuietBit, bits.sign_exponent);
}

// The NaN that a binary operation with a NaN operand gives: a quiet one before a signaling one,
// else the one with the larger significand; with equal significands, the positive one.
SoftExtended ChosenNan(const Operand& a, const Operand& b) noexcept {
  if (!IsNan(b)) return Quieted(a.bits);
  if (!IsNan(a)) return Quieted(b.bits);
  if (a.kind != b.kind) return a.kind == Kind::kQuietNan ? Quieted(a.bits) : Quieted(b.bits);
  const std::uint64_t sa = a.bits.significand | Bits::kQuietBit;
  const std::uint64_t sb = b.bits.significand | Bits::kQuietBit;
  if (sa != sb) return sa > sb ? Quieted(a.bits) : Quieted(b.bits);
  return Quieted(a.bits.Negative() ? b.bits : a.bits);
}

// The MPFR variables of a thread, made once: an operation allocates nothing.
struct Scratch {
  mpfr_t a;
  mpfr_t b;
  mpfr_t r;
  mpfr_t d;  // a double's precision
  Scratch() noexcept {
    mpfr_init2(a, kExtended.precision);
    mpfr_init2(b, kExtended.precision);
    mpfr_init2(r, kExtended.precision);
    mpfr_init2(d, kDouble.precision);
  }
  ~Scratch() {
    mpfr_clear(a);
    mpfr_clear(b);
    mpfr_clear(r);
    mpfr_clear(d);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

Scratch& ThreadScratch() noexcept {
  thread_local Scratch scratch;
  return scratch;
}

// MPFR's widest exponent range for a stretch of computation, and the caller's back after it.
class WideRange {
 public:
  WideRange() noexcept : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  ~WideRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  WideRange(const WideRange&) = delete;
  WideRange& operator=(const WideRange&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

// The exact value of a zero, finite or infinite operand.
void Load(mpfr_t m, const Operand& x) noexcept {
  const bool negative = x.bits.Negative();
  if (x.kind == Kind::kInfinity) {
    mpfr_set_inf(m, negative ? -1 : 1);
    return;
  }
  if (x.kind == Kind::kZero) {
    mpfr_set_zero(m, negative ? -1 : 1);
    return;
  }
  // A (pseudo-)denormal has the exponent of the least normal value.
  const int field = x.bits.ExponentField() == 0 ? 1 : x.bits.ExponentField();
  mpfr_set_uj_2exp(m, x.bits.significand, field - Bits::kBias - 63, MPFR_RNDN);  // exact
  if (negative) mpfr_neg(m, m, MPFR_RNDN);
}

// `r`, the result rounded to the format's precision with an unbounded exponent and `ternary` its
// sign of error, brought into the format's range as the x87 unit does: past the largest value an
// infinity, with overflow and inexact; below the least normal value (tiny after rounding)
// rounded again, once, to the denormal it falls on, with underflow and inexact where that is not
// exact.
void Settle(mpfr_t r, int ternary, const Format& format, std::uint16_t& flags) noexcept {
  if (!mpfr_regular_p(r)) {
    if (ternary != 0) flags = static_cast<std::uint16_t>(flags | kInexact);
    return;
  }
  const mpfr_exp_t e = mpfr_get_exp(r);
  if (e > format.largest) {
    mpfr_set_inf(r, mpfr_signbit(r) ? -1 : 1);
    flags = static_cast<std::uint16_t>(flags | kOverflow | kInexact);
    return;
  }
  if (e < format.least_normal) {
    const mpfr_exp_t emin = mpfr_get_emin();
    mpfr_set_emin(format.least_denormal);
    ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
    ternary = mpfr_subnormalize(r, ternary, MPFR_RNDN);
    mpfr_set_emin(emin);
    if (ternary != 0) flags = static_cast<std::uint16_t>(flags | kUnderflow | kInexact);
    return;
  }
  if (ternary != 0) flags = static_cast<std::uint16_t>(flags | kInexact);
}

// The extended value of `r`, a zero, an infinity or a value of the extended format.
SoftExtended Store(const mpfr_t r) noexcept {
  const std::uint16_t sign = mpfr_signbit(r) ? Bits::kSignBit : std::uint16_t{0};
  if (mpfr_zero_p(r)) return SoftExtended::FromBits(0, sign);
  if (mpfr_inf_p(r)) {
    return SoftExtended::FromBits(Bits::kIntegerBit, static_cast<std::uint16_t>(sign | 0x7FFFu));
  }
  // The 64 bits of the significand from its limbs, least significant first, most significant bit
  // set; a precision of 64 fills whole limbs of 32 or 64 bits.
  const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(r));
  std::uint64_t significand = 0;
  static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32);
  if constexpr (GMP_NUMB_BITS == 64) {
    significand = limbs[0];
  } else {
    significand = static_cast<std::uint64_t>(limbs[1]) << 32 | limbs[0];
  }
  // r = significand * 2^(e - 64), the extended value significand * 2^(field - 16383 - 63).
  const auto field = static_cast<int>(mpfr_get_exp(r) + Bits::kBias - 1);
  if (field >= 1) {
    return SoftExtended::FromBits(significand, static_cast<std::uint16_t>(sign | field));
  }
  // A denormal: significand * 2^(1 - 16383 - 63), the bits shifted out are zeros.
  return SoftExtended::FromBits(significand >> (1 - field), sign);
}

enum class Op { kAdd, kSub, kMul, kDiv };

SoftExtended Binary(Op op, SoftExtended x, SoftExtended y, std::uint16_t& flags) noexcept {
  const Operand a = Classify(x);
  const Operand b = Classify(y);
  const auto raise = [&flags](std::uint16_t f) { flags = static_cast<std::uint16_t>(flags | f); };
  if (a.kind == Kind::kUnsupported || b.kind == Kind::kUnsupported) {
    raise(kInvalid);
    return kIndefinite;
  }
  if (IsNan(a) || IsNan(b)) {
    if (a.kind == Kind::kSignalingNan || b.kind == Kind::kSignalingNan) raise(kInvalid);
    return ChosenNan(a, b);
  }
  const bool a_inf = a.kind == Kind::kInfinity;
  const bool b_inf = b.kind == Kind::kInfinity;
  const bool a_zero = a.kind == Kind::kZero;
  const bool b_zero = b.kind == Kind::kZero;
  const bool opposite = a.bits.Negative() != b.bits.Negative();
  bool invalid = false;
  switch (op) {
    case Op::kAdd: invalid = a_inf && b_inf && opposite; break;
    case Op::kSub: invalid = a_inf && b_inf && !opposite; break;
    case Op::kMul: invalid = (a_inf && b_zero) || (a_zero && b_inf); break;
    case Op::kDiv: invalid = (a_inf && b_inf) || (a_zero && b_zero); break;
  }
  if (invalid) {
    raise(kInvalid);
    return kIndefinite;
  }
  if (op == Op::kDiv && b_zero && !a_inf) {
    // A finite dividend, denormal or not, over zero: division by zero alone.
    raise(kZeroDivide);
    return SoftExtended::FromBits(
        Bits::kIntegerBit, static_cast<std::uint16_t>((opposite ? Bits::kSignBit : 0) | 0x7FFF));
  }
  if (a.denormal || b.denormal) raise(kDenormal);

  Scratch& s = ThreadScratch();
  const WideRange range;
  Load(s.a, a);
  Load(s.b, b);
  int ternary = 0;
  switch (op) {
    case Op::kAdd: ternary = mpfr_add(s.r, s.a, s.b, MPFR_RNDN); break;
    case Op::kSub: ternary = mpfr_sub(s.r, s.a, s.b, MPFR_RNDN); break;
    case Op::kMul: ternary = mpfr_mul(s.r, s.a, s.b, MPFR_RNDN); break;
    case Op::kDiv: ternary = mpfr_div(s.r, s.a, s.b, MPFR_RNDN); break;
  }
  Settle(s.r, ternary, kExtended, flags);
  return Store(s.r);
}

}  // namespace

SoftExtended Add(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept {
  return Binary(Op::kAdd, a, b, flags);
}
SoftExtended Sub(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept {
  return Binary(Op::kSub, a, b, flags);
}
SoftExtended Mul(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept {
  return Binary(Op::kMul, a, b, flags);
}
SoftExtended Div(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept {
  return Binary(Op::kDiv, a, b, flags);
}

SoftExtended RoundToIntegral(SoftExtended x, std::uint16_t& flags) noexcept {
  const Operand a = Classify(x);
  switch (a.kind) {
    case Kind::kUnsupported:
      flags = static_cast<std::uint16_t>(flags | kInvalid);
      return kIndefinite;
    case Kind::kSignalingNan:
      flags = static_cast<std::uint16_t>(flags | kInvalid);
      return Quieted(a.bits);
    case Kind::kQuietNan:
    case Kind::kInfinity:
    case Kind::kZero: return x;
    case Kind::kFinite: break;
  }
  if (a.denormal) flags = static_cast<std::uint16_t>(flags | kDenormal);
  Scratch& s = ThreadScratch();
  const WideRange range;
  Load(s.a, a);
  const int ternary = mpfr_rint(s.r, s.a, MPFR_RNDN);
  if (ternary != 0) flags = static_cast<std::uint16_t>(flags | kInexact);
  return Store(s.r);
}

double ToDouble(SoftExtended x, std::uint16_t& flags) noexcept {
  const Operand a = Classify(x);
  const std::uint64_t sign = a.bits.Negative() ? std::uint64_t{1} << 63 : 0;
  switch (a.kind) {
    case Kind::kUnsupported:
      flags = static_cast<std::uint16_t>(flags | kInvalid);
      return std::bit_cast<double>(std::uint64_t{0xFFF8000000000000u});
    case Kind::kSignalingNan: flags = static_cast<std::uint16_t>(flags | kInvalid); [[fallthrough]];
    case Kind::kQuietNan: {
      // The payload's top 51 bits, quiet.
      const std::uint64_t fraction =
          ((a.bits.significand & ~Bits::kIntegerBit) >> 11) | (std::uint64_t{1} << 51);
      return std::bit_cast<double>(sign | std::uint64_t{0x7FF} << 52 | fraction);
    }
    case Kind::kInfinity: return std::bit_cast<double>(sign | std::uint64_t{0x7FF} << 52);
    case Kind::kZero: return std::bit_cast<double>(sign);
    case Kind::kFinite: break;
  }
  Scratch& s = ThreadScratch();
  const WideRange range;
  Load(s.a, a);
  const int ternary = mpfr_set(s.d, s.a, MPFR_RNDN);
  Settle(s.d, ternary, kDouble, flags);
  return mpfr_get_d(s.d, MPFR_RNDN);  // exact: d holds a double now
}

}  // namespace discalc::soft
