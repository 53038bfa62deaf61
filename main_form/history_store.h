// SPDX-License-Identifier: MIT
// The history of calculations, kept between runs in a CSV file of the user's state folder:
// $XDG_STATE_HOME/discalc/history.csv, by default ~/.local/state/discalc/history.csv. It uses no
// GUI toolkit (the library discalc_history), so that its reader is a fuzz target of its own.
//
// The file is a version line, a header line and one row per calculation that succeeded, oldest
// first:
//
//   # discalc history 2
//   when,mode,reckoning,today,maturity,discount,yield,decimals,days,price,...,convention,rate
//   2025-01-01 12:00:05,yield,invested,2025-01-01,2025-04-02,5,21.110,3,91,95,20.05...,...,,
//
// after `when` (local time) come the mode and the reckoning (the names discalc-cli uses), today
// and the maturity as ISO 8601 dates, the discount and the yield with "." for the decimal point
// (the one the calculation wrote as its field showed it, the other the number it read), the
// number of decimal places, the days to maturity and the figures of result_figures.h as the
// shortest texts that read back as each number (an empty cell for a figure that has no meaning),
// and the market convention and its quoted rate where the row came from a market quote (empty
// otherwise). Whatever the language and the regional settings in force when a row was written,
// the file reads the same; the window shows the rows in the settings in force when it shows them.
//
// Only rows whose every cell is one the program writes are read (IsHistoryRow): no cell starts
// with "=", "+" or "@", none holds a quote, a tab or another control byte, no date is out of the
// calendar, no number is NaN or infinite or written in another way than the program writes it,
// and the days are the maturity less today. So no cell of the history, nor of its export, is a
// formula that a spreadsheet evaluates.
//
// The first layout (no version line, the header "when,mode,reckoning,MaskEdit2,...", the field
// texts as the form showed them) is read too, its rows turned into the ones the program writes
// now; the file is then written again in the present layout.
//
// Keeping it safe:
//  - every change is written whole into a temporary file beside it, flushed to the disk and then
//    renamed over the old one, so a crash or a full disk leaves the old file or the new one,
//    never a broken one; temporaries that a writer killed on the way left (history.csv.XXXXXX)
//    are removed at the next change;
//  - a change takes an exclusive lock (flock) on history.csv.lock, never through a symbolic link,
//    and reads the file afresh under it, so two windows that add rows at once both keep theirs;
//  - at most kMaxRows rows are kept, the newest; the reading keeps no more than those rows and
//    one line in memory, whatever the size of the file, and a file unchanged since it was last
//    read is not read again;
//  - a file that is damaged or not a history (another header, a row that the program would not
//    write, a line too long, too large) is renamed aside, history.csv.damaged (or with a time
//    added when that exists), and the history starts again; Problem() says so, and nothing stops
//    the program;
//  - history.csv may be a symbolic link to a regular file of the user's in a folder that only
//    the user can write (a dotfiles repository, a synced folder): that file is read and replaced;
//  - the folder of history.csv must be the user's own with mode 0700 (it is made so); a folder of
//    another owner or open to others, or no folder at all (neither XDG_STATE_HOME nor HOME an
//    absolute path), keeps the rows of this run in memory, and Problem() says why; so does a
//    folder that cannot be written.
//
// Nothing here is read or written before the first Load() or Add(): the window reads the
// history only when its window opens or a calculation adds a row.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "calc/result_figures.h"

namespace discalc::form {

enum class HistoryColumn : std::size_t {
  kWhen,
  kMode,
  kReckoning,
  kToday,
  kMaturity,
  kDiscount,
  kYield,
  kDecimals,
  kDays,
  kPrice,
  kOtherReckoningYield,
  kDiscountRate,
  kMoneyMarketYield,
  kInvestmentRate,
  kConvention,
  kRate,
};
inline constexpr std::size_t kHistoryColumns = 16;

// The header's names, in column order, and the line before the header.
extern const std::array<std::string_view, kHistoryColumns> kHistoryColumnNames;
inline constexpr std::string_view kHistoryVersionLine = "# discalc history 2";

struct HistoryRow {
  std::array<std::string, kHistoryColumns> cells;

  const std::string& operator[](HistoryColumn column) const {
    return cells[static_cast<std::size_t>(column)];
  }
  std::string& operator[](HistoryColumn column) { return cells[static_cast<std::size_t>(column)]; }
  bool operator==(const HistoryRow&) const = default;
};

// Whether every cell of `row` is one the program writes (see above).
bool IsHistoryRow(const HistoryRow& row);

// The row of the calculation that left `fields` with `result`, at `when` ("YYYY-MM-DD hh:mm:ss",
// local time). The discount and yield fields are read with the decimal separator in force.
HistoryRow HistoryRowOf(const CalculatorFields& fields, const ResultFigures& result,
                        std::string when);

// Reads a history from pieces of its text, keeping at most HistoryStore::kMaxRows rows (the
// newest) and one line, so that its memory is bounded whatever it is given.
class HistoryReader {
 public:
  // A longer line is no line of a history.
  static constexpr std::size_t kMaxLineBytes = 2048;

