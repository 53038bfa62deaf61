// SPDX-License-Identifier: MIT
// Which options go together in one calculation is decided once: every combination of the mode,
// the market's convention, the rate, the discount and the yield given on the command line and
// given as the cells of a batch row has the same outcome. A combination the command line refuses
// fails its row alone with the command line's message; one it takes gives the row that a single
// run writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli_fixture.h"
#include "convert/error_text.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;

class CombinationsTest : public CliTest {
 protected:
  Result RunWithInput(std::vector<std::string_view> args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, registry_, SettingsOrigins{}, in, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST_F(CombinationsTest, TheCommandLineAndABatchRowAgree) {
  const char* const modes[] = {"yield", "discount", "date", "none"};
  const std::optional<std::string_view> conventions[] = {std::nullopt, "calculator", "us-bill",
                                                         "euro-bill"};
  const std::optional<std::string_view> rates[] = {std::nullopt, "4.22", "-0.5"};
  const std::optional<std::string_view> discounts[] = {std::nullopt, "5"};
  const std::optional<std::string_view> yields[] = {std::nullopt, "7"};
  int refused = 0;
  int taken = 0;
  for (const char* mode : modes) {
    for (const auto& convention : conventions) {
      for (const auto& rate : rates) {
        for (const auto& discount : discounts) {
          for (const auto& yield : yields) {
            std::vector<std::string_view> args = {"--today",    "2025-01-01", "--maturity",
                                                  "2025-04-02", "--mode",     mode};
            std::string row = "2025-01-01,2025-04-02," + std::string(mode);
            const auto give = [&](std::string_view option,
                                  const std::optional<std::string_view>& value) {
              if (value) {
                args.push_back(option);
                args.push_back(*value);
              }
              row += "," + std::string(value.value_or(""));
            };
            give("--convention", convention);
            give("--rate", rate);
            give("--discount", discount);
            give("--yield", yield);
            SCOPED_TRACE(::testing::PrintToString(args));

            args.insert(args.end(), {"--format", "csv", "--cells", "plain"});
            const Result single = Run(args);
            const Result batch =
                RunWithInput({"--batch", "-", "--cells", "plain"},
                             "today,maturity,mode,convention,rate,discount,yield\n" + row + "\n");
            if (single.status == kExitUsage) {
              ++refused;
              // "discalc-cli: <mistake>\nTry ...": the row's error cell has the same mistake.
              const std::string mistake = single.err.substr(13, single.err.find('\n') - 13);
              std::string cell;
              AppendCsvCell(cell, ErrorBoxText(mistake));
              EXPECT_EQ(batch.status, kExitFailure);
              EXPECT_THAT(batch.out, HasSubstr("," + cell + ","));
              EXPECT_EQ(batch.err, "discalc-cli: --batch: 1 of 1 rows failed\n");
            } else {
              ++taken;
              EXPECT_EQ(batch.status, single.status) << single.err;
              EXPECT_EQ(batch.out, single.out);
            }
          }
        }
      }
    }
  }
  // Both kinds are among the combinations.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

// A column the header names with an empty cell leaves the option as the command line gave it:
// the rows of one batch may mix quoted bills and the calculator's own discounts.
TEST_F(CombinationsTest, RowsMixQuotedBillsAndDiscounts) {
  const Result result =
      RunWithInput({"--batch", "-", "--cells", "plain"},
                   "today,maturity,convention,rate,discount\n"
                   "2023-03-21,2023-04-18,us-bill,4.22,\n"
                   "2025-01-01,2025-04-02,,,5\n"
                   "2025-01-01,2025-04-02,us-bill,4.22,5\n"  // the rate gives the discount
                   "2025-01-01,2025-04-02,,4.22,\n");        // a rate without a market
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.err, "discalc-cli: --batch: 2 of 4 rows failed\n");
  EXPECT_THAT(result.out, HasSubstr("\n1,2023-03-21,2023-04-18,0.32822222222222"));
  EXPECT_THAT(result.out, HasSubstr("\n2,2025-01-01,2025-04-02,5,21.11,"));
  EXPECT_THAT(result.out,
              HasSubstr(",--discount,option '--discount' does not go with '--convention us-bill': "
                        "the rate gives the discount.,"));
  EXPECT_THAT(result.out, HasSubstr(",--rate,\"option '--rate' needs a market's --convention "
                                    "(us-bill, cp, cd, euro-bill, uk-bill or ca-bill)\","));
}

}  // namespace
}  // namespace discalc::cli
