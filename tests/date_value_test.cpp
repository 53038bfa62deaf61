// SPDX-License-Identifier: MIT

#include "convert/date_value.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convert/extended.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace discalc {
namespace {

using testing::Fails;

struct CivilDate {
  int year;
  int month;
  int day;
  bool operator==(const CivilDate&) const = default;
};

CivilDate DateOf(const DecodedDate& date) { return {date.year, date.month, date.day}; }

std::string Describe(CivilDate date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
         std::to_string(date.day);
}

TEST(DateValue, KnownDatesEncodeAndDecode) {
  struct Row {
    CivilDate date;
    DateValue value;
  };
  const Row rows[] = {
      {{1, 1, 1}, -693593},  // the first date a date text can give
      {{1899, 12, 30}, 0},       {{1899, 12, 31}, 1},
      {{1900, 1, 1}, 2},         {{1900, 3, 1}, 61},      // 1900 is no leap year
      {{1998, 6, 19}, 35965},    {{2000, 2, 29}, 36585},  // 2000 is one
      {{9999, 12, 31}, 2958465},                          // the last date a date text can give
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Describe(row.date));
    EXPECT_EQ(EncodeDate(row.date.year, row.date.month, row.date.day), row.value);
    EXPECT_EQ(DateOf(DecodeDate(row.value)), row.date);
  }
}

TEST(DateValue, InvalidDatesDoNotEncode) {
  const CivilDate rows[] = {
      {0, 12, 31},
      {10000, 1, 1},
      {-1, 1, 1},
      {2025, 0, 1},
      {2025, 13, 1},
      {2025, 1, 0},
      {2025, 1, 32},
      {2025, 4, 31},
      {2099, 2, 29},  // 2099 is no leap year
      {1900, 2, 29},
      {2025, -1, 1},
      {2025, 2, -5},
      {std::numeric_limits<int>::min(), 1, 1},
      {2025, std::numeric_limits<int>::max(), 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Describe(row));
    DateValue value = 12345;
    EXPECT_FALSE(TryEncodeDate(row.year, row.month, row.day, value));
    EXPECT_EQ(value, 12345) << "a refused date leaves the value alone";
    EXPECT_THAT([&] { EncodeDate(row.year, row.month, row.day); },
                Fails<EConvertError>("Invalid argument to date encode"));
  }
}

TEST(DateValue, EveryDayOfTheYears1To9999RoundTrips) {
  DateValue expected = -693593;  // 1 January 0001
  for (int year = 1; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        DateValue value = 0;
        ASSERT_TRUE(TryEncodeDate(year, month, day, value)) << Describe({year, month, day});
        ASSERT_EQ(value, expected) << Describe({year, month, day});
        DecodedDate decoded;
        ASSERT_TRUE(TryDecodeDate(value, decoded));
        ASSERT_EQ(DateOf(decoded), (CivilDate{year, month, day})) << value;
        ASSERT_EQ(decoded.day_number, static_cast<std::int32_t>(value) + 693594);
        expected += 1;
      }
    }
  }
  EXPECT_EQ(expected, 2958466);
}

TEST(DateValue, YearsBeyond9999DecodeUpTo65535) {
  // Each year's first and last day, from the day after the encodable range to the end of 65535.
  DateValue first = 2958466;  // 1 January 10000
  for (int year = 10000; year <= 65535; ++year) {
    const int length = IsLeapYear(year) ? 366 : 365;
    DecodedDate decoded;
    ASSERT_TRUE(TryDecodeDate(first, decoded)) << year;
    ASSERT_EQ(DateOf(decoded), (CivilDate{year, 1, 1}));
    ASSERT_TRUE(TryDecodeDate(first + length - 1, decoded)) << year;
    ASSERT_EQ(DateOf(decoded), (CivilDate{year, 12, 31}));
    first += length;
  }
  EXPECT_EQ(first - 1, static_cast<DateValue>(kLastDecodableDay));
}

