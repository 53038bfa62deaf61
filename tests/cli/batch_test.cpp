// SPDX-License-Identifier: MIT

#include "cli/batch.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli_fixture.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class BatchTest : public CliTest {
 protected:
  Result RunBatch(std::string_view input, std::vector<std::string_view> more = {}) {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string_view> args = {"--batch", "-"};
    args.insert(args.end(), more.begin(), more.end());
    const int status = RunCli(args, registry_, SettingsOrigins{}, in, out, err);
    return {status, out.str(), err.str()};
  }

  // The cells of every output row from "result" to "days", and "option" and "error".
  static std::vector<std::string> Results(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) rows.push_back(line);
    return rows;
  }
};

TEST_F(BatchTest, GoodAndBadRows) {
  const Result result = RunBatch(
      "today,maturity,discount,yield,mode,reckoning\n"
      "01.01.25,02.04.25,5,,yield,invested\n"
      "01.01.25,02.04.25,,20,discount,face\n"
      "01.01.25,31.02.25,5,,yield,invested\n"         // no such maturity
      "2025-01-01,2025-04-02,5,20,date,invested\r\n"  // ISO dates, a CRLF line end
      "01.01.25,02.04.25,5\n"                         // too few cells
      "\n"                                            // a blank line is no row
      "01.01.25,02.04.25,5,,sideways,face\n"
      "01.01.25,02.04.25,\"5,0\",,yield,face");  // a quoted comma, no line end at the end
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.err, "discalc-cli: --batch: 3 of 7 rows failed\n");
  const std::string figures_5_91 =
      "91,365,95,19.78021978021978,20.821283979178716,21.110468478889533,20.054945054945055,"
      "21.11046847888953";
  EXPECT_EQ(Results(result.out),
            (std::vector<std::string>{
                "1,01.01.25,02.04.25,5,  21.110,3,yield,invested,  21.110," + figures_5_91 + ",,",
                "2,01.01.25,02.04.25,   4.986,20,3,discount,face,   4.986,91,365,95.01369863013699,"
                "19.726027397260275,20.761245674740486,21.04959630911188,20.000000000000004,"
                "21.04959630911188,,",
                "3,01.01.25,31.02.25,5,,3,yield,invested,,,365,,,,,,,--maturity,"
                "'31.02.25' is not a valid date.",
                "4,01.01.25,07.04.25,5,20,3,date,invested,07.04.25,96,365,95,18.75,"
                "19.736842105263154,20.010964912280702,19.010416666666668,20.010964912280702,,",
                "5,  .  .  ,  .  .  ,,,,yield,invested,,,365,,,,,,,,\"the row has 3 cells, the "
                "header 6.\"",
                "6,  .  .  ,  .  .  ,,,,yield,invested,,,365,,,,,,,--mode,\"unknown mode "
                "'sideways' (expected yield, discount, date or none)\"",
                "7,01.01.25,02.04.25,\"5,0\",  20.055,3,yield,face,  20.055," +
                    figures_5_91.substr(0, 3) +
                    "365,95,19.78021978021978,20.821283979178716,21.110468478889533,"
                    "20.054945054945055,21.11046847888953,,",
            }));
  EXPECT_THAT(result.out, StartsWith(std::string(kCsvHeader) + "\n"));
}

