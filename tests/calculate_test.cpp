// SPDX-License-Identifier: MIT

#include "calc/calculate.h"

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "calc/decimal_separator.h"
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

constexpr std::string_view kKey = "Control Panel\\International";

// The texts and states put into the fields before a run. 01.01.25 to 02.04.25 is 91 days.
struct Inputs {
  std::string today = "01.01.25";
  std::string maturity = "02.04.25";
  std::string decimals = "3";
  std::string discount = "5";
  std::string yield = "20";
  int mode = 0;
  CheckBoxState reckoning = cbUnchecked;
};

struct Failure {
  std::string kind;
  std::string message;

  friend void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.kind << " \"" << failure.message << "\"";
  }
};

// Regional settings "dd.MM.yy", "." and decimal separator ",", the same "," in the registry, and
// a clock in 2025.
class CalculateTest : public ::testing::Test {
 protected:
  CalculateTest() { registry_.SetValue(kKey, "sDecimal", RegValue::String(",")); }

  static RegionalSettings Settings() { return testing::DayMonthYearSettings(); }

  static CalculatorFields Fields(const Inputs& in) {
    CalculatorFields fields;
    fields.MaskEdit2.SetText(in.today);
    fields.MaskEdit3.SetText(in.maturity);
    fields.Edit1 = in.decimals;
    fields.MaskEdit1 = in.discount;
    fields.MaskEdit4 = in.yield;
    fields.RadioGroup1ItemIndex = in.mode;
    fields.CheckBox2State = in.reckoning;
    return fields;
  }

  // The failure that ends the run, or nothing when it succeeds.
  std::optional<Failure> Run(CalculatorFields& fields) {
    try {
      Calculate(fields, registry_);
    } catch (const Exception& failure) {
      return Failure{failure.ClassName(), failure.Message()};
    }
    return std::nullopt;
  }

  // The text of the field that the mode writes.
  static std::string Output(const CalculatorFields& fields) {
    switch (fields.RadioGroup1ItemIndex) {
      case 0: return fields.MaskEdit4;
      case 1: return fields.MaskEdit1;
      default: return fields.MaskEdit3.Text();
    }
  }

  ScopedSettings settings_{Settings()};
  platform::FixedClock clock_{{2025, 1, 1, 12, 0, 0, 0}};
  platform::ScopedClock scoped_clock_{clock_};
  MemoryRegistry registry_;
};