TEST(DateValue, TheFractionIsTheTimeOfDay) {
  struct Row {
    DateValue value;
    CivilDate date;
    int hour, minute, second, millisecond;
  };
  const Row rows[] = {
      {35965.75, {1998, 6, 19}, 18, 0, 0, 0},
      {35965.9999999999, {1998, 6, 20}, 0, 0, 0, 0},  // within half a millisecond of the next day
      {35965.999999993, {1998, 6, 19}, 23, 59, 59, 999},  // 0.6 ms before it
      {35965.99999, {1998, 6, 19}, 23, 59, 59, 136},
      {-1.25, {1899, 12, 29}, 6, 0, 0, 0},  // the fraction counts forward from midnight
      {-0.25, {1899, 12, 30}, 6, 0, 0, 0},  // the day part is truncated toward zero
      {-0.5, {1899, 12, 30}, 12, 0, 0, 0},
      {-1.9999999999, {1899, 12, 28}, 0, 0, 0, 0},  // rounds to -2 days
      // 2^-11 days is 42187.5 ms exactly and 3 * 2^-11 days 126562.5 ms: ties go to even.
      {std::ldexp(1.0, -11), {1899, 12, 30}, 0, 0, 42, 188},
      {3 * std::ldexp(1.0, -11), {1899, 12, 30}, 0, 2, 6, 562},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    const DecodedDate decoded = DecodeDate(row.value);
    EXPECT_EQ(DateOf(decoded), row.date);
    EXPECT_EQ(decoded.hour, row.hour);
    EXPECT_EQ(decoded.minute, row.minute);
    EXPECT_EQ(decoded.second, row.second);
    EXPECT_EQ(decoded.millisecond, row.millisecond);
    EXPECT_EQ(decoded.time_ms,
              ((row.hour * 60 + row.minute) * 60 + row.second) * 1000 + row.millisecond);
  }
}

// The time of day is the x87 unit's: value * 86400000 rounded to extended, then to an integer,
// both to nearest with ties to even. Compared here with the unit itself on values of every size,
// on both sides of midnight and on ties at the half millisecond and just beside them.
TEST(DateValue, TheTimeOfDayIsTheX87ProductRounded) {
  std::vector<DateValue> values = {
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      1e-300,
      1e-9,
      0.5 / 86400000,
      1.5 / 86400000,
      -2.5 / 86400000,
      4294967295.5,
      -4294967295.5,
      std::nextafter(4294967296.0, 0.0),
      std::nextafter(-4294967296.0, 0.0),
  };
  std::mt19937_64 random(20270102);
  std::uniform_real_distribution<double> days(-700000.0, 3000000.0);
  std::uniform_int_distribution<int> binade(-1074, 31);
  std::uniform_int_distribution<std::int64_t> millisecond(0, 86400000 - 1);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(days(random));
    // Any magnitude below 2^32, either sign.
    const double scaled =
        std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random), binade(random));
    values.push_back(i % 2 == 0 ? scaled : -scaled);
    // A half millisecond past a whole one, and the doubles on either side of it.
    const double day = std::floor(days(random));
    const double tie = day + (static_cast<double>(millisecond(random)) + 0.5) / 86400000;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e10));
  }
  int mismatches = 0;
  for (const DateValue value : values) {
    if (value == std::trunc(value)) continue;  // whole days take the integer path
    const Extended product = ext::unchecked::Mul(value, static_cast<Extended>(kMillisecondsPerDay));
    const std::int64_t m = testing::IntegerOf(ext::unchecked::RoundToIntegral(product));
    const std::int64_t day_part = m / kMillisecondsPerDay;
    const std::int64_t time = (m < 0 ? -m : m) % kMillisecondsPerDay;
    const bool decodable = day_part >= kFirstDecodableDay && day_part <= kLastDecodableDay;
    DecodedDate date;
    const bool decoded = TryDecodeDate(value, date);
    if (decoded != decodable ||
        (decoded && (date.day_number != day_part + kDayNumberOfDateZero || date.time_ms != time))) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << std::hexfloat << value << ": day " << date.day_number << " time "
                      << date.time_ms << ", the unit's " << day_part + kDayNumberOfDateZero
                      << " and " << time;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DateValue, DayOfTheWeekCountsFromSunday) {
  struct Row {
    DateValue value;
    int day_of_week;
  };
  const Row rows[] = {
      {-693593, 2},  // 1 January 0001, a Monday
      {0, 7},        // 30 December 1899, a Saturday
      {35965, 6},    // 19 June 1998, a Friday
      {45817, 2},    // 9 June 2025, a Monday
      {45822, 7},    // 14 June 2025, a Saturday
      {45823, 1},    // 15 June 2025, a Sunday
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(DecodeDate(row.value).day_of_week, row.day_of_week);
  }
}

