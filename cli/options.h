// SPDX-License-Identifier: MIT
// The options of discalc-cli in one table. A row gives an option's name, whether it takes a
// value, whether a batch's header may name it as a column, the setter that stores its value in
// CliOptions, and its lines of the help text. The command line (command_line.h) and the columns
// of a batch (batch.h) both set the options through it, so a new option is one row and, where
// its value is checked, one setter:
//
//   {"--basis", Takes::kValue, Column::kCalculator, SetBasis, "  --basis DAYS   ...\n"}
//
//   SetBasis("360", options)  sets options.basis to 360 and returns ""
//   SetBasis("300", options)  returns "unknown basis '300' (expected 365 or 360)"
//
// (options.cpp has the setters; a field's text takes SetText<&CliOptions::discount>, an option
// without a value SetFlag<&CliOptions::json>.)
//
// The names that --mode, --reckoning, --basis, --format and --cells take are tables too
// (kModeNames, ...), which the setters read in any ASCII case and the output writes back
// (ModeName, ReckoningName); the market conventions are calc/money_market.h's.
//
// The defaults are the window's fields after its first activation: today and tomorrow, "3"
// decimal places, the yield mode, the invested-funds reckoning, the discount and the yield empty.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/calculate.h"
#include "calc/money_market.h"
#include "calc/startup_texts.h"

namespace discalc::cli {

enum class OutputFormat {
  kText,  // the text of the field that the mode wrote, or with --explain every field described
  kJson,  // one JSON object: the field texts, the named values and the comparison figures
  kCsv,   // a header and one row (a batch: one row per input row)
};

// The cells of a CSV row: the field texts as the window shows them (padded numbers, dates in the
// short date format), or plain values (numbers as they read back, ISO dates, a warning column)
// with the field texts in columns of their own.
enum class CsvCells { kFields, kPlain };

struct CliOptions {
  std::optional<std::string> today;     // assigned into the date field; unset: today
  std::optional<std::string> maturity;  // assigned into the date field; unset: tomorrow
  std::string discount;
  std::string yield;
  std::string decimals = std::string(kStartupDecimals);
  CalculationMode mode = kYieldMode;  // the ItemIndex of RadioGroup1
  CheckBoxState reckoning = cbChecked;
  // --json: the object of the field texts and the error alone (json_line.h), as earlier versions
  // print it. A later --format replaces it, and a later --json replaces --format.
  bool json = false;
  OutputFormat format = OutputFormat::kText;
  bool format_given = false;  // --format on the command line
  bool explain = false;
  // The regional settings for this run, in place of the user registry file's and the locale's.
  std::optional<std::string> date_format;
  std::optional<char> date_separator;
  std::optional<char> decimal_separator;
  int basis = 365;  // days of the year in the face-value and invested-funds comparison figures
  std::optional<std::string> batch;  // a CSV file, or "-" for standard input
  // --convention: the market whose quote --rate gives (calc/money_market.h); nullptr or the
  // calculator's own: none, the discount and yield fields as given.
  const MarketConvention* convention = nullptr;
  std::optional<std::string> rate;
  bool strict = false;  // --strict: the warnings are errors
  CsvCells cells = CsvCells::kFields;
  // --delimiter: the byte between the cells of CSV, ",", ";" or a tab, for a batch's input and
  // for the output; unset: "," on output, and a batch's input says it in its header line.
  std::optional<char> delimiter;
  int jobs = 0;  // --jobs: the threads of a batch, 1 to kMaxJobs; 0: one per core it may run on
};

inline constexpr int kMaxJobs = 256;

template <typename Value>
struct NamedValue {
  std::string_view name;
  Value value;
};

inline constexpr NamedValue<CalculationMode> kModeNames[] = {
    {"yield", kYieldMode}, {"discount", kDiscountMode}, {"date", kDateMode}, {"none", kNoMode}};
inline constexpr NamedValue<CheckBoxState> kReckoningNames[] = {{"invested", cbChecked},
                                                                {"face", cbUnchecked}};
inline constexpr NamedValue<int> kBasisNames[] = {{"365", 365}, {"360", 360}};
inline constexpr NamedValue<OutputFormat> kFormatNames[] = {
    {"text", OutputFormat::kText}, {"json", OutputFormat::kJson}, {"csv", OutputFormat::kCsv}};
inline constexpr NamedValue<CsvCells> kCellsNames[] = {{"fields", CsvCells::kFields},
                                                       {"plain", CsvCells::kPlain}};
// What --delimiter takes: the byte itself or its name.
inline constexpr NamedValue<char> kDelimiterNames[] = {
    {",", ','}, {";", ';'}, {"tab", '\t'}, {"\t", '\t'}, {"comma", ','}, {"semicolon", ';'}};

// The name of an ItemIndex: "yield", "discount", "date", and "none" for any index that is no mode.
std::string_view ModeName(int mode) noexcept;
// "invested" for cbChecked, "face" for every other state.
std::string_view ReckoningName(CheckBoxState state) noexcept;

enum class Takes { kNothing, kValue };

// Whether a batch's header may name the option as a column, without the "--" or with it, in any
// case ("mode", "--Mode"), and a cell then sets it as the command line's value would.
enum class Column {
  kNone,        // the command line's alone
  kCalculator,  // a column of the calculator's own inputs, which a refused header lists
  kMarket,      // a column of a market's quote: convention, rate
};

struct Option {
  std::string_view name;  // "--mode"
  Takes takes;
  Column column;
  // Stores `value` ("" for an option that takes none) in `options`; returns "" or the mistake.
  // nullptr for --help and --version, which the command line answers itself.
  std::string (*set)(std::string_view value, CliOptions& options);
  std::string_view help;  // its lines of the help text, each ending in a line feed
  // A batch's empty cell leaves the option as the command line gave it (--convention, --rate).
  bool empty_cell_keeps = false;
};

// Every option, in the order of the help text.
std::span<const Option> OptionTable() noexcept;
// The option of that name ("--mode"); nullptr for none.
const Option* FindOption(std::string_view name) noexcept;
// The option that a batch's header cell names as a column: blanks and tabs around the name, a
// leading "--" and the case of its ASCII letters do not matter (" --Mode " is --mode); nullptr
// for none.
const Option* FindColumn(std::string_view cell) noexcept;
// The columns a header may name, as a refused header lists them: "today, maturity, ... or rate".
std::string ColumnNames();

// Options that do not go together in one calculation: the option the mistake is about, and the
// mistake as the command line reports it.
struct OptionMismatch {
  std::string option;   // "--discount"
  std::string message;  // "option '--discount' does not go with '--convention cp': ..."
};
// The one check of which options go together in a calculation, the command line's and each batch
// row's: --rate needs a market's --convention, and a market's convention needs --rate, takes the
// discount from it (no --discount beside) and goes with --mode yield only. nullopt when they go
// together.
//   --rate 5                              {"--rate", "option '--rate' needs a market's ..."}
//   --convention cd --rate 5 --mode date  {"--mode", "option '--convention cd' goes with ..."}
std::optional<OptionMismatch> CalculationMismatch(const CliOptions& options);

}  // namespace discalc::cli
