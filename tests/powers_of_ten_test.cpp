// SPDX-License-Identifier: MIT

#include "convert/powers_of_ten.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/test_support.h"

namespace discalc {
namespace {

using testing::AsLongDouble;
using testing::ExtendedHex;
using testing::X;

using Limits = std::numeric_limits<Extended>;

// glibc's strtold rounds correctly: an independent source of the nearest extended value.
Extended NearestByLibrary(int k) {
  const std::string text = "1e" + std::to_string(k);
  return X(std::strtold(text.c_str(), nullptr));
}

TEST(PowersOfTen, EveryTableEntryIsTheNearestExtendedValue) {
  struct Table {
    const char* name;
    const Extended* entries;
    int count;
    int step;
  };
  const Table tables[] = {
      {"kSmall", powers_of_ten::kSmall, powers_of_ten::kSmallCount, 1},
      {"kMedium", powers_of_ten::kMedium, powers_of_ten::kMediumCount, 32},
      {"kLarge", powers_of_ten::kLarge, powers_of_ten::kLargeCount, 512},
  };
  for (const Table& table : tables) {
    for (int i = 0; i < table.count; ++i) {
      const int k = i * table.step;
      SCOPED_TRACE(std::string(table.name) + " 10^" + std::to_string(k));
      EXPECT_EQ(ExtendedHex(table.entries[i]), ExtendedHex(NearestByLibrary(k)));
    }
  }
}

TEST(PowersOfTen, TablesEndWhereTheScalingNeedsThem) {
  // 10^4608 is the largest factor: 9 * 512, with 10^4932 the largest power in range.
  EXPECT_EQ(ExtendedHex(powers_of_ten::kLarge[powers_of_ten::kLargeCount - 1]),
            ExtendedHex(NearestByLibrary(4608)));
  EXPECT_EQ(ExtendedHex(powers_of_ten::kMedium[powers_of_ten::kMediumCount - 1]),
            ExtendedHex(NearestByLibrary(480)));
}

TEST(ScaleByPowerOfTen, ExactWhileThePowerIsExact) {
  // 10^k = 5^k * 2^k is exact in 64 bits up to k = 27 (5^27 < 2^64 < 5^28), so scaling 1 up is
  // exact and scaling the exact power back down gives 1.
  for (int k = 0; k <= 27; ++k) {
    SCOPED_TRACE(k);
    std::uint16_t flags = 0;
    const Extended up = ScaleByPowerOfTen(1, k, flags);
    EXPECT_EQ(ExtendedHex(up), ExtendedHex(NearestByLibrary(k)));
    EXPECT_EQ(ScaleByPowerOfTen(up, -k, flags), 1.0);
    EXPECT_EQ(flags & ~ext::kInexact, 0);
  }
}

// A random extended value with the given biased exponent (and the integer bit set).
Extended RandomExtended(std::mt19937_64& random, int field, bool negative) {
  return FromBits(random() | ExtendedBits::kIntegerBit,
                  static_cast<std::uint16_t>(field | (negative ? ExtendedBits::kSignBit : 0)));
}

TEST(ScaleByPowerOfTen, OneExactFactorGivesTheBitsAndFlagsOfTheX87Operation) {
  // For |k| <= 27 the scaling is a single multiplication or division by kSmall[|k|]; whichever
  // way it is computed, it must give what the x87 unit gives for that one operation: the same
  // bits, and the inexact flag exactly when the x87 unit raises it. The exponents run over the
  // whole range, subnormals and the edges where a result leaves the range included.
  std::mt19937_64 random(77);
  std::uniform_int_distribution<int> exponent_field(1, 0x7FFE);
  for (int i = 0; i < 200000; ++i) {
    // k = 0 is no operation at all.
    const int k = static_cast<int>(random() % 27) + 1 - (random() % 2 == 0 ? 0 : 28);
    int field = exponent_field(random);
    if (i % 8 == 0) field = static_cast<int>(random() % 200);           // low edge
    if (i % 8 == 1) field = 0x7FFE - static_cast<int>(random() % 200);  // high edge
    Extended value = RandomExtended(random, field, (i & 16) != 0);
    if (field == 0) value = FromBits(random() >> (random() % 64), 0);  // subnormal or zero
    if (i % 8 == 2) {
      // Significands with few bits, so that products and quotients are often exact or ties.
      const std::uint64_t significand = (random() & 0xFFFF) << 48 | ExtendedBits::kIntegerBit;
      value = FromBits(significand, static_cast<std::uint16_t>(field));
    }
    if (i % 8 == 3 && k < 0) {
      // A multiple of 5^|k|: the division is exact.
      std::uint64_t five = 1;
      for (int j = 0; j < -k; ++j) five *= 5;
      const std::uint64_t significand = ((random() >> 1) / five + 1) * five;
      const int shift = std::countl_zero(significand);
      value = FromBits(significand << shift, static_cast<std::uint16_t>(field));
    }
    std::uint16_t expected_flags = 0;
    const Extended factor = powers_of_ten::kSmall[k < 0 ? -k : k];
    const Extended expected = k >= 0 ? ext::quiet::Mul(value, factor, expected_flags)
                                     : ext::quiet::Div(value, factor, expected_flags);
    std::uint16_t flags = 0;
    const Extended scaled = ScaleByPowerOfTen(value, k, flags);
    if (ExtendedHex(scaled) != ExtendedHex(expected) || flags != expected_flags) {
      ADD_FAILURE() << "value " << ExtendedHex(value) << " k " << k << ": " << ExtendedHex(scaled)
                    << " flags " << flags << ", the x87 unit gives " << ExtendedHex(expected)
                    << " flags " << expected_flags;
      break;
    }
  }
}

TEST(ScaleByPowerOfTen, RoundingUpToAPowerOfTwoCarriesIntoTheExponent) {
  // Values whose scaled result lies just below 2^m, where rounding up carries out of the 64
  // significand bits: the neighbours of 2^m / 10^k (scaling up) and of 2^m * 10^k (down).
  for (int k = 1; k <= 27; ++k) {
    for (const bool up : {true, false}) {
      std::uint16_t ignored = 0;
      const Extended factor = powers_of_ten::kSmall[k];
      const Extended centre = up ? ext::quiet::Div(X(0x1p100L), factor, ignored)
                                 : ext::quiet::Mul(X(0x1p100L), factor, ignored);
      const ExtendedBits bits = BitsOf(centre);
      for (int offset = -3; offset <= 3; ++offset) {
        const Extended value =
            FromBits(bits.significand + static_cast<std::uint64_t>(offset), bits.sign_exponent);
        SCOPED_TRACE(::testing::Message()
                     << "k " << k << (up ? " up" : " down") << " offset " << offset);
        std::uint16_t expected_flags = 0;
        const Extended expected = up ? ext::quiet::Mul(value, factor, expected_flags)
                                     : ext::quiet::Div(value, factor, expected_flags);
        std::uint16_t flags = 0;
        EXPECT_EQ(ExtendedHex(ScaleByPowerOfTen(value, up ? k : -k, flags)), ExtendedHex(expected));
        EXPECT_EQ(flags, expected_flags);
      }
    }
  }
}

TEST(ScaleByPowerOfTen, StaysWithinThreeRoundingsOverTheWholeRange) {
  // Every k of the normal range, both ways: a wrong table index or a missed factor would be off
  // by whole powers of ten, while three roundings cost at most a few units in the last place.
  for (int k = -4931; k <= 4932; ++k) {
    SCOPED_TRACE(k);
    std::uint16_t flags = 0;
    const Extended scaled = ScaleByPowerOfTen(1, k, flags);
    const Extended nearest = NearestByLibrary(k);
    EXPECT_LE(std::fabs(AsLongDouble(scaled) / AsLongDouble(nearest) - 1), 0x1p-61L);
    EXPECT_EQ(flags & (ext::kOverflow | ext::kInvalid | ext::kZeroDivide), 0);
  }
}

TEST(ScaleByPowerOfTen, OverflowsJustPastTheExtendedRange) {
  std::uint16_t flags = 0;
  EXPECT_TRUE(ext::IsFinite(ScaleByPowerOfTen(1, 4932, flags)));
  EXPECT_EQ(flags & ext::kOverflow, 0);

  const Extended beyond = ScaleByPowerOfTen(1, 4933, flags);
  EXPECT_TRUE(ext::IsInf(beyond));
  EXPECT_NE(flags & ext::kOverflow, 0);
}

TEST(ScaleByPowerOfTen, UnderflowIsQuietAndReachesZero) {
  std::uint16_t flags = 0;
  const Extended subnormal = ScaleByPowerOfTen(1, -4940, flags);
  const Extended zero = ScaleByPowerOfTen(1, -5000, flags);
  EXPECT_EQ(ext::PendingFlags(), 0);  // before the comparisons below, which touch a subnormal
  EXPECT_NE(flags & ext::kUnderflow, 0);
  EXPECT_EQ(flags & (ext::kOverflow | ext::kInvalid | ext::kZeroDivide), 0);
  EXPECT_GT(subnormal, 0);
  EXPECT_LT(subnormal, Limits::min());
  EXPECT_EQ(zero, 0);
}

TEST(ScaleByPowerOfTen, ZeroAtOnceFromMinus5120) {
  struct Row {
    Extended value;
    std::int64_t k;
    bool zero;
  };
  const Row rows[] = {
      {Limits::max(), -5119, false},  // 1.19e4932 / 10^5119 is about 1.2e-187
      {Limits::max(), -5120, true},   // boundary: no division at all
      {-Limits::max(), -5120, true},  // keeps the sign: -0
      {Limits::max(), std::numeric_limits<std::int64_t>::min(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.k);
    std::uint16_t flags = 0;
    const Extended scaled = ScaleByPowerOfTen(row.value, row.k, flags);
    EXPECT_EQ(scaled == 0, row.zero);
    EXPECT_EQ(ext::SignBit(scaled), ext::SignBit(row.value));
    if (row.zero) {
      EXPECT_EQ(flags, 0);
    }
  }
}

TEST(ScaleByPowerOfTen, BeyondTheTablesNeitherReadsOutsideNorHangs) {
  // No caller scales by 5120 or more; such a k still gives the sound result.
  std::uint16_t flags = 0;
  const Extended tiny = Limits::denorm_min();  // about 3.6e-4951
  const Extended lifted = ScaleByPowerOfTen(tiny, 5120, flags);
  EXPECT_TRUE(ext::IsFinite(lifted));
  EXPECT_GT(lifted, X(3e169L));
  EXPECT_LT(lifted, X(4e169L));

  EXPECT_TRUE(ext::IsInf(ScaleByPowerOfTen(tiny, std::numeric_limits<std::int64_t>::max(), flags)));
  EXPECT_NE(flags & ext::kOverflow, 0);
  flags = 0;
  EXPECT_EQ(ScaleByPowerOfTen(0, std::numeric_limits<std::int64_t>::max(), flags), 0);
  EXPECT_EQ(flags, 0);
}

}  // namespace
}  // namespace discalc
