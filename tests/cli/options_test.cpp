// SPDX-License-Identifier: MIT

#include "cli/options.h"

#include <set>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "support/test_support.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;

TEST(OptionTable, EveryOptionIsFoundAndInTheHelp) {
  std::set<std::string_view> names;
  for (const Option& option : OptionTable()) {
    SCOPED_TRACE(option.name);
    EXPECT_TRUE(names.insert(option.name).second) << "named twice";
    EXPECT_EQ(FindOption(option.name), &option);
    EXPECT_TRUE(option.name.starts_with("--"));
    EXPECT_TRUE(option.help.starts_with("  ") && option.help.ends_with("\n"));
    EXPECT_THAT(std::string(option.help), HasSubstr(std::string(option.name)));
    EXPECT_THAT(std::string(UsageText()), HasSubstr(std::string(option.help)));
    // A column takes a value and sets it; only --help and --version have no setter.
    if (option.column != Column::kNone) {
      EXPECT_EQ(option.takes, Takes::kValue);
    }
    EXPECT_EQ(option.set == nullptr, option.name == "--help" || option.name == "--version");
  }
  EXPECT_EQ(FindOption("--Mode"), nullptr);
  EXPECT_EQ(FindOption("mode"), nullptr);
  EXPECT_EQ(FindOption("-h"), nullptr);  // the command line's own short form
}

TEST(OptionTable, ColumnsAreNamedAfterTheirOptions) {
  struct Row {
    std::string_view cell;
    std::string_view option;  // "" for none
  };
  const Row rows[] = {
      {"mode", "--mode"},
      {" --Mode\t", "--mode"},
      {"DISCOUNT", "--discount"},
      {"basis", "--basis"},
      {"today", "--today"},
      {"convention", "--convention"},  // a market's column
      {"RATE", "--rate"},
      {"format", ""},  // an option, but no column
      {"--batch", ""},
      {"----mode", ""},  // one "--" only
      {"mo de", ""},
      {"", ""},
      {"\xC4mode", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cell);
    const Option* column = FindColumn(row.cell);
    EXPECT_EQ(column != nullptr ? column->name : "", row.option);
  }
  EXPECT_EQ(
      ColumnNames(),
      "today, maturity, discount, yield, decimals, mode, reckoning, basis, convention or rate");
}

TEST(OptionTable, SettersTakeTheNamedValues) {
  struct Row {
    std::string_view option;
    std::string_view value;
    std::string mistake;
  };
  const Row rows[] = {
      {"--mode", "date", ""},
      {"--mode", "Date", ""},  // names in any ASCII case
      {"--mode", "Dates", "unknown mode 'Dates' (expected yield, discount, date or none)"},
      {"--reckoning", "face", ""},
      {"--reckoning", "", "unknown reckoning '' (expected invested or face)"},
      {"--basis", "360", ""},
      {"--basis", "360 ", "unknown basis '360 ' (expected 365 or 360)"},
      {"--format", "csv", ""},
      {"--format", "JSON", ""},
      {"--format", "xml", "unknown format 'xml' (expected text, json or csv)"},
      {"--cells", "plain", ""},
      {"--cells", "all", "unknown cells 'all' (expected fields or plain)"},
      {"--convention", "US-Bill", ""},
      {"--convention", "t-bill",
       "unknown convention 't-bill' (expected calculator, us-bill, cp, cd, euro-bill, uk-bill or "
       "ca-bill)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.option) + " " + std::string(row.value));
    CliOptions options;
    EXPECT_EQ(FindOption(row.option)->set(row.value, options), row.mistake);
  }
  CliOptions options;
  EXPECT_EQ(FindOption("--mode")->set("none", options), "");
  EXPECT_EQ(options.mode, kNoMode);
  EXPECT_EQ(FindOption("--basis")->set("360", options), "");
  EXPECT_EQ(options.basis, 360);
  // A refused value leaves the option as it was.
  EXPECT_NE(FindOption("--basis")->set("364", options), "");
  EXPECT_EQ(options.basis, 360);
}

TEST(OptionTable, NamesOfTheModesAndReckonings) {
  EXPECT_EQ(ModeName(kYieldMode), "yield");
  EXPECT_EQ(ModeName(kDiscountMode), "discount");
  EXPECT_EQ(ModeName(kDateMode), "date");
  EXPECT_EQ(ModeName(kNoMode), "none");
  EXPECT_EQ(ModeName(3), "none");  // any index that is no mode
  EXPECT_EQ(ReckoningName(cbChecked), "invested");
  EXPECT_EQ(ReckoningName(cbUnchecked), "face");
  EXPECT_EQ(ReckoningName(cbGrayed), "face");
}

}  // namespace
}  // namespace discalc::cli
