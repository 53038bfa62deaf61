// SPDX-License-Identifier: MIT

#include "convert/date_field.h"

#include <algorithm>

#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/regional_settings.h"
#include "convert/usable_settings.h"
#include "platform/clock.h"

namespace discalc {
namespace {

constexpr int kFirstSeparatorCell = 2;
constexpr int kSecondSeparatorCell = 5;
constexpr int kEnd = DateField::kCells;  // past the last cell

constexpr bool IsSeparatorCell(int cell) noexcept {
  return cell == kFirstSeparatorCell || cell == kSecondSeparatorCell;
}

constexpr bool IsDigitCell(int cell) noexcept {
  return cell >= 0 && cell < kEnd && !IsSeparatorCell(cell);
}

constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The first digit cell at or after `cell`, or kEnd.
constexpr int DigitCellFrom(int cell) noexcept {
  while (cell < kEnd && !IsDigitCell(cell)) ++cell;
  return cell < kEnd ? cell : kEnd;
}

constexpr int NextDigitCell(int cell) noexcept { return DigitCellFrom(cell + 1); }

// The last digit cell before `cell`, or -1.
constexpr int PreviousDigitCell(int cell) noexcept {
  --cell;
  while (cell >= 0 && !IsDigitCell(cell)) --cell;
  return cell;
}

std::string BlankTemplate(char separator) {
  return std::string{' ', ' ', separator, ' ', ' ', separator, ' ', ' '};
}

// Fits `part` to two characters: its last two, or blanks in front.
void AppendFitted(std::string& out, std::string_view part) {
  if (part.size() >= 2) {
    out.append(part.substr(part.size() - 2));
  } else {
    out.append(2 - part.size(), ' ');
    out.append(part);
  }
}

// The assignment rule: each separator searched from where its cell stands, appended when absent.
std::string FitToTemplate(std::string_view text, char separator) {
  std::string out;
  out.reserve(DateField::kCells);
  std::string_view rest = text;
  for (int part = 0; part < 2; ++part) {
    const std::size_t at = rest.find(separator);
    AppendFitted(out, rest.substr(0, at));  // the whole rest when absent
    out.push_back(separator);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  }
  AppendFitted(out, rest);
  return out;
}

// The clipboard text without the blanks, tabs and line breaks that a copy takes along around it.
std::string_view Trimmed(std::string_view text) noexcept {
  constexpr std::string_view kAround = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kAround) - first + 1);
}

// The value of `digits` when it holds `min_length` to `max_length` digits and nothing else.
std::optional<int> Number(std::string_view digits, std::size_t min_length,
                          std::size_t max_length) noexcept {
  if (digits.size() < min_length || digits.size() > max_length) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');  // at most four digits
  }
  return value;
}

// The date that `text` writes completely: day and month of one or two digits and a year of two
// or four, in the order of the short date format with the date separator between, a two-digit
// year standing for the current century; or an ISO 8601 date.
std::optional<DateValue> CompleteDate(std::string_view text, const RegionalSettings& settings,
                                      int current_year) noexcept {
  int year = 0;
  int month = 0;
  int day = 0;
  if (IsIsoDate(text)) {
    year = *Number(text.substr(0, 4), 4, 4);
    month = *Number(text.substr(5, 2), 2, 2);
    day = *Number(text.substr(8, 2), 2, 2);
  } else {
    const char separator = settings.date_separator;
    if (IsDigit(separator)) return std::nullopt;
    std::string_view parts[3];
    std::string_view rest = text;
    for (int i = 0; i < 2; ++i) {
      const std::size_t at = rest.find(separator);
      if (at == std::string_view::npos) return std::nullopt;
      parts[i] = rest.substr(0, at);
      rest = rest.substr(at + 1);
    }
    parts[2] = rest;
    int year_part = 2;
    int month_part = 0;
    int day_part = 1;
    switch (DateTextOrder(settings.short_date_format)) {
      case DateOrder::kDayMonthYear: day_part = 0, month_part = 1, year_part = 2; break;
      case DateOrder::kMonthDayYear: month_part = 0, day_part = 1, year_part = 2; break;
      case DateOrder::kYearMonthDay: year_part = 0, month_part = 1, day_part = 2; break;
    }
    const std::optional<int> y = Number(parts[year_part], 2, 4);
    const std::optional<int> m = Number(parts[month_part], 1, 2);
    const std::optional<int> d = Number(parts[day_part], 1, 2);
    if (!y || parts[year_part].size() == 3 || !m || !d) return std::nullopt;
    year = parts[year_part].size() == 2 ? current_year / 100 * 100 + *y : *y;
    month = *m;
    day = *d;
  }
  DateValue value = 0;
  if (!TryEncodeDate(year, month, day, value)) return std::nullopt;
  return value;
}

}  // namespace

