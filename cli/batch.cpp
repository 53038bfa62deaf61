// SPDX-License-Identifier: MIT

#include "cli/batch.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/decimal_separator.h"
#include "calc/startup_texts.h"
#include "cli/csv_reader.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/ordered_chunks.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/run_settings.h"
#include "cli/warnings.h"
#include "convert/extended.h"
#include "convert/failures.h"
#include "platform/clock.h"

namespace discalc::cli {
namespace {

// A chunk of a batch ends after this many rows or once its cells hold this many bytes (each cell's
// string counted with its text: a row of 65,000 empty cells holds 2 MB), so that a chunk's input
// and output stay within a few hundred kilobytes but for a row longer than that alone.
constexpr std::size_t kChunkRows = 256;
constexpr std::size_t kChunkBytes = std::size_t{1} << 17;
// What the chunks of a batch may hold together, in flight or kept for their next rows, whatever
// the number of threads: a chunk of 256 ordinary rows holds about 150 kB, its cells and its
// output, so that two hundred of them may fly; beyond that, chunks of very long rows (a row of
// 65,000 empty cells alone holds 2 MB) may hold 1 MB together, which lets one fly at a time.
constexpr std::size_t kBatchBudget = std::size_t{32} << 20;
constexpr std::size_t kOrdinaryChunk = std::size_t{256} << 10;
constexpr std::size_t kLargeBudget = std::size_t{1} << 20;

// One thread for each core that the program may run on.
int BatchJobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return std::min(count, kMaxJobs);
  }
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(std::min<unsigned>(count, kMaxJobs));
}

// The rows go in chunks over the threads; each chunk keeps the options and the outcome that its
// rows reuse, and the cells of its rows.
struct Row {
  CsvReader::Record record = CsvReader::Record::kEnd;
  std::vector<std::string> cells;
  std::size_t count = 0;
  std::size_t first_line = 0;
  std::size_t last_line = 0;
  std::size_t quote_line = 0;  // where the quoted cell that a kOpenQuote or kStrayQuote left opened
};
struct Chunk {
  std::size_t first_row = 0;
  std::size_t rows = 0;
  std::vector<Row> input;
  std::string output;
  std::string warnings;  // the rows' warning lines for standard error, where the output has none
  std::size_t failed = 0;
  bool stalled = false;  // the input paused after the chunk's last row
  std::optional<CliOptions> row_options;
  RunOutcome outcome;
};

// The bytes that a string holds beyond its own size: its text where it is not kept inside.
std::size_t HeapBytes(const std::string& text) {
  static const std::size_t kInside = std::string().capacity();
  return text.capacity() > kInside ? text.capacity() + 1 : 0;
}

// The bytes that a chunk holds, its rows' cells and its output, kept from earlier rows too.
std::size_t ChunkBytes(const Chunk& chunk) {
  std::size_t bytes = sizeof(Chunk) + chunk.input.capacity() * sizeof(Row) +
                      HeapBytes(chunk.output) + HeapBytes(chunk.warnings);
  for (const Row& row : chunk.input) {
    bytes += row.cells.capacity() * sizeof(std::string);
    for (const std::string& cell : row.cells) bytes += HeapBytes(cell);
  }
  return bytes;
}

// How the chunks of a batch go over the threads (ordered_chunks.h): within the budgets, and
// handed out while the input pauses.
class BatchControl {
 public:
  explicit BatchControl(CsvReader& reader) : reader_(reader) {}
  static std::size_t Weigh(const Chunk& chunk) { return ChunkBytes(chunk); }
  static void Trim(Chunk& chunk) {
    std::vector<Row>().swap(chunk.input);
    std::string().swap(chunk.output);
    std::string().swap(chunk.warnings);
  }
  static std::size_t Budget() { return kBatchBudget; }
  static std::size_t Ordinary() { return kOrdinaryChunk; }
  static std::size_t LargeBudget() { return kLargeBudget; }
  bool Waits() { return reader_.WouldWait(); }

 private:
  CsvReader& reader_;
};

