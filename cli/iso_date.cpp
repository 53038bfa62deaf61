// SPDX-License-Identifier: MIT

#include "cli/iso_date.h"

#include "cli/message_text.h"
#include "cli/option_error.h"
#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"

namespace discalc::cli {
namespace {

// The eight characters of a field text: two digits for each number, the separator between.
struct FieldText {
  char cells[DateField::kCells];
  std::string_view View() const noexcept { return {cells, sizeof cells}; }
};

// A date separator that the field and ParseDateText find where it stands in a text of two-digit
// numbers: the field splits its text at the first separator of each part, which is no digit, and
// ParseDateText skips blanks before it looks for one, so only a digit or a blank could fail.
constexpr bool StandsAsWritten(char separator) noexcept {
  return separator != ' ' && (separator < '0' || separator > '9');
}

// The text of the ISO date `iso` (IsIsoDate) under `settings`, and its date in `date`; raises
// for a date that does not exist and for a year outside the century of `current_year`.
FieldText IsoFieldText(std::string_view option, std::string_view iso,
                       const RegionalSettings& settings, int current_year, DateValue& date) {
  const auto number = [iso](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (iso[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (!TryEncodeDate(year, month, day, date)) {
    throw OptionError(std::string(option), FormatMessage(kInvalidDateMessage, iso));
  }
  const int century = current_year / 100 * 100;
  if (year / 100 * 100 != century) {
    throw OptionError(std::string(option),
                      Quoted(iso) + " lies outside " + std::to_string(century) + " to " +
                          std::to_string(century + 99) +
                          ", the years that the date field's two-digit year stands for");
  }
  int parts[3];
  switch (DateTextOrder(settings.short_date_format)) {
    case DateOrder::kDayMonthYear: parts[0] = day, parts[1] = month, parts[2] = year; break;
    case DateOrder::kYearMonthDay: parts[0] = year, parts[1] = month, parts[2] = day; break;
    case DateOrder::kMonthDayYear: parts[0] = month, parts[1] = day, parts[2] = year; break;
  }
  FieldText text;
  for (int i = 0; i < 3; ++i) {
    text.cells[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
    text.cells[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) text.cells[3 * i + 2] = settings.date_separator;
  }
  return text;
}

// Under a separator that does not stand as written: the text as a field fits it, read back.
// Raises when it does not read back as `date`.
std::string ReadBackFieldText(std::string_view option, std::string_view iso, const FieldText& text,
                              const RegionalSettings& settings, int current_year, DateValue date) {
  const char separator = settings.date_separator;
  DateField field(separator);
  field.SetText(text.View(), separator);
  DateValue read_back = 0;
  if (!TryParseDateText(field.Text(separator), settings, current_year, read_back) ||
      read_back != date) {
    throw OptionError(std::string(option), Quoted(iso) + " cannot be written in the date format " +
                                               Quoted(settings.short_date_format) +
                                               " with the date separator " + QuotedChar(separator));
  }
  return field.Text(separator);
}

}  // namespace

// A text of two-digit numbers between separators that stand as written fits the field as it
// stands (each part is two characters up to its separator), and ParseDateText reads its numbers
// in the format's order: the day, the month and the year's last two digits, which the century of
// `current_year` (the ISO date's own, checked above) completes. The date is the ISO date itself,
// so it is not read back.
std::string IsoDateFieldText(std::string_view option, std::string_view iso) {
  const RegionalSettings& settings = CurrentSettings();
  const int current_year = platform::ProgramClock().Now().year;
  DateValue date = 0;
  const FieldText text = IsoFieldText(option, iso, settings, current_year, date);
  if (StandsAsWritten(settings.date_separator)) return std::string(text.View());
  return ReadBackFieldText(option, iso, text, settings, current_year, date);
}

std::optional<DateValue> SetIsoDate(DateField& field, std::string_view option, std::string_view iso,
                                    int current_year) {
  const RegionalSettings& settings = CurrentSettings();
  DateValue date = 0;
  const FieldText text = IsoFieldText(option, iso, settings, current_year, date);
  if (StandsAsWritten(settings.date_separator)) {
    field.SetText(text.View());
    return date;
  }
  field.SetText(ReadBackFieldText(option, iso, text, settings, current_year, date));
  return std::nullopt;
}

}  // namespace discalc::cli
