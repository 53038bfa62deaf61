// SPDX-License-Identifier: MIT
// discalc._discalc: the calculator for Python, over discalc-cli's library. Every figure comes from
// the same functions as the window's and discalc-cli's; this file only carries values between
// Python and them. The public interface, with its documentation, is the package's __init__.py.
//
//   calculate([("--today", "2025-01-01"), ("--maturity", "2025-04-02"), ("--discount", "5")])
//     == {"failed": False, "result": "  21.110", "mode": "yield", ...}
//   batch(options, ["today", ...], [("object", array), ...], rows, kFrame)
//     == {"today": int64 days since 1970-01-01, ..., "mode": [str, ...], ...}
//
// A call holds the module's lock while it runs: the regional settings, the clock and the default
// dates are the program's, one set for every row of a call, read afresh at each call as one run
// of discalc-cli reads them. The lock is taken with the interpreter's lock released, and the rows
// run on their threads without it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "calc/decimal_separator.h"
#include "calc/startup_texts.h"
#include "cli/app.h"
#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/message_text.h"
#include "cli/number_output.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/run_settings.h"
#include "cli/warnings.h"
#include "convert/date_value.h"
#include "convert/error_text.h"
#include "convert/extended.h"
#include "convert/failures.h"
#include "convert/regional_settings.h"
#include "convert/regional_settings_source.h"
#include "platform/clock.h"
#include "platform/user_registry_file.h"

namespace py = pybind11;

namespace discalc::python {
namespace {

// What a call's options or the batch's columns refuse: the option ("" for none) and the
// mistake, raised in Python as ConvertError.
struct Refusal {
  std::string option;
  std::string message;
};

std::mutex& CallLock() {
  static std::mutex lock;
  return lock;
}

// The options from (name, value) pairs, names as on the command line ("--mode"), checked one by
// one and then together as discalc-cli checks its command line; with `batch` as the options of
// "discalc-cli --batch -". An option without a value (--strict) has the value "".
std::variant<cli::CliOptions, Refusal> OptionsFrom(
    const std::vector<std::pair<std::string, std::string>>& pairs, bool batch) {
  std::vector<std::string> args;
  cli::CliOptions scratch;
  for (const auto& [name, value] : pairs) {
    const cli::Option* option = cli::FindOption(name);
    if (option == nullptr || option->set == nullptr || name == "--batch") {
      return Refusal{name, "unknown option '" + name + "'"};
    }
    std::string mistake = option->set(value, scratch);
    if (!mistake.empty()) return Refusal{name, std::move(mistake)};
    args.push_back(option->takes == cli::Takes::kValue ? name + "=" + value : name);
  }
  if (batch) args.emplace_back("--batch=-");
  const std::vector<std::string_view> views(args.begin(), args.end());
  cli::CommandLine command_line = cli::ParseCommandLine(views);
  if (command_line.outcome != cli::CommandLine::kRun) {
    return Refusal{"", std::move(command_line.mistake)};
  }
  return std::move(command_line.options);
}

// The settings of one run: the locale and the user registry file read afresh, the options'
// overrides, and the registry whose "sDecimal" the calculation reads.
class RunSettings {
 public:
  explicit RunSettings(const cli::CliOptions& options)
      : registry_((LoadRegionalSettings(), platform::OpenUserRegistry())),
        settings_(cli::SettingsForRun(CurrentSettings(), options)) {
    if (options.decimal_separator) {
      separator_ = cli::SeparatorRegistry::Holding(*options.decimal_separator);
    }
  }
  const platform::Registry& Registry() const { return separator_ ? *separator_ : *registry_; }

