// SPDX-License-Identifier: MIT

#include "main_form/history_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "calc/money_market.h"
#include "convert/date_value.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"

namespace discalc::form {

const std::array<std::string_view, kHistoryColumns> kHistoryColumnNames = {
    "when",
    "mode",
    "reckoning",
    "today",
    "maturity",
    "discount",
    "yield",
    "decimals",
    "days",
    "price",
    "other_reckoning_yield",
    "discount_rate",
    "money_market_yield",
    "investment_rate",
    "convention",
    "rate",
};

namespace {

using C = HistoryColumn;

// The header of the first layout, which named the field texts after the form's controls.
constexpr std::string_view kFirstLayoutHeader =
    "when,mode,reckoning,MaskEdit2,MaskEdit3,MaskEdit1,MaskEdit4,Edit1,today,maturity,days,price,"
    "other_reckoning_yield,discount_rate,money_market_yield,investment_rate";
enum FirstLayoutColumn {
  kOldWhen,
  kOldMode,
  kOldReckoning,
  kOldMaskEdit2,
  kOldMaskEdit3,
  kOldMaskEdit1,
  kOldMaskEdit4,
  kOldEdit1,
  kOldToday,
  kOldMaturity,
  kOldDays,
  kOldFirstFigure,
};

// A number cell is never longer: the longest shortest text of a double has 24 characters.
constexpr std::size_t kMaxNumberCell = 64;

std::string SystemMessage(int error) { return std::strerror(error); }

// The folder of `path`, "" for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == 0) return "/";
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits at `at` of `text` as a number, -1 when they are not digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY-MM-DD", a day of the years 1 to 9999, as its DateValue.
bool ReadIsoDate(std::string_view text, DateValue& value) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const int year = DigitsAt(text, 0, 4);
  const int month = DigitsAt(text, 5, 2);
  const int day = DigitsAt(text, 8, 2);
  return year >= 1 && month >= 1 && day >= 1 && TryEncodeDate(year, month, day, value);
}

// "YYYY-MM-DD hh:mm:ss", as the program's clock gives it.
bool IsWhen(std::string_view text) {
  DateValue day = 0;
  if (text.size() != 19 || !ReadIsoDate(text.substr(0, 10), day) || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  const int hour = DigitsAt(text, 11, 2);
  const int minute = DigitsAt(text, 14, 2);
  const int second = DigitsAt(text, 17, 2);
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second <= 60;
}

// A number as the program writes one: an optional "-", digits, optionally "." and digits, and
// optionally an exponent ("e" or "E", a sign, digits), finite as a double. `value` is its value.
bool ReadNumber(std::string_view text, double& value) {
  if (text.empty() || text.size() > kMaxNumberCell) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  const auto digits = [&text, &i] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.' && (++i, !digits())) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != text.size()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The shortest text that reads back as `value`; "" for a figure without meaning.
std::string ShortestText(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[32];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

// A figure: empty, or the shortest text of a finite double.
bool IsFigureCell(std::string_view text, double& value) {
  value = 0;
  return text.empty() || (ReadNumber(text, value) && ShortestText(value) == text);
}

bool IsNumberOrEmpty(std::string_view text) {
  double value = 0;
  return text.empty() || ReadNumber(text, value);
}

// A whole number of 32 bits without a needless digit: "0", "3", "-1".
bool IsDecimalsCell(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
         value >= INT_MIN && value <= INT_MAX && std::to_string(value) == text;
}

bool IsConventionCell(std::string_view text) {
  if (text.empty()) return true;
  return std::any_of(
      std::begin(kMarketConventions), std::end(kMarketConventions),
      [text](const MarketConvention& convention) { return convention.name == text; });
}

// Blanks at both ends of a field's text away.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// An input field's number as the calculation read it with `separator`, as its shortest text; ""
// when it does not read.
std::string InputCell(std::string_view text, char separator) {
  Extended value = 0;
  if (!TryParseFloatText(text, separator, value)) return {};
  return ShortestText(static_cast<double>(value));
}

// The result field's text (a number with "." as the calculation wrote it), without its padding;
// the shortest text of its number when that is too long for a cell.
std::string ResultCell(std::string_view text) {
  const std::string_view trimmed = Trimmed(text);
  double value = 0;
  if (ReadNumber(trimmed, value)) return std::string(trimmed);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return error == std::errc() ? ShortestText(value) : std::string();
}

std::string DecimalsCell(std::string_view text) {
  std::int32_t decimals = 0;
  return TryParseIntegerText(text, decimals) ? std::to_string(decimals) : std::string();
}

std::string IsoDate(DateValue value) {
  DecodedDate date;
  if (!TryDecodeDate(value, date) || date.day_number <= 0 || date.year > kMaxEncodableYear)
    return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// A row of the first layout as the program writes it now; false when it is none the program
// wrote then.
bool FirstLayoutRow(const std::vector<std::string>& old, HistoryRow& row) {
  if (old.size() != kHistoryColumns) return false;
  for (const std::string& text : {old[kOldMaskEdit2], old[kOldMaskEdit3]}) {
    if (text.size() > 64) return false;  // the texts of date fields, not read
  }
  row = {};
  row[C::kWhen] = old[kOldWhen];
  row[C::kMode] = old[kOldMode];
  row[C::kReckoning] = old[kOldReckoning];
  row[C::kToday] = old[kOldToday];
  row[C::kMaturity] = old[kOldMaturity];
  // The calculation wrote its result with "."; it read its inputs with the decimal separator in
  // force then, "," or ".", which only one of them reads (or both alike).
  const auto input = [](const std::string& text) {
    std::string cell = InputCell(text, ',');
    return cell.empty() ? InputCell(text, '.') : cell;
  };
  const std::string& mode = old[kOldMode];
  row[C::kDiscount] =
      mode == "discount" ? ResultCell(old[kOldMaskEdit1]) : input(old[kOldMaskEdit1]);
  row[C::kYield] = mode == "yield" ? ResultCell(old[kOldMaskEdit4]) : input(old[kOldMaskEdit4]);
  row[C::kDecimals] = DecimalsCell(old[kOldEdit1]);
  row[C::kDays] = old[kOldDays];
  for (std::size_t i = 0; i + kOldFirstFigure < old.size(); ++i) {
    row.cells[static_cast<std::size_t>(C::kPrice) + i] = old[kOldFirstFigure + i];
  }
  return !row[C::kDiscount].empty() && !row[C::kYield].empty() && IsHistoryRow(row);
}

// Creates `folder` and the folders above it that are missing (mode 0700, as the XDG rules ask
// for the state folder); false with errno set when that fails.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (!MakeFolders(FolderOf(folder))) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Whether `folder` is the user's own and open to nobody else (mode 0700, or `writable_only`:
// writable by nobody else); `reason` says why not.
bool IsOwnFolder(const std::string& folder, bool writable_only, std::string& reason) {
  struct stat info {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) {
    reason = SystemMessage(errno);
    return false;
  }
  const mode_t others = writable_only ? S_IWGRP | S_IWOTH : S_IRWXG | S_IRWXO;
  if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & others) == 0) {
    return true;
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  reason = "the folder " + folder + " is not the user's own " +
           (writable_only ? std::string("that only the user can write") : "with mode 0700") +
           " (owner " + std::to_string(info.st_uid) + ", mode " + mode + ")";
  return false;
}

// An exclusive flock on `path`, held for the life of the object, never through a symbolic link.
// Waits up to two seconds for another window to finish its change.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A folder that cannot be written still has its lock taken, to read the file whole; when
    // there is no lock to open either, the first reason is the one to tell.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
      const int first = errno;
      fd_ = ::open(path.c_str(), O_RDONLY | kFlags);
      if (fd_ < 0) errno = first;
    }
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = errno;
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Locked() const { return locked_; }
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  int error_ = 0;
};

std::string HeaderLine() {
  std::string line;
  for (const std::string_view name : kHistoryColumnNames) {
    if (!line.empty()) line += ',';
    line += name;
  }
  return line;
}

// Where the symbolic links from `path` lead: the path that is no link (or does not exist).
bool FollowLinks(std::string path, std::string& end, std::string& reason) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      end = path;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) {
      reason = SystemMessage(errno);
      return false;
    }
    std::string next(target, static_cast<std::size_t>(length));
    if (next.front() != '/') next = FolderOf(path).empty() ? next : FolderOf(path) + "/" + next;
    path = next;
  }
  reason = SystemMessage(ELOOP);
  return false;
}

}  // namespace

