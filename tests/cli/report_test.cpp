// SPDX-License-Identifier: MIT

#include "cli/report.h"

#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_codes.h"
#include "cli_fixture.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;

TEST_F(CliTest, JsonWithNamedValues) {
  const Result result = Run(WorkedExample({"--discount", "5", "--format", "json"}));
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "{\"MaskEdit1\": \"5\", \"MaskEdit2\": \"01.01.25\", \"MaskEdit3\": \"02.04.25\", "
            "\"MaskEdit4\": \"  21.110\", \"Edit1\": \"3\", \"discount\": 5, \"yield\": 21.11, "
            "\"today\": \"2025-01-01\", \"maturity\": \"2025-04-02\", \"decimals\": 3, "
            "\"mode\": \"yield\", \"reckoning\": \"invested\", \"days\": 91, "
            "\"result\": \"  21.110\", \"basis\": 365, \"price\": 95, "
            "\"discount_rate\": 19.78021978021978, \"money_market_yield\": 20.821283979178716, "
            "\"bond_equivalent_yield\": 21.110468478889533, "
            "\"face_value_yield\": 20.054945054945055, \"invested_yield\": 21.11046847888953, "
            "\"error\": null}\n");

  // After a failure the values that convert stay, the rest are null.
  const Result failure =
      Run({"--today", "01.01.25", "--maturity", "x", "--discount", "5,5", "--format", "json"});
  EXPECT_EQ(failure.status, kExitFailure);
  EXPECT_EQ(failure.out,
            "{\"MaskEdit1\": \"5,5\", \"MaskEdit2\": \"01.01.25\", \"MaskEdit3\": \" x.  .  \", "
            "\"MaskEdit4\": \"\", \"Edit1\": \"3\", \"discount\": 5.5, \"yield\": null, "
            "\"today\": \"2025-01-01\", \"maturity\": null, \"decimals\": 3, "
            "\"mode\": \"yield\", \"reckoning\": \"invested\", \"days\": null, "
            "\"result\": null, \"basis\": 365, \"price\": null, \"discount_rate\": null, "
            "\"money_market_yield\": null, \"bond_equivalent_yield\": null, "
            "\"face_value_yield\": null, \"invested_yield\": null, "
            "\"error\": {\"option\": \"--maturity\", \"class\": \"EConvertError\", "
            "\"message\": \"' x.  .  ' is not a valid date\", "
            "\"box\": \"' x.  .  ' is not a valid date.\"}}\n");
}

TEST_F(CliTest, CsvForm) {
  const Result result = Run(WorkedExample({"--yield", "20", "--mode", "discount", "--reckoning",
                                           "face", "--format", "csv", "--basis", "360"}));
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.out,
            std::string(kCsvHeader) +
                "\n1,01.01.25,02.04.25,   4.986,20,3,discount,face,   4.986,91,360,"
                "95.01369863013699,19.726027397260275,20.761245674740486,21.04959630911188,"
                "19.726027397260275,20.761245674740486,,\n");

  // A failure fills the two last cells; a text with a comma is quoted.
  const Result failure = Run(WorkedExample({"--discount", "\"1,5\"", "--format", "csv"}));
  EXPECT_EQ(failure.status, kExitFailure);
  EXPECT_EQ(failure.out,
            std::string(kCsvHeader) +
                "\n1,01.01.25,02.04.25,\"\"\"1,5\"\"\",,3,yield,invested,,91,365,,,,,,,--discount,"
                "\"'\"\"1,5\"\"' is not a valid floating point value.\"\n");
}