 private:
  std::unique_ptr<platform::Registry> registry_;
  ScopedSettings settings_;
  std::unique_ptr<cli::SeparatorRegistry> separator_;
};

// Days since 1970-01-01 of a date that the output writes (a day number from 1 January 0001 on),
// or nullopt where the CSV's cell would be empty.
constexpr DateValue kUnixEpoch = 25569;  // EncodeDate(1970, 1, 1)
std::optional<std::int64_t> UnixDays(const std::optional<DateValue>& value) {
  DecodedDate date;
  if (!value || !TryDecodeDate(*value, date) || date.day_number <= 0) return std::nullopt;
  return static_cast<std::int64_t>(std::floor(*value)) - static_cast<std::int64_t>(kUnixEpoch);
}

py::object DateOrNone(const std::optional<DateValue>& value) {
  DecodedDate date;
  if (!value || !TryDecodeDate(*value, date) || date.day_number <= 0) return py::none();
  return py::module_::import("datetime").attr("date")(date.year, date.month, date.day);
}

py::object NumberOrNone(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return py::none();
  return py::float_(*value);
}

// The text of the field that the mode wrote, as the window shows it; nullopt for none.
std::optional<std::string> ResultText(const cli::RunOutcome& outcome) {
  if (outcome.failed) return std::nullopt;
  switch (outcome.fields.RadioGroup1ItemIndex) {
    case kYieldMode: return outcome.fields.MaskEdit4;
    case kDiscountMode: return outcome.fields.MaskEdit1;
    case kDateMode: return outcome.fields.MaskEdit3.Text();
    default: return std::nullopt;
  }
}

// The texts of a run, taken while its settings are in force: a date field's text shows the date
// separator in force.
struct RunTexts {
  std::string today;
  std::string maturity;
  std::optional<std::string> result;
  std::vector<cli::Warning> warnings;
  std::string explain;
};

py::dict FieldTexts(const CalculatorFields& fields, const RunTexts& texts) {
  py::dict dict;
  dict["MaskEdit1"] = fields.MaskEdit1;
  dict["MaskEdit2"] = texts.today;
  dict["MaskEdit3"] = texts.maturity;
  dict["MaskEdit4"] = fields.MaskEdit4;
  dict["Edit1"] = fields.Edit1;
  return dict;
}

py::dict RunDict(const cli::CliOptions& options, const cli::RunOutcome& outcome,
                 const cli::RunValues& values, const RunTexts& texts) {
  const std::vector<cli::Warning>& warnings = texts.warnings;
  py::dict run;
  run["failed"] = outcome.failed;
  run["option"] = outcome.option;
  run["kind"] = outcome.class_name;
  run["message"] = outcome.failed ? ErrorBoxText(outcome.message) : std::string();
  run["fields"] = FieldTexts(outcome.fields, texts);
  const int mode = outcome.fields.RadioGroup1ItemIndex;
  run["mode"] = std::string(cli::ModeName(mode));
  run["reckoning"] = std::string(cli::ReckoningName(outcome.fields.CheckBox2State));
  const std::optional<std::string>& result = texts.result;
  run["result"] = result ? py::object(py::str(*result)) : py::none();
  if (result && mode == kDateMode) {
    run["value"] = DateOrNone(values.maturity);
  } else if (result) {
    run["value"] = NumberOrNone(mode == kYieldMode ? values.yield : values.discount);
  } else {
    run["value"] = py::none();
  }
  run["today"] = DateOrNone(values.today);
  run["maturity"] = DateOrNone(values.maturity);
  run["discount"] = NumberOrNone(values.discount);
  run["yield"] = NumberOrNone(values.yield);
  run["decimals"] = values.decimals ? py::object(py::int_(*values.decimals)) : py::none();
  run["days"] = NumberOrNone(values.days);
  run["exact_days"] = NumberOrNone(values.exact_days);
  run["basis"] = options.basis;
  if (values.figures) {
    const Figures& f = *values.figures;
    py::dict figures;
    figures["price"] = NumberOrNone(f.price);
    figures["discount_rate"] = NumberOrNone(f.discount_rate);
    figures["money_market_yield"] = NumberOrNone(f.money_market_yield);
    figures["bond_equivalent_yield"] = NumberOrNone(f.bond_equivalent_yield);
    figures["face_value_yield"] = NumberOrNone(f.face_value_yield);
    figures["invested_yield"] = NumberOrNone(f.invested_yield);
    figures["bond_equivalent_year"] = f.bond_equivalent_year;
    figures["bond_equivalent_long_form"] = f.bond_equivalent_long_form;
    run["figures"] = figures;
  } else {
    run["figures"] = py::none();
  }
  if (outcome.quoted) {
    py::dict quoted;
    quoted["convention"] = std::string(outcome.quoted->convention->name);
    quoted["rate"] = outcome.quoted->rate;
    quoted["days"] = outcome.quoted->days;
    quoted["price"] = outcome.quoted->price;
    quoted["discount"] = outcome.quoted->discount;
    run["quoted"] = quoted;
  } else {
    run["quoted"] = py::none();
  }
  py::list warning_texts;
  for (const cli::Warning& warning : warnings) {
    warning_texts.append(py::make_tuple(warning.option, warning.message));
  }
  run["warnings"] = warning_texts;
  run["explain"] = texts.explain;
  return run;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

py::dict Refused(const Refusal& refusal) {
  py::dict refused;
  refused["refused"] = true;
  refused["option"] = refusal.option;
  refused["message"] = refusal.message;
  return refused;
}

py::dict Calculate(const Pairs& pairs) {
  std::variant<cli::CliOptions, Refusal> parsed;
  cli::RunOutcome outcome;
  cli::RunValues values;
  RunTexts texts;
  {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(CallLock());
    parsed = OptionsFrom(pairs, false);
    if (const cli::CliOptions* options = std::get_if<cli::CliOptions>(&parsed)) {
      const RunSettings settings(*options);
      cli::RunOnce(*options, settings.Registry(), outcome);
      if (options->strict) cli::FailOnWarnings(outcome, options->basis);
      values = cli::ValuesOf(outcome, options->basis);
      texts.today = outcome.fields.MaskEdit2.Text();
      texts.maturity = outcome.fields.MaskEdit3.Text();
      texts.result = ResultText(outcome);
      texts.warnings = cli::WarningsOf(outcome, values);
      if (!outcome.failed) texts.explain = cli::ExplainText(outcome, options->basis);
    }
  }
  if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return Refused(*refusal);
  return RunDict(std::get<cli::CliOptions>(parsed), outcome, values, texts);
}

// ---- Batches over columns of values ----

// What a batch gives: the frame's columns, or CSV text with the field cells or plain cells.
enum Output { kFrame = 0, kFieldsCsv = 1, kPlainCsv = 2 };

// One input column: numbers, integers, dates as days since 1970-01-01, or texts.
struct InputColumn {
  enum Kind { kFloat, kInteger, kDate, kText } kind = kText;
  const double* floats = nullptr;
  const std::int64_t* integers = nullptr;
  std::vector<std::string> texts;
};

// "2025-04-02" of a day count from 1970-01-01 (H. Hinnant's civil_from_days), the date that
// discalc-cli reads as an ISO date. |days| <= 2^40, so every product below fits in int64.
void AppendIsoDay(std::string& out, std::int64_t days) {
  // Beyond every year of the calendar: a text that no date field reads.
  constexpr std::int64_t kFarthest = std::int64_t{1} << 40;
  if (days > kFarthest || days < -kFarthest) {
    out += "beyond the calendar";
    return;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;                           // [1, 31]
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;                            // [1, 12]
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 0 || year > 9999) {
    char text[48];
    const int length =
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                      static_cast<long long>(month), static_cast<long long>(day));
    out.append(text, static_cast<std::size_t>(length));
    return;
  }
  // The years of the calendar, digit by digit: a frame's rows write millions of them.
  const auto digit = [](std::int64_t value) { return static_cast<char>('0' + value); };
  const char text[10] = {digit(year / 1000),
                         digit(year / 100 % 10),
                         digit(year / 10 % 10),
                         digit(year % 10),
                         '-',
                         digit(month / 10),
                         digit(month % 10),
                         '-',
                         digit(day / 10),
                         digit(day % 10)};
  out.append(text, sizeof text);
}

constexpr std::int64_t kNotADate = std::numeric_limits<std::int64_t>::min();  // NaT

// The cell's text of row `r`: a number as its shortest text (NumberText), NaN and NaT empty.
void CellText(const InputColumn& column, std::size_t r, std::string& cell) {
  cell.clear();
  switch (column.kind) {
    case InputColumn::kFloat: cli::AppendNumber(cell, column.floats[r]); return;
    case InputColumn::kInteger: {
      char text[24];
      cell.append(text, std::to_chars(text, text + sizeof text, column.integers[r]).ptr);
      return;
    }
    case InputColumn::kDate:
      if (column.integers[r] != kNotADate) AppendIsoDay(cell, column.integers[r]);
      return;
    case InputColumn::kText: cell = column.texts[r]; return;
  }
}

// Texts of one output column for a block of rows; a row with the text of the row before shares
// its bytes, so that Python makes one string for the run of them.
class TextColumn {
 public:
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  void Clear() {
    bytes_.clear();
    spans_.clear();
  }
  void Add(std::string_view text) {
    if (!spans_.empty()) {
      const Span last = spans_.back();
      if (std::string_view(bytes_).substr(last.at, last.size) == text) {
        spans_.push_back(last);
        return;
      }
    }
    spans_.push_back(
        {static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())});
    bytes_ += text;
  }
  std::size_t Rows() const { return spans_.size(); }
  const Span& At(std::size_t r) const { return spans_[r]; }
  std::string_view Text(const Span& span) const {
    return std::string_view(bytes_).substr(span.at, span.size);
  }

