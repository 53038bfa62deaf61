// SPDX-License-Identifier: MIT

#include "convert/powers_of_ten.h"

#include <array>
#include <bit>

#include "convert/uint128.h"

namespace discalc {

namespace powers_of_ten {
// kSmall, kMedium, kLarge, written by convert/gen_powers_of_ten.cpp.
#include "powers_of_ten_table.inc"
}  // namespace powers_of_ten

namespace {

constexpr int kLargestExactPower = 27;  // 5^27 = 7450580596923828125 < 2^63 < 5^28

constexpr std::array<std::uint64_t, kLargestExactPower + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kLargestExactPower + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

// Division by 5^k through a precomputed reciprocal (Moller and Granlund, "Improved division by
// invariant integers", 2011): exact quotient and remainder, at the cost of two multiplications
// where a divide instruction takes several times as long.
struct Divisor {
  std::uint64_t normalised;  // 5^k shifted left until its top bit is set
  std::uint64_t reciprocal;  // floor((2^128 - 1) / normalised) - 2^64
  int shift;                 // that shift
};

constexpr std::array<Divisor, kLargestExactPower + 1> kDivisors = [] {
  std::array<Divisor, kLargestExactPower + 1> divisors{};
  for (std::size_t k = 0; k < divisors.size(); ++k) {
    const int shift = std::countl_zero(kPowersOfFive[k]);
    const std::uint64_t normalised = kPowersOfFive[k] << shift;
    const auto reciprocal = static_cast<std::uint64_t>(~Uint128{0} / normalised);  // - 2^64
    divisors[k] = {normalised, reciprocal, shift};
  }
  return divisors;
}();

// (high * 2^64 + low) / d.normalised for high < d.normalised: the quotient, and the remainder
// in `remainder`.
std::uint64_t DivideNormalised(std::uint64_t high, std::uint64_t low, const Divisor& d,
                               std::uint64_t& remainder) noexcept {
  const Uint128 estimate = Uint128{d.reciprocal} * high + (Uint128{high + 1} << 64) + low;
  auto quotient = static_cast<std::uint64_t>(estimate >> 64);
  std::uint64_t rest = low - quotient * d.normalised;  // modulo 2^64
  if (rest > static_cast<std::uint64_t>(estimate)) {
    --quotient;
    rest += d.normalised;
  }
  if (rest >= d.normalised) {
    ++quotient;
    rest -= d.normalised;
  }
  remainder = rest;
  return quotient;
}

int BitLength(Uint128 x) noexcept {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// value * 10^k or value / 10^-k for 1 <= |k| <= 27, rounded to 64 bits to nearest with ties to
// even, as the one x87 multiplication or division by the exact factor rounds it; kInexact in
// `flags` when it rounds. Only for a normal value whose result stays normal: the biased exponent
// moves by less than 27 * log2(10) + 65 = 155, so 160 on either side of the range is enough.
// False for any other value, which takes the x87 path.
bool ScaleExactly(Extended value, int k, Extended& result, std::uint16_t& flags) noexcept {
  const ExtendedBits bits = BitsOf(value);
  const int field = bits.ExponentField();
  if (field < 160 || field > ExtendedBits::kExponentMask - 160 ||
      (bits.significand & ExtendedBits::kIntegerBit) == 0) {
    return false;
  }
  // value = significand * 2^(field - bias - 63). Below, value * 10^|k| or value / 10^|k| =
  // (exact + a fraction that `sticky` marks) * 2^(exponent - bias - 63).
  const std::uint64_t five = kPowersOfFive[static_cast<std::size_t>(k < 0 ? -k : k)];
  Uint128 exact;
  int exponent;
  bool sticky = false;
  if (k > 0) {
    exact = Uint128{bits.significand} * five;  // below 2^64 * 2^63
    exponent = field + k;
  } else {
    // significand * 2^64 / 5^|k|: at least 2^127 / 2^63, so 65 bits or more to round from.
    // Long division of significand * 2^(64 + shift), three words, by 5^|k| * 2^shift, in two
    // steps of two words each; each step's top word is below the divisor.
    const Divisor& d = kDivisors[static_cast<std::size_t>(-k)];
    const std::uint64_t top_word = d.shift == 0 ? 0 : bits.significand >> (64 - d.shift);
    std::uint64_t remainder;
    const std::uint64_t high =
        DivideNormalised(top_word, bits.significand << d.shift, d, remainder);
    const std::uint64_t low = DivideNormalised(remainder, 0, d, remainder);
    exact = Uint128{high} << 64 | low;
    sticky = remainder != 0;  // the remainder times 2^shift
    exponent = field - 64 + k;
  }
  // exact has 65 to 127 bits: keep the top 64.
  const int shift = BitLength(exact) - 64;
  std::uint64_t top = static_cast<std::uint64_t>(exact >> shift);
  const Uint128 rest = exact & ((Uint128{1} << shift) - 1);
  const Uint128 half = Uint128{1} << (shift - 1);
  if (rest > half || (rest == half && (sticky || (top & 1) != 0))) {
    if (++top == 0) {  // carried out of the 64 bits
      top = ExtendedBits::kIntegerBit;
      ++exponent;
    }
  }
  if (sticky || rest != 0) flags = static_cast<std::uint16_t>(flags | ext::kInexact);
  exponent += shift;
  result = FromBits(
      top, static_cast<std::uint16_t>(exponent | (bits.sign_exponent & ExtendedBits::kSignBit)));
  return true;
}

}  // namespace

Extended ScaleByPowerOfTen(Extended value, std::int64_t k, std::uint16_t& flags) noexcept {
  using powers_of_ten::kLarge;
  using powers_of_ten::kMedium;
  using powers_of_ten::kSmall;
  if (k == 0) return value;
  const ExtendedBits bits = BitsOf(value);
  if (k < powers_of_ten::kZeroBelow) {  // a zero of the value's sign
    return FromBits(0, static_cast<std::uint16_t>(bits.sign_exponent & ExtendedBits::kSignBit));
  }
  if (bits.significand == 0 && bits.ExponentField() == 0) return value;  // a zero stays itself
  if (k >= -kLargestExactPower && k <= kLargestExactPower) {
    Extended result;
    if (ScaleExactly(value, static_cast<int>(k), result, flags)) return result;
  }

  const bool up = k > 0;
  // k in [-5119, INT64_MAX], so |k| fits in int64.
  const std::int64_t magnitude = up ? k : -k;
  const auto step = [&](Extended factor) {
    value = up ? ext::quiet::Mul(value, factor, flags) : ext::quiet::Div(value, factor, flags);
  };

  if (const std::int64_t small = magnitude % 32; small != 0) step(kSmall[small]);
  if (const std::int64_t medium = (magnitude / 32) % 16; medium != 0) step(kMedium[medium]);
  std::int64_t large = magnitude / 512;  // in [0, 9] for every k below 5120
  if (large > powers_of_ten::kLargeCount - 1) {
    // Only a positive k reaches here. Four factors of 10^4608 take any nonzero finite value past
    // the extended range (the smallest subnormal is about 3.6e-4951), and more of them change
    // neither an infinity, nor a zero, nor a NaN: so at most four are applied.
    const std::int64_t extra = (large - 1) / (powers_of_ten::kLargeCount - 1);
    for (std::int64_t i = 0; i < extra && i < 4; ++i) step(kLarge[powers_of_ten::kLargeCount - 1]);
    large -= extra * (powers_of_ten::kLargeCount - 1);  // now in [1, 9]
  }
  if (large != 0) step(kLarge[large]);
  return value;
}

}  // namespace discalc
