// SPDX-License-Identifier: MIT
// The x87 80-bit extended format without an x87 unit.
//
// SoftExtended holds the ten bytes of an x87 extended value, laid out as the x87 unit stores
// them on a little-endian machine (the 64-bit significand, then the sign and the exponent). It
// converts from doubles and integers exactly, as loading them into the x87 unit does, negates by
// flipping the sign bit, and gives its bits; it has no arithmetic operators and no comparisons,
// so that every figure goes through the operations below, and a stray `a * b` does not compile.
//
// The operations of soft:: compute with GNU MPFR at the x87 unit's 64-bit precision and exponent
// range, gradual underflow included, rounding to nearest with ties to even, and derive the six
// fault flags as the x87 unit sets them with every fault masked: the same result bits and flags
// for every operand encoding (NaNs, infinities, denormals, pseudo-denormals, unnormals and the
// other encodings that the unit refuses as operands).
//
//   soft::Div(SoftExtended(1), SoftExtended(3), flags)  the bits of 1.0L / 3.0L, kInexact
//   soft::Div(SoftExtended(1), SoftExtended(0), flags)  +infinity, kZeroDivide
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>

#include "convert/extended_bits.h"

namespace discalc {

class SoftExtended {
 public:
  constexpr SoftExtended() noexcept = default;  // +0

  // Exact: every double and every integer below 2^64 has an extended value. A signaling NaN
  // becomes quiet, as the x87 unit loads it.
  constexpr SoftExtended(double d) noexcept {  // NOLINT(google-explicit-constructor)
    const auto b = std::bit_cast<std::uint64_t>(d);
    const std::uint16_t sign = (b >> 63) != 0 ? ExtendedBits::kSignBit : std::uint16_t{0};
    const int field = static_cast<int>((b >> 52) & 0x7FF);
    const std::uint64_t fraction = b & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7FF) {
      significand_ = ExtendedBits::kIntegerBit | fraction << 11;
      if (fraction != 0) significand_ |= ExtendedBits::kQuietBit;
      sign_exponent_ = static_cast<std::uint16_t>(sign | ExtendedBits::kExponentMask);
    } else if (field == 0) {
      if (fraction == 0) {
        sign_exponent_ = sign;
      } else {  // a subnormal double: fraction * 2^-1074, a normal extended value
        const int shift = std::countl_zero(fraction);
        significand_ = fraction << shift;
        sign_exponent_ =
            static_cast<std::uint16_t>(sign | (ExtendedBits::kBias + 63 - 1074 - shift));
      }
    } else {
      significand_ = ExtendedBits::kIntegerBit | fraction << 11;
      sign_exponent_ = static_cast<std::uint16_t>(sign | (field - 1023 + ExtendedBits::kBias));
    }
  }

  template <std::integral T>
  constexpr SoftExtended(T n) noexcept {  // NOLINT(google-explicit-constructor)
    const bool negative = n < 0;
    // The magnitude in 64 bits: the negation of the least int64 wraps to 2^63, its magnitude.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (magnitude == 0) return;
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    sign_exponent_ = static_cast<std::uint16_t>((negative ? ExtendedBits::kSignBit : 0) |
                                                (ExtendedBits::kBias + 63 - shift));
  }

  // No silent rounding of a machine's long double (IEEE quad, double-double or plain double
  // elsewhere): a value of the format comes from its bits, a double or an integer.
  SoftExtended(long double) = delete;

  static constexpr SoftExtended FromBits(std::uint64_t significand,
                                         std::uint16_t sign_exponent) noexcept {
    SoftExtended x;
    x.significand_ = significand;
    x.sign_exponent_ = sign_exponent;
    return x;
  }

  constexpr ExtendedBits Bits() const noexcept { return {significand_, sign_exponent_}; }

  // The sign flipped, whatever the value (NaNs included), exactly, as the x87 unit's fchs.
  constexpr SoftExtended operator-() const noexcept {
    return FromBits(significand_,
                    static_cast<std::uint16_t>(sign_exponent_ ^ ExtendedBits::kSignBit));
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

namespace soft {

// The x87 unit's flag bits, as in its status word.
inline constexpr std::uint16_t kInvalid = 0x01;
inline constexpr std::uint16_t kDenormal = 0x02;
inline constexpr std::uint16_t kZeroDivide = 0x04;
inline constexpr std::uint16_t kOverflow = 0x08;
inline constexpr std::uint16_t kUnderflow = 0x10;
inline constexpr std::uint16_t kInexact = 0x20;

// The result of the x87 instruction named, with every fault masked, 64-bit precision and
// rounding to nearest; its flags OR-ed into `flags`.
SoftExtended Add(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept;  // fadd
SoftExtended Sub(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept;  // fsub
SoftExtended Mul(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept;  // fmul
SoftExtended Div(SoftExtended a, SoftExtended b, std::uint16_t& flags) noexcept;  // fdiv
SoftExtended RoundToIntegral(SoftExtended a, std::uint16_t& flags) noexcept;      // frndint
double ToDouble(SoftExtended a, std::uint16_t& flags) noexcept;                   // fstp m64

}  // namespace soft
}  // namespace discalc

// The limits of the x87 extended format, as those of an x86 long double.
template <>
class std::numeric_limits<discalc::SoftExtended> {
  using T = discalc::SoftExtended;
  using Bits = discalc::ExtendedBits;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr std::float_denorm_style has_denorm = std::denorm_present;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -16381;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent = 16384;
  static constexpr int max_exponent10 = 4932;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  static constexpr T min() noexcept { return T::FromBits(Bits::kIntegerBit, 1); }
  static constexpr T max() noexcept { return T::FromBits(~std::uint64_t{0}, 0x7FFE); }
  static constexpr T lowest() noexcept { return -max(); }
  static constexpr T epsilon() noexcept { return T::FromBits(Bits::kIntegerBit, Bits::kBias - 63); }
  static constexpr T round_error() noexcept {
    return T::FromBits(Bits::kIntegerBit, Bits::kBias - 1);
  }
  static constexpr T infinity() noexcept { return T::FromBits(Bits::kIntegerBit, 0x7FFF); }
  static constexpr T quiet_NaN() noexcept { return T::FromBits(0xC000000000000000u, 0x7FFF); }
  static constexpr T signaling_NaN() noexcept { return T::FromBits(0xA000000000000000u, 0x7FFF); }
  static constexpr T denorm_min() noexcept { return T::FromBits(1, 0); }
};
