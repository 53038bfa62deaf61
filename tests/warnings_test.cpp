// SPDX-License-Identifier: MIT

#include "calc/warnings.h"

#include <string>
#include <vector>

#include "calc/calculate.h"
#include "convert/date_value.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "support/day_month_year.h"
#include "support/test_support.h"

namespace discalc {
namespace {

using Kinds = std::vector<WarningKind>;

Kinds KindsOf(const std::vector<ResultWarning>& warnings) {
  Kinds kinds;
  for (const ResultWarning& warning : warnings) kinds.push_back(warning.kind);
  return kinds;
}

// The fields after Calculate under day-month-year dates with the decimal comma, the registry's
// separator "," as well.
CalculatorFields Calculated(int mode, const char* today, const char* maturity, const char* discount,
                            const char* yield, const char* decimals) {
  platform::MemoryRegistry registry;
  registry.SetValue("Control Panel\\International", "sDecimal", platform::RegValue::String(","));
  CalculatorFields fields;
  fields.MaskEdit2.SetText(today);
  fields.MaskEdit3.SetText(maturity);
  fields.MaskEdit1 = discount;
  fields.MaskEdit4 = yield;
  fields.Edit1 = decimals;
  fields.RadioGroup1ItemIndex = mode;
  Calculate(fields, registry);
  return fields;
}

// Each warning at its bounds, alone and together, and the negative rates that a market allows.
TEST(WarningsOf, EachBoundAndTheirOrder) {
  const DateValue jan1 = EncodeDate(2025, 1, 1);
  const DateValue apr2 = EncodeDate(2025, 4, 2);
  using K = WarningKind;
  struct Row {
    const char* name;
    WarningInputs inputs;
    Kinds expected;
  };
  const Row rows[] = {
      {"an ordinary bill", {jan1, apr2, 5.0, 21.11, 3}, {}},
      {"a maturity of today", {jan1, jan1, 5.0, 21.11, 3}, {K::kMaturityNotAfterToday}},
      {"a maturity a day ago", {apr2, apr2 - 1, 5.0, 1.0, 3}, {K::kMaturityNotAfterToday}},
      {"a day to maturity", {jan1, jan1 + 1, 5.0, 1.0, 3}, {}},
      {"a discount of 0", {jan1, apr2, 0.0, 0.0, 3}, {K::kDiscountOutside}},
      {"a discount of 100", {jan1, apr2, 100.0, 1.0, 3}, {K::kDiscountOutside}},
      {"a discount just below 100", {jan1, apr2, 99.999, 1.0, 3}, {}},
      {"a discount of 150",
       {jan1, apr2, 150.0, -1203.3, 3},
       {K::kDiscountOutside, K::kNegativeYield}},
      {"a yield of -0", {jan1, apr2, 5.0, -0.0, 3}, {}},
      {"decimals of 18", {jan1, apr2, 5.0, 21.11, 18}, {}},
      {"decimals of 19", {jan1, apr2, 5.0, 21.11, 19}, {K::kDecimalsOutside}},
      {"decimals of -1", {jan1, apr2, 5.0, 21.11, -1}, {K::kDecimalsOutside}},
      {"all four, in order",
       {apr2, jan1, 150.0, -3.0, 25},
       {K::kMaturityNotAfterToday, K::kDiscountOutside, K::kNegativeYield, K::kDecimalsOutside}},
      {"fields that do not read",
       {std::nullopt, apr2, std::nullopt, std::nullopt, std::nullopt},
       {}},
      {"a negative rate where the market has them",
       {jan1, apr2, -0.5, -2.0, 3, /*negative_rates=*/true},
       {}},
      {"a discount of 100 all the same", {jan1, apr2, 100.0, 1.0, 3, true}, {K::kDiscountOutside}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KindsOf(WarningsOf(row.inputs)), row.expected);
  }
}

TEST(WarningsOf, CarryTheValuesTheyName) {
  const WarningInputs inputs{EncodeDate(2025, 4, 2), EncodeDate(2025, 1, 1), 150.0, -3.5, 25};
  const std::vector<ResultWarning> warnings = WarningsOf(inputs);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0].today, EncodeDate(2025, 4, 2));
  EXPECT_EQ(warnings[0].maturity, EncodeDate(2025, 1, 1));
  EXPECT_EQ(warnings[1].number, 150.0);
  EXPECT_EQ(warnings[2].number, -3.5);
  EXPECT_EQ(warnings[3].decimals, 25);
}

// The window's reading of the fields a calculation left: the number the mode wrote has ".", the
// ones typed the separator in force, so that a computed yield of "-1216,667" is not misread.
TEST(WarningInputsOfResult, ReadsWhatEachModeLeft) {
  const ScopedSettings settings(testing::DayMonthYearSettings());
  const platform::FixedClock clock({2025, 6, 1, 12, 0, 0, 0});
  const platform::ScopedClock scoped_clock(clock);
  using K = WarningKind;
  struct Row {
    const char* name;
    int mode;
    const char* texts[5];  // today, maturity, discount, yield, decimals
    Kinds expected;
  };
  const Row rows[] = {
      {"yield mode, a sound bill", kYieldMode, {"01.01.25", "02.04.25", "5", "", "3"}, {}},
      {"yield mode, a discount of 150",
       kYieldMode,
       {"01.01.25", "01.04.25", "150", "", "3"},
       {K::kDiscountOutside, K::kNegativeYield}},
      {"yield mode, a discount typed with a comma",
       kYieldMode,
       {"01.01.25", "02.04.25", "5,5", "", "3"},
       {}},
      {"yield mode, the maturity in the past",
       kYieldMode,
       {"02.04.25", "01.01.25", "5", "", "3"},
       {K::kMaturityNotAfterToday, K::kNegativeYield}},
      {"yield mode, decimals of 25",
       kYieldMode,
       {"01.01.25", "02.04.25", "5", "", "25"},
       {K::kDecimalsOutside}},
      {"discount mode, a yield of 20", kDiscountMode, {"01.01.25", "02.04.25", "", "20", "3"}, {}},
      {"discount mode, a negative yield and so a negative discount",
       kDiscountMode,
       {"01.01.25", "02.04.25", "", "-20,5", "3"},
       {K::kDiscountOutside, K::kNegativeYield}},
      {"date mode, a discount of 120",
       kDateMode,
       {"01.01.25", "", "120", "20", "3"},
       {K::kDiscountOutside}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CalculatorFields fields =
        Calculated(row.mode, row.texts[0], row.texts[1], row.texts[2], row.texts[3], row.texts[4]);
    EXPECT_EQ(KindsOf(WarningsOf(WarningInputsOfResult(fields))), row.expected);
  }
  // The discount the discount mode wrote is read back with ".", whatever the separator.
  const CalculatorFields discount_mode =
      Calculated(kDiscountMode, "01.01.25", "02.04.25", "", "20", "3");
  EXPECT_EQ(discount_mode.MaskEdit1, "   4.749");
  EXPECT_EQ(WarningInputsOfResult(discount_mode).discount, 4.749);
}

}  // namespace
}  // namespace discalc
