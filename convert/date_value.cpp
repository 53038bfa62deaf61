// SPDX-License-Identifier: MIT

#include "convert/date_value.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "convert/failures.h"
#include "convert/uint128.h"

namespace discalc {
namespace {

// Days before the first of each month in a common year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The date N - 1 days after 1 January 0001, for N in [1, 23936166] (up to 31 December 65535).
void CivilFromDayNumber(std::int32_t n, DecodedDate& date) {
  // Shift to a calendar that starts on 1 March 0000, so that the leap day ends the year:
  // 1 January 0001 is day 306 of it. z in [306, 23936472], far inside int32.
  const std::int32_t z = n + 305;
  const std::int32_t era = z / 146097;        // 400-year cycles
  const std::int32_t doe = z - era * 146097;  // [0, 146096]
  const std::int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int32_t mp = (5 * doy + 2) / 153;  // [0, 11], 0 is March
  date.day = doy - (153 * mp + 2) / 5 + 1;
  date.month = mp < 10 ? mp + 3 : mp - 9;
  date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);  // [1, 65535]
}

// value * 86400000 as the x87 unit gives it, the product rounded to 64 significant bits, then
// rounded to an integer, both to nearest with ties to even, for a finite |value| < 2^32. In
// integers: the unit's conversion of the product to an integer waits on its rounding and on
// switching the rounding control for the truncating store, the dearest part of a decoding.
std::int64_t MillisecondsOf(double value) noexcept {
  using Wide = Uint128;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // |value| = m 2^e; a subnormal has no hidden bit and the exponent of the least normal.
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  int e = (biased == 0 ? 1 : biased) - 1075;
  // The exact product below 2^53 * 2^27 = 2^80, rounded to 64 bits where it has more. Every
  // product of a nonzero double lies far above the least normal extended value.
  Wide product = Wide{m} * static_cast<std::uint64_t>(kMillisecondsPerDay);
  const auto bit_length = [](Wide x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
  };
  const auto round_off = [](Wide x, int shift) {  // x / 2^shift, to nearest, ties to even
    const Wide kept = x >> shift;
    const Wide rest = x & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    return rest > half || (rest == half && (kept & 1) != 0) ? kept + 1 : kept;
  };
  if (const int excess = bit_length(product) - 64; excess > 0) {
    product = round_off(product, excess);  // may carry to 2^64, which is still exact
    e += excess;
  }
  // The integer nearest to product * 2^e: |value| < 2^32 keeps it below 2^59.
  std::uint64_t magnitude = 0;
  if (e >= 0) {
    magnitude = static_cast<std::uint64_t>(product << e);
  } else if (e > -128) {
    magnitude = static_cast<std::uint64_t>(round_off(product, -e));
  }  // else below 2^65 * 2^-128: nearer to 0 than to 1
  const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
  return value < 0 ? -signed_magnitude : signed_magnitude;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, DateValue& value) noexcept {
  if (year < 1 || year > kMaxEncodableYear) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;  // also refuses a bad month
  const int y = year - 1;  // [0, 9998], so y * 365 fits in int32
  const int day_of_year =
      kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0) + day;
  value = static_cast<DateValue>(y * 365 + y / 4 - y / 100 + y / 400 + day_of_year -
                                 kDayNumberOfDateZero);
  return true;
}

DateValue EncodeDate(int year, int month, int day) {
  DateValue value = 0;
  if (!TryEncodeDate(year, month, day, value)) RaiseConvertError(kDateEncodeErrorMessage);
  return value;
}

bool TryDecodeDate(DateValue value, DecodedDate& date) noexcept {
  // A coarse range first, so that NaN and the infinities never reach the x87 and the count of
  // milliseconds below stays far inside int64: |value| < 2^32, |m| < 2^32 * 86400000 < 2^59.
  if (!(std::fabs(value) < 4294967296.0)) return false;
  std::int64_t m;
  if (const auto days = static_cast<std::int64_t>(value); static_cast<DateValue>(days) == value) {
    // A whole number of days, the usual date: days * 86400000 < 2^32 * 2^27 is an integer
    // below 2^59, which the extended product holds exactly, so there is nothing to round.
    m = days * kMillisecondsPerDay;
  } else {
    m = MillisecondsOf(value);
  }
  const std::int64_t day_part = m / kMillisecondsPerDay;  // truncated toward zero
  if (day_part < kFirstDecodableDay || day_part > kLastDecodableDay) return false;
  const std::int64_t time = (m < 0 ? -m : m) % kMillisecondsPerDay;

  date = DecodedDate{};
  if (time != 0) {                                   // most values are whole days
    date.time_ms = static_cast<std::int32_t>(time);  // [0, 86399999]
    date.hour = static_cast<int>(time / 3600000);
    date.minute = static_cast<int>(time / 60000 % 60);
    date.second = static_cast<int>(time / 1000 % 60);
    date.millisecond = static_cast<int>(time % 1000);
  }
  // day_part in [-2^31, 23242572], so N in [-2146789054, 23936166] fits in int32.
  date.day_number = static_cast<std::int32_t>(day_part + kDayNumberOfDateZero);
  if (date.day_number > 0) {
    CivilFromDayNumber(date.day_number, date);
    date.day_of_week = date.day_number % 7 + 1;
  }
  return true;
}

DecodedDate DecodeDate(DateValue value) {
  DecodedDate date;
  if (!TryDecodeDate(value, date)) RaiseConvertError(kDateDecodeErrorMessage);
  return date;
}

DateValue CurrentDate(const platform::Clock& clock) {
  const platform::LocalDateTime now = clock.Now();
  return EncodeDate(now.year, now.month, now.day);
}

DateValue CurrentDate() { return CurrentDate(platform::ProgramClock()); }

}  // namespace discalc
