// SPDX-License-Identifier: MIT
// The two-word 128-bit integer of 32-bit targets against the compiler's own, on random and edge
// operands of every operation the conversions use.

#ifndef DISCALC_WORD_PAIR_UINT128
#define DISCALC_WORD_PAIR_UINT128
#endif
#include "convert/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace discalc {
namespace {

#if defined(__SIZEOF_INT128__)

using Native = unsigned __int128;

Uint128 Pair(Native x) {
  return Uint128{static_cast<std::uint64_t>(x >> 64)} << 64 | static_cast<std::uint64_t>(x);
}

Native Back(Uint128 x) {
  return Native{static_cast<std::uint64_t>(x >> 64)} << 64 | static_cast<std::uint64_t>(x);
}

std::vector<Native> Operands() {
  const std::uint64_t edges[] = {0,
                                 1,
                                 2,
                                 0xFFFFFFFFu,
                                 0x100000000u,
                                 0x7FFFFFFFFFFFFFFFu,
                                 0x8000000000000000u,
                                 ~std::uint64_t{0}};
  std::vector<Native> operands;
  for (const std::uint64_t high : edges) {
    for (const std::uint64_t low : edges) operands.push_back(Native{high} << 64 | low);
  }
  std::mt19937_64 random(128);
  for (int i = 0; i < 400; ++i) {
    const Native x = Native{random()} << 64 | random();
    operands.push_back(x >> (random() % 128));
  }
  return operands;
}

TEST(Uint128, TwoWordsComputeAsTheCompilersOwn) {
  const std::vector<Native> operands = Operands();
  for (const Native a : operands) {
    for (int n : {0, 1, 31, 32, 63, 64, 65, 100, 127}) {
      ASSERT_EQ(Back(Pair(a) << n), a << n);
      ASSERT_EQ(Back(Pair(a) >> n), a >> n);
    }
    ASSERT_EQ(Back(~Pair(a)), ~a);
    ASSERT_EQ(static_cast<std::uint64_t>(Pair(a)), static_cast<std::uint64_t>(a));
    for (const Native b : operands) {
      const Uint128 x = Pair(a);
      const Uint128 y = Pair(b);
      ASSERT_EQ(Back(x + y), a + b);
      ASSERT_EQ(Back(x - y), a - b);
      ASSERT_EQ(Back(x * y), a * b);
      ASSERT_EQ(Back(x & y), a & b);
      ASSERT_EQ(Back(x | y), a | b);
      ASSERT_EQ(x == y, a == b);
      ASSERT_EQ(x < y, a < b);
      ASSERT_EQ(x > y, a > b);
      if (b != 0 && (b >> 64) == 0) {
        ASSERT_EQ(Back(x / y), a / b);
      }
    }
  }
}

#endif

TEST(Uint128, ProductsOfTwoWordsAreWhole) {
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  const std::uint64_t max = ~std::uint64_t{0};
  const Uint128 square = Uint128{max} * max;
  EXPECT_EQ(static_cast<std::uint64_t>(square >> 64), max - 1);
  EXPECT_EQ(static_cast<std::uint64_t>(square), 1u);
  // The reciprocal of a normalised divisor, as the division by powers of five takes it.
  const std::uint64_t d = 0x9502F90000000000u;  // 5^10 shifted left to its top bit
  const auto reciprocal = static_cast<std::uint64_t>(~Uint128{0} / d);
  EXPECT_EQ(reciprocal, 0xB7CDFD9D7BDBAB7Du);
}

}  // namespace
}  // namespace discalc