TEST_F(BatchTest, MissingColumnsTakeTheOptions) {
  // The header names two columns, with a byte-order mark, "--", blanks and capitals; the others
  // come from the options, the mode of a row from the options again after a row of its own.
  const Result result = RunBatch(
      "\xEF\xBB\xBF"
      "Discount , --MODE\n5,yield\n\"20\",\n",
      {"--today", "01.01.25", "--maturity=2025-04-02", "--yield", "20", "--reckoning", "face",
       "--mode", "discount"});
  EXPECT_EQ(result.status, kExitFailure);  // an empty mode cell is no mode
  const std::vector<std::string> rows = Results(result.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(rows[0], StartsWith("1,01.01.25,02.04.25,5,  20.055,3,yield,face,  20.055,91,"));
  EXPECT_THAT(rows[1], HasSubstr(",--mode,\"unknown mode '' (expected"));

  const Result options_only = RunBatch(
      "discount\n5\n", {"--today", "01.01.25", "--maturity", "02.04.25", "--format", "json"});
  EXPECT_EQ(options_only.status, kExitSuccess);
  EXPECT_THAT(options_only.out,
              StartsWith("{\"MaskEdit1\": \"5\", \"MaskEdit2\": \"01.01.25\", "
                         "\"MaskEdit3\": \"02.04.25\", \"MaskEdit4\": \"  21.110\""));
  EXPECT_EQ(std::count(options_only.out.begin(), options_only.out.end(), '\n'), 1);
}

TEST_F(BatchTest, QuotedCellsAndLongRows) {
  const std::string long_row(kMaxBatchRowLength + 10, '7');
  const Result result = RunBatch(
      "discount,yield,mode\n"
      "\"5\"\"\",,yield\n"       // a doubled quote
      "\"2\n0\",1,discount\n" +  // a line feed inside quotes
          long_row +
          ",,yield\n"
          "5,,yield\n"
          "\"5,,yield\n",  // a quote that never closes
      {"--today", "01.01.25", "--maturity", "02.04.25"});
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> all = Results(result.out);
    return all;
  }();
  EXPECT_THAT(result.out,
              HasSubstr("\n1,01.01.25,02.04.25,\"5\"\"\",,3,yield,invested,,91,365,,,,,,,"
                        "--discount,\"'5\"\"' is not a valid floating point value.\"\n"));
  EXPECT_THAT(result.out, HasSubstr("\n2,01.01.25,02.04.25,   0.249,1,3,discount,invested,"));
  EXPECT_THAT(result.out,
              HasSubstr("\n3,  .  .  ,  .  .  ,,,,yield,invested,,,365,,,,,,,,the row is "
                        "longer than 65536 characters.\n"));
  EXPECT_THAT(result.out, HasSubstr("\n4,01.01.25,02.04.25,5,  21.110,"));
  EXPECT_THAT(result.out, HasSubstr("\n5,  .  .  ,  .  .  ,,,,yield,invested,,,365,,,,,,,,the row "
                                    "ends inside a quoted cell.\n"));
  EXPECT_EQ(result.err, "discalc-cli: --batch: 3 of 5 rows failed\n");
}

// A stray quote takes the lines after it into its cell, up to the end of the input or the row's
// limit: the failed row names the quote's line and the lines it took.
TEST_F(BatchTest, AQuoteLeftOpenNamesItsLineAndTheLinesItTook) {
  std::string input = "today,maturity,discount\n01.01.25,02.04.25,5\n01.01.25,02.04.25,\"5\n";
  for (int i = 0; i < 1000; ++i) input += "01.01.25,02.04.25,5\n";
  const Result open = RunBatch(input);
  EXPECT_EQ(open.status, kExitFailure);
  EXPECT_THAT(open.out, HasSubstr(",the quoted cell opened in line 3 is not closed before the end "
                                  "of the input: lines 3 to 1003 are not read as rows.\n"));
  EXPECT_EQ(open.err, "discalc-cli: --batch: 1 of 2 rows failed\n");

  // Beyond the row's limit the rows after the line that crosses it are read again.
  std::string longer = "discount\n\"5\n";
  const std::string line = std::string(99, '7') + "\n";
  for (std::size_t bytes = 0; bytes <= 2 * kMaxBatchRowLength; bytes += line.size()) {
    longer += line;
  }
  // The record counts from its quote: 3 bytes, then whole lines until one goes beyond the limit.
  const std::size_t taken = 2 + (kMaxBatchRowLength - 3) / line.size() + 1;
  const Result stray = RunBatch(longer, {"--today", "01.01.25", "--maturity", "02.04.25"});
  EXPECT_THAT(stray.out, HasSubstr(",the quoted cell opened in line 2 is not closed within 65536 "
                                   "characters: lines 2 to " +
                                   std::to_string(taken) + " are not read as rows.\n"));
  EXPECT_THAT(stray.out, HasSubstr("\n2,01.01.25,02.04.25," + line.substr(0, 99) + ","));
}

