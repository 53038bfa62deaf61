// SPDX-License-Identifier: MIT
// Properties that hold over the whole input space, checked on deterministic samples and, where it
// is cheap, on every case: the three modes of each reckoning undo one another, a result text reads
// back as the value it shows, a date text reads back as its date, an integer text as its integer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "calc/calculate.h"
#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/extended.h"
#include "convert/failures.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace discalc {
namespace {

using platform::MemoryRegistry;
using platform::RegValue;

// Reads a result text of FormatFixed as the calculator would after normalising its "."; the
// value as a long double, for the tolerances below.
long double ReadBack(std::string text, char separator) {
  if (const std::size_t point = text.find('.'); point != std::string::npos) text[point] = separator;
  return testing::AsLongDouble(ParseFloatText(text, separator));
}

// The three modes of one reckoning, chained: the yield from a discount and a maturity (mode 0),
// then from that yield text the discount (mode 1) and the maturity date (mode 2). With n decimal
// places the yield text is off by up to half a unit of its last decimal, and what comes back may
// be off by that times how strongly the way back depends on the yield.
class ModesAreInverses : public ::testing::TestWithParam<std::tuple<CheckBoxState, int>> {
 protected:
  ModesAreInverses() {
    registry_.SetValue("Control Panel\\International", "sDecimal", RegValue::String(","));
  }

  static RegionalSettings Settings() { return testing::DayMonthYearSettings(); }

  CalculatorFields Fields(int mode, const std::string& discount, const std::string& yield,
                          const std::string& maturity) const {
    CalculatorFields fields;
    fields.MaskEdit2.SetText(FormatDateText(kToday));
    fields.MaskEdit3.SetText(maturity);
    fields.MaskEdit1 = discount;
    fields.MaskEdit4 = yield;
    fields.Edit1 = std::to_string(std::get<1>(GetParam()));
    fields.RadioGroup1ItemIndex = mode;
    fields.CheckBox2State = std::get<0>(GetParam());
    return fields;
  }