TEST_F(CalculateTest, WorkedExamples) {
  struct Row {
    const char* name;
    Inputs in;
    std::string output;
  };
  const Row rows[] = {
      {"yield, face value", {.mode = 0, .reckoning = cbUnchecked}, "  20.055"},
      {"yield, invested funds", {.mode = 0, .reckoning = cbChecked}, "  21.110"},
      {"discount, face value", {.mode = 1, .reckoning = cbUnchecked}, "   4.986"},
      {"discount, invested funds", {.mode = 1, .reckoning = cbChecked}, "   4.749"},
      // T0 + 91.25
      {"date, face value", {.maturity = "", .mode = 2, .reckoning = cbUnchecked}, "02.04.25"},
      // T0 + 96.05...: 36500 * 5 / 1900 days
      {"date, invested funds", {.maturity = "", .mode = 2, .reckoning = cbChecked}, "07.04.25"},
      // A state other than checked is the face-value reckoning.
      {"yield, grayed", {.mode = 0, .reckoning = cbGrayed}, "  20.055"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalculatorFields fields = Fields(row.in);
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(Output(fields), row.output);
    EXPECT_EQ(fields.MaskEdit2.Text(), "01.01.25");
    EXPECT_EQ(fields.Edit1, "3");
  }
}

// With 17 decimals a field shows enough digits to tell neighbouring doubles apart, so these rows
// pin the exact result of each formula as written: the operations in their order, the constant
// 0.01 as the extended value nearest to one hundredth, the product a rounded to double once.
TEST_F(CalculateTest, ResultsToTheLastBit) {
  struct Row {
    const char* name;
    Inputs in;
    std::string output;
  };
  const Row rows[] = {
      // 20.054945054945055
      {"worked yield, face value", {.decimals = "17", .mode = 0}, "  20.05494505494505480"},
      // 21.11046847888953
      {"worked yield, invested funds",
       {.decimals = "17", .mode = 0, .reckoning = cbChecked},
       "  21.11046847888952980"},
      // 4.986301369863014
      {"worked discount, face value", {.decimals = "17", .mode = 1}, "   4.98630136986301409"},
      // 4.749478079331942
      {"worked discount, invested funds",
       {.decimals = "17", .mode = 1, .reckoning = cbChecked},
       "   4.74947807933194177"},
      // D * (365 / T) would give 50.720779220779214.
      {"face value yield, T = 77",
       {.maturity = "19.03.25", .decimals = "17", .discount = "10.7", .mode = 0},
       "  50.72077922077922100"},
      // D * 36500 / ((100 - D) * T) would give 3.7872237401860755.
      {"invested-funds yield, T = 29",
       {.maturity = "30.01.25",
        .decimals = "17",
        .discount = "0.3",
        .mode = 0,
        .reckoning = cbChecked},
       "   3.78722374018607510"},
      // The double 0.01 widened to extended would give 0.41960178753635369.
      {"invested-funds discount, T = 1, Y = 153.8",
       {.maturity = "02.01.25",
        .decimals = "17",
        .yield = "153.8",
        .mode = 1,
        .reckoning = cbChecked},
       "   0.41960178753635374"},
      // An a kept in extended would give 0.016161771110971106.
      {"invested-funds discount, T = 1, Y = 5.9",
       {.maturity = "02.01.25",
        .decimals = "17",
        .yield = "5.9",
        .mode = 1,
        .reckoning = cbChecked},
       "   0.01616177111097110"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalculatorFields fields = Fields(row.in);
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(Output(fields), row.output);
  }
}

TEST_F(CalculateTest, OneHundredthIsTheNearestExtended) {
  // The product a = T * Y * 100 = 100 * 36500 is the one where 0.01 * a + 36500 is exactly 0; it
  // is so with the nearest extended to 1/100 (see ArithmeticFaults), whose value is that of the
  // correctly rounded extended division.
  EXPECT_EQ(testing::X(0.01L), ext::Div(1, 100));
  EXPECT_NE(testing::X(0.01L), static_cast<Extended>(0.01));
}

TEST_F(CalculateTest, RoundTripsThroughTheResultText) {
  for (const CheckBoxState reckoning : {cbUnchecked, cbChecked}) {
    SCOPED_TRACE(reckoning == cbChecked ? "invested funds" : "face value");
    CalculatorFields fields = Fields({.yield = "", .mode = 0, .reckoning = reckoning});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit4, reckoning == cbChecked ? "  21.110" : "  20.055");

    // The yield text, "." and all, is normalised to "," and read back.
    fields.MaskEdit1 = "garbage";
    fields.RadioGroup1ItemIndex = 1;
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit1, "   5.000");
    EXPECT_EQ(fields.MaskEdit4, reckoning == cbChecked ? "  21,110" : "  20,055");
  }
}

TEST_F(CalculateTest, DatePassesItsFractionOn) {
  struct Row {
    const char* discount;
    std::string maturity;
  };
  const Row rows[] = {
      // 0.75 days later is still the same day: nothing rounds the date to the nearest day.
      {"0.75", "01.01.25"},
      // Within half a millisecond of the next day: the date text gives that day, so the fraction
      // went on to the text, untruncated.
      {"0.9999999999", "02.01.25"},
      {"1", "02.01.25"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.discount);
    CalculatorFields fields = Fields({.discount = row.discount, .yield = "365", .mode = 2});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit3.Text(), row.maturity);
  }
}