// Reads the next rows into `chunk`, counting them in `rows`; false at the end of the input. A
// fault that ends the input (a read error, a line without end) stops there, kept in `fault`. A
// pause of the input ends the chunk early, so that its rows are computed and written meanwhile.
bool FillChunk(CsvReader& reader, std::size_t& rows, Chunk& chunk, CsvReader::Record& fault) {
  chunk.first_row = rows + 1;
  chunk.rows = 0;
  chunk.stalled = false;
  std::size_t bytes = 0;
  while (chunk.rows < kChunkRows && bytes < kChunkBytes) {
    if (chunk.rows > 0 && reader.WouldWait()) {
      chunk.stalled = true;
      break;
    }
    if (chunk.input.size() == chunk.rows) chunk.input.emplace_back();
    Row& row = chunk.input[chunk.rows];
    row.record = reader.Next(row.cells, row.count);
    if (row.record == CsvReader::Record::kEnd) break;
    if (row.record == CsvReader::Record::kReadError ||
        row.record == CsvReader::Record::kNoLineEnd) {
      fault = row.record;
      break;
    }
    row.first_line = reader.FirstLine();
    row.last_line = reader.LastLine();
    row.quote_line = reader.QuoteLine();
    bytes += row.count * sizeof(std::string);
    for (std::size_t i = 0; i < row.count; ++i) bytes += row.cells[i].size();
    ++chunk.rows;
  }
  rows += chunk.rows;
  return chunk.rows > 0;
}

// The input as the messages name it: the file, or standard input.
std::string InputName(const CliOptions& options) {
  return !options.batch || *options.batch == "-" ? std::string("standard input")
                                                 : Quoted(*options.batch);
}

// What ends the input early, as the message after "cannot read <input>" tells it.
std::string InputFault(const CsvReader& reader, CsvReader::Record fault) {
  if (fault == CsvReader::Record::kReadError) return std::strerror(reader.ReadError());
  return "line " + std::to_string(reader.LinesRead() + 1) + " has no end within " +
         std::to_string(CsvReader::kMaxUnendedLength) + " bytes";
}

// The options that the header's cells name, in their order. Returns nullopt, or the exit status
// after the refusal has gone to `err`.
std::optional<int> ReadHeader(CsvReader& reader, const CliOptions& options,
                              std::vector<std::string>& cells, std::vector<const Option*>& columns,
                              std::ostream& err) {
  std::size_t count = 0;
  const CsvReader::Record header = reader.Next(cells, count);
  if (header == CsvReader::Record::kReadError || header == CsvReader::Record::kNoLineEnd) {
    err << "discalc-cli: --batch: cannot read " << InputName(options) << ": "
        << (header == CsvReader::Record::kReadError
                ? InputFault(reader, header)
                : "its first line has no end within " +
                      std::to_string(CsvReader::kMaxUnendedLength) + " bytes")
        << '\n';
    return kExitReadError;
  }
  if (header == CsvReader::Record::kTooLong || header == CsvReader::Record::kOpenQuote ||
      header == CsvReader::Record::kStrayQuote) {
    err << "discalc-cli: --batch: the header line cannot be read\n";
    return kExitUsage;
  }
  if (header != CsvReader::Record::kCells) return std::nullopt;
  // A UTF-16 file (saved so by some spreadsheets) has a byte-order mark and a NUL after every
  // ASCII character: told as what it is, not as an unknown column of NULs.
  if (count > 0 && (cells[0].starts_with("\xFF\xFE") || cells[0].starts_with("\xFE\xFF"))) {
    err << "discalc-cli: --batch: " << InputName(options)
        << " is UTF-16 text (its byte-order mark says so); the batch is read as UTF-8\n";
    return kExitUsage;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Option* column = FindColumn(cells[i]);
    if (column == nullptr) {
      err << "discalc-cli: --batch: unknown column " << Quoted(cells[i])
          << " in the header (expected " << ColumnNames() << ")\n";
      return kExitUsage;
    }
    for (const Option* named : columns) {
      if (named == column) {
        err << "discalc-cli: --batch: the column " << Quoted(column->name.substr(2))
            << " is named twice in the header\n";
        return kExitUsage;
      }
    }
    columns.push_back(column);
  }
  return std::nullopt;
}

// The dates that no option gives, today and tomorrow, taken once for every row. False after the
// failure has gone to `err`.
bool TakeDefaultDates(CliOptions& base, std::ostream& err) {
  if (base.today && base.maturity) return true;
  try {
    StartupTexts startup = FirstActivationTexts();
    if (!base.today) base.today = std::move(startup.today);
    if (!base.maturity) base.maturity = std::move(startup.tomorrow);
  } catch (const Exception& failure) {
    err << "discalc-cli: " << failure.Message() << '\n';
    return false;
  }
  return true;
}