  void Feed(std::string_view piece);
  // After the last piece: true for a history (its rows in `rows`, newest first), false for a
  // text that is none (`rows` empty). An empty text is a history without rows.
  bool Finish(std::vector<HistoryRow>& rows);
  // Whether what was fed so far is already no history: the rest need not be read.
  bool Refused() const noexcept { return bad_; }
  // Whether the text was of the first layout (after Finish).
  bool FirstLayout() const noexcept { return layout_ == kFirst; }

 private:
  void Line(std::string_view line);
  enum Layout { kUnknown, kVersioned, kPresent, kFirst };
  Layout layout_ = kUnknown;
  bool bad_ = false;
  bool any_ = false;
  std::string line_;
  std::deque<HistoryRow> rows_;  // oldest first
  std::vector<std::string> cells_;
};

// Why the last Load(), Add() or Clear() did not go as it should; kNone when it did.
struct HistoryProblem {
  enum Kind {
    kNone,
    kSetAside,  // the file was damaged or foreign: `aside` is where it went
    kNotRead,   // the file exists but cannot be read: `reason`
    kNotSaved,  // the change is kept in memory only: `reason`
  };
  Kind kind = kNone;
  std::string path;    // the history file
  std::string aside;   // kSetAside: the file's new name
  std::string reason;  // the system's message, or why the folder is not used
};

class HistoryStore {
 public:
  static constexpr std::size_t kMaxRows = 1000;
  // A larger file is no history of this program.
  static constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;

  // `path` "" for no file: the rows live in memory only.
  explicit HistoryStore(std::string path);

  // $XDG_STATE_HOME/discalc/history.csv (an absolute XDG_STATE_HOME only, as the XDG base
  // directory rules have it), otherwise $HOME/.local/state/discalc/history.csv with an absolute
  // HOME; "" when neither is absolute.
  static std::string DefaultPath();

  // The rows, newest first, as the last Load(), Add() or Clear() found or left them.
  const std::vector<HistoryRow>& Rows() const noexcept { return rows_; }
  // Counts the changes of Rows().
  std::uint64_t Revision() const noexcept { return revision_; }
  bool Loaded() const noexcept { return loaded_; }
  const HistoryProblem& Problem() const noexcept { return problem_; }
  // The last problem of any call since the store was made or last cleared, kept for whoever
  // looks later (the history window opened after the row whose file was set aside).
  const HistoryProblem& LastProblem() const noexcept { return last_problem_; }

  // Reads the file (no file: no rows); a file of the first layout is written again in this one.
  void Load();
  // Adds `row` as the newest, under the lock, to the rows the file holds now. A row that
  // IsHistoryRow refuses is not added, unless it is its market quote alone: then it is added
  // without it.
  void Add(const HistoryRow& row);
  // Removes every row.
  void Clear();

  // The file's text for `rows` (newest first, written oldest first), and back: false for a text
  // that is no history (then `rows` is left empty).
  static std::string Serialize(const std::vector<HistoryRow>& rows);
  static bool Parse(std::string_view text, std::vector<HistoryRow>& rows);
  // The batch CSV of `rows`, which discalc-cli --batch runs again: today, maturity (ISO dates),
  // discount, yield, decimals, mode and reckoning, under their header, one line per row, oldest
  // first; only rows IsHistoryRow takes, so that no cell is one a spreadsheet evaluates.
  static std::string ExportCsv(const std::vector<HistoryRow>& rows);

 public:
  // What tells one version of the file from another: it is always replaced by a rename.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  // Where the rows are read from and written to: the file, or what its link points to; false
  // (with problem_ set) when there is nowhere safe.
  bool FindTarget();
  // Reads the target into file_rows_ (unless `again` is false and it has not changed since);
  // false when the file could not be read at all.
  bool ReadFile(bool again);
  bool WriteFile(const std::vector<HistoryRow>& rows);
  // Under the lock: reads the file, puts the unsaved rows before its rows and writes them.
  void Commit();
  void SetAside();
  void RemoveStaleTemporaries() const;
  void SetRows(std::vector<HistoryRow> rows);
  void Remember() {
    if (problem_.kind != HistoryProblem::kNone) last_problem_ = problem_;
  }

  std::string path_;
  std::string target_;  // path_, or the file its link points to
  std::vector<HistoryRow> rows_;
  std::vector<HistoryRow> file_rows_;
  Stamp stamp_;
  bool stamp_known_ = false;
  bool first_layout_ = false;
  // Rows of this run that the file could not take, added again at every read.
  std::vector<HistoryRow> unsaved_;
  std::uint64_t revision_ = 0;
  bool loaded_ = false;
  HistoryProblem problem_;
  HistoryProblem last_problem_;
};

// Writes `text` to `path` whole: into a temporary file beside it (beside the file a symbolic link
// at `path` points to), flushed and renamed over it, with permissions `mode`. False with `error`
// (the system's message).
bool WriteWhole(const std::string& path, std::string_view text, std::string& error,
                mode_t mode = 0600);

// One CSV line (without its line end) of `cells`, quoted where a cell needs it (RFC 4180); and
// the cells of a text of such lines, false for an unclosed quote.
std::string CsvLine(const std::vector<std::string>& cells, char separator = ',');
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& records);

}  // namespace discalc::form