 private:
  std::string bytes_;
  std::vector<Span> spans_;
};

// The frame's columns, in the order of discalc-cli's plain CSV cells without "row".
// clang-format off
enum FloatColumn { kDiscount, kYield, kDecimals, kDays, kPrice, kDiscountRate, kMoneyMarketYield,
                   kBondEquivalentYield, kFaceValueYield, kInvestedYield, kRate, kFloatColumns };
enum TextColumnIndex { kMode, kReckoning, kResult, kConvention, kWarning, kOption, kError,
                       kMaskEdit2, kMaskEdit3, kMaskEdit1, kMaskEdit4, kEdit1, kTextColumns };
constexpr const char* kFloatNames[kFloatColumns] = {
    "discount", "yield", "decimals", "days", "price", "discount_rate", "money_market_yield",
    "bond_equivalent_yield", "face_value_yield", "invested_yield", "rate"};
constexpr const char* kTextNames[kTextColumns] = {
    "mode", "reckoning", "result", "convention", "warning", "option", "error",
    "MaskEdit2", "MaskEdit3", "MaskEdit1", "MaskEdit4", "Edit1"};
// clang-format on

// The frame's arrays, written by the threads at their rows' places.
struct FrameArrays {
  double* floats[kFloatColumns] = {};
  std::int64_t* today = nullptr;
  std::int64_t* maturity = nullptr;
  std::int64_t* basis = nullptr;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double ValueOr(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? *value : kNaN;
}

// A block of rows as one thread runs it: its output, CSV text or the texts of the frame.
struct Block {
  std::string csv;
  TextColumn texts[kTextColumns];
  bool reused = false;  // run again for the next block: keeps its memory
  // Its memory given back once it is taken, unless it is reused.
  void Release() {
    if (reused) return;
    csv = std::string();
    for (TextColumn& column : texts) column = TextColumn();
  }
};
constexpr std::size_t kBlockRows = 2048;

// The frame's row `r` from the run's outcome: the values of discalc-cli's plain CSV cells.
void WriteFrameRow(std::size_t r, const cli::RunOutcome& outcome, const cli::RunValues& values,
                   int basis, const FrameArrays& arrays, Block& block) {
  const CalculatorFields& fields = outcome.fields;
  const int mode = fields.RadioGroup1ItemIndex;
  arrays.today[r] = UnixDays(values.today).value_or(kNotADate);
  arrays.maturity[r] = UnixDays(values.maturity).value_or(kNotADate);
  arrays.basis[r] = basis;
  arrays.floats[kDiscount][r] = ValueOr(values.discount);
  arrays.floats[kYield][r] = ValueOr(values.yield);
  arrays.floats[kDecimals][r] = values.decimals ? double(*values.decimals) : kNaN;
  arrays.floats[kDays][r] = ValueOr(values.days);
  const auto figure = [&values](double Figures::*member) {
    return values.figures ? ValueOr((*values.figures).*member) : kNaN;
  };
  arrays.floats[kPrice][r] = figure(&Figures::price);
  arrays.floats[kDiscountRate][r] = figure(&Figures::discount_rate);
  arrays.floats[kMoneyMarketYield][r] = figure(&Figures::money_market_yield);
  arrays.floats[kBondEquivalentYield][r] = figure(&Figures::bond_equivalent_yield);
  arrays.floats[kFaceValueYield][r] = figure(&Figures::face_value_yield);
  arrays.floats[kInvestedYield][r] = figure(&Figures::invested_yield);
  arrays.floats[kRate][r] = outcome.quoted ? ValueOr(outcome.quoted->rate) : kNaN;

  block.texts[kMode].Add(cli::ModeName(mode));
  block.texts[kReckoning].Add(cli::ReckoningName(fields.CheckBox2State));
  const std::optional<std::string> result = ResultText(outcome);
  if (!result) {
    block.texts[kResult].Add("");
  } else if (mode == kDateMode) {
    std::string iso;
    if (const std::optional<std::int64_t> days = UnixDays(values.maturity)) {
      AppendIsoDay(iso, *days);
    }
    block.texts[kResult].Add(iso);
  } else {
    std::string_view text = *result;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    block.texts[kResult].Add(text);
  }
  block.texts[kConvention].Add(outcome.quoted ? outcome.quoted->convention->name
                                              : std::string_view());
  block.texts[kWarning].Add(cli::WarningCell(cli::WarningsOf(outcome, values)));
  block.texts[kOption].Add(outcome.failed ? std::string_view(outcome.option) : std::string_view());
  block.texts[kError].Add(outcome.failed ? ErrorBoxText(outcome.message) : std::string());
  const char separator = LocaleDateSeparator();
  const auto cells2 = fields.MaskEdit2.TextCells(separator);
  const auto cells3 = fields.MaskEdit3.TextCells(separator);
  block.texts[kMaskEdit2].Add(std::string_view(cells2.data(), cells2.size()));
  block.texts[kMaskEdit3].Add(std::string_view(cells3.data(), cells3.size()));
  block.texts[kMaskEdit1].Add(fields.MaskEdit1);
  block.texts[kMaskEdit4].Add(fields.MaskEdit4);
  block.texts[kEdit1].Add(fields.Edit1);
}

// One thread for each core that the process may run on.
int CoreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return std::min(CPU_COUNT(&set), cli::kMaxJobs);
  }
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 256u));
}