bool IsHistoryRow(const HistoryRow& row) {
  for (const std::string& cell : row.cells) {
    if (cell.size() > kMaxNumberCell) return false;
  }
  const std::string& mode = row[C::kMode];
  const std::string& reckoning = row[C::kReckoning];
  if (mode != "yield" && mode != "discount" && mode != "date") return false;
  if (reckoning != "invested" && reckoning != "face") return false;
  DateValue today = 0;
  DateValue maturity = 0;
  if (!IsWhen(row[C::kWhen]) || !ReadIsoDate(row[C::kToday], today) ||
      !ReadIsoDate(row[C::kMaturity], maturity)) {
    return false;
  }
  if (!IsNumberOrEmpty(row[C::kDiscount]) || !IsNumberOrEmpty(row[C::kYield]) ||
      !IsDecimalsCell(row[C::kDecimals])) {
    return false;
  }
  double days = 0;
  if (row[C::kDays].empty() || !IsFigureCell(row[C::kDays], days) || days != maturity - today) {
    return false;
  }
  for (C figure : {C::kPrice, C::kOtherReckoningYield, C::kDiscountRate, C::kMoneyMarketYield,
                   C::kInvestmentRate}) {
    double value = 0;
    if (!IsFigureCell(row[figure], value)) return false;
  }
  // A quoted rate comes with its convention, and only with it.
  if (!IsConventionCell(row[C::kConvention]) || !IsNumberOrEmpty(row[C::kRate])) return false;
  return row[C::kConvention].empty() == row[C::kRate].empty();
}