TEST_F(CliTest, ExplainDescribesEveryField) {
  const Result result = Run(WorkedExample({"--discount", "5", "--explain"}));
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Fields:\n"
            "  --today     '01.01.25'    today's date, 2025-01-01\n"
            "  --maturity  '02.04.25'    the maturity date, 2025-04-02\n"
            "  --discount  '5'           the discount, in percent of face value\n"
            "  --yield     '  21.110'    the annual yield, in percent per year, computed\n"
            "  --decimals  '3'           the decimal places of a number result\n"
            "Days to maturity: 91 (T = maturity - today)\n"
            "Mode: yield, the annual yield Y from the discount D and the days T\n"
            "Reckoning: invested, the yield on the funds invested, the price 100 - D per 100 of "
            "face value\n"
            "  relation  D / (100 - D) * 36500 = Y * T\n"
            "  formula   Y = ((D / (100 - D)) * 365) / T * 100\n"
            "Comparison figures (double arithmetic, beside the result):\n"
            "  price                     95.000000  per 100 of face value: 100 - D\n"
            "  discount rate             19.780220  % a year, actual/360: D * 360 / T\n"
            "  money-market yield        20.821284  % a year, actual/360: D / (100 - D) * 360 / "
            "T * 100\n"
            "  bond-equivalent yield     21.110468  % a year, short form (T <= y / 2), y = "
            "365: 365 * d / (360 - d * T), d = D * 360 / T / 100\n"
            "  face-value yield          20.054945  % a year, basis 365: D * 365 / T\n"
            "  invested-funds yield      21.110468  % a year, basis 365: D / (100 - D) * 365 / T "
            "* 100\n");

  // The investment rate names its form and y: the 4-week bill of 2023-03-21 on a year that holds
  // 29 February 2024, the 52-week bill of 2011-09-22 beyond half a year.
  const Result four_weeks = Run(
      {"--today", "2023-03-21", "--maturity", "2023-04-18", "--discount", "0.328222", "--explain"});
  EXPECT_THAT(four_weeks.out, HasSubstr("  bond-equivalent yield      4.304459  % a year, short "
                                        "form (T <= y / 2), y = 366: 366 * d / (360 - d * T)"));
  const Result year = Run(
      {"--today", "2011-09-22", "--maturity", "2012-09-20", "--discount", "0.091", "--explain"});
  EXPECT_THAT(year.out, HasSubstr("  bond-equivalent yield      0.091562  % a year, long form (T > "
                                  "y / 2), y = 366: the root i of (T / 732 - 0.25) i^2 + (T / "
                                  "366) i + (P - 100) / P = 0\n"));

  // The date mode shows the term that the formula gives beside the whole days of the field.
  const Result date =
      Run(WorkedExample({"--discount", "5", "--yield", "20", "--mode", "date", "--explain"}));
  EXPECT_THAT(date.out, HasSubstr("Days to maturity: 96 (T = maturity - today); the formula gives "
                                  "96.052632, and the field shows the day that falls in\n"));
  EXPECT_THAT(date.out, HasSubstr("  formula   date = (36500 * D) / ((100 - D) * Y) + today\n"));
  // A failure is reported as without --explain.
  const Result failure = Run(WorkedExample({"--discount", "x", "--explain"}));
  EXPECT_EQ(failure.out, "");
  EXPECT_EQ(failure.err, "discalc-cli: --discount: 'x' is not a valid floating point value.\n");
}

// A text longer than its column (the discount of a market's rate, a yield of millions of
// percent) moves the column for every line, so that the meanings and numbers still align.
TEST_F(CliTest, ExplainAlignsTextsOfAnyLength) {
  const Result market = Run({"--convention", "us-bill", "--rate", "4.22", "--today", "2023-03-21",
                             "--maturity", "2023-04-18", "--explain"});
  EXPECT_EQ(market.status, kExitSuccess);
  EXPECT_THAT(market.out,
              HasSubstr("Fields:\n"
                        "  --today     '21.03.23'           today's date, 2023-03-21\n"
                        "  --maturity  '18.04.23'           the maturity date, 2023-04-18\n"
                        "  --discount  '0,3282222222222222' the discount, in percent of face "
                        "value\n"
                        "  --yield     '   4.293'           the annual yield, in percent per "
                        "year, computed\n"
                        "  --decimals  '3'                  the decimal places of a number "
                        "result\n"));
  const Result large =
      Run(WorkedExample({"--discount", "99.999", "--decimals", "20", "--explain"}));
  EXPECT_EQ(large.status, kExitSuccess);
  EXPECT_THAT(large.out,
              HasSubstr("  --discount  '99,999'                        the discount, in percent "
                        "of face value\n"
                        "  --yield     '40109489.01079749320000000000' the annual yield, in "
                        "percent per year, computed\n"));
  EXPECT_THAT(large.out,
              HasSubstr("  price                         0.001000  per 100 of face value: 100 - D\n"
                        "  discount rate               395.600440  % a year, actual/360: D * 360 "
                        "/ T\n"
                        "  money-market yield     39560043.955855  % a year, actual/360"));
}

}  // namespace
}  // namespace discalc::cli