TEST_F(CalculateTest, DateIsAssignedThroughTheDateField) {
  // A short date format with a four-digit year: the field keeps the last two digits.
  RegionalSettings settings = Settings();
  settings.short_date_format = "dd.MM.yyyy";
  ScopedSettings long_years(settings);
  CalculatorFields fields = Fields({.maturity = "xx", .mode = 2});
  ASSERT_EQ(Run(fields), std::nullopt);
  EXPECT_EQ(fields.MaskEdit3.Shown(), "02.04.25");
  EXPECT_FALSE(fields.MaskEdit3.Modified());
}

TEST_F(CalculateTest, ADateFormatTheFieldCannotHoldWritesTheNumericFormat) {
  // "yyyy.MM.dd." (lv_LV) once wrote "25.04.0." for 2 April, read back as 4 February 2025 and
  // failing on the 30th; "d MMMM yyyy" wrote "25/  /  " and counted as done.
  struct Row {
    const char* format;
    char separator;
    const char* today;
    const char* shown;
  };
  const Row rows[] = {
      {"yyyy.MM.dd.", '.', "25.01.01", "25.04.02"},
      {"d MMMM yyyy", '/', "01/01/25", "02/04/25"},
      {"yyyy", '/', "25/01/01", "25/04/02"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    RegionalSettings settings = Settings();
    settings.short_date_format = row.format;
    settings.date_separator = row.separator;
    ScopedSettings in_force(settings);
    CalculatorFields fields = Fields({.today = row.today, .maturity = "", .mode = 2});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit3.Shown(), row.shown);
    // The next calculation reads the date written.
    fields.RadioGroup1ItemIndex = 0;
    fields.MaskEdit4.clear();
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit4, "  20.055");  // 91 days, as from "02.04.25" in "dd.MM.yy"
  }
}

TEST_F(CalculateTest, ASeparatorThatCannotStandInANumberIsNotPutIntoOne) {
  // "sDecimal"="5" once turned "5.5" into 555; the Arabic decimal point "٫" put its first byte
  // into the text. The texts are normalised to the separator the numbers are read with.
  for (const std::string separator : {"5", "e", "-", " ", "\xD9\xAB"}) {
    SCOPED_TRACE(separator);
    registry_.SetValue(kKey, "sDecimal", RegValue::String(separator));
    CalculatorFields fields = Fields({.discount = "5.5"});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit1, "5,5");
    CalculatorFields same = Fields({.discount = "5,5"});
    registry_.SetValue(kKey, "sDecimal", RegValue::String(","));
    ASSERT_EQ(Run(same), std::nullopt);
    EXPECT_EQ(fields.MaskEdit4, same.MaskEdit4);
  }
}

TEST_F(CalculateTest, EveryRunNormalisesBothNumberFields) {
  struct Row {
    const char* name;
    Inputs in;
    std::string discount_after;
    std::string yield_after;
  };
  const Row rows[] = {
      // The output field's old text is normalised, then overwritten and never converted.
      {"yield mode", {.discount = "5.0", .yield = "1.2.3", .mode = 0}, "5,0", "  20.055"},
      {"discount mode", {.discount = "no.number", .yield = "20.0", .mode = 1}, "   4.986", "20,0"},
      // The maturity field is written without being read.
      {"date mode",
       {.maturity = "garbage", .discount = "5.0", .yield = "20,0", .mode = 2},
       "5,0",
       "20,0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalculatorFields fields = Fields(row.in);
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit1, row.discount_after);
    EXPECT_EQ(fields.MaskEdit4, row.yield_after);
  }
}

TEST_F(CalculateTest, NoModeComputesNothing) {
  for (const int item_index : {-1, 3, -2, 1000, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(item_index);
    // Inputs that could not convert: none of them is read.
    CalculatorFields fields =
        Fields({.maturity = "garbage", .discount = "x.1", .yield = "1,5.", .mode = item_index});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit1, "x,1");
    EXPECT_EQ(fields.MaskEdit4, "1,5,");
    EXPECT_EQ(fields.MaskEdit3.Text(), "ge.  .  ");
    EXPECT_EQ(fields.MaskEdit2.Text(), "01.01.25");
  }
}