HistoryRow HistoryRowOf(const CalculatorFields& fields, const ResultFigures& result,
                        std::string when) {
  HistoryRow row;
  row[C::kWhen] = std::move(when);
  row[C::kMode] = result.mode == kYieldMode      ? "yield"
                  : result.mode == kDiscountMode ? "discount"
                                                 : "date";
  row[C::kReckoning] = result.invested ? "invested" : "face";
  row[C::kToday] = IsoDate(result.today);
  row[C::kMaturity] = IsoDate(result.maturity);
  const char separator = LocaleDecimalSeparator();
  row[C::kDiscount] = result.mode == kDiscountMode ? ResultCell(fields.MaskEdit1)
                                                   : InputCell(fields.MaskEdit1, separator);
  row[C::kYield] = result.mode == kYieldMode ? ResultCell(fields.MaskEdit4)
                                             : InputCell(fields.MaskEdit4, separator);
  row[C::kDecimals] = DecimalsCell(fields.Edit1);
  row[C::kDays] = ShortestText(result.days);
  row[C::kPrice] = ShortestText(result.figures.price);
  row[C::kOtherReckoningYield] = ShortestText(result.OtherReckoningYield());
  row[C::kDiscountRate] = ShortestText(result.figures.discount_rate);
  row[C::kMoneyMarketYield] = ShortestText(result.figures.money_market_yield);
  row[C::kInvestmentRate] = ShortestText(result.figures.bond_equivalent_yield);
  return row;
}

void HistoryReader::Feed(std::string_view piece) {
  while (!piece.empty() && !bad_) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    if (line_.size() + part.size() > kMaxLineBytes) {
      bad_ = true;
      break;
    }
    line_.append(part);
    if (end == std::string_view::npos) break;
    // A line may end in a carriage return and a line feed as well.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    Line(line_);
    line_.clear();
    piece.remove_prefix(end + 1);
  }
}

void HistoryReader::Line(std::string_view line) {
  any_ = true;
  if (std::any_of(line.begin(), line.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; })) {
    bad_ = true;
    return;
  }
  switch (layout_) {
    case kUnknown:
      layout_ = line == kHistoryVersionLine  ? kVersioned
                : line == kFirstLayoutHeader ? kFirst
                                             : kUnknown;
      bad_ = layout_ == kUnknown;
      return;
    case kVersioned:
      layout_ = kPresent;
      bad_ = line != HeaderLine();
      return;
    case kPresent:
    case kFirst: break;
  }
  if (line.empty()) return;  // a blank line
  HistoryRow row;
  if (layout_ == kPresent) {
    // The program quotes no cell of its own.
    std::size_t column = 0;
    for (std::size_t start = 0; !bad_; ++column) {
      const std::size_t comma = line.find(',', start);
      if (column >= kHistoryColumns || line.find('"') != std::string_view::npos) {
        bad_ = true;
        break;
      }
      row.cells[column] = line.substr(start, comma - start);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    bad_ = bad_ || column + 1 != kHistoryColumns || !IsHistoryRow(row);
  } else {
    std::vector<std::vector<std::string>> records;
    bad_ = !SplitCsv(line, records) || records.size() != 1 || !FirstLayoutRow(records[0], row);
  }
  if (bad_) return;
  rows_.push_back(std::move(row));
  if (rows_.size() > HistoryStore::kMaxRows) rows_.pop_front();
}

