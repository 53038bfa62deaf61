// SPDX-License-Identifier: MIT
// Which regional settings the calculator can work with, and what takes the place of the others.
//
// A decimal separator must be a character that no number text holds otherwise: a digit, "+",
// "-", "e" or "E" would be read as part of the number ("5.5" with the separator "5" reads 555),
// and a blank or a control character is skipped or cannot be typed. A date separator must not be
// a digit, a blank (blanks are skipped before a separator, so a blank separator is never found)
// or a control character. In a UTF-8 locale a single byte above 127 is no character at all, and
// a separator of several bytes (the Japanese "年", the Arabic decimal point "٫") cannot stand in a
// field's one separator cell, so neither is usable there either.
//
// A short date format must give texts that the date field holds and reads back as the same date:
// "dd.MM.yyyy" does, "yyyy.MM.dd." (the trailing "." takes the place of the day's last digit),
// "d MMMM yyyy" and "yyyy年MM月dd日" do not. The format stays in force (texts typed into the fields
// are read in its order, and a format token ddddd still prints it), but the dates the program
// writes into a date field (today and tomorrow at the first activation, the maturity date of the
// date mode) are written in the numeric format of the same order of day, month and year:
//   FallbackDateFormat("yyyy.MM.dd.") == "yyyy/MM/dd"   ("/" prints the date separator)
//   FallbackDateFormat("d MMMM yyyy") == "dd/MM/yyyy"   FallbackDateFormat("") == "MM/dd/yyyy"
#pragma once

#include <string>
#include <string_view>

#include "convert/date_value.h"
#include "convert/regional_settings.h"
#include "platform/utf8.h"

namespace discalc {

// True for the C library's names of UTF-8: "UTF-8", "utf8", ...
using platform::IsUtf8Codeset;

bool IsUsableDecimalSeparator(char c, bool utf8) noexcept;
bool IsUsableDateSeparator(char c, bool utf8) noexcept;

// True when every date of the century of `current_year` that the field can show comes back from
// the field as itself, tried on dates of one and two digits in each part.
bool DateFieldHoldsFormat(const RegionalSettings& settings, int current_year);

// The numeric format in the order in which ParseDateText reads `format`.
std::string FallbackDateFormat(std::string_view format);
// The form the date field itself takes under `format`: two digits for each part, in the order in
// which ParseDateText reads `format`, the year's last two ("/" prints the date separator):
//   FieldDateFormat("dd.MM.yyyy") == "dd/MM/yy"   FieldDateFormat("M/d/yy") == "MM/dd/yy"
//   FieldDateFormat("yyyy.MM.dd.") == "yy/MM/dd"
std::string FieldDateFormat(std::string_view format);

// The text that the program writes into a date field for `value`: FormatDateText in the settings
// in force when the field holds that format's dates, else in FallbackDateFormat. The test of the
// format is kept for the settings it was made for, so a batch of dates pays for it once.
std::string FieldDateText(DateValue value);
std::string FieldDateText(DateValue value, const RegionalSettings& settings);

// The settings made usable: an unusable decimal separator becomes `decimal_fallback` (or "." if
// that is unusable too), an unusable date separator "/". Each change is told in `notes`, and so
// is a short date format that the field cannot hold (which stays in force, see above):
//   "the date separator ' ' cannot be used (a digit, a blank or a control character); '/' is used"
RegionalSettings UsableSettings(RegionalSettings settings, bool utf8, char decimal_fallback,
                                int current_year, std::string* notes);

}  // namespace discalc
