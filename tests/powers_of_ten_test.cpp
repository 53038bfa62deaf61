#include "convert/powers_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace discalc {
namespace {

using Limits = std::numeric_limits<Extended>;

// The ten significant bytes of an extended value (the rest of a long double is padding).
std::string Bytes(Extended x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  std::string hex;
  for (int i = 9; i >= 0; --i) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 15];
  }
  return hex;
}

// glibc's strtold rounds correctly: an independent source of the nearest extended value.
Extended NearestByLibrary(int k) {
  const std::string text = "1e" + std::to_string(k);
  return std::strtold(text.c_str(), nullptr);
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
      EXPECT_EQ(Bytes(table.entries[i]), Bytes(NearestByLibrary(k)));
    }
  }
}

TEST(PowersOfTen, TablesEndWhereTheScalingNeedsThem) {
  // 10^4608 is the largest factor: 9 * 512, with 10^4932 the largest power in range.
  EXPECT_EQ(Bytes(powers_of_ten::kLarge[powers_of_ten::kLargeCount - 1]),
            Bytes(NearestByLibrary(4608)));
  EXPECT_EQ(Bytes(powers_of_ten::kMedium[powers_of_ten::kMediumCount - 1]),
            Bytes(NearestByLibrary(480)));
}

TEST(ScaleByPowerOfTen, ExactWhileThePowerIsExact) {
  // 10^k = 5^k * 2^k is exact in 64 bits up to k = 27 (5^27 < 2^64 < 5^28), so scaling 1 up is
  // exact and scaling the exact power back down gives 1.
  for (int k = 0; k <= 27; ++k) {
    SCOPED_TRACE(k);
    std::uint16_t flags = 0;
    const Extended up = ScaleByPowerOfTen(1, k, flags);
    EXPECT_EQ(Bytes(up), Bytes(NearestByLibrary(k)));
    EXPECT_EQ(ScaleByPowerOfTen(up, -k, flags), 1.0L);
    EXPECT_EQ(flags & ~ext::kInexact, 0);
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
    EXPECT_LE(std::fabs(scaled / nearest - 1), 0x1p-61L);
    EXPECT_EQ(flags & (ext::kOverflow | ext::kInvalid | ext::kZeroDivide), 0);
  }
}

TEST(ScaleByPowerOfTen, OverflowsJustPastTheExtendedRange) {
  std::uint16_t flags = 0;
  EXPECT_TRUE(std::isfinite(ScaleByPowerOfTen(1, 4932, flags)));
  EXPECT_EQ(flags & ext::kOverflow, 0);

  const Extended beyond = ScaleByPowerOfTen(1, 4933, flags);
  EXPECT_TRUE(std::isinf(beyond));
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
    EXPECT_EQ(std::signbit(scaled), std::signbit(row.value));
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
  EXPECT_TRUE(std::isfinite(lifted));
  EXPECT_GT(lifted, 3e169L);
  EXPECT_LT(lifted, 4e169L);

  EXPECT_TRUE(std::isinf(ScaleByPowerOfTen(tiny, std::numeric_limits<std::int64_t>::max(), flags)));
  EXPECT_NE(flags & ext::kOverflow, 0);
  flags = 0;
  EXPECT_EQ(ScaleByPowerOfTen(0, std::numeric_limits<std::int64_t>::max(), flags), 0);
  EXPECT_EQ(flags, 0);
}

}  // namespace
}  // namespace discalc