bool HistoryReader::Finish(std::vector<HistoryRow>& rows) {
  rows.clear();
  if (!line_.empty() && !bad_) Line(line_);  // the last line without its line end
  line_.clear();
  if (bad_ || (any_ && layout_ != kPresent && layout_ != kFirst)) {
    rows_.clear();
    return false;
  }
  rows.assign(std::make_move_iterator(rows_.rbegin()), std::make_move_iterator(rows_.rend()));
  rows_.clear();
  return true;
}

std::string CsvLine(const std::vector<std::string>& cells, char separator) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    const std::string& cell = cells[i];
    const bool quote =
        cell.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string::npos ||
        (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) {
      line += cell;
      continue;
    }
    line += '"';
    for (const char c : cell) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& records) {
  records.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> cells(1);
    bool in_quotes = false;
    bool ended = false;
    while (i < text.size() && !ended) {
      const char c = text[i++];
      if (in_quotes) {
        if (c != '"') {
          cells.back() += c;
        } else if (i < text.size() && text[i] == '"') {
          cells.back() += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else if (c == '"' && cells.back().empty()) {
        in_quotes = true;
      } else if (c == ',') {
        cells.emplace_back();
      } else if (c == '\n') {
        ended = true;
      } else if (c == '\r' && i < text.size() && text[i] == '\n') {
        ++i;
        ended = true;
      } else {
        cells.back() += c;
      }
    }
    if (in_quotes) return false;
    records.push_back(std::move(cells));
  }
  return true;
}

bool WriteWhole(const std::string& path, std::string_view text, std::string& error, mode_t mode) {
  // A symbolic link stays: the file it points to is replaced, beside itself.
  std::string target;
  if (!FollowLinks(path, target, error)) return false;
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = SystemMessage(errno);
    return false;
  }
  int failure = ::fchmod(fd, mode) == 0 ? 0 : errno;
  std::size_t written = 0;
  while (written < text.size() && failure == 0) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0) {
      if (errno != EINTR) failure = errno;
    } else if (put == 0) {
      failure = ENOSPC;
    } else {
      written += static_cast<std::size_t>(put);
    }
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    error = SystemMessage(failure);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = FolderOf(target);
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

HistoryStore::HistoryStore(std::string path) : path_(std::move(path)) {}

std::string HistoryStore::DefaultPath() {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return {};  // no folder of the user's to keep it in
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/discalc/history.csv";
}

std::string HistoryStore::Serialize(const std::vector<HistoryRow>& rows) {
  std::string text(kHistoryVersionLine);
  text += '\n';
  text += HeaderLine();
  text += '\n';
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    for (std::size_t c = 0; c < kHistoryColumns; ++c) {
      if (c > 0) text += ',';
      text += row->cells[c];
    }
    text += '\n';
  }
  return text;
}

bool HistoryStore::Parse(std::string_view text, std::vector<HistoryRow>& rows) {
  HistoryReader reader;
  reader.Feed(text);
  return reader.Finish(rows);
}

std::string HistoryStore::ExportCsv(const std::vector<HistoryRow>& rows) {
  std::string text = "today,maturity,discount,yield,decimals,mode,reckoning\n";
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!IsHistoryRow(*row)) continue;
    text +=
        CsvLine({(*row)[C::kToday], (*row)[C::kMaturity], (*row)[C::kDiscount], (*row)[C::kYield],
                 (*row)[C::kDecimals], (*row)[C::kMode], (*row)[C::kReckoning]});
    text += '\n';
  }
  return text;
}

void HistoryStore::SetRows(std::vector<HistoryRow> rows) {
  if (rows.size() > kMaxRows) rows.resize(kMaxRows);
  if (rows == rows_) return;
  rows_ = std::move(rows);
  ++revision_;
}

