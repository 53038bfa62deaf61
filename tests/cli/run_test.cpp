// SPDX-License-Identifier: MIT

#include "cli/run.h"

#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/calculate.h"
#include "calc/result_figures.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli_fixture.h"
#include "convert/date_text.h"

namespace discalc::cli {
namespace {

using platform::RegValue;

TEST_F(CliTest, FieldsFromTheDefaultsAreTodayAndTomorrow) {
  const CalculatorFields fields = FieldsFrom(CliOptions{});
  EXPECT_EQ(fields.MaskEdit2.Text(), "31.12.25");
  EXPECT_EQ(fields.MaskEdit3.Text(), "01.01.26");
  EXPECT_EQ(fields.Edit1, "3");
  EXPECT_EQ(fields.MaskEdit1, "");
  EXPECT_EQ(fields.MaskEdit4, "");
  EXPECT_EQ(fields.RadioGroup1ItemIndex, 0);
  EXPECT_EQ(fields.CheckBox2State, cbChecked);
}

TEST_F(CliTest, TheDefaultDatesComeFromOneReadingOfTheClock) {
  // A second reading would come after midnight: today and tomorrow two days apart.
  const platform::SteppingClock clock({{2024, 12, 31, 23, 59, 59, 999}, {2025, 1, 1, 0, 0, 0, 0}});
  const platform::ScopedClock scoped(clock);
  const CalculatorFields fields = FieldsFrom(CliOptions{});
  EXPECT_EQ(clock.Readings(), 1u);
  EXPECT_EQ(fields.MaskEdit2.Text(), "31.12.24");
  EXPECT_EQ(fields.MaskEdit3.Text(), "01.01.25");
}

TEST_F(CliTest, DateTextsAreFittedIntoTheDateFields) {
  CliOptions options;
  options.today = "1.6.2025";
  options.maturity = "";
  const CalculatorFields fields = FieldsFrom(options);
  EXPECT_EQ(fields.MaskEdit2.Text(), " 1. 6.25");
  EXPECT_EQ(fields.MaskEdit3.Text(), "  .  .  ");
}

TEST_F(CliTest, EachErrorNamesItsOption) {
  struct Row {
    std::vector<std::string_view> args;
    std::string err;
  };
  const Row rows[] = {
      {{"--today", "32.01.25"}, "discalc-cli: --today: '32.01.25' is not a valid date.\n"},
      {{"--decimals", "three"}, "discalc-cli: --decimals: 'three' is not a valid integer value.\n"},
      {WorkedExample({"--discount", "x"}),
       "discalc-cli: --discount: 'x' is not a valid floating point value.\n"},
      {{"--today", "01.01.25", "--maturity", "02/04/25", "--discount", "5"},
       "discalc-cli: --maturity: '25.  .  ' is not a valid date.\n"},
      {WorkedExample({"--yield", "y", "--mode", "discount"}),
       "discalc-cli: --yield: 'y' is not a valid floating point value.\n"},
      {WorkedExample({"--yield", "20", "--discount", "d", "--mode", "date"}),
       "discalc-cli: --discount: 'd' is not a valid floating point value.\n"},
      // Arithmetic faults name the input that makes them.
      {{"--today", "01.01.25", "--maturity", "01.01.25", "--discount", "5"},
       "discalc-cli: --maturity: Floating point division by zero.\n"},
      {WorkedExample({"--discount", "100"}),
       "discalc-cli: --discount: Floating point division by zero.\n"},
      {WorkedExample({"--discount", "1e400"}),
       "discalc-cli: --discount: Floating point overflow.\n"},
      {WorkedExample({"--yield", "0", "--discount", "5", "--mode", "date"}),
       "discalc-cli: --yield: Floating point division by zero.\n"},
      {WorkedExample({"--yield", "1e-300", "--discount", "5", "--mode", "date"}),
       "discalc-cli: --yield: Invalid argument to date decode.\n"},
      {WorkedExample({"--yield", "1e308", "--mode", "discount"}),
       "discalc-cli: --yield: Floating point overflow.\n"},
      // ISO dates that the field cannot hold.
      {{"--today", "2025-02-29"}, "discalc-cli: --today: '2025-02-29' is not a valid date.\n"},
      {{"--maturity", "1998-06-19"},
       "discalc-cli: --maturity: '1998-06-19' lies outside 2000 to 2099, the years that the date "
       "field's two-digit year stands for.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, row.err);
  }

  registry_.SetValue(kKey, "sDecimal", RegValue::Dword(1));
  EXPECT_EQ(Run({}).err, "discalc-cli: user registry: Invalid data type for 'sDecimal'\n");
}

// ISO options whose run succeeds in every mode: 1 January to 2 April 2025.
CliOptions IsoOptions(int mode) {
  CliOptions options;
  options.today = "2025-01-01";
  options.maturity = "2025-04-02";
  options.discount = "5";
  options.yield = "20";
  options.mode = static_cast<CalculationMode>(mode);
  return options;
}

// The date a field's text reads as under the settings and the clock in force.
std::optional<DateValue> ReadBack(const DateField& field) {
  DateValue value = 0;
  if (!TryParseDateText(field.Text(), CurrentSettings(), platform::ProgramClock().Now().year,
                        value)) {
    return std::nullopt;
  }
  return value;
}

// ValuesOf takes the dates that filling the fields found while the fields show those texts under
// the same settings and year, and reads them otherwise: after a field changed, the settings
// changed, the clock moved to another century, or the date mode wrote the maturity.
TEST_F(CliTest, ValuesOfReadsTheDatesTheFieldsShowNow) {
  const platform::FixedClock next_century({2125, 6, 1, 12, 0, 0, 0});
  RegionalSettings month_first = Settings();
  month_first.short_date_format = "MM.dd.yy";
  struct Row {
    const char* name;
    int mode;
    std::function<void(RunOutcome&)> change;  // after the run, before ValuesOf
    bool changes_settings = false;
    bool changes_clock = false;
  };
  const Row rows[] = {
      {"as filled", kYieldMode, [](RunOutcome&) {}},
      {"today's text replaced", kYieldMode,
       [](RunOutcome& outcome) { outcome.fields.MaskEdit2.SetText("03.02.25"); }},
      {"the maturity's text replaced", kDiscountMode,
       [](RunOutcome& outcome) { outcome.fields.MaskEdit3.SetText("1.6.25"); }},
      {"another date format", kYieldMode, [](RunOutcome&) {}, true},
      {"another century", kYieldMode, [](RunOutcome&) {}, false, true},
      {"the date mode's maturity", kDateMode, [](RunOutcome&) {}},
      {"a refused row's fields after it", kYieldMode,
       [](RunOutcome& outcome) { outcome.fields = CalculatorFields(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunOutcome outcome;
    CliOptions options = IsoOptions(row.mode);
    options.today = "2025-02-01";  // 01.02.25, which reads as 2 January month first
    RunOnce(options, registry_, outcome);
    ASSERT_FALSE(outcome.failed) << outcome.message;
    row.change(outcome);
    std::optional<ScopedSettings> settings;
    if (row.changes_settings) settings.emplace(month_first);
    std::optional<platform::ScopedClock> clock;
    if (row.changes_clock) clock.emplace(next_century);
    const RunValues values = ValuesOf(outcome, 365);
    EXPECT_EQ(values.today, ReadBack(outcome.fields.MaskEdit2));
    EXPECT_EQ(values.maturity, ReadBack(outcome.fields.MaskEdit3));
  }
}

// The figures come from the input that ValuesOf read, as FiguresOfFields reads it: to the bit,
// in every mode, for inputs about the largest double (the bound from which the value rounds to
// infinity and reads as nothing) and texts that do not read.
TEST_F(CliTest, ValuesOfFiguresAreThoseOfTheFields) {
  const char* const texts[] = {"5",
                               "5,5",
                               "-3",
                               "99,999",
                               "1,7976931348623157e308",
                               "1,79769313486231580793e308",
                               "1,7976931348623159e308",
                               "2e308",
                               "x",
                               ""};
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (const int mode : {kNoMode, kYieldMode, kDiscountMode, kDateMode}) {
    for (const CheckBoxState reckoning : {cbChecked, cbUnchecked}) {
      for (const char* text : texts) {
        SCOPED_TRACE(std::string(ModeName(mode)) + " " + text);
        CliOptions options = IsoOptions(mode);
        options.reckoning = reckoning;
        (mode == kDiscountMode ? options.yield : options.discount) = text;
        if (mode == kYieldMode) options.yield = "";
        const RunOutcome outcome = RunOnce(options, registry_);
        const RunValues values = ValuesOf(outcome, 360);
        const std::optional<DateValue> today = ReadBack(outcome.fields.MaskEdit2);
        const std::optional<DateValue> maturity = ReadBack(outcome.fields.MaskEdit3);
        ASSERT_TRUE(today && maturity);
        const std::optional<ResultFigures> expected =
            outcome.failed ? std::nullopt : FiguresOfFields(outcome.fields, *today, *maturity, 360);
        ASSERT_EQ(values.figures.has_value(), expected.has_value());
        if (!expected) continue;
        const Figures& f = *values.figures;
        const Figures& e = expected->figures;
        EXPECT_TRUE(same(f.price, e.price) && same(f.discount_rate, e.discount_rate) &&
                    same(f.money_market_yield, e.money_market_yield) &&
                    same(f.bond_equivalent_yield, e.bond_equivalent_yield) &&
                    same(f.face_value_yield, e.face_value_yield) &&
                    same(f.invested_yield, e.invested_yield));
        EXPECT_EQ(f.bond_equivalent_year, e.bond_equivalent_year);
        EXPECT_EQ(f.bond_equivalent_long_form, e.bond_equivalent_long_form);
      }
    }
  }
}

// A run gives the same whatever the runs before it on its thread, which keep fields, dates and
// texts for the rows after: dates that come again in any order, field texts among them, refused
// dates, and all of them again in another century and under another format, each against the
// same run on a thread of its own.
TEST_F(CliTest, RunsAfterOthersAreRunsAlone) {
  const std::vector<std::pair<const char*, const char*>> dates = {
      {"2025-01-01", "2025-04-02"}, {"2025-01-01", "2025-04-02"}, {"2025-03-01", "2025-01-01"},
      {"2025-01-01", "2025-03-01"}, {"01.01.25", "2025-04-02"},   {"2025-04-02", "02.04.25"},
      {"2025-02-30", "2025-04-02"}, {"2025-01-01", "1999-04-02"}, {"2025-01-01", "2025-04-02"},
      {"2025-03-01", "2025-01-01"}, {"2025-03-01", "2025-01-01"}, {"2025-03-01", "2025-04-02"},
  };
  const auto row_text = [this](const CliOptions& options) {
    RunOutcome outcome;
    RunOnce(options, registry_, outcome);
    std::string text;
    AppendCsvRow(text, 1, outcome, 365, CsvCells::kPlain);
    AppendCsvRow(text, 1, outcome, 365, CsvCells::kFields);
    // The cells as a window would paint them, the separator cells as last written.
    text += outcome.fields.MaskEdit2.Shown() + outcome.fields.MaskEdit3.Shown();
    return text;
  };
  RegionalSettings us = Settings();
  us.short_date_format = "M/d/yy";
  us.date_separator = '/';
  const platform::FixedClock next_century({2101, 1, 1, 12, 0, 0, 0});
  for (int pass = 0; pass < 4; ++pass) {
    std::optional<ScopedSettings> settings;
    if (pass == 2) settings.emplace(us);
    std::optional<platform::ScopedClock> clock;
    if (pass == 1) clock.emplace(next_century);
    for (std::size_t i = 0; i < dates.size(); ++i) {
      SCOPED_TRACE(std::to_string(pass) + " " + dates[i].first + " " + dates[i].second);
      CliOptions options = IsoOptions(static_cast<int>(i % 3));
      options.today = dates[i].first;
      options.maturity = dates[i].second;
      const std::string after_others = row_text(options);
      std::string alone;
      std::thread([&] { alone = row_text(options); }).join();
      EXPECT_EQ(after_others, alone);
    }
  }
}

}  // namespace
}  // namespace discalc::cli
