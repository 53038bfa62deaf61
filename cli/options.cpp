// SPDX-License-Identifier: MIT

#include "cli/options.h"

#include <array>
#include <charconv>

#include "cli/message_text.h"
#include "convert/usable_settings.h"
#include "platform/ascii.h"
#include "platform/locale_items.h"

namespace discalc::cli {
namespace {

// The longest date format that the regional settings hold.
constexpr std::size_t kMaxDateFormatLength = 255;

// "a, b, c or d", as a message lists what it expected.
template <typename Names, typename NameOf>
std::string OneOf(const Names& names, NameOf name_of) {
  std::string list;
  std::size_t left = std::size(names);
  for (const auto& entry : names) {
    list += name_of(entry);
    --left;
    if (left > 1) list += ", ";
    if (left == 1) list += " or ";
  }
  return list;
}

// Sets `target` to the value named `value` in `names`, in any ASCII case; otherwise returns
// "unknown <kind> 'value' (expected a, b or c)".
template <typename Value, std::size_t N>
std::string SetNamed(const NamedValue<Value> (&names)[N], std::string_view kind,
                     std::string_view value, Value& target) {
  for (const NamedValue<Value>& named : names) {
    if (platform::EqualsIgnoringAsciiCase(named.name, value)) {
      target = named.value;
      return {};
    }
  }
  return "unknown " + std::string(kind) + " " + Quoted(value) + " (expected " +
         OneOf(names, [](const NamedValue<Value>& named) { return named.name; }) + ")";
}

// Assigns in place: a batch sets the same texts row after row.
void Assign(std::string& target, std::string_view value) { target.assign(value); }
void Assign(std::optional<std::string>& target, std::string_view value) {
  if (!target) target.emplace();
  target->assign(value);
}

// The setter of an option whose value is a field's text, taken as it stands.
template <auto kText>
std::string SetText(std::string_view value, CliOptions& options) {
  Assign(options.*kText, value);
  return {};
}

// The setter of an option that takes no value.
template <bool CliOptions::*kFlag>
std::string SetFlag(std::string_view, CliOptions& options) {
  options.*kFlag = true;
  return {};
}

// One byte as a message may show it: quoted when it prints, else by its code.
std::string Printable(std::string_view one) {
  const auto byte = static_cast<unsigned char>(one[0]);
  if (byte > ' ' && byte < 0x7F) return Quoted(one);
  if (byte == ' ') return "a blank";
  return "the byte " + std::to_string(byte);
}

// A separator is one byte that `usable` takes under the locale's codeset; `why_not` ends the
// mistake of one that it refuses.
std::string SetSeparator(std::string_view option, std::string_view value,
                         bool (*usable)(char, bool) noexcept, std::string_view why_not,
                         std::optional<char>& target) {
  if (value.size() != 1) {
    return "option " + Quoted(option) + " needs one single-byte character, not " + Quoted(value);
  }
  const bool utf8 = IsUtf8Codeset(platform::EnvironmentLocaleItems()->codeset);
  if (!usable(value[0], utf8)) {
    return "option " + Quoted(option) + " cannot take " + Printable(value) + ": " +
           std::string(why_not);
  }
  target = value[0];
  return {};
}

std::string SetMode(std::string_view value, CliOptions& options) {
  return SetNamed(kModeNames, "mode", value, options.mode);
}
std::string SetReckoning(std::string_view value, CliOptions& options) {
  return SetNamed(kReckoningNames, "reckoning", value, options.reckoning);
}
std::string SetDateFormat(std::string_view value, CliOptions& options) {
  if (value.empty() || value.size() > kMaxDateFormatLength) {
    return "option '--date-format' needs a format of 1 to 255 characters";
  }
  Assign(options.date_format, value);
  return {};
}
std::string SetDateSeparator(std::string_view value, CliOptions& options) {
  return SetSeparator("--date-separator", value, IsUsableDateSeparator,
                      "a digit, a blank or a control character cannot separate the parts of a date",
                      options.date_separator);
}
std::string SetDecimalSeparator(std::string_view value, CliOptions& options) {
  return SetSeparator("--decimal-separator", value, IsUsableDecimalSeparator,
                      "a digit, a sign, an exponent letter, a blank or a control character would "
                      "be read as part of the number",
                      options.decimal_separator);
}
std::string SetBasis(std::string_view value, CliOptions& options) {
  return SetNamed(kBasisNames, "basis", value, options.basis);
}
// --format and --json replace each other, the later one counting.
std::string SetFormat(std::string_view value, CliOptions& options) {
  std::string mistake = SetNamed(kFormatNames, "format", value, options.format);
  if (mistake.empty()) {
    options.format_given = true;
    options.json = false;
  }
  return mistake;
}
std::string SetBatch(std::string_view value, CliOptions& options) {
  if (value.empty()) return "option '--batch' needs a file name, or - for standard input";
  Assign(options.batch, value);
  return {};
}
// The market conventions' names are read in any ASCII case, as the other names.
std::string SetConvention(std::string_view value, CliOptions& options) {
  options.convention = FindMarketConvention(value);
  if (options.convention != nullptr) return {};
  return "unknown convention " + Quoted(value) + " (expected " +
         OneOf(kMarketConventions,
               [](const MarketConvention& convention) { return convention.name; }) +
         ")";
}
std::string SetCells(std::string_view value, CliOptions& options) {
  return SetNamed(kCellsNames, "cells", value, options.cells);
}

std::string SetDelimiter(std::string_view value, CliOptions& options) {
  for (const NamedValue<char>& named : kDelimiterNames) {
    if (platform::EqualsIgnoringAsciiCase(named.name, value)) {
      options.delimiter = named.value;
      return {};
    }
  }
  return "option '--delimiter' takes ',', ';' or tab (a tab character or the word), not " +
         Quoted(value);
}

std::string SetJobs(std::string_view value, CliOptions& options) {
  int jobs = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, error] = std::from_chars(value.data(), end, jobs);
  if (error != std::errc() || ptr != end || jobs < 1 || jobs > kMaxJobs) {
    return "option '--jobs' needs a number of threads from 1 to " + std::to_string(kMaxJobs) +
           ", not " + Quoted(value);
  }
  options.jobs = jobs;
  return {};
}

constexpr std::array kOptions = {
    Option{
        "--today", Takes::kValue, Column::kCalculator, SetText<&CliOptions::today>,
        "  --today TEXT        today's date field, or an ISO date YYYY-MM-DD (default: today)\n"},
    Option{"--maturity", Takes::kValue, Column::kCalculator, SetText<&CliOptions::maturity>,
           "  --maturity TEXT     the maturity date field, or an ISO date (default: tomorrow)\n"},
    Option{"--discount", Takes::kValue, Column::kCalculator, SetText<&CliOptions::discount>,
           "  --discount TEXT     the discount field, in percent of face value (default: empty)\n"},
    Option{"--yield", Takes::kValue, Column::kCalculator, SetText<&CliOptions::yield>,
           "  --yield TEXT        the annual yield field, in percent per year (default: empty)\n"},
    Option{"--decimals", Takes::kValue, Column::kCalculator, SetText<&CliOptions::decimals>,
           "  --decimals TEXT     the number of decimal places (default: 3)\n"},
    Option{"--mode", Takes::kValue, Column::kCalculator, SetMode,
           "  --mode MODE         what to compute: yield, discount, date, or none (default: "
           "yield)\n"},
    Option{"--reckoning", Takes::kValue, Column::kCalculator, SetReckoning,
           "  --reckoning WHICH   invested (on the funds invested) or face (on the face value)\n"
           "                      (default: invested)\n"},
    Option{"--date-format", Takes::kValue, Column::kNone, SetDateFormat,
           "  --date-format FORMAT     the short date format for this run, e.g. dd.MM.yy\n"},
    Option{"--date-separator", Takes::kValue, Column::kNone, SetDateSeparator,
           "  --date-separator C       the date separator for this run\n"},
    Option{"--decimal-separator", Takes::kValue, Column::kNone, SetDecimalSeparator,
           "  --decimal-separator C    the decimal separator for this run\n"},
    Option{"--basis", Takes::kValue, Column::kCalculator, SetBasis,
           "  --basis DAYS        the year of the face-value and invested-funds comparison "
           "figures:\n"
           "                      365 or 360 (default: 365, the calculator's own)\n"},
    Option{"--explain", Takes::kNothing, Column::kNone, SetFlag<&CliOptions::explain>,
           "  --explain           print every field with its meaning, the days, the reckoning, "
           "its\n"
           "                      formula and the comparison figures\n"},
    Option{"--format", Takes::kValue, Column::kNone, SetFormat,
           "  --format FORM       text (default), json (every field, value and figure as one "
           "JSON\n"
           "                      object) or csv (a header and one row)\n"},
    Option{"--json", Takes::kNothing, Column::kNone, SetFlag<&CliOptions::json>,
           "  --json              print the field texts and the error as one JSON object\n"},
    Option{"--batch", Takes::kValue, Column::kNone, SetBatch,
           "  --batch FILE        run every row of a CSV file (- for standard input) and write "
           "one CSV\n"
           "                      row for each; the header names the columns after the options\n"
           "                      (today, maturity, discount, yield, decimals, mode, reckoning, "
           "basis,\n"
           "                      convention, rate),\n"
           "                      a missing column takes the option's value\n"},
    Option{"--convention", Takes::kValue, Column::kMarket, SetConvention,
           "  --convention NAME   the market whose quote --rate gives: us-bill (US Treasury bill:\n"
           "                      discount rate, actual/360, P = 100 (1 - r T / 36000), with the\n"
           "                      investment rate), cp (commercial paper: discount rate, "
           "actual/360),\n"
           "                      cd and euro-bill (money-market yield, actual/360,\n"
           "                      P = 100 / (1 + r T / 36000); euro-bill also below zero), uk-bill "
           "and\n"
           "                      ca-bill (yield, actual/365, P = 100 / (1 + r T / 36500)), or\n"
           "                      calculator (default: the discount and yield fields as given)\n",
           true},
    Option{"--rate", Takes::kValue, Column::kMarket, SetText<&CliOptions::rate>,
           "  --rate RATE         the quoted rate, percent a year; the discount D = 100 - P goes "
           "into\n"
           "                      the discount field and the yield mode computes the yield from "
           "it;\n"
           "                      the text output names each number, the market's own rates "
           "beside\n",
           true},
    Option{
        "--strict", Takes::kNothing, Column::kNone, SetFlag<&CliOptions::strict>,
        "  --strict            the warnings (a maturity not after today, a discount outside\n"
        "                      (0, 100), a negative yield, decimals outside 0..18) are errors\n"},
    Option{"--cells", Takes::kValue, Column::kNone, SetCells,
           "  --cells WHICH       the cells of CSV: fields (default: the field texts as the "
           "window\n"
           "                      shows them) or plain (numbers without padding, ISO dates, a "
           "warning\n"
           "                      column, and the field texts in columns of their own)\n"},
    Option{"--delimiter", Takes::kValue, Column::kNone, SetDelimiter,
           "  --delimiter C       the byte between the cells of CSV: , (default) ; or tab, for a\n"
           "                      batch's input and the output; without it a batch's header line\n"
           "                      says which, and the output keeps it. Beside ; or tab the\n"
           "                      numbers that the output writes have the decimal separator in\n"
           "                      force, as a spreadsheet of that region writes them\n"},
    Option{"--jobs", Takes::kValue, Column::kNone, SetJobs,
           "  --jobs N            the threads of a batch, 1 to 256 (default: one per core); the "
           "rows\n"
           "                      are written in the order they came whatever the number\n"},
    Option{"--help", Takes::kNothing, Column::kNone, nullptr,
           "  -h, --help          print this text and the settings in force\n"},
    Option{"--version", Takes::kNothing, Column::kNone, nullptr,
           "  --version           print the version\n"},
};

template <typename Value, std::size_t N, typename Key>
std::string_view NameOf(const NamedValue<Value> (&names)[N], Key key,
                        std::string_view otherwise) noexcept {
  for (const NamedValue<Value>& named : names) {
    if (named.value == key) return named.name;
  }
  return otherwise;
}

}  // namespace

