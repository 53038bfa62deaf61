// SPDX-License-Identifier: MIT
// The labelled forms of a run's output: --explain, --format json and --format csv (one row of
// which is also a row of a batch's output).
//
// JSON (one line; shown here on several):
//   {"MaskEdit1": "5", "MaskEdit2": "01.01.25", "MaskEdit3": "02.04.25", "MaskEdit4": "  21.110",
//    "Edit1": "3", "discount": 5, "yield": 21.11, "today": "2025-01-01",
//    "maturity": "2025-04-02", "decimals": 3, "mode": "yield", "reckoning": "invested",
//    "days": 91, "result": "  21.110", "basis": 365, "price": 95,
//    "discount_rate": 19.78021978021978, "money_market_yield": 20.821283509513742,
//    "bond_equivalent_yield": 21.11046847888953, "face_value_yield": 20.054945054945055,
//    "invested_yield": 21.11046847888953, "error": null}
// The field texts as the run left them; "discount" and "yield" the numbers that the fields show,
// "today" and "maturity" the dates as ISO texts, "decimals" the integer, "days" maturity - today,
// "result" the text of the field that the mode wrote (null for the mode none or a failure), and
// the comparison figures of calc/figures.h. A key whose field does not convert, or a figure that
// has no meaning, is null. After a failure "error" is {"option": "--maturity", "class":
// "EConvertError", "message": "...", "box": "..."}, "option" null when none.
//
// CSV: the columns of kCsvColumns, in that order; "row" counts the rows from 1, the next five
// are the field texts, "result" as in JSON, the figures as in JSON ("" for null), "option" and
// "error" (the error box's text) empty after a success. A cell is quoted when it holds a comma,
// a double quote, a carriage return or a line feed (RFC 4180); lines end in "\n".
#pragma once

#include <string>
#include <string_view>

#include "cli/run.h"

namespace discalc::cli {

inline constexpr std::string_view kCsvHeader =
    "row,today,maturity,discount,yield,decimals,mode,reckoning,result,days,basis,price,"
    "discount_rate,money_market_yield,bond_equivalent_yield,face_value_yield,invested_yield,"
    "option,error";

// How CSV is written: the byte between the cells, and the decimal separator of the numbers that
// the output writes itself (the figures, the days, the plain values; a field's text stays as the
// field holds it). "," and "." unless --delimiter or a batch's input says otherwise.
struct CsvForm {
  char delimiter = ',';
  char decimal = '.';
};
// The form of CSV separated by `delimiter` (",", ";" or a tab): beside "," the numbers have ".";
// beside another delimiter, as the spreadsheets of the regions that use it write them, the
// decimal separator in force (LocaleDecimalSeparator), unless that is the delimiter itself.
CsvForm CsvFormFor(char delimiter);

// Appends the CSV row of `outcome` (without the header), line feed included: the columns of
// kCsvHeader, or of kPlainCsvHeader for plain cells.
void AppendCsvRow(std::string& out, std::size_t row, const RunOutcome& outcome, int basis,
                  CsvCells cells = CsvCells::kFields, const CsvForm& form = {});
// The same with the values of the run already read back (ValuesOf(outcome, basis)).
void AppendCsvRow(std::string& out, std::size_t row, const RunOutcome& outcome,
                  const RunValues& values, int basis, CsvCells cells, const CsvForm& form = {});
// --cells plain: the same values without the window's padding (numbers as they read back,
// today, maturity and a date result as ISO dates, the result field's text unpadded), the market's
// convention and rate, the warnings (warnings.h) in one cell, and the field texts last.
inline constexpr std::string_view kPlainCsvHeader =
    "row,today,maturity,discount,yield,decimals,mode,reckoning,result,days,basis,price,"
    "discount_rate,money_market_yield,bond_equivalent_yield,face_value_yield,invested_yield,"
    "convention,rate,warning,option,error,MaskEdit2,MaskEdit3,MaskEdit1,MaskEdit4,Edit1";
inline std::string_view CsvHeader(CsvCells cells) {
  return cells == CsvCells::kPlain ? kPlainCsvHeader : kCsvHeader;
}
// The header line with `form`'s delimiter, without its line feed.
std::string CsvHeader(CsvCells cells, const CsvForm& form);

// Appends the JSON object of `outcome`, line feed included; with `with_warnings` (a batch's
// lines) a "warnings" array of "option: message" texts before "error" when there are any, and
// under a market convention its "convention" and "rate".
void AppendJsonObject(std::string& out, const RunOutcome& outcome, int basis,
                      bool with_warnings = false);
// The text output of a successful run under a market convention (the yield mode): the
// calculator's result with the quantity it is, then the convention's own rates from the same
// discount, each as the result field writes a number (its width and decimals):
//      4.293  the calculator's yield on the funds invested, % a year, actual/365
//      4.220  us-bill discount rate, % a year, actual/360: D * 360 / T, the quote
//      4.304  us-bill investment rate, % a year, y = 366: the Treasury's headline rate
std::string ConventionResultText(const RunOutcome& outcome, int basis);

// The --explain text of a successful run.
std::string ExplainText(const RunOutcome& outcome, int basis);

// The one line of standard error for a failed run: "discalc-cli: --maturity: " (or
// "discalc-cli: " when no option is known, "discalc-cli: user registry: " for the registry
// value) and the error box's text.
std::string ErrorLine(const RunOutcome& outcome);

// Appends `text` as a CSV cell: quoted when it holds the delimiter, a double quote, a carriage
// return or a line feed.
void AppendCsvCell(std::string& out, std::string_view text, char delimiter = ',');

}  // namespace discalc::cli
