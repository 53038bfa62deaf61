// SPDX-License-Identifier: MIT
// The parts of an x87 80-bit extended value.
#pragma once

#include <cstdint>

namespace discalc {

// The 64-bit significand with its explicit integer bit, and the sign bit with the 15-bit biased
// exponent. Reading values through their bits keeps the arithmetic out of classifying and
// comparing them (a comparison on a subnormal sets the denormal flag).
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;

  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint16_t kExponentMask = 0x7FFF;
  static constexpr int kBias = 16383;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  constexpr int ExponentField() const noexcept { return sign_exponent & kExponentMask; }
  constexpr bool Negative() const noexcept { return (sign_exponent & kSignBit) != 0; }
};

}  // namespace discalc
