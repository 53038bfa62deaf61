// SPDX-License-Identifier: MIT

#include "convert/usable_settings.h"

#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/date_value.h"

namespace discalc {
namespace {

bool IsControlOrBlank(unsigned char c) { return c <= ' ' || c == 0x7F; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A separator as the notes show it: the character itself when it prints, else its code.
std::string Shown(char c, bool utf8) {
  const auto byte = static_cast<unsigned char>(c);
  if (IsControlOrBlank(byte) && byte != ' ') return "code " + std::to_string(byte);
  if (byte >= 0x80 && utf8) return "byte " + std::to_string(byte);
  return Quoted(std::string(1, c));
}

void AddNote(std::string* notes, const std::string& note) {
  if (notes == nullptr) return;
  if (!notes->empty()) notes->push_back('\n');
  notes->append(note);
}

}  // namespace

bool IsUsableDecimalSeparator(char c, bool utf8) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  if (IsControlOrBlank(byte) || (utf8 && byte >= 0x80)) return false;
  if (c >= '0' && c <= '9') return false;
  return c != '+' && c != '-' && c != 'e' && c != 'E';
}

bool IsUsableDateSeparator(char c, bool utf8) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  if (IsControlOrBlank(byte) || (utf8 && byte >= 0x80)) return false;
  return c < '0' || c > '9';
}

bool DateFieldHoldsFormat(const RegionalSettings& settings, int current_year) {
  const int century = current_year / 100 * 100;
  // Each part with one digit and with two: day 28 and 2, month 12 and 1, year 25 and 9.
  struct Probe {
    int year, month, day;
  };
  const Probe probes[] = {
      {century + 25, 12, 28}, {century + 9, 1, 2}, {century + 10, 10, 31}, {century + 1, 2, 9}};
  const char separator = settings.date_separator;
  for (const Probe& probe : probes) {
    DateValue date = 0;
    if (!TryEncodeDate(probe.year, probe.month, probe.day, date)) return false;
    DateField field(separator);
    field.SetText(FormatDateText(date, settings), separator);
    DateValue read_back = 0;
    if (!TryParseDateText(field.Text(separator), settings, current_year, read_back) ||
        read_back != date) {
      return false;
    }
  }
  return true;
}

std::string FallbackDateFormat(std::string_view format) {
  switch (DateTextOrder(format)) {
    case DateOrder::kDayMonthYear: return "dd/MM/yyyy";
    case DateOrder::kYearMonthDay: return "yyyy/MM/dd";
    case DateOrder::kMonthDayYear: break;
  }
  return "MM/dd/yyyy";
}

std::string FieldDateFormat(std::string_view format) {
  // The fallback's parts with the year's last two digits, which the field keeps.
  std::string field_format = FallbackDateFormat(format);
  field_format.erase(field_format.find("yyyy"), 2);
  return field_format;
}

std::string FieldDateText(DateValue value) { return FieldDateText(value, CurrentSettings()); }

std::string FieldDateText(DateValue value, const RegionalSettings& settings) {
  // The format is tried in the century of the date itself: the test does not depend on the
  // clock (which the caller reads once for all its dates), and every century tries alike.
  DecodedDate decoded;
  const int year = TryDecodeDate(value, decoded) && decoded.year >= 1 && decoded.year <= 9999
                       ? decoded.year
                       : 2000;
  struct Verdict {
    std::string format;
    char separator = 0;
    int century = -1;
    bool holds = false;
  };
  thread_local Verdict verdict;
  if (verdict.format != settings.short_date_format ||
      verdict.separator != settings.date_separator || verdict.century != year / 100) {
    verdict = {settings.short_date_format, settings.date_separator, year / 100,
               DateFieldHoldsFormat(settings, year)};
  }
  if (verdict.holds) return FormatDateText(value, settings);
  return FormatDateText(value, FallbackDateFormat(settings.short_date_format), settings);
}

RegionalSettings UsableSettings(RegionalSettings settings, bool utf8, char decimal_fallback,
                                int current_year, std::string* notes) {
  if (!IsUsableDecimalSeparator(settings.decimal_separator, utf8)) {
    const char used = IsUsableDecimalSeparator(decimal_fallback, utf8) ? decimal_fallback : '.';
    AddNote(notes, "the decimal separator " + Shown(settings.decimal_separator, utf8) +
                       " cannot be used (a digit, a sign, an exponent letter, a blank or a "
                       "control character would be read as part of the number); " +
                       Quoted(std::string(1, used)) + " is used");
    settings.decimal_separator = used;
  }
  if (!IsUsableDateSeparator(settings.date_separator, utf8)) {
    AddNote(notes, "the date separator " + Shown(settings.date_separator, utf8) +
                       " cannot be used (a digit, a blank or a control character); '/' is used");
    settings.date_separator = '/';
  }
  if (notes != nullptr && !DateFieldHoldsFormat(settings, current_year)) {
    AddNote(notes, "the short date format " + Quoted(settings.short_date_format) +
                       " gives dates that the date field cannot hold; the dates the program "
                       "writes into the fields are written as " +
                       Quoted(FallbackDateFormat(settings.short_date_format)));
  }
  return settings;
}

}  // namespace discalc