TEST_F(CalculateTest, DecimalPlacesGiveWidthAndDecimals) {
  struct Row {
    const char* decimals;
    std::string output;
  };
  const std::string widest =
      std::string(36, ' ') + "21." + "110468478889529800" + std::string(216 - 18, '0');
  const Row rows[] = {
      {"0", "   21"},
      {"1", "  21.1"},
      // Negative decimals: scientific notation with two digits, ten characters.
      {"-1", " 2.1E+0001"},
      {"-2147483647", " 2.1E+0001"},
      {"$80000000", " 2.1E+0001"},  // n = -2147483648: the width n + 5 still fits
      // n + 5 beyond the 32-bit range: no overflow, the widest text of 216 decimals.
      {"2147483647", widest},
      {"$7FFFFFFF", widest},
      {"300", widest},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.decimals);
    CalculatorFields fields = Fields({.decimals = row.decimals, .reckoning = cbChecked});
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(fields.MaskEdit4, row.output);
  }
}

TEST_F(CalculateTest, NegativeDaysGoThroughTheFormulas) {
  CalculatorFields fields = Fields({.today = "02.04.25", .maturity = "01.01.25", .mode = 0});
  ASSERT_EQ(Run(fields), std::nullopt);
  EXPECT_EQ(fields.MaskEdit4, " -20.055");

  fields = Fields({.today = "02.04.25", .maturity = "01.01.25", .mode = 1});
  ASSERT_EQ(Run(fields), std::nullopt);
  EXPECT_EQ(fields.MaskEdit1, "  -4.986");
}

// A failing run: its exception, and the number fields as the steps before it left them. The date
// fields and Edit1 are never written by a failing run.
struct FailureRow {
  const char* name;
  Inputs in;
  std::string kind;
  std::string message;
  std::string discount_after;
  std::string yield_after;
};

class CalculateFailureTest : public CalculateTest {
 protected:
  void Check(const FailureRow& row) {
    SCOPED_TRACE(row.name);
    CalculatorFields fields = Fields(row.in);
    const std::string today = fields.MaskEdit2.Text();
    const std::string maturity = fields.MaskEdit3.Text();
    const std::optional<Failure> failure = Run(fields);
    ASSERT_NE(failure, std::nullopt);
    EXPECT_EQ(failure->kind, row.kind);
    EXPECT_EQ(failure->message, row.message);
    EXPECT_EQ(fields.MaskEdit1, row.discount_after);
    EXPECT_EQ(fields.MaskEdit4, row.yield_after);
    EXPECT_EQ(fields.MaskEdit2.Text(), today);
    EXPECT_EQ(fields.MaskEdit3.Text(), maturity);
    EXPECT_EQ(fields.Edit1, row.in.decimals);
  }
};