// The batch's rows in blocks, on `jobs` threads. Run(jobs, take) gives each block to `take` on the
// calling thread, in the order of the rows, once its rows are done: with one job the calling
// thread computes the rows too, block after block; with more, it takes the blocks (making their
// Python objects, or joining their CSV text) while that many other threads compute, as
// discalc-cli's batch writes on one thread beside those that compute.
class BatchRun {
 public:
  BatchRun(const cli::CliOptions& base, const LookedUpSeparator& separator,
           const std::vector<const cli::Option*>& columns, const std::vector<InputColumn>& inputs,
           std::size_t rows, Output output, const cli::CsvForm& form, const FrameArrays& arrays)
      : base_(base),
        separator_(separator),
        columns_(columns),
        inputs_(inputs),
        rows_(rows),
        output_(output),
        form_(form),
        arrays_(arrays),
        blocks_((rows + kBlockRows - 1) / kBlockRows),
        done_(blocks_.size(), false) {}

  template <class Take>
  void Run(int jobs, Take take) {
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), blocks_.size());
    if (threads <= 1) {
      // One block's storage for all of them, each taken before the next is run.
      Thread state(base_, columns_.size());
      Block block;
      block.reused = true;
      for (std::size_t b = 0; b < blocks_.size(); ++b) {
        RunBlock(b, state, block);
        take(b, block);
      }
      return;
    }
    std::vector<std::thread> helpers;
    for (std::size_t i = 0; i < threads; ++i) helpers.emplace_back([this] { Work(); });
    std::exception_ptr taking;
    try {
      for (std::size_t b = 0; b < blocks_.size(); ++b) {
        {
          std::unique_lock<std::mutex> lock(lock_);
          done_changed_.wait(lock, [this, b] { return done_[b] || stop_; });
          if (stop_) break;
        }
        take(b, blocks_[b]);
      }
    } catch (...) {
      taking = std::current_exception();
      const std::lock_guard<std::mutex> lock(lock_);
      stop_ = true;
    }
    for (std::thread& helper : helpers) helper.join();
    if (failure_) std::rethrow_exception(failure_);
    if (taking) std::rethrow_exception(taking);
  }

 private:
  // What a thread keeps from row to row.
  struct Thread {
    Thread(const cli::CliOptions& base, std::size_t columns) : cells(columns), row_options(base) {}
    std::vector<std::string> cells;
    cli::CliOptions row_options;
    cli::RunOutcome outcome;
  };

  void RunBlock(std::size_t b, Thread& state, Block& block) {
    block.csv.clear();
    for (TextColumn& column : block.texts) column.Clear();
    if (output_ != kFrame) block.csv.reserve(kBlockRows * 160);
    const std::size_t first = b * kBlockRows;
    const std::size_t end = std::min(rows_, first + kBlockRows);
    // As a chunk of discalc-cli's batch: the flags cleared once at the block's end.
    const ext::FlagScope flag_scope;
    for (std::size_t r = first; r < end; ++r) {
      for (std::size_t c = 0; c < state.cells.size(); ++c) CellText(inputs_[c], r, state.cells[c]);
      const int basis = cli::RunBatchRow(state.cells, columns_, base_, separator_,
                                         state.row_options, state.outcome);
      const cli::RunValues values = cli::ValuesOf(state.outcome, basis);
      if (output_ == kFrame) {
        WriteFrameRow(r, state.outcome, values, basis, arrays_, block);
      } else {
        cli::AppendCsvRow(block.csv, r + 1, state.outcome, values, basis,
                          output_ == kPlainCsv ? cli::CsvCells::kPlain : cli::CsvCells::kFields,
                          form_);
      }
    }
  }

  void Work() {
    try {
      Thread state(base_, columns_.size());
      for (;;) {
        const std::size_t b = next_.fetch_add(1);
        if (b >= blocks_.size()) return;
        {
          const std::lock_guard<std::mutex> lock(lock_);
          if (stop_) return;
        }
        RunBlock(b, state, blocks_[b]);
        const std::lock_guard<std::mutex> lock(lock_);
        done_[b] = true;
        done_changed_.notify_all();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(lock_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = true;
      done_changed_.notify_all();
    }
  }

  const cli::CliOptions& base_;
  const LookedUpSeparator& separator_;
  const std::vector<const cli::Option*>& columns_;
  const std::vector<InputColumn>& inputs_;
  const std::size_t rows_;
  const Output output_;
  const cli::CsvForm form_;
  const FrameArrays arrays_;
  std::vector<Block> blocks_;
  std::atomic<std::size_t> next_{0};
  std::mutex lock_;  // guards done_, stop_ and failure_
  std::condition_variable done_changed_;
  std::vector<bool> done_;
  bool stop_ = false;
  std::exception_ptr failure_;
};

// A Python string of `text`: ASCII copied straight in, anything else decoded from UTF-8 with the
// bytes that are not UTF-8 kept as surrogates, so that no cell is lost or refused.
PyObject* NewText(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  PyObject* object = ascii ? PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127)
                           : PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                                  "surrogateescape");
  if (object == nullptr) throw py::error_already_set();
  if (ascii) std::memcpy(PyUnicode_DATA(object), text.data(), text.size());
  return object;
}