bool HistoryStore::FindTarget() {
  problem_.path = path_;
  const std::string folder = FolderOf(path_);
  if (path_.empty()) {
    problem_ = {HistoryProblem::kNotSaved,
                path_,
                {},
                "no folder for it: neither XDG_STATE_HOME nor HOME is an absolute path"};
    return false;
  }
  std::string reason;
  if (!IsOwnFolder(folder, false, reason)) {
    problem_ = {HistoryProblem::kNotSaved, path_, {}, reason};
    return false;
  }
  std::string end;
  if (!FollowLinks(path_, end, reason)) {
    problem_ = {HistoryProblem::kNotRead, path_, {}, reason};
    return false;
  }
  if (end == path_) {
    target_ = path_;
    return true;
  }
  // A link: to a regular file of the user's, or to none yet, in a folder only the user writes.
  char real[PATH_MAX];
  const std::string end_folder = FolderOf(end);
  if (::realpath(end_folder.empty() ? "." : end_folder.c_str(), real) == nullptr) {
    problem_ = {HistoryProblem::kNotRead, path_, {}, SystemMessage(errno)};
    return false;
  }
  if (!IsOwnFolder(real, true, reason)) {
    problem_ = {HistoryProblem::kNotRead, path_, {}, reason};
    return false;
  }
  target_ = std::string(real) + (real[1] == '\0' ? "" : "/") + NameOf(end);
  struct stat info {};
  if (::lstat(target_.c_str(), &info) == 0 &&
      (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
    problem_ = {HistoryProblem::kNotRead,
                path_,
                {},
                "a symbolic link to " + target_ + ", which is not a regular file of the user's"};
    return false;
  }
  return true;
}

void HistoryStore::SetAside() {
  std::string aside = target_ + ".damaged";
  struct stat info {};
  if (::lstat(aside.c_str(), &info) == 0) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    aside = target_ + ".damaged-" + stamp;
    for (int n = 2; ::lstat(aside.c_str(), &info) == 0; ++n) {
      aside = target_ + ".damaged-" + stamp + "-" + std::to_string(n);
    }
  }
  problem_.path = path_;
  if (::rename(target_.c_str(), aside.c_str()) == 0) {
    problem_.kind = HistoryProblem::kSetAside;
    problem_.aside = aside;
  } else {
    // It cannot even be moved: it stays, unread, and the rows of this run live in memory.
    problem_.kind = HistoryProblem::kNotRead;
    problem_.reason = SystemMessage(errno);
  }
}

namespace {

HistoryStore::Stamp StampOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size,
          std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
          std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec};
}

}  // namespace

bool HistoryStore::ReadFile(bool again) {
  // Every change replaces the file: the same stamp is the same rows, not read again.
  if (struct stat info{};
      !again && stamp_known_ && ::lstat(target_.c_str(), &info) == 0 && StampOf(info) == stamp_) {
    return true;
  }
  const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      file_rows_.clear();
      stamp_known_ = false;
      first_layout_ = false;
      return true;
    }
    problem_ = {HistoryProblem::kNotRead, path_, {}, SystemMessage(error)};
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem_ = {HistoryProblem::kNotRead, path_, {}, SystemMessage(errno)};
    ::close(fd);
    return false;
  }
  const Stamp stamp = StampOf(info);
  stamp_known_ = false;
  HistoryReader reader;
  bool damaged = !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxFileBytes;
  std::size_t total = 0;
  while (!damaged) {
    char buffer[1 << 16];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      problem_ = {HistoryProblem::kNotRead, path_, {}, SystemMessage(errno)};
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    damaged = total > kMaxFileBytes;
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    damaged = damaged || reader.Refused();
  }
  ::close(fd);
  std::vector<HistoryRow> rows;
  if (!damaged && reader.Finish(rows)) {
    file_rows_ = std::move(rows);
    first_layout_ = reader.FirstLayout();
    stamp_ = stamp;
    stamp_known_ = true;
    return true;
  }
  file_rows_.clear();
  first_layout_ = false;
  SetAside();
  return problem_.kind == HistoryProblem::kSetAside;
}