TEST_F(CalculateFailureTest, ConversionFailures) {
  const std::string long_text(5000, '1');
  const FailureRow rows[] = {
      // Step 1: nothing written yet.
      {"today invalid",
       {.today = "31.02.25", .discount = "5.5"},
       "EConvertError",
       "'31.02.25' is not a valid date",
       "5.5",
       "20"},
      {"today blank",
       {.today = "", .discount = "5.5"},
       "EConvertError",
       "'  .  .  ' is not a valid date",
       "5.5",
       "20"},
      // Step 2, also in the date mode, which needs no decimals.
      {"decimals invalid",
       {.decimals = "x", .discount = "5.5", .mode = 2},
       "EConvertError",
       "'x' is not a valid integer value",
       "5.5",
       "20"},
      {"decimals empty",
       {.decimals = "", .discount = "5.5"},
       "EConvertError",
       "'' is not a valid integer value",
       "5.5",
       "20"},
      {"decimals of 5000 characters",
       {.decimals = long_text, .discount = "5.5"},
       "EConvertError",
       "Format result longer than 4096 characters",
       "5.5",
       "20"},
      // Step 6: both number fields normalised, the output field keeping its text.
      {"yield mode, discount invalid",
       {.discount = "5.5.", .yield = "1.5"},
       "EConvertError",
       "'5,5.' is not a valid floating point value",
       "5,5.",
       "1,5"},
      {"yield mode, maturity invalid",
       {.maturity = "31.04.25", .discount = "5.5", .yield = "1.5"},
       "EConvertError",
       "'31.04.25' is not a valid date",
       "5,5",
       "1,5"},
      {"yield mode, both invalid: the discount is read first",
       {.maturity = "", .discount = "x", .yield = "1.5"},
       "EConvertError",
       "'x' is not a valid floating point value",
       "x",
       "1,5"},
      {"discount mode, yield invalid",
       {.discount = "5.5", .yield = "", .mode = 1},
       "EConvertError",
       "'' is not a valid floating point value",
       "5,5",
       ""},
      {"discount mode, both invalid: the yield is read first",
       {.maturity = "x", .discount = "5.5", .yield = "y", .mode = 1},
       "EConvertError",
       "'y' is not a valid floating point value",
       "5,5",
       "y"},
      {"discount mode, maturity invalid",
       {.maturity = "1.13.25", .discount = "5.5", .yield = "1.5", .mode = 1},
       "EConvertError",
       "' 1.13.25' is not a valid date",
       "5,5",
       "1,5"},
      {"date mode, both invalid: the yield is read first",
       {.discount = "d", .yield = "y", .mode = 2},
       "EConvertError",
       "'y' is not a valid floating point value",
       "d",
       "y"},
      {"date mode, discount invalid",
       {.discount = "1,234.5", .yield = "1.5", .mode = 2},
       "EConvertError",
       "'1,234,5' is not a valid floating point value",
       "1,234,5",
       "1,5"},
      {"discount of 5000 characters",
       {.discount = long_text},
       "EConvertError",
       "Format result longer than 4096 characters",
       long_text,
       "20"},
      // A value beyond the double range fails as soon as it is read, before the next input.
      {"yield mode, discount 1e400, maturity invalid",
       {.maturity = "x", .discount = "1e400"},
       "EOverflow",
       "Floating point overflow",
       "1e400",
       "20"},
      {"date mode, yield 1e400, discount invalid",
       {.discount = "x", .yield = "1e400", .mode = 2},
       "EOverflow",
       "Floating point overflow",
       "x",
       "1e400"},
      {"date mode, yield 1e4932",
       {.yield = "1e4932", .mode = 2},
       "EOverflow",
       "Floating point overflow",
       "5",
       "1e4932"},
      // A date beyond what the date text can show.
      {"date mode, date beyond the year 65535",
       {.discount = "1e10", .yield = "1", .mode = 2},
       "EConvertError",
       "Invalid argument to date decode",
       "1e10",
       "1"},
  };
  for (const FailureRow& row : rows) Check(row);
}