// A row's failure of its own, before any calculation.
void FailRow(RunOutcome& outcome, std::string option, std::string message) {
  outcome.fields = CalculatorFields{};
  outcome.failed = true;
  outcome.option = std::move(option);
  outcome.class_name = "EConvertError";
  outcome.message = std::move(message);
}

// Runs one record into `outcome`: a record that the reader refused fails as such, one of cells is
// RunBatchRow's. Returns the basis of the row's figures.
int RunRow(const Row& row, const std::vector<const Option*>& columns, const CliOptions& base,
           const LookedUpSeparator& separator, CliOptions& row_options, RunOutcome& outcome) {
  if (row.record == CsvReader::Record::kTooLong) {
    FailRow(outcome, "",
            "the row is longer than " + std::to_string(kMaxBatchRowLength) + " characters");
    return base.basis;
  }
  // A quote that is never closed takes the lines after it into its cell: the row names them.
  const auto lines_taken = [&row] {
    return std::to_string(row.first_line) + (row.last_line > row.first_line
                                                 ? " to " + std::to_string(row.last_line)
                                                 : std::string());
  };
  if (row.record == CsvReader::Record::kOpenQuote) {
    FailRow(outcome, "",
            row.last_line > row.quote_line
                ? "the quoted cell opened in line " + std::to_string(row.quote_line) +
                      " is not closed before the end of the input: lines " + lines_taken() +
                      " are not read as rows"
                : "the row ends inside a quoted cell");
    return base.basis;
  }
  if (row.record == CsvReader::Record::kStrayQuote) {
    FailRow(outcome, "",
            "the quoted cell opened in line " + std::to_string(row.quote_line) +
                " is not closed within " + std::to_string(kMaxBatchRowLength) +
                " characters: lines " + lines_taken() + " are not read as rows");
    return base.basis;
  }
  return RunBatchRow(std::span(row.cells.data(), row.count), columns, base, separator, row_options,
                     outcome);
}

// The warning lines of row `row` for standard error:
// "discalc-cli: --batch: row 3: warning: --yield: -21.11 is negative".
void AppendWarningLines(std::string& text, std::size_t row, const std::vector<Warning>& warnings) {
  for (const Warning& warning : warnings) {
    text += "discalc-cli: --batch: row ";
    text += std::to_string(row);
    text += ": warning: ";
    text += warning.option;
    text += ": ";
    text += warning.message;
    text += '\n';
  }
}

// Runs the rows of `chunk` into its output, on whichever thread takes it. The field cells have
// no warning column, so there a row's warnings go to standard error, as a single run's do.
void RunChunk(const std::vector<const Option*>& columns, const CliOptions& base,
              const LookedUpSeparator& separator, bool json, const CsvForm& form, Chunk& chunk) {
  if (!chunk.row_options) chunk.row_options = base;
  chunk.output.clear();
  chunk.warnings.clear();
  chunk.failed = 0;
  const bool warnings_apart = !json && base.cells == CsvCells::kFields;
  // The exact arithmetic of the chunk's rows (their calculation, reading their fields back, their
  // output's dates) clears the masked flags once at the chunk's end, not after each operation.
  const ext::FlagScope flag_scope;
  for (std::size_t r = 0; r < chunk.rows; ++r) {
    const int basis =
        RunRow(chunk.input[r], columns, base, separator, *chunk.row_options, chunk.outcome);
    if (chunk.outcome.failed) ++chunk.failed;
    if (json) {
      AppendJsonObject(chunk.output, chunk.outcome, basis, true);
      continue;
    }
    const RunValues values = ValuesOf(chunk.outcome, basis);
    AppendCsvRow(chunk.output, chunk.first_row + r, chunk.outcome, values, basis, base.cells, form);
    if (warnings_apart && !chunk.outcome.failed) {
      AppendWarningLines(chunk.warnings, chunk.first_row + r, WarningsOf(chunk.outcome, values));
    }
  }
}

}  // namespace