DateField::DateField() : DateField(LocaleDateSeparator()) {}

DateField::DateField(char separator) : shown_(BlankTemplate(separator)), saved_(shown_) {}

std::string DateField::Text() const { return Text(LocaleDateSeparator()); }

std::string DateField::Text(char separator) const {
  const std::array<char, kCells> cells = TextCells(separator);
  return std::string(cells.data(), cells.size());
}

std::array<char, DateField::kCells> DateField::TextCells(char separator) const noexcept {
  std::array<char, kCells> cells;
  std::copy_n(shown_.data(), kCells, cells.data());  // the field never changes its length
  cells[kFirstSeparatorCell] = separator;
  cells[kSecondSeparatorCell] = separator;
  return cells;
}

void DateField::SetText(std::string_view text) { SetText(text, LocaleDateSeparator()); }

void DateField::SetText(std::string_view text, char separator) {
  EndTyping();
  const std::string fitted = FitToTemplate(text, separator);
  if (fitted == shown_) return;
  Replace(fitted);
  Place(0);
}

void DateField::Replace(const std::string& text) {
  shown_ = text;
  saved_ = text;
  modified_ = false;
}

int DateField::SelStart() const noexcept { return std::min(anchor_, active_); }

int DateField::SelLength() const noexcept {
  const int start = SelStart();
  const int end = std::min(std::max(anchor_, active_) + 1, kEnd);
  return start < kEnd ? end - start : 0;
}

void DateField::Place(int cell) noexcept {
  anchor_ = cell;
  active_ = cell;
}

void DateField::Select(int start, int length) noexcept {
  EndTyping();
  start = std::clamp(start, 0, kEnd);
  length = std::clamp(length, 1, kEnd);
  anchor_ = start;
  active_ = std::min(start + length - 1, kEnd);
}

void DateField::SelectAll() noexcept {
  EndTyping();
  anchor_ = 0;
  active_ = kEnd - 1;
}

void DateField::BlankSelection() noexcept {
  const int start = SelStart();
  const int end = start + SelLength();
  for (int cell = start; cell < end; ++cell) {
    if (IsDigitCell(cell)) shown_[static_cast<std::size_t>(cell)] = ' ';
  }
}

void DateField::Beep() const {
  if (beep_) beep_();
}

void DateField::EndTyping() noexcept {
  typed_cell_ = -1;
  year_typed_ = false;
}

bool DateField::KeyDown(Key key, bool shift) {
  EndTyping();
  const int start = SelStart();
  const int length = SelLength();
  const bool several = length > 1;
  switch (key) {
    case Key::kLeft: {
      if (shift) {
        active_ = std::max(PreviousDigitCell(active_), 0);
      } else if (several) {
        Place(DigitCellFrom(start));
      } else {
        // From the one selected cell, also when the active end lies past the last cell (after
        // Shift+Right on it).
        Place(std::max(PreviousDigitCell(start), 0));
      }
      return true;
    }
    case Key::kRight:
      if (shift) {
        active_ = NextDigitCell(active_);
      } else if (several) {
        Place(DigitCellFrom(start + length));
      } else {
        Place(NextDigitCell(active_));
      }
      return true;
    case Key::kHome:
      if (shift) {
        active_ = 0;
      } else {
        Place(0);
      }
      return true;
    case Key::kEnd:
      if (shift) {
        active_ = kEnd;
      } else {
        Place(kEnd);
      }
      return true;
    case Key::kUp:
    case Key::kDown: return true;
    case Key::kBackspace:
      if (several) {
        BlankSelection();
        modified_ = true;
        Place(DigitCellFrom(start));
      } else {
        const int previous = PreviousDigitCell(start);
        if (previous >= 0) {
          shown_[static_cast<std::size_t>(previous)] = ' ';
          modified_ = true;
          Place(previous);
        }
      }
      return true;
    case Key::kDelete:
      if (several) {
        BlankSelection();
        modified_ = true;
        Place(DigitCellFrom(start));
      } else if (IsDigitCell(start) && length == 1) {
        shown_[static_cast<std::size_t>(start)] = ' ';
        modified_ = true;
      }
      return true;
    case Key::kEscape: return Escape();
  }
  return false;
}