// The frame's text columns: numpy object arrays, whose slots start empty (NULL) and are filled
// block by block. A book repeats its texts (its dates, its rates, the names), so each column makes
// one string for each of the first kKeptTexts texts it holds, and one for each row of the others.
// (Twelve maps of a few thousand texts stay in the caches, which a map of every text does not.)
class FrameTexts {
 public:
  explicit FrameTexts(std::size_t rows) {
    for (py::array& column : columns_) {
      column = py::array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
    }
  }
  // Under the interpreter's lock.
  void Take(std::size_t first, const Block& block) {
    for (int t = 0; t < kTextColumns; ++t) {
      auto** slots = static_cast<PyObject**>(columns_[t].mutable_data()) + first;
      std::unordered_map<std::string_view, PyObject*>& made = made_[t];
      const TextColumn& column = block.texts[t];
      PyObject* previous = nullptr;
      TextColumn::Span previous_span;
      for (std::size_t i = 0; i < column.Rows(); ++i) {
        const TextColumn::Span& span = column.At(i);
        if (previous == nullptr || span.at != previous_span.at || span.size != previous_span.size) {
          previous_span = span;
          const std::string_view text = column.Text(span);
          const auto found = made.find(text);
          if (found == made.end()) {
            previous = NewText(text);
            slots[i] = previous;  // the slot's reference
            // Kept by its own ASCII bytes, which live as long as the column holds the string.
            if (made.size() < kKeptTexts && PyUnicode_IS_ASCII(previous)) {
              made.emplace(
                  std::string_view(static_cast<const char*>(PyUnicode_DATA(previous)), text.size()),
                  previous);
            }
            continue;
          }
          previous = found->second;
        }
        Py_INCREF(previous);
        slots[i] = previous;
      }
    }
  }
  py::array& operator[](int t) { return columns_[t]; }