TEST(DateValue, DayNumbersOfZeroAndBelowDecodeToZeros) {
  const DateValue rows[] = {-693594, -693594.5,     -693600,
                            -1e9,    -2147483648.0, -2147483648.75};  // the day part is still -2^31
  for (const DateValue value : rows) {
    SCOPED_TRACE(value);
    const DecodedDate decoded = DecodeDate(value);
    EXPECT_EQ(DateOf(decoded), (CivilDate{0, 0, 0}));
    EXPECT_EQ(decoded.day_of_week, 0);
    EXPECT_LE(decoded.day_number, 0);
  }
  EXPECT_EQ(DecodeDate(-693594.5).hour, 12) << "the time of day is still decoded";
}

TEST(DateValue, ValuesOutsideTheDecodableRangeFail) {
  const double inf = std::numeric_limits<double>::infinity();
  const DateValue rows[] = {
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      inf,
      -inf,
      23242573,             // 1 January 65536
      23242572.9999999999,  // rounds up to it
      -2147483649.0,        // the day part no longer fits 32 bits
      4294967296.0,
      -1e300,
      1e300,
      std::numeric_limits<double>::max(),
  };
  for (const DateValue value : rows) {
    SCOPED_TRACE(value);
    DecodedDate decoded;
    EXPECT_FALSE(TryDecodeDate(value, decoded));
    EXPECT_THAT([&] { DecodeDate(value); },
                Fails<EConvertError>("Invalid argument to date decode"));
  }
  EXPECT_EQ(DateOf(DecodeDate(23242572.99)), (CivilDate{65535, 12, 31}));
}

TEST(DateValue, TinyAndNegativeZeroValuesAreMidnightOfDayZero) {
  const DateValue rows[] = {-0.0, std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(), 1e-300};
  for (const DateValue value : rows) {
    SCOPED_TRACE(value);
    const DecodedDate decoded = DecodeDate(value);
    EXPECT_EQ(DateOf(decoded), (CivilDate{1899, 12, 30}));
    EXPECT_EQ(decoded.time_ms, 0);
  }
}

class CurrentDateTest : public ::testing::Test {
 protected:
  platform::FixedClock clock_{{2025, 6, 9, 23, 59, 59, 999}};
  platform::ScopedClock scoped_{clock_};
};

TEST_F(CurrentDateTest, IsTodayWithoutTheTimeOfDay) {
  EXPECT_EQ(CurrentDate(), EncodeDate(2025, 6, 9));
  clock_.Set({9999, 12, 31, 12, 0, 0, 0});
  EXPECT_EQ(CurrentDate(), 2958465);
}

TEST_F(CurrentDateTest, AYearAbove9999Fails) {
  clock_.Set({10000, 1, 1, 0, 0, 0, 0});
  EXPECT_THAT([] { CurrentDate(); }, Fails<EConvertError>("Invalid argument to date encode"));
  // A clock that could not read the time reports zeros.
  clock_.Set({0, 0, 0, 0, 0, 0, 0});
  EXPECT_THAT([] { CurrentDate(); }, Fails<EConvertError>("Invalid argument to date encode"));
}

TEST_F(CurrentDateTest, TakesAClockDirectly) {
  const platform::FixedClock other({1998, 6, 19, 0, 0, 0, 0});
  EXPECT_EQ(CurrentDate(other), 35965);
}

}  // namespace
}  // namespace discalc