std::string_view ModeName(int mode) noexcept { return NameOf(kModeNames, mode, "none"); }

std::string_view ReckoningName(CheckBoxState state) noexcept {
  return NameOf(kReckoningNames, state, "face");
}

std::span<const Option> OptionTable() noexcept { return kOptions; }

const Option* FindOption(std::string_view name) noexcept {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Option* FindColumn(std::string_view cell) noexcept {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
  if (cell.starts_with("--")) cell.remove_prefix(2);
  for (const Option& option : kOptions) {
    if (option.column != Column::kNone &&
        platform::EqualsIgnoringAsciiCase(option.name.substr(2), cell)) {
      return &option;
    }
  }
  return nullptr;
}

std::string ColumnNames() {
  std::array<std::string_view, kOptions.size()> names{};
  std::size_t count = 0;
  for (const Option& option : kOptions) {
    if (option.column != Column::kNone) names[count++] = option.name.substr(2);
  }
  return OneOf(std::span(names.data(), count), [](std::string_view name) { return name; });
}

std::optional<OptionMismatch> CalculationMismatch(const CliOptions& options) {
  // A market's rate gives the discount, from which the yield mode computes the yield.
  const bool quoted =
      options.convention != nullptr && options.convention->quote != Quote::kCalculator;
  if (options.rate && !quoted) {
    return OptionMismatch{"--rate",
                          "option '--rate' needs a market's --convention (us-bill, cp, cd, "
                          "euro-bill, uk-bill or ca-bill)"};
  }
  if (!quoted) return std::nullopt;
  const std::string convention = "--convention " + std::string(options.convention->name);
  if (!options.rate) {
    return OptionMismatch{"--convention", "option " + Quoted(convention) + " needs --rate"};
  }
  if (!options.discount.empty()) {
    return OptionMismatch{"--discount", "option '--discount' does not go with " +
                                            Quoted(convention) + ": the rate gives the discount"};
  }
  if (options.mode != kYieldMode) {
    return OptionMismatch{"--mode",
                          "option " + Quoted(convention) + " goes with --mode yield only"};
  }
  return std::nullopt;
}

}  // namespace discalc::cli