TEST_F(CalculateFailureTest, ArithmeticFaults) {
  const FailureRow rows[] = {
      // Division by zero with a nonzero dividend.
      {"T = 0, yield, face value",
       {.maturity = "01.01.25"},
       "EZeroDivide",
       "Floating point division by zero",
       "5",
       "20"},
      {"T = 0, yield, invested funds",
       {.maturity = "01.01.25", .reckoning = cbChecked},
       "EZeroDivide",
       "Floating point division by zero",
       "5",
       "20"},
      {"D = 100, yield, invested funds",
       {.discount = "100.0", .reckoning = cbChecked},
       "EZeroDivide",
       "Floating point division by zero",
       "100,0",
       "20"},
      {"D = 100, date, invested funds",
       {.discount = "100", .mode = 2, .reckoning = cbChecked},
       "EZeroDivide",
       "Floating point division by zero",
       "100",
       "20"},
      {"Y = 0, date, face value",
       {.yield = "0", .mode = 2},
       "EZeroDivide",
       "Floating point division by zero",
       "5",
       "0"},
      {"Y = 0, date, invested funds",
       {.yield = "0.0", .mode = 2, .reckoning = cbChecked},
       "EZeroDivide",
       "Floating point division by zero",
       "5",
       "0,0"},
      // T = -365, Y = 100: a = -3650000 and 0.01 * a + 36500 is exactly 0.
      {"T * Y = -36500, discount, invested funds",
       {.today = "01.01.26",
        .maturity = "01.01.25",
        .yield = "100",
        .mode = 1,
        .reckoning = cbChecked},
       "EZeroDivide",
       "Floating point division by zero",
       "5",
       "100"},
      // Zero divided by zero.
      {"D = 0, T = 0, yield, face value",
       {.maturity = "01.01.25", .discount = "0"},
       "EInvalidOp",
       "Invalid floating point operation",
       "0",
       "20"},
      {"D = 0, T = 0, yield, invested funds",
       {.maturity = "01.01.25", .discount = "-0", .reckoning = cbChecked},
       "EInvalidOp",
       "Invalid floating point operation",
       "-0",
       "20"},
      {"D = 0, Y = 0, date, face value",
       {.discount = "0", .yield = "0", .mode = 2},
       "EInvalidOp",
       "Invalid floating point operation",
       "0",
       "0"},
      {"D = 0, Y = 0, date, invested funds",
       {.discount = "0", .yield = "0", .mode = 2, .reckoning = cbChecked},
       "EInvalidOp",
       "Invalid floating point operation",
       "0",
       "0"},
      // Beyond the double range when rounded to double.
      {"yield beyond the double range",
       {.maturity = "02.01.25", .discount = "1e308"},
       "EOverflow",
       "Floating point overflow",
       "1e308",
       "20"},
      {"discount beyond the double range, face value",
       {.maturity = "01.01.27", .yield = "1e308", .mode = 1},
       "EOverflow",
       "Floating point overflow",
       "5",
       "1e308"},
      {"product a beyond the double range",
       {.yield = "1e307", .mode = 1, .reckoning = cbChecked},
       "EOverflow",
       "Floating point overflow",
       "5",
       "1e307"},
      {"date beyond the double range",
       {.discount = "1e308", .yield = "1e-10", .mode = 2},
       "EOverflow",
       "Floating point overflow",
       "1e308",
       "1e-10"},
  };
  for (const FailureRow& row : rows) Check(row);
}