int RunBatchRow(std::span<const std::string> cells, std::span<const Option* const> columns,
                const CliOptions& base, const LookedUpSeparator& separator, CliOptions& row_options,
                RunOutcome& outcome) {
  if (cells.size() != columns.size()) {
    FailRow(outcome, "",
            "the row has " + std::to_string(cells.size()) + " cells, the header " +
                std::to_string(columns.size()));
    return base.basis;
  }
  bool refused = false;
  for (std::size_t i = 0; i < cells.size() && !refused; ++i) {
    if (cells[i].empty() && columns[i]->empty_cell_keeps) continue;
    std::string mistake = columns[i]->set(cells[i], row_options);
    refused = !mistake.empty();
    if (refused) FailRow(outcome, std::string(columns[i]->name), std::move(mistake));
  }
  if (!refused) {
    // The options meet the command line's check, and a row that fails it fails alone.
    if (std::optional<OptionMismatch> mismatch = CalculationMismatch(row_options)) {
      FailRow(outcome, std::move(mismatch->option), std::move(mismatch->message));
      refused = true;
    }
  }
  const int basis = row_options.basis;
  if (!refused) {
    RunOnce(row_options, separator, outcome);
    if (base.strict && !outcome.failed) FailOnWarnings(outcome, basis);
  }
  row_options.mode = base.mode;
  row_options.reckoning = base.reckoning;
  row_options.basis = base.basis;
  row_options.convention = base.convention;
  if (row_options.rate != base.rate) row_options.rate = base.rate;
  return basis;
}

int RunBatch(const CliOptions& options, const platform::Registry& registry, std::istream& in,
             std::ostream& out, std::ostream& err) {
  CsvReader reader(in, kMaxBatchRowLength);
  // The delimiter as given, or as the header line uses it; the output keeps it.
  const char delimiter = options.delimiter ? *options.delimiter : reader.FindDelimiter();
  if (delimiter == 0) {
    err << "discalc-cli: --batch: the header line of " << InputName(options)
        << " holds more than one of ',', ';' and a tab outside quotes; say which separates the "
           "cells with --delimiter\n";
    return kExitUsage;
  }
  reader.SetDelimiter(delimiter);
  std::vector<std::string> cells;
  std::vector<const Option*> columns;
  if (const std::optional<int> refused = ReadHeader(reader, options, cells, columns, err))
    return *refused;

  // Every row meets the same settings: the clock, the default dates and the registry value are
  // read once.
  const platform::FixedClock clock(platform::ProgramClock().Now());
  const platform::ScopedClock scoped_clock(clock);
  CliOptions base = options;
  if (!TakeDefaultDates(base, err)) return kExitFailure;
  // The lookup on what the registry holds now, made once: every row's would give the same.
  const LookedUpSeparator separator = ReadDecimalSeparator(*SeparatorRegistry::Snapshot(registry));

  const bool json = options.json || options.format == OutputFormat::kJson;
  const CsvForm form = CsvFormFor(delimiter);
  if (!json) {
    out << CsvHeader(options.cells, form) << '\n';
    if (!out) return kExitFailure;
  }
  std::size_t rows = 0;
  std::size_t failed_rows = 0;
  CsvReader::Record fault = CsvReader::Record::kEnd;
  const auto fill = [&](Chunk& chunk) { return FillChunk(reader, rows, chunk, fault); };
  const auto work = [&](Chunk& chunk) { RunChunk(columns, base, separator, json, form, chunk); };
  const auto drain = [&](Chunk& chunk) {
    failed_rows += chunk.failed;
    out.write(chunk.output.data(), static_cast<std::streamsize>(chunk.output.size()));
    // Standard error is tied to the output: writing nothing there would still flush the output
    // once for every chunk.
    if (!chunk.warnings.empty()) err << chunk.warnings;
    // While the input pauses, what is written goes out rather than waiting in the buffer.
    if (chunk.stalled) out.flush();
    return static_cast<bool>(out);
  };
  BatchControl control(reader);
  OrderedChunks<Chunk> chunks(options.jobs > 0 ? options.jobs : BatchJobs());
  if (!chunks.Run(fill, work, drain, control)) return kExitFailure;
  if (failed_rows > 0) {
    err << "discalc-cli: --batch: " << failed_rows << " of " << rows << " rows failed\n";
  }
  if (fault != CsvReader::Record::kEnd) {
    // The rows before the fault are written; no row after it is lost without this word.
    err << "discalc-cli: --batch: cannot read " << InputName(options) << " after line "
        << reader.LinesRead() << ": " << InputFault(reader, fault)
        << "; the rows after it are not calculated\n";
    return kExitReadError;
  }
  return failed_rows > 0 ? kExitFailure : kExitSuccess;
}

}  // namespace discalc::cli