 private:
  static constexpr std::size_t kKeptTexts = 4096;
  py::array columns_[kTextColumns];
  std::unordered_map<std::string_view, PyObject*> made_[kTextColumns];
};

// The options that the column names name, as a batch's header does; a Refusal for an unknown or
// repeated one, with discalc-cli's words.
std::variant<std::vector<const cli::Option*>, Refusal> ColumnsNamed(
    const std::vector<std::string>& names) {
  std::vector<const cli::Option*> columns;
  for (const std::string& name : names) {
    const cli::Option* column = cli::FindColumn(name);
    if (column == nullptr) {
      return Refusal{
          "", "unknown column " + cli::Quoted(name) + " (expected " + cli::ColumnNames() + ")"};
    }
    if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
      return Refusal{"", "the column " + cli::Quoted(column->name.substr(2)) + " is named twice"};
    }
    columns.push_back(column);
  }
  return columns;
}

// Texts of an object column: str as it stands, None empty, a float its shortest text, an int
// its digits, anything else as `text_of` (the package's) gives it.
std::vector<std::string> TextsOf(const py::handle& values, std::size_t rows,
                                 const py::handle& text_of) {
  std::vector<std::string> texts(rows);
  const py::sequence sequence = py::reinterpret_borrow<py::sequence>(values);
  for (std::size_t r = 0; r < rows; ++r) {
    const py::object value = sequence[r];
    PyObject* item = value.ptr();
    if (PyUnicode_Check(item)) {
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(item, &size);
      if (data == nullptr) throw py::error_already_set();
      texts[r].assign(data, static_cast<std::size_t>(size));
    } else if (item == Py_None) {
      // an empty cell
    } else if (PyFloat_CheckExact(item)) {
      cli::AppendNumber(texts[r], PyFloat_AS_DOUBLE(item));
    } else if (PyLong_CheckExact(item)) {
      texts[r] = py::str(value).cast<std::string>();
    } else {
      texts[r] = text_of(value).cast<std::string>();
    }
  }
  return texts;
}

