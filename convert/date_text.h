// SPDX-License-Identifier: MIT
// Date text: DateValue to short-date text and back.
//
// Both conversions follow the user's regional settings: the short date format gives the text's
// layout (FormatDateText) and the order of its fields (ParseDateText), the date separator the
// character between the fields. The plain forms read the program-wide settings and the program's
// clock; the others take them as arguments.
//
// FormatDateText interprets the format from left to right. A letter token is a run of one
// character repeated ("dD" is two runs of one letter); its meaning does not depend on its case:
//
//   d  dd      day of the month, at least one / two digits
//   ddd dddd   short / long day name          aaa aaaa   the same
//   ddddd      the short date format, interpreted in place
//   dddddd...  the long date format, interpreted in place
//   m  mm      month, at least one / two digits; minutes when the last letter token was an h run
//   mmm        short month name               mmmm...    long month name
//   y  yy      the year modulo 100, two digits     yyy...  the year, at least four digits
//   c          the short date format interpreted, then a blank and "hh:nn:ss" when the time of
//              day is not zero (milliseconds alone still count: " 00:00:00")
//   h  hh      hour, at least one / two digits; 1..12 when the format holds an am/pm token
//   n  nn      minute         s  ss   second         z  zz...  millisecond, one / three digits
//   t          "hh:nn"        tt...   "hh:nn:ss"  (24-hour; the calculator has no time formats)
//   am/pm a/p  the first or second half as written, before or from noon; ampm gives "AM"/"PM"
//   e  ee...   the year (Gregorian calendar), at least one / two digits
//   g...       "AD", or nothing for a value whose day number is 0 or below
//   /          the date separator              :   ":"
//   "..." '...'  copied without the quotes; an unclosed quote copies the rest of the format
//   anything else, an "a" that starts no token among them, is copied as it stands.
//
// ddddd, dddddd and c expand one level deep: inside an expanded format they give no text. Every
// interpretation level keeps its own "last letter token", so an m inside an expansion is a month
// unless an h run of that same expansion stands before it. An empty short date format is read as
// "c". The text is cut after 256 characters. A value whose day number is 0 or below gives zeros
// for day, month and year ("00.00.00" with "dd.MM.yy", "0000" for yyyy) and empty month and day
// names. A value that does not decode (NaN, infinities, beyond 31 December 65535, a day below
// -2147483648, see date_value.h) raises EConvertError "Invalid argument to date decode".
//
//   with "dd.MM.yy" and ".":  35965 -> "19.06.98",  35965.9999999999 -> "20.06.98",  -1.25 ->
//   "29.12.99",  -693594 -> "00.00.00";  with "d MMMM yyyy": 35965 -> "19 June 1998".
//
// ParseDateText reads a number, a separator, a number and, when another separator follows, a
// third number, in the field order of the short date format (its first d, m, y or e letter, in
// any case: d day-month-year, m month-day-year, y or e year-month-day, none month-day-year).
// Blanks (spaces only) may stand before every number and separator; a number is read digit by
// digit while its value is below 1000, so it holds at most four significant digits. A year of 99
// or less goes to the current century, with no window; a text of two numbers takes the current
// year. One separator and blanks may follow; nothing else. A short date format that starts with a
// lowercase g skips everything before the text's first digit. The result is a whole number. A
// text that gives no valid date raises EConvertError "'<text>' is not a valid date", the text as
// it was passed in.
//
//   with "dd.MM.yy", "." and the year 2025:  " 1. 6.25" -> 1 June 2025,  "19.06.98" -> 19 June
//   2098,  "19.06.1998" -> 19 June 1998,  "19.06" -> 19 June 2025,  "19.06.98." is valid,
//   "19.06.19980", "29.02.99" and "19/06/98" raise.
//
// Neither conversion allocates memory but for its result and the failure, nor calls the C locale.
#pragma once

#include <string>
#include <string_view>

#include "convert/date_value.h"
#include "convert/regional_settings.h"

namespace discalc {

inline constexpr std::size_t kMaxDateTextLength = 256;
inline constexpr const char* kInvalidDateMessage = "'%s' is not a valid date";

// In the program-wide short date format.
std::string FormatDateText(DateValue value);
std::string FormatDateText(DateValue value, const RegionalSettings& settings);
// `format` in place of the short date format (ddddd still expands the settings' one).
std::string FormatDateText(DateValue value, std::string_view format,
                           const RegionalSettings& settings);

// The current year is read from the program's clock, and only when the text needs it.
DateValue ParseDateText(std::string_view text);
DateValue ParseDateText(std::string_view text, const RegionalSettings& settings, int current_year);
// As ParseDateText without raising: false for a text that gives no valid date.
bool TryParseDateText(std::string_view text, const RegionalSettings& settings, int current_year,
                      DateValue& value) noexcept;

// The order in which ParseDateText reads a date's numbers under the short date format `format`:
// its first d, m, y or e letter in any case ("dd.MM.yy" day first, "M/d/yy" and "" month first,
// "yyyy.MM.dd." year first).
enum class DateOrder { kDayMonthYear, kMonthDayYear, kYearMonthDay };
DateOrder DateTextOrder(std::string_view format) noexcept;

// True for an ISO 8601 date text: four digits, "-", two digits, "-", two digits ("2025-04-02").
// Whether the date exists is not looked at.
bool IsIsoDate(std::string_view text) noexcept;

}  // namespace discalc