  static constexpr DateValue kToday = 45817;  // 9 June 2025
  ScopedSettings settings_{Settings()};
  platform::FixedClock clock_{{2025, 6, 9, 12, 0, 0, 0}};
  platform::ScopedClock scoped_clock_{clock_};
  MemoryRegistry registry_;
};

TEST_P(ModesAreInverses, DiscountAndMaturityComeBackFromTheYield) {
  const bool invested = std::get<0>(GetParam()) == cbChecked;
  const int decimals = std::get<1>(GetParam());
  const long double half_unit = std::pow(10.0L, static_cast<long double>(-decimals)) / 2;
  std::mt19937_64 random(20250609);
  // Maturities within the century, so that their two-digit years read back: 1 January 2000 is
  // 36526, 31 December 2099 is 73050.
  std::uniform_int_distribution<int> days(36526 - 45817, 73050 - 45817);
  std::uniform_int_distribution<int> discount_ten_thousandths(1, 999999);

  int discounts_checked = 0;
  int dates_checked = 0;
  for (int i = 0; i < 300; ++i) {
    const int t = days(random);
    if (t == 0) continue;  // no yield for no days: a division by zero
    const int units = discount_ten_thousandths(random);
    char discount_text[32];
    std::snprintf(discount_text, sizeof discount_text, "%d,%04d", units / 10000, units % 10000);
    const double discount = ext::ToDouble(ParseFloatText(discount_text, ','));
    const std::string maturity = FormatDateText(kToday + t);
    SCOPED_TRACE(std::string("discount ") + discount_text + ", maturity " + maturity + ", days " +
                 std::to_string(t));

    CalculatorFields yield_run = Fields(0, discount_text, "", maturity);
    Calculate(yield_run, registry_);
    const std::string yield_text = yield_run.MaskEdit4;
    SCOPED_TRACE("yield " + yield_text);
    const auto yield = static_cast<double>(ReadBack(yield_text, ','));

    CalculatorFields discount_run = Fields(1, "", yield_text, maturity);
    try {
      Calculate(discount_run, registry_);
    } catch (const EMathError&) {
      continue;  // T * Y == -36500 under the invested-funds reckoning: no discount there
    }
    const long double discount_back = ReadBack(discount_run.MaskEdit1, ',');

    // How far the shown yield may lie from the exact one, and how far the discount moves over
    // that span of yields: D = T Y / 365, or D = a / (0.01 a + 36500) with a = 100 T Y, both
    // monotonic in Y away from the pole at a = -3650000.
    const long double yield_error = half_unit + std::fabs(yield) * 3e-16L;
    const auto discount_for = [t, invested](long double y) {
      if (!invested) return t * y / 365;
      const long double a = 100 * t * y;
      return a / (0.01L * a + 36500);
    };
    const long double low = 100 * t * (yield - yield_error);
    const long double high = 100 * t * (yield + yield_error);
    if (invested && (low + 3650000) * (high + 3650000) <= 0) continue;  // the span holds the pole
    const long double spread =
        std::max(std::fabs(discount_for(yield + yield_error) - discount_for(yield)),
                 std::fabs(discount_for(yield - yield_error) - discount_for(yield)));
    const long double allowed = 1.01L * spread + half_unit + std::fabs(discount) * 1e-14L;
    EXPECT_LE(std::fabs(discount_back - discount), allowed)
        << "discount back " << discount_run.MaskEdit1;
    ++discounts_checked;

    // The date mode: T = 365 D / Y or 36500 D / ((100 - D) Y), both of slope T / Y in Y. The
    // date shown is the day on which the computed moment falls.
    const long double days_error =
        std::fabs(t / static_cast<long double>(yield)) * yield_error * 1.01L;
    if (kToday + t - days_error - 1 < 36526 || kToday + t + days_error > 73050) continue;
    CalculatorFields date_run = Fields(2, discount_text, yield_text, "");
    try {
      Calculate(date_run, registry_);
    } catch (const EMathError&) {
      continue;  // a yield shown as 0 at few decimals: a division by zero
    }
    const DateValue date_back = ParseDateText(date_run.MaskEdit3.Text());
    if (decimals >= 20) {
      EXPECT_EQ(date_back, kToday + t) << "maturity back " << date_run.MaskEdit3.Text();
    } else {
      EXPECT_GE(date_back, kToday + t - days_error - 1) << date_run.MaskEdit3.Text();
      EXPECT_LE(date_back, kToday + t + days_error) << date_run.MaskEdit3.Text();
    }
    ++dates_checked;
  }
  // Nearly every sample gets through the first two modes; the date mode leaves out maturities
  // that a coarse yield text may move out of the century, and yields shown as 0.
  EXPECT_GT(discounts_checked, 280);
  EXPECT_GT(dates_checked, decimals >= 3 ? 280 : 150);
}

INSTANTIATE_TEST_SUITE_P(Reckonings, ModesAreInverses,
                         ::testing::Combine(::testing::Values(cbUnchecked, cbChecked),
                                            ::testing::Values(20, 6, 3, 0)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param) == cbChecked ? "InvestedFunds"
                                                                                   : "FaceValue") +
                                  "With" + std::to_string(std::get<1>(test.param)) + "Decimals";
                         });

// A result text converts back to the value it shows: within half a unit of its last decimal (or
// of its last significant digit in the scientific notation), plus the digits the text carries at
// all (17 decimals below 10, 19 significant digits above), whichever decimal separator reads it.
TEST(NumberTextRoundTrip, FormatFixedTextReadsBackAsItsValue) {
  std::mt19937_64 random(1998);
  std::uniform_int_distribution<int> exponent(-20, 30);
  std::uniform_int_distribution<int> decimals_of(-3, 25);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  const char separators[] = {'.', ',', ';', '#'};

  for (int i = 0; i < 4000; ++i) {
    const double x = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
    const int decimals = decimals_of(random);
    const int width = decimals + 5;  // as the calculator asks for it
    const char separator = separators[i % 4];
    const std::string text = FormatFixed(x, width, decimals);
    SCOPED_TRACE(text + " read with " + separator);

    const long double back = ReadBack(text, separator);
    const long double a = std::fabs(static_cast<long double>(x));
    long double allowed;
    if (decimals < 0) {
      const int digits = 2;  // max(2, min(18, width - 8)) for these widths
      allowed = a * std::pow(10.0L, static_cast<long double>(1 - digits)) / 2 + a * 2e-17L;
    } else {
      allowed = std::pow(10.0L, static_cast<long double>(-decimals)) / 2 + a * 2e-17L + 1e-17L;
    }
    EXPECT_LE(std::fabs(back - x), allowed);
    EXPECT_EQ(std::signbit(back), std::signbit(x));
  }
}

