// SPDX-License-Identifier: MIT
// discalc-cli for the money markets: --convention and --rate, the warnings and --strict, option
// values in any case, plain CSV cells, and the program without arguments.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.h"
#include "cli/command_line.h"
#include "cli/report.h"
#include "cli/run_settings.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "support/day_month_year.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;

class MarketsTest : public ::testing::Test {
 protected:
  MarketsTest() {
    registry_.SetValue("Control Panel\\International", "sDecimal", platform::RegValue::String(","));
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  Result Run(std::vector<std::string_view> args, std::string input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, registry_, SettingsOrigins{}, in, out, err);
    return {status, out.str(), err.str()};
  }

  // The number after `"key": ` in a JSON object.
  static double JsonNumber(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\": ");
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? 0 : std::stod(json.substr(at + key.size() + 4));
  }

  static std::string Rounded(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }

  ScopedSettings settings_{testing::DayMonthYearSettings()};
  platform::FixedClock clock_{{2025, 12, 31, 12, 0, 0, 0}};
  platform::ScopedClock scoped_clock_{clock_};
  platform::MemoryRegistry registry_;
};

// Each market's published example (calc/money_market_test.cpp cites them) through the command
// line: the price that the quoted rate gives, to the digits published, and the calculator's own
// yield computed from the discount 100 - P.
TEST_F(MarketsTest, EachConventionGivesThePublishedPrice) {
  struct Row {
    const char* convention;
    const char* rate;
    const char* today;
    const char* maturity;
    const char* price;  // as published
  };
  const Row rows[] = {
      {"us-bill", "4.22", "2023-03-21", "2023-04-18", "99.671778"},  // 4-week bill
      {"us-bill", "0.09", "2011-09-22", "2012-09-20", "99.909000"},  // 52-week bill
      {"cp", "5.4", "2025-01-01", "2025-03-02", "99.100000"},        // 60 days
      {"cd", "5", "2025-01-01", "2025-04-01", "98.765432"},          // 90 days, derived
      {"euro-bill", "-0.6402", "2021-01-06", "2021-07-28", "100.36231"},
      {"uk-bill", "5.05", "2024-07-29", "2025-01-27", "97.544"},
      {"ca-bill", "3.200", "2025-01-15", "2025-02-12", "99.75512"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.convention);
    const Result result = Run({"--convention", row.convention, "--rate", row.rate, "--today",
                               row.today, "--maturity", row.maturity, "--format", "json"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string published = row.price;
    const int decimals = int(published.size() - published.find('.') - 1);
    EXPECT_EQ(Rounded(JsonNumber(result.out, "price"), decimals), published);
    EXPECT_THAT(result.out, HasSubstr("\"convention\": \"" + std::string(row.convention) + "\""));
    // The calculator's invested-funds yield is the yield of that price on 365 days.
    EXPECT_NEAR(JsonNumber(result.out, "invested_yield"), JsonNumber(result.out, "yield"), 5e-4);
  }
  // The 4-week bill's investment rate, as the Treasury published it.
  const Result bill = Run({"--convention", "us-bill", "--rate", "4.220", "--today", "2023-03-21",
                           "--maturity", "2023-04-18", "--format", "json"});
  EXPECT_EQ(Rounded(JsonNumber(bill.out, "bond_equivalent_yield"), 3), "4.304");
}

// Under a convention the text output says what each number is, and gives the market's own rates
// from the same discount beside the calculator's yield: a bill desk reads the Treasury's
// investment rate, as the auction results print it.
TEST_F(MarketsTest, TheTextOutputNamesEachRate) {
  struct Row {
    std::vector<std::string_view> args;
    std::string out;
  };
  const Row rows[] = {
      {{"--convention", "us-bill", "--rate", "4.22", "--today", "2023-03-21", "--maturity",
        "2023-04-18"},
       "   4.293  the calculator's yield on the funds invested, % a year, actual/365\n"
       "   4.220  us-bill discount rate, % a year, actual/360: D * 360 / T, the quote\n"
       "   4.304  us-bill investment rate, % a year, y = 366: the Treasury's headline rate\n"},
      // The 52-week bill: the long form, published as 0.092 %; the face-value reckoning.
      {{"--convention", "us-bill", "--rate", "0.09", "--today", "2011-09-22", "--maturity",
        "2012-09-20", "--reckoning", "face", "--decimals", "5"},
       "   0.09125  the calculator's yield on the face value, % a year, actual/365\n"
       "   0.09000  us-bill discount rate, % a year, actual/360: D * 360 / T, the quote\n"
       "   0.09156  us-bill investment rate, % a year, y = 366, long form: the Treasury's "
       "headline rate\n"},
      {{"--convention", "cd", "--rate", "5", "--today", "2025-01-01", "--maturity", "2025-04-01"},
       "   5.069  the calculator's yield on the funds invested, % a year, actual/365\n"
       "   5.000  cd money-market yield, % a year, actual/360: D / (100 - D) * 360 / T * 100, the "
       "quote\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, row.out);
  }
}

TEST_F(MarketsTest, ExplainNamesTheConventionsFormula) {
  const Result result = Run({"--convention", "ca-bill", "--rate", "3.2", "--today", "2025-01-15",
                             "--maturity", "2025-02-12", "--explain"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out,
              ::testing::StartsWith(
                  "Convention: ca-bill, Government of Canada treasury bill: yield, actual/365\n"
                  "  rate      3.2 % a year, the yield r on the price, actual/365\n"
                  "  price     99.755122 per 100 of face value: 100 / (1 + r T / 36500), T = 28\n"
                  "  discount  0.24487832608172816 = 100 r T / (36500 + r T), into --discount\n"
                  "Fields:\n"));
}

TEST_F(MarketsTest, ConventionMistakesAndFailures) {
  struct Row {
    std::vector<std::string_view> args;
    int status;
    std::string err;
  };
  const std::string try_help = "Try 'discalc-cli --help'.\n";
  const Row rows[] = {
      {{"--rate", "5"},
       2,
       "discalc-cli: option '--rate' needs a market's --convention (us-bill, cp, cd, euro-bill, "
       "uk-bill or ca-bill)\n" +
           try_help},
      {{"--convention", "us-bill"},
       2,
       "discalc-cli: option '--convention us-bill' needs --rate\n" + try_help},
      {{"--convention", "cp", "--rate", "5", "--discount", "1"},
       2,
       "discalc-cli: option '--discount' does not go with '--convention cp': the rate gives the "
       "discount\n" +
           try_help},
      {{"--convention", "cd", "--rate", "5", "--mode", "date"},
       2,
       "discalc-cli: option '--convention cd' goes with --mode yield only\n" + try_help},
      {{"--convention", "gilt"},
       2,
       "discalc-cli: unknown convention 'gilt' (expected calculator, us-bill, cp, cd, euro-bill, "
       "uk-bill or ca-bill)\n" +
           try_help},
      // Negative rates only where the market has dealt at them.
      {{"--convention", "us-bill", "--rate", "-0.1", "--today", "2025-01-01", "--maturity",
        "2025-04-02"},
       1,
       "discalc-cli: --rate: us-bill quotes no negative rates.\n"},
      {{"--convention", "cp", "--rate", "x", "--today", "2025-01-01", "--maturity", "2025-04-02"},
       1,
       "discalc-cli: --rate: 'x' is not a valid floating point value.\n"},
      {{"--convention", "cp", "--rate", "400", "--today", "2025-01-01", "--maturity", "2025-04-02"},
       1,
       "discalc-cli: --rate: a discount rate of 400 for 91 days leaves no price.\n"},
      // A rate beyond a double's range is named as it was given.
      {{"--convention", "us-bill", "--rate", "1e400", "--today", "2025-01-01", "--maturity",
        "2025-04-02"},
       1,
       "discalc-cli: --rate: a discount rate of 1e400 for 91 days leaves no price.\n"},
      {{"--convention", "cd", "--rate", "1.8e308", "--today", "2025-01-01", "--maturity",
        "2025-04-02"},
       1,
       "discalc-cli: --rate: a yield of 1.8e308 for 91 days leaves no price.\n"},
      {{"--convention", "uk-bill", "--rate", "5", "--today", "2025-04-02", "--maturity",
        "2025-04-02"},
       1,
       "discalc-cli: --maturity: the rate gives no price for 0 days.\n"},
      // A date that does not convert is named as the calculator names it.
      {{"--convention", "uk-bill", "--rate", "5", "--today", "2025-04-02", "--maturity",
        "31.02.25"},
       1,
       "discalc-cli: --maturity: '31.02.25' is not a valid date.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, row.err);
  }
}

// Odd inputs that the calculator allows: a line each on standard error, standard output and the
// exit status as without them; --strict makes the first an error naming its option.
TEST_F(MarketsTest, WarningsAndStrict) {
  struct Row {
    std::vector<std::string_view> args;
    std::string out;
    std::string warnings;
    std::string strict;
  };
  const Row rows[] = {
      {{"--today", "2025-04-02", "--maturity", "2025-01-01", "--discount", "5"},
       " -21.110\n",
       "discalc-cli: warning: --maturity: 2025-01-01 is not after today, 2025-04-02\n"
       "discalc-cli: warning: --yield: -21.11 is negative\n",
       "discalc-cli: --maturity: 2025-01-01 is not after today, 2025-04-02.\n"},
      {{"--today", "2025-01-01", "--maturity", "2025-04-02", "--discount", "150"},
       "-1203.297\n",
       "discalc-cli: warning: --discount: 150 is outside (0, 100)\n"
       "discalc-cli: warning: --yield: -1203.297 is negative\n",
       "discalc-cli: --discount: 150 is outside (0, 100)\n"},
      {{"--today", "2025-01-01", "--maturity", "2025-04-02", "--discount", "5", "--decimals", "-1"},
       " 2.1E+0001\n",
       "discalc-cli: warning: --decimals: -1 is outside 0..18\n",
       "discalc-cli: --decimals: -1 is outside 0..18.\n"},
      // On the funds invested a yield of 601 % gives a discount within (0, 100): no warning.
      {{"--today", "2025-01-01", "--maturity", "2025-04-02", "--yield", "601", "--mode",
        "discount"},
       "  59.974\n",
       "",
       ""},
      // The discount that the discount mode computes is looked at too.
      {{"--today", "2025-01-01", "--maturity", "2025-04-02", "--yield", "-20", "--mode", "discount",
        "--reckoning", "face"},
       "  -4.986\n",
       "discalc-cli: warning: --discount: -4.986 is outside (0, 100)\n"
       "discalc-cli: warning: --yield: -20 is negative\n",
       "discalc-cli: --discount: -4.986 is outside (0, 100)\n"},
      // A negative rate in the euro area is no warning.
      {{"--convention", "euro-bill", "--rate", "-0.6402", "--today", "2021-01-06", "--maturity",
        "2021-07-28"},
       "  -0.649  the calculator's yield on the funds invested, % a year, actual/365\n"
       "  -0.640  euro-bill money-market yield, % a year, actual/360: D / (100 - D) * 360 / T * "
       "100, the quote\n",
       "",
       ""},
      // Nor is a rate of 0 there, whose discount is 0, as a rate just below it.
      {{"--convention", "euro-bill", "--rate", "0", "--today", "2025-01-01", "--maturity",
        "2025-04-02"},
       "   0.000  the calculator's yield on the funds invested, % a year, actual/365\n"
       "   0.000  euro-bill money-market yield, % a year, actual/360: D / (100 - D) * 360 / T * "
       "100, the quote\n",
       "",
       ""},
      {{"--convention", "euro-bill", "--rate", "-0.01", "--today", "2025-01-01", "--maturity",
        "2025-04-02"},
       "  -0.010  the calculator's yield on the funds invested, % a year, actual/365\n"
       "  -0.010  euro-bill money-market yield, % a year, actual/360: D / (100 - D) * 360 / T * "
       "100, the quote\n",
       "",
       ""},
      // A tiny positive rate keeps a positive discount.
      {{"--convention", "us-bill", "--rate", "1e-12", "--today", "2025-01-01", "--maturity",
        "2025-01-02"},
       "   0.000  the calculator's yield on the funds invested, % a year, actual/365\n"
       "   0.000  us-bill discount rate, % a year, actual/360: D * 360 / T, the quote\n"
       "   0.000  us-bill investment rate, % a year, y = 365: the Treasury's headline rate\n",
       "",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.warnings);
    std::vector<std::string_view> strict = row.args;
    strict.push_back("--strict");
    const Result failure = Run(strict);
    if (row.strict.empty()) {
      EXPECT_EQ(failure.status, 0);
      EXPECT_EQ(failure.out, row.out);
      EXPECT_EQ(failure.err, "");
    } else {
      EXPECT_EQ(failure.status, 1);
      EXPECT_EQ(failure.out, "");
      EXPECT_EQ(failure.err, row.strict);
    }
  }
  // In JSON the strict failure is the object's error, of the class Warning.
  const Result json = Run({"--today", "2025-01-01", "--maturity", "2025-04-02", "--discount", "150",
                           "--strict", "--format", "json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, HasSubstr("\"error\": {\"option\": \"--discount\", \"class\": "
                                  "\"Warning\", \"message\": \"150 is outside (0, 100)\""));
}

TEST_F(MarketsTest, OptionValuesInAnyCase) {
  const Result lower = Run({"--today", "2025-01-01", "--maturity", "2025-04-02", "--discount", "5",
                            "--reckoning", "face", "--format", "csv", "--mode", "yield"});
  const Result mixed = Run({"--today", "2025-01-01", "--maturity", "2025-04-02", "--discount", "5",
                            "--reckoning", "Face", "--format", "CSV", "--mode", "YIELD"});
  EXPECT_EQ(mixed.status, 0);
  EXPECT_EQ(mixed.out, lower.out);
  EXPECT_EQ(Run({"--convention", "UK-Bill", "--rate", "5.05", "--today", "2024-07-29", "--maturity",
                 "2025-01-27"})
                .out,
            // The UK's yield on 365 days is the calculator's invested yield.
            "   5.050  the calculator's yield on the funds invested, % a year, actual/365\n"
            "   5.050  uk-bill yield, % a year, actual/365: D / (100 - D) * 365 / T * 100, the "
            "quote\n");
  // And in a batch's cells.
  const Result batch =
      Run({"--batch", "-"},
          "today,maturity,discount,mode,reckoning\n2025-01-01,2025-04-02,5,Yield,FACE\n");
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_THAT(batch.out, HasSubstr(",yield,face,  20.055,"));
}

// Plain cells: numbers as they read back, ISO dates, the convention, the warnings, and the
// field texts at the end.
TEST_F(MarketsTest, BatchWithPlainCellsAndTheMarketsColumns) {
  const Result result = Run({"--batch", "-", "--cells", "plain"},
                            "today,maturity,discount,convention,rate\n"
                            "2025-01-01,2025-04-02,5,,\n"
                            "2023-03-21,2023-04-18,,us-bill,4.22\n"
                            "2025-04-02,2025-01-01,5,,\n"
                            "2025-01-01,2025-04-02,,cp,\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "discalc-cli: --batch: 1 of 4 rows failed\n");
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], kPlainCsvHeader);
  EXPECT_EQ(rows[1],
            "1,2025-01-01,2025-04-02,5,21.11,3,yield,invested,21.110,91,365,95,19.78021978021978,"
            "20.821283979178716,21.110468478889533,20.054945054945055,21.11046847888953,,,,,,"
            "01.01.25,02.04.25,5,  21.110,3");
  EXPECT_THAT(rows[2], ::testing::StartsWith("2,2023-03-21,2023-04-18,0.3282222222222222,4.293,3,"
                                             "yield,invested,4.293,28,365,99.67177777777778,"));
  EXPECT_THAT(rows[2], HasSubstr(",us-bill,4.22,,,,21.03.23,18.04.23,"));
  EXPECT_THAT(rows[3], HasSubstr(",,,\"--maturity: 2025-01-01 is not after today, 2025-04-02; "
                                 "--yield: -21.11 is negative\",,,"));
  // An empty rate cell is no rate, which the convention needs, as on the command line.
  EXPECT_THAT(rows[4], HasSubstr(",--convention,option '--convention cp' needs --rate.,"));
}

// The field cells have no warning column: a warned row's warnings go to standard error with its
// row number, the output stays as it was, and --strict fails the row instead. The forms that
// carry the warnings in their rows (plain cells, JSON lines) write no such line.
TEST_F(MarketsTest, BatchWarningsOnStandardErrorUnderFieldCells) {
  const std::string input =
      "today,maturity,discount,decimals\n"
      "2025-01-01,2025-04-02,5,3\n"
      "2025-04-02,2025-01-01,5,3\n"
      "2025-01-01,2025-04-31,5,3\n"
      "2025-01-01,2025-04-02,150,-1\n";
  const Result result = Run({"--batch", "-"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "discalc-cli: --batch: row 2: warning: --maturity: 2025-01-01 is not after today, "
            "2025-04-02\n"
            "discalc-cli: --batch: row 2: warning: --yield: -21.11 is negative\n"
            "discalc-cli: --batch: row 4: warning: --discount: 150 is outside (0, 100)\n"
            "discalc-cli: --batch: row 4: warning: --yield: -1200 is negative\n"
            "discalc-cli: --batch: row 4: warning: --decimals: -1 is outside 0..18\n"
            "discalc-cli: --batch: 1 of 4 rows failed\n");
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], kCsvHeader);
  EXPECT_THAT(rows[2], ::testing::StartsWith("2,02.04.25,01.01.25,5, -21.110,3,yield,invested, "
                                             "-21.110,-91,365,"));
  EXPECT_THAT(rows[2], ::testing::EndsWith(",,"));

  // The same rows on several threads: the same lines in the order of the rows.
  const Result threads = Run({"--batch", "-", "--jobs", "3"}, input);
  EXPECT_EQ(threads.out, result.out);
  EXPECT_EQ(threads.err, result.err);

  const Result strict = Run({"--batch", "-", "--strict"}, input);
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, "discalc-cli: --batch: 3 of 4 rows failed\n");
  EXPECT_THAT(strict.out,
              HasSubstr("\n2,02.04.25,01.01.25,5, -21.110,3,yield,invested,,-91,365,,,,,,,"
                        "--maturity,\"2025-01-01 is not after today, 2025-04-02.\"\n"));

  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--batch", "-", "--cells", "plain"},
        std::vector<std::string_view>{"--batch", "-", "--format", "json"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result carried = Run(args, input);
    EXPECT_EQ(carried.err, "discalc-cli: --batch: 1 of 4 rows failed\n");
    EXPECT_THAT(carried.out, HasSubstr("--maturity: 2025-01-01 is not after today, 2025-04-02"));
  }
}

// Without arguments the program prints its usage and exits 2; the defaults alone run with any
// option, such as --mode yield.
TEST(Program, WithoutArgumentsPrintsTheUsage) {
  const std::string out = ::testing::TempDir() + "discalc_cli_markets_out";
  const std::string err = ::testing::TempDir() + "discalc_cli_markets_err";
  const std::string command = std::string(DISCALC_CLI_PATH) + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const auto read = [](const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    if (file == nullptr) return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
  };
  EXPECT_EQ(read(out), "");
  EXPECT_EQ(read(err), std::string(UsageText()) + std::string(kTryHelp) + "\n");
  std::remove(out.c_str());
  std::remove(err.c_str());
}

}  // namespace
}  // namespace discalc::cli