void HistoryStore::RemoveStaleTemporaries() const {
  // Only the lock's holder writes a temporary: any other is a writer's that was killed.
  const std::string folder = FolderOf(target_);
  const std::string prefix = NameOf(target_) + ".";
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    const std::string_view tail = name.substr(prefix.size());
    if (!std::all_of(tail.begin(), tail.end(), [](char c) {
          return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        })) {
      continue;
    }
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

bool HistoryStore::WriteFile(const std::vector<HistoryRow>& rows) {
  RemoveStaleTemporaries();
  std::string error;
  if (!WriteWhole(target_, Serialize(rows), error)) {
    problem_ = {HistoryProblem::kNotSaved, path_, {}, error};
    stamp_known_ = false;
    return false;
  }
  // Under the lock no other window writes: what is there now is what was written.
  file_rows_ = rows;
  first_layout_ = false;
  struct stat info {};
  stamp_known_ = ::lstat(target_.c_str(), &info) == 0;
  stamp_ = StampOf(info);
  return true;
}

void HistoryStore::Load() {
  problem_ = {};
  const bool first = !loaded_;
  loaded_ = true;
  struct stat info {};
  const std::string folder = FolderOf(path_);
  if (!path_.empty() && ::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 &&
      errno == ENOENT) {
    SetRows(unsaved_);  // no folder yet: no file
  } else if (!FindTarget()) {
    SetRows(unsaved_);
  } else {
    const bool was_known = stamp_known_;
    const Stamp before = stamp_;
    const bool read = ReadFile(false);
    // A file unchanged since the last read keeps the rows it gave.
    const bool same = read && was_known && stamp_known_ && before == stamp_;
    if (first || !same) {
      std::vector<HistoryRow> rows = unsaved_;
      rows.insert(rows.end(), file_rows_.begin(), file_rows_.end());
      SetRows(std::move(rows));
    }
    // A file of the first layout is written again in this one.
    if (read && first_layout_) Commit();
  }
  Remember();
}

void HistoryStore::Add(const HistoryRow& given) {
  problem_ = {};
  HistoryRow row = given;
  // The calculation is kept without a market quote that is none the file can hold.
  if (!IsHistoryRow(row)) row[C::kConvention] = row[C::kRate] = std::string();
  if (IsHistoryRow(row)) {
    unsaved_.insert(unsaved_.begin(), std::move(row));
    if (unsaved_.size() > kMaxRows) unsaved_.resize(kMaxRows);
    Commit();
  }
  Remember();
}

void HistoryStore::Commit() {
  loaded_ = true;
  const auto merged = [this] {
    std::vector<HistoryRow> rows = unsaved_;
    rows.insert(rows.end(), file_rows_.begin(), file_rows_.end());
    return rows;
  };
  if (!path_.empty() && !MakeFolders(FolderOf(path_))) {
    problem_ = {HistoryProblem::kNotSaved, path_, {}, SystemMessage(errno)};
    // Nothing can be read or written there: the rows of this run are the history.
    SetRows(unsaved_);
    return;
  }
  if (!FindTarget()) {
    SetRows(unsaved_);
    return;
  }
  const FileLock lock(path_ + ".lock");
  if (!lock.Locked()) {
    // Without the lock the file is only read (it is replaced whole, never half written).
    ReadFile(false);
    SetRows(merged());
    problem_ = {HistoryProblem::kNotSaved, path_, {}, SystemMessage(lock.Error())};
    return;
  }
  const bool read = ReadFile(true);
  const HistoryProblem read_problem = problem_;
  std::vector<HistoryRow> rows = merged();
  if (rows.size() > kMaxRows) rows.resize(kMaxRows);
  // A file that cannot be read is not replaced: what it holds would be lost.
  if (!read) {
    problem_ = {HistoryProblem::kNotSaved, path_, {}, read_problem.reason};
    SetRows(std::move(rows));
    return;
  }
  if (WriteFile(rows)) {
    unsaved_.clear();
    problem_ = read_problem;  // a file set aside on the way is still worth saying
  }
  SetRows(std::move(rows));
}

void HistoryStore::Clear() {
  problem_ = {};
  last_problem_ = {};
  unsaved_.clear();
  file_rows_.clear();
  SetRows({});
  loaded_ = true;
  struct stat info {};
  if (path_.empty() || (::stat(path_.c_str(), &info) != 0 && errno == ENOENT)) return;
  if (!FindTarget()) {
    Remember();
    return;
  }
  const FileLock lock(path_ + ".lock");
  if (!lock.Locked()) {
    problem_ = {HistoryProblem::kNotSaved, path_, {}, SystemMessage(lock.Error())};
    Remember();
    return;
  }
  WriteFile({});
  Remember();
}

}  // namespace discalc::form