// The files of spreadsheets set to other regions: ";" or a tab between the cells, found from the
// header or given with --delimiter, and the output written with the same delimiter, its numbers
// with the decimal separator in force (the fixture's ","). A "," default is written as ever.
TEST_F(BatchTest, SemicolonsAndTabsBetweenTheCells) {
  struct Row {
    std::string input;
    std::vector<std::string_view> args;
    int status;
    std::string out;  // the output after its header
    std::string err;
  };
  const Row rows[] = {
      {"today;maturity;discount\n01.01.25;02.04.25;5,25\n",
       {},
       kExitSuccess,
       "1;01.01.25;02.04.25;5,25;  22.224;3;yield;invested;  22.224;91;365;94,75;"
       "20,76923076923077;21,920032474122184;22,2244773695961;21,057692307692307;"
       "22,2244773695961;;\n",
       ""},
      {"today\tmaturity\tdiscount\n01.01.25\t02.04.25\t5\n",
       {"--cells", "plain"},
       kExitSuccess,
       "1\t2025-01-01\t2025-04-02\t5\t21,11\t3\tyield\tinvested\t21,110\t91\t365\t95\t"
       "19,78021978021978\t20,821283979178716\t21,110468478889533\t20,054945054945055\t"
       "21,11046847888953\t\t\t\t\t\t01.01.25\t02.04.25\t5\t  21.110\t3\n",
       ""},
      // Given, for a header of one column; a cell holding ";" is quoted, a "," is not.
      {"discount\n5\n\"5;5\"\n",
       {"--delimiter", ";", "--today", "01.01.25", "--maturity", "02.04.25"},
       kExitFailure,
       "1;01.01.25;02.04.25;5;  21.110;3;yield;invested;  21.110;91;365;95;19,78021978021978;"
       "20,821283979178716;21,110468478889533;20,054945054945055;21,11046847888953;;\n"
       "2;01.01.25;02.04.25;\"5;5\";;3;yield;invested;;91;365;;;;;;;--discount;\"'5;5' is "
       "not a valid floating point value.\"\n",
       "discalc-cli: --batch: 1 of 2 rows failed\n"},
      // Told otherwise than the header uses, the header is one unknown column.
      {"today;maturity\n",
       {"--delimiter", ","},
       kExitUsage,
       "",
       "discalc-cli: --batch: unknown column 'today;maturity' in the header (expected today, "
       "maturity, discount, yield, decimals, mode, reckoning, basis, convention or rate)\n"},
      {"today,maturity;discount\n",
       {},
       kExitUsage,
       "",
       "discalc-cli: --batch: the header line of standard input holds more than one of ',', ';' "
       "and a tab outside quotes; say which separates the cells with --delimiter\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const Result result = RunBatch(row.input, row.args);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.err, row.err);
    const std::size_t header_end = result.out.find('\n');
    EXPECT_EQ(header_end == std::string::npos ? "" : result.out.substr(header_end + 1), row.out);
  }
}

TEST_F(BatchTest, HeaderMistakesStopTheBatch) {
  struct Row {
    std::string input;
    std::string err;
  };
  const Row rows[] = {
      {"today,id\n01.01.25,7\n",
       "discalc-cli: --batch: unknown column 'id' in the header (expected today, maturity, "
       "discount, yield, decimals, mode, reckoning, basis, convention or rate)\n"},
      {"yield,--yield\n",
       "discalc-cli: --batch: the column 'yield' is named twice in the header\n"},
      {"\"today\n", "discalc-cli: --batch: the header line cannot be read\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const Result result = RunBatch(row.input);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, row.err);
  }
  // An empty input is an empty batch.
  const Result empty = RunBatch("");
  EXPECT_EQ(empty.status, kExitSuccess);
  EXPECT_EQ(empty.out, std::string(kCsvHeader) + "\n");

  const Result missing = Run({"--batch", "/nonexistent/rows.csv"});
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(
      missing.err,
      "discalc-cli: --batch: cannot open '/nonexistent/rows.csv': No such file or directory\n");
}

TEST_F(BatchTest, ManyRowsGoThroughTheBuffers) {
  // More rows than the output buffer holds: every row is written, in order.
  std::string input = "today,maturity,discount\n";
  constexpr int kRows = 5000;
  for (int i = 0; i < kRows; ++i) input += "01.01.25,02.04.25," + std::to_string(i % 10) + "\n";
  const Result result = RunBatch(input);
  EXPECT_EQ(result.status, kExitSuccess);
  const std::vector<std::string> rows = Results(result.out);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  EXPECT_THAT(rows[4999], StartsWith("5000,01.01.25,02.04.25,9,  39.669,"));
}

}  // namespace
}  // namespace discalc::cli