void DateField::KeyPress(char c) { KeyPress(c, LocaleDateSeparator()); }

void DateField::KeyPress(char c, char separator) {
  const int typed_before = typed_cell_;
  const bool year_typed_before = year_typed_;
  EndTyping();
  const int start = SelStart();
  const int length = SelLength();
  if (length == 1 && IsSeparatorCell(start)) {
    Place(NextDigitCell(start));
    return;
  }
  // Where typing goes: the selection's first digit cell, or kEnd past the last cell.
  const int cell = DigitCellFrom(start);
  if (IsDigit(c)) {
    if (cell == kEnd) {
      if (!year_typed_before) return;
      // The year part as the last two digits typed: "2028" typed into it gives "28".
      shown_[kEnd - 2] = shown_[kEnd - 1];
      shown_[kEnd - 1] = c;
      modified_ = true;
      typed_cell_ = kEnd - 1;
      year_typed_ = true;
      return;
    }
    if (length > 1) BlankSelection();
    shown_[static_cast<std::size_t>(cell)] = c;
    modified_ = true;
    Place(NextDigitCell(cell));
    typed_cell_ = cell;
    year_typed_ = cell == kEnd - 1 && typed_before == kEnd - 2;
    return;
  }
  if (c == separator && typed_before >= 0 && typed_before < kSecondSeparatorCell) {
    if (IsSeparatorCell(typed_before + 1)) return;  // the part was full: its own separator
    // One digit ends its part: the part's second cell is blanked.
    shown_[static_cast<std::size_t>(typed_before + 1)] = ' ';
    Place(typed_before + 3);
    return;
  }
  if (c == separator && cell < kFirstSeparatorCell) {
    Place(kFirstSeparatorCell + 1);
    return;
  }
  if (c == separator && cell < kSecondSeparatorCell) {
    Place(kSecondSeparatorCell + 1);
    return;
  }
  Beep();
}

bool DateField::Escape() {
  EndTyping();
  if (!modified_) return false;
  shown_ = saved_;
  modified_ = false;
  Place(0);
  return true;
}

std::optional<std::string> DateField::Copy() const {
  const int length = SelLength();
  if (length == 0) return std::nullopt;
  return shown_.substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(length));
}

std::optional<std::string> DateField::Cut() {
  EndTyping();
  std::optional<std::string> text = Copy();
  if (!text) return text;
  const int start = SelStart();
  const int length = SelLength();
  if (length > 1 || IsDigitCell(start)) {
    BlankSelection();
    modified_ = true;
  }
  Place(DigitCellFrom(start));
  return text;
}

void DateField::Paste(std::string_view clipboard) {
  Paste(clipboard, CurrentSettings(), platform::ProgramClock().Now().year);
}

void DateField::Paste(std::string_view clipboard, const RegionalSettings& settings,
                      int current_year) {
  const char separator = settings.date_separator;
  if (SelStart() == 0 && SelLength() == kCells) {
    if (const std::optional<DateValue> date =
            CompleteDate(Trimmed(clipboard), settings, current_year)) {
      EndTyping();
      const std::string fitted = FitToTemplate(FieldDateText(*date, settings), separator);
      DateValue read_back = 0;
      if (!TryParseDateText(fitted, settings, current_year, read_back) || read_back != *date) {
        Beep();  // another century than the field's two-digit year stands for
        return;
      }
      Replace(fitted);
      Place(kEnd);
      return;
    }
  }
  Paste(clipboard, separator);
}

void DateField::Paste(std::string_view clipboard, char separator) {
  EndTyping();
  BlankSelection();
  std::string text = shown_;
  int cell = SelStart();
  for (std::size_t at = 0; at < clipboard.size() && cell < kEnd;) {
    const char c = clipboard[at];
    if (IsSeparatorCell(cell)) {
      text[static_cast<std::size_t>(cell)] = separator;
      if (c == separator) ++at;  // otherwise the character goes on to the next cell
    } else {
      text[static_cast<std::size_t>(cell)] = IsDigit(c) ? c : ' ';
      ++at;
    }
    ++cell;
  }
  Replace(text);
  Place(DigitCellFrom(cell));
}

void DateField::FocusIn(FocusReason reason) {
  EndTyping();
  saved_ = shown_;
  if (reason != FocusReason::kMouse) SelectAll();
}

void DateField::Click(int cell) noexcept {
  EndTyping();
  Place(std::clamp(cell, 0, kEnd));
}

}  // namespace discalc