TEST(NumberTextRoundTrip, IntegerTextsReadBackAsTheirIntegers) {
  std::mt19937 random(35965);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 20000; ++i) {
    // The extremes on purpose: -2147483648 has no decimal text, only "$80000000".
    const std::int32_t value = i == 0   ? std::numeric_limits<std::int32_t>::max()
                               : i == 1 ? std::numeric_limits<std::int32_t>::min()
                                        : any(random);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<std::uint32_t>(value));
    SCOPED_TRACE(hex);
    EXPECT_EQ(ParseIntegerText(hex), value);
    if (value != std::numeric_limits<std::int32_t>::min()) {
      EXPECT_EQ(ParseIntegerText("  " + std::to_string(value)), value);
    }
  }
}

// Every date of the current century, written in a short date format with a two-digit year, reads
// back as that date, also after going through a date field; a date of the next century reads
// back in the current one.
struct TwoDigitYearFormat {
  const char* format;
  char separator;
};

class DateTextRoundTrip : public ::testing::TestWithParam<TwoDigitYearFormat> {
 protected:
  static RegionalSettings Settings() {
    RegionalSettings settings;
    settings.short_date_format = GetParam().format;
    settings.date_separator = GetParam().separator;
    return settings;
  }

  static constexpr int kCurrentYear = 2025;
  static constexpr DateValue kFirstDay = 36526;  // 1 January 2000
  static constexpr DateValue kLastDay = 73050;   // 31 December 2099
};

TEST_P(DateTextRoundTrip, EveryDateOfTheCenturyReadsBack) {
  const RegionalSettings settings = Settings();
  int failures = 0;
  for (DateValue day = kFirstDay; day <= kLastDay && failures < 10; ++day) {
    const std::string text = FormatDateText(day, settings);
    DateField field(settings.date_separator);
    field.SetText(text, settings.date_separator);
    DateValue direct = 0;
    DateValue through_field = 0;
    const bool read = TryParseDateText(text, settings, kCurrentYear, direct);
    const bool read_from_field = TryParseDateText(field.Text(settings.date_separator), settings,
                                                  kCurrentYear, through_field);
    if (!read || direct != day || !read_from_field || through_field != day) {
      ADD_FAILURE() << "day " << day << ": \"" << text << "\", field \""
                    << field.Text(settings.date_separator) << "\"";
      ++failures;
    }
  }
}

TEST_P(DateTextRoundTrip, TheNextCenturyReadsBackInTheCurrentOne) {
  const RegionalSettings settings = Settings();
  for (int offset = 0; offset < 36525; offset += 97) {
    const DateValue day = EncodeDate(2100, 1, 1) + offset;
    const DecodedDate date = DecodeDate(day);
    const std::string text = FormatDateText(day, settings);
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDateText(text, settings, kCurrentYear),
              EncodeDate(date.year - 100, date.month, date.day));
  }
}

TEST_P(DateTextRoundTrip, ThePlainFormsUseTheSettingsAndTheClockInForce) {
  const ScopedSettings scoped(Settings());
  const platform::FixedClock clock({kCurrentYear, 6, 9, 12, 0, 0, 0});
  const platform::ScopedClock scoped_clock(clock);
  for (DateValue day = kFirstDay; day <= kLastDay; day += 37) {
    SCOPED_TRACE(FormatDateText(day));
    EXPECT_EQ(ParseDateText(FormatDateText(day)), day);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DateTextRoundTrip,
    ::testing::Values(TwoDigitYearFormat{"dd.MM.yy", '.'}, TwoDigitYearFormat{"M/d/yy", '/'},
                      TwoDigitYearFormat{"yy-MM-dd", '-'}, TwoDigitYearFormat{"d.M.yy", '.'},
                      TwoDigitYearFormat{"yy/M/d", '/'}, TwoDigitYearFormat{"MM-dd-yy", '-'},
                      TwoDigitYearFormat{"d/MM/y", '/'}, TwoDigitYearFormat{"dd/MM/yy", '.'}),
    [](const auto& test) { return "Format" + std::to_string(test.index); });

}  // namespace
}  // namespace discalc