py::object Batch(const Pairs& pairs, const std::vector<std::string>& names, const py::list& columns,
                 std::size_t rows, int output, const py::handle& text_of) {
  // The input, read under the interpreter's lock; the arrays stay referenced meanwhile.
  std::vector<InputColumn> inputs(names.size());
  std::vector<py::array> arrays;
  for (std::size_t c = 0; c < names.size(); ++c) {
    const py::tuple column = columns[c].cast<py::tuple>();
    const std::string kind = column[0].cast<std::string>();
    InputColumn& input = inputs[c];
    if (kind == "float") {
      auto array = column[1].cast<py::array_t<double, py::array::c_style | py::array::forcecast>>();
      if (static_cast<std::size_t>(array.size()) != rows) throw py::value_error("column length");
      input.kind = InputColumn::kFloat;
      input.floats = array.data();
      arrays.push_back(std::move(array));
    } else if (kind == "int" || kind == "date") {
      auto array =
          column[1].cast<py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>>();
      if (static_cast<std::size_t>(array.size()) != rows) throw py::value_error("column length");
      input.kind = kind == "int" ? InputColumn::kInteger : InputColumn::kDate;
      input.integers = array.data();
      arrays.push_back(std::move(array));
    } else {
      input.kind = InputColumn::kText;
      input.texts = TextsOf(column[1], rows, text_of);
    }
  }
  const auto out = static_cast<Output>(output);
  FrameArrays frame;
  std::vector<py::array_t<double>> float_arrays;
  py::array_t<std::int64_t> today, maturity, basis;
  std::optional<FrameTexts> texts;
  if (out == kFrame) {
    for (int i = 0; i < kFloatColumns; ++i) {
      float_arrays.emplace_back(static_cast<py::ssize_t>(rows));
      frame.floats[i] = float_arrays.back().mutable_data();
    }
    today = py::array_t<std::int64_t>(static_cast<py::ssize_t>(rows));
    maturity = py::array_t<std::int64_t>(static_cast<py::ssize_t>(rows));
    basis = py::array_t<std::int64_t>(static_cast<py::ssize_t>(rows));
    frame.today = today.mutable_data();
    frame.maturity = maturity.mutable_data();
    frame.basis = basis.mutable_data();
    texts.emplace(rows);
  }

  std::optional<Refusal> refusal;
  std::string csv;
  {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(CallLock());
    std::variant<cli::CliOptions, Refusal> parsed = OptionsFrom(pairs, true);
    std::variant<std::vector<const cli::Option*>, Refusal> named = ColumnsNamed(names);
    if (const Refusal* refused = std::get_if<Refusal>(&parsed)) {
      refusal = *refused;
    } else if (const Refusal* refused_column = std::get_if<Refusal>(&named)) {
      refusal = *refused_column;
    } else {
      cli::CliOptions& base = std::get<cli::CliOptions>(parsed);
      const RunSettings settings(base);
      // Every row meets the same settings: the clock, the default dates and the registry value
      // are read once, as discalc-cli's batch reads them.
      const platform::FixedClock clock(platform::ProgramClock().Now());
      const platform::ScopedClock scoped_clock(clock);
      try {
        if (!base.today || !base.maturity) {
          StartupTexts startup = FirstActivationTexts();
          if (!base.today) base.today = std::move(startup.today);
          if (!base.maturity) base.maturity = std::move(startup.tomorrow);
        }
      } catch (const Exception& fault) {
        refusal = Refusal{"", fault.Message()};
      }
      if (!refusal) {
        const LookedUpSeparator separator =
            ReadDecimalSeparator(*cli::SeparatorRegistry::Snapshot(settings.Registry()));
        // The CSV's delimiter as given (",", ";" or a tab), and its numbers' decimal separator.
        const cli::CsvForm form = cli::CsvFormFor(base.delimiter.value_or(','));
        BatchRun run(base, separator, std::get<std::vector<const cli::Option*>>(named), inputs,
                     rows, out, form, frame);
        const int jobs = base.jobs > 0 ? base.jobs : CoreCount();
        if (out == kFrame) {
          run.Run(jobs, [&texts](std::size_t b, Block& block) {
            {
              const py::gil_scoped_acquire locked;
              texts->Take(b * kBlockRows, block);
            }
            block.Release();
          });
        } else {
          csv = cli::CsvHeader(out == kPlainCsv ? cli::CsvCells::kPlain : cli::CsvCells::kFields,
                               form);
          csv += '\n';
          run.Run(jobs, [&csv](std::size_t, Block& block) {
            csv += block.csv;
            block.Release();
          });
        }
      }
    }
  }
  if (refusal) return Refused(*refusal);

  if (out != kFrame) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(csv.data(), static_cast<Py_ssize_t>(csv.size()), "surrogateescape"));
  }
  py::dict result;
  result["today"] = today;
  result["maturity"] = maturity;
  result["basis"] = basis;
  for (int i = 0; i < kFloatColumns; ++i) result[kFloatNames[i]] = float_arrays[i];
  for (int t = 0; t < kTextColumns; ++t) result[kTextNames[t]] = (*texts)[t];
  return result;
}

}  // namespace
}  // namespace discalc::python

PYBIND11_MODULE(_discalc, module) {
  using namespace discalc;
  module.doc() = "The calculator's own functions for the discalc package; use discalc instead.";
  module.def("calculate", &python::Calculate, py::arg("options"));
  module.def("batch", &python::Batch, py::arg("options"), py::arg("names"), py::arg("columns"),
             py::arg("rows"), py::arg("output"), py::arg("text_of"));
  module.def(
      "number_text", [](double value) { return cli::NumberText(value); }, py::arg("value"));
  module.def("version", [] {
    const std::string_view line = cli::VersionLine();
    return std::string(line.substr(line.rfind(' ') + 1));
  });
  module.attr("CSV_HEADER") = std::string(cli::kCsvHeader);
  module.attr("PLAIN_CSV_HEADER") = std::string(cli::kPlainCsvHeader);
  module.attr("FRAME_FLOATS") = [] {
    py::list names;
    for (const char* name : python::kFloatNames) names.append(name);
    return names;
  }();
  module.attr("FRAME_TEXTS") = [] {
    py::list names;
    for (const char* name : python::kTextNames) names.append(name);
    return names;
  }();
}
