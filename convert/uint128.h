// SPDX-License-Identifier: MIT
// An unsigned 128-bit integer: the compiler's own where it has one (every 64-bit target), else
// two 64-bit words with the operations that the conversions use (32-bit ARM and x86).
//
//   const Uint128 product = Uint128{a} * b;             // the full product of two 64-bit words
//   const auto high = static_cast<std::uint64_t>(product >> 64);
#pragma once

#include <compare>
#include <cstdint>

namespace discalc {

#if defined(__SIZEOF_INT128__) && !defined(DISCALC_WORD_PAIR_UINT128)

using Uint128 = unsigned __int128;

#else

class Uint128 {
 public:
  constexpr Uint128() noexcept = default;
  constexpr Uint128(std::uint64_t low) noexcept
      : low_(low) {}  // NOLINT(google-explicit-constructor)

  constexpr explicit operator std::uint64_t() const noexcept { return low_; }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) noexcept {
    const std::uint64_t low = a.low_ + b.low_;
    return Words(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) noexcept {
    return Words(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) noexcept {
    // The low 128 bits of the product: the full product of the low words, and the low halves of
    // the cross products in the high word.
    Uint128 product = Product(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend constexpr Uint128 operator/(Uint128 a, Uint128 b) noexcept {
    // Bit by bit: for the constants computed once, at compile time.
    Uint128 quotient;
    Uint128 rest;
    for (int i = 127; i >= 0; --i) {
      rest = rest << 1 | ((a >> i).low_ & 1);
      if (rest >= b) {
        rest = rest - b;
        quotient = quotient | Uint128{1} << i;
      }
    }
    return quotient;
  }
  friend constexpr Uint128 operator<<(Uint128 a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 64) return Words(a.low_ << (n - 64), 0);
    return Words(a.high_ << n | a.low_ >> (64 - n), a.low_ << n);
  }
  friend constexpr Uint128 operator>>(Uint128 a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 64) return Words(0, a.high_ >> (n - 64));
    return Words(a.high_ >> n, a.low_ >> n | a.high_ << (64 - n));
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) noexcept {
    return Words(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) noexcept {
    return Words(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr Uint128 operator~(Uint128 a) noexcept { return Words(~a.high_, ~a.low_); }
  friend constexpr bool operator==(Uint128 a, Uint128 b) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(Uint128 a, Uint128 b) noexcept {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

  constexpr Uint128& operator+=(Uint128 b) noexcept { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) noexcept { return *this = *this - b; }
  constexpr Uint128& operator>>=(int n) noexcept { return *this = *this >> n; }
  constexpr Uint128& operator<<=(int n) noexcept { return *this = *this << n; }

 private:
  static constexpr Uint128 Words(std::uint64_t high, std::uint64_t low) noexcept {
    Uint128 x;
    x.high_ = high;
    x.low_ = low;
    return x;
  }
  // The full product of two 64-bit words, from four 32-bit ones.
  static constexpr Uint128 Product(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t a0 = a & 0xFFFFFFFFu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t middle1 = a1 * b0 + (low >> 32);
    const std::uint64_t middle2 = a0 * b1 + (middle1 & 0xFFFFFFFFu);
    return Words(a1 * b1 + (middle1 >> 32) + (middle2 >> 32), middle2 << 32 | (low & 0xFFFFFFFFu));
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#endif

}  // namespace discalc