TEST_F(CalculateTest, UnderflowAndInexactArePassedSilently) {
  struct Row {
    const char* name;
    Inputs in;
    std::string output;
  };
  const Row rows[] = {
      // 1e-400 becomes 0 when rounded to double.
      {"discount below the double range", {.discount = "1e-400"}, "   0.000"},
      // A subnormal yield gives a subnormal discount.
      {"subnormal discount", {.yield = "1e-320", .mode = 1}, "   0.000"},
      {"negative subnormal discount", {.yield = "-1e-320", .mode = 1}, "  -0.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalculatorFields fields = Fields(row.in);
    ASSERT_EQ(Run(fields), std::nullopt);
    EXPECT_EQ(Output(fields), row.output);
  }
}

// The command's operations leave their flags standing to its end, and the end clears them, the
// run failing or not.
TEST_F(CalculateTest, LeavesNoFlagStanding) {
  const std::pair<const char*, Inputs> rows[] = {
      {"an inexact yield", {.discount = "5,5", .reckoning = cbChecked}},
      {"a discount that underflows", {.discount = "1e-400"}},
      {"a maturity date", {.discount = "5", .yield = "20", .mode = 2}},
      {"T = 0", {.maturity = "01.01.25"}},
      {"a discount text that does not convert", {.discount = "x"}},
  };
  for (const auto& [name, in] : rows) {
    SCOPED_TRACE(name);
    CalculatorFields fields = Fields(in);
    Run(fields);
    EXPECT_EQ(ext::PendingFlags(), 0);
  }
}

TEST_F(CalculateFailureTest, RegistryFailuresStopBeforeTheNumberFields) {
  struct Row {
    RegValue s_decimal;
    FailureRow failure;
  };
  const Row rows[] = {
      {RegValue::Dword(44),
       {"sDecimal of another type",
        {.discount = "5.5", .yield = "1.5"},
        "ERegistryException",
        "Invalid data type for 'sDecimal'",
        "5.5",
        "1.5"}},
      {{platform::kRegSz, std::string(",\0", 2), false},
       {"sDecimal unreadable",
        {.discount = "5.5", .yield = "1.5"},
        "ERegistryException",
        "Failed to get data for 'sDecimal'",
        "5.5",
        "1.5"}},
  };
  for (const Row& row : rows) {
    registry_.SetValue(kKey, "sDecimal", row.s_decimal);
    Check(row.failure);
  }
}

TEST_F(CalculateTest, SeparatorFromTheRegistry) {
  struct Row {
    const char* name;
    std::optional<RegValue> s_decimal;  // nullopt: no value
    bool key = true;
    std::string discount;
    std::string discount_after;
    std::optional<std::string> message;  // the failure, if the run fails
  };
  const Row rows[] = {
      {"no key", std::nullopt, false, "5.5", "5,5", std::nullopt},
      {"no value", std::nullopt, true, "5.5", "5,5", std::nullopt},
      {"REG_EXPAND_SZ", RegValue::ExpandString(","), true, "5.5", "5,5", std::nullopt},
      {"several characters: the first counts", RegValue::String(",;"), true, "5.5", "5,5",
       std::nullopt},
      // An empty separator leaves the texts as they are.
      {"empty value", RegValue::String(""), true, "5,5", "5,5", std::nullopt},
      {"empty value, a point stays", RegValue::String(""), true, "5.5", "5.5",
       "'5.5' is not a valid floating point value"},
      // The registry and the locale disagree: the normalised text does not convert.
      {"\".\" against the locale's \",\"", RegValue::String("."), true, "5,5", "5.5",
       "'5.5' is not a valid floating point value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    registry_.DeleteKey(kKey);
    if (row.key) registry_.CreateKey(kKey);
    if (row.s_decimal) registry_.SetValue(kKey, "sDecimal", *row.s_decimal);
    CalculatorFields fields = Fields({.discount = row.discount, .yield = "1.5"});
    const std::optional<Failure> failure = Run(fields);
    EXPECT_EQ(fields.MaskEdit1, row.discount_after);
    if (row.message) {
      ASSERT_NE(failure, std::nullopt);
      EXPECT_EQ(failure->message, *row.message);
    } else {
      EXPECT_EQ(failure, std::nullopt);
    }
  }
}

TEST_F(CalculateTest, NoSDecimalWithAPointLocaleRefusesThePoint) {
  RegionalSettings settings = Settings();
  settings.decimal_separator = '.';
  ScopedSettings point_locale(settings);
  registry_.DeleteValue(kKey, "sDecimal");
  CalculatorFields fields = Fields({.discount = "12.5"});
  const std::optional<Failure> failure = Run(fields);
  ASSERT_NE(failure, std::nullopt);
  EXPECT_EQ(failure->message, "'12,5' is not a valid floating point value");
}

TEST_F(CalculateTest, LooksTheSeparatorUpInEveryRun) {
  CalculatorFields fields = Fields({.discount = "5.5", .mode = -1});
  ASSERT_EQ(Run(fields), std::nullopt);
  EXPECT_EQ(RegDecimalSeparator(), ",");

  registry_.SetValue(kKey, "sDecimal", RegValue::String(";"));
  fields.MaskEdit4 = "1.5";
  ASSERT_EQ(Run(fields), std::nullopt);
  EXPECT_EQ(RegDecimalSeparator(), ";");
  EXPECT_EQ(fields.MaskEdit4, "1;5");
}

}  // namespace
}  // namespace discalc
