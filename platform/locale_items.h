// SPDX-License-Identifier: MIT
// The user's locale as the C library describes it: the items from which the regional settings
// are derived on Linux.
//
// The locale is the one the environment selects (LANG, LC_ALL, LC_TIME, ...), read with
// newlocale(LC_ALL_MASK, "", 0) and nl_langinfo_l, which gives what setlocale(LC_ALL, "") and
// nl_langinfo would give without changing the process-wide locale under other code. When the
// environment names a locale that cannot be loaded, setlocale(LC_ALL, "") would fail and leave the
// process in the "C" locale, so the "C" locale's items are used.
//
// The C library's date formats are strftime formats; the calculator's date formats are pictures
// ("dd.MM.yyyy"), so the formats are translated:
//   TranslateDateFormat("%d.%m.%Y", ".") == "dd.MM.yyyy"      (ru_RU, de_DE)
//   TranslateDateFormat("%m/%d/%Y", "/") == "MM/dd/yyyy"      (en_US)
//   TranslateDateFormat("%d de %B", ".") == "dd \"de\" MMMM"  (letters are quoted, so that they
//                                                               print as themselves)
// Every text here is UTF-8 or, under an ASCII locale ("C", "POSIX"), ASCII: the window works in
// UTF-8 (as Qt does on Linux), so a locale of another codeset ("ru_RU.KOI8-R", "en_US" in
// ISO-8859-1) has its texts converted from that codeset when they are read, and tells "UTF-8" as
// the codeset of its texts:
//   ReadLocaleItems("ru_RU.KOI8-R")->long_month_names[0] == "Январь" (in UTF-8)
//   ReadLocaleItems("ru_RU.KOI8-R")->codeset == "UTF-8", ->locale_codeset == "KOI8-R"
// A text that does not convert (bytes that are no text of the codeset, or a codeset that the C
// library cannot convert) is empty, so that the reader of the items puts its default in its
// place, and `unconverted` says so.
#pragma once

#include <locale.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace discalc::platform {

// An item that the locale gives as empty text is empty here; the reader of the items puts its
// own default in its place.
struct LocaleItems {
  // The encoding of the texts below: "UTF-8", or "ANSI_X3.4-1968" for "C" (CODESET as it stands
  // when it is UTF-8 or ASCII, else "UTF-8", the texts converted).
  std::string codeset;
  std::string locale_codeset;  // CODESET as the locale gives it: "KOI8-R"
  // Empty, or one line that tells which texts could not be converted and were left empty:
  //   "the locale's KOI8-R texts D_FMT, ALTMON_1 cannot be converted to UTF-8; the defaults are
  //   used in their place"
  std::string unconverted;
  std::string decimal_point;      // RADIXCHAR as it stands, possibly several bytes: "," for ru_RU
  std::string short_date_format;  // D_FMT translated: "dd.MM.yyyy" for ru_RU
  std::string date_separator;     // the first character between D_FMT's fields: "." for ru_RU
  std::string long_date_format;   // D_T_FMT without its time of day, translated: "ddd dd MMM yyyy"
  std::array<std::string, 12> short_month_names;  // ABMON_1 to ABMON_12
  // ALTMON_1 to ALTMON_12: the stand-alone (nominative) forms, "Январь" rather than the
  // "января" of MON_1, which is what a month name standing alone should read.
  std::array<std::string, 12> long_month_names;
  std::array<std::string, 7> short_day_names;  // ABDAY_1 to ABDAY_7, Sunday first
  std::array<std::string, 7> long_day_names;   // DAY_1 to DAY_7, Sunday first

  bool operator==(const LocaleItems&) const = default;
};

// The items of the named locale ("C", "ru_RU.UTF-8"; "" for the one the environment selects);
// nullopt when the C library cannot load it. Honours LOCPATH as the C library does.
std::optional<LocaleItems> ReadLocaleItems(const std::string& locale_name);

// The items of the environment's locale, read once and kept until renewed: the calculator reads
// them at every calculation (through the user registry), so they are not read afresh each time.
std::shared_ptr<const LocaleItems> EnvironmentLocaleItems();
// Reads the environment's locale again (after a change of the user's settings, or in tests after
// a change of the environment) and returns the new items.
std::shared_ptr<const LocaleItems> RenewEnvironmentLocaleItems();

// Translates a strftime date format into the calculator's date picture:
//   %d -> dd   %e -> d   %m -> MM   %y -> yy   %Y -> yyyy   %b, %h -> MMM   %B -> MMMM
//   %a -> ddd  %A -> dddd   %D as %m/%d/%y   %F as %Y-%m-%d   %% -> %   %n, %t -> line feed, tab
// The GNU flags "-" and "_" ask for no zero padding: %-d -> d, %-m -> M; other flags, field
// widths and the E and O modifiers are dropped. Literal ASCII letters and ":" are put in double
// quotes (they would be tokens of the picture), a double quote in single quotes and a single quote
// in double quotes; a "/" is quoted too unless `date_separator` is "/", because "/" in a picture
// prints the date separator. Any other conversion (%j, %C, ...) has no picture token and is kept
// as quoted text: "%j" -> "\"%j\"".
std::string TranslateDateFormat(std::string_view strftime_format, std::string_view date_separator);

// The date separator of a strftime date format: the first character, blanks skipped, of the first
// text that stands between two conversions; "" when there is none. `encoding` gives the character
// length of multi-byte text; nullptr means UTF-8.
//   DateSeparatorOf("%d.%m.%Y") == "."   DateSeparatorOf("%Y-%m-%d") == "-"
//   DateSeparatorOf("%Y年%m月%d日") == "年" (three bytes)   DateSeparatorOf("%Y%m%d") == ""
std::string DateSeparatorOf(std::string_view strftime_format, locale_t encoding = nullptr);

// The date part of a strftime date-and-time format (D_T_FMT): its time-of-day conversions
// (%H %I %k %l %M %S %T %r %R %p %P %Z %z %s %X) are removed, each with the text that follows it
// (or, for the last one, the text before it), and blanks at both ends are trimmed; %x stands for
// `date_format`. "" when no date conversion remains.
//   DateTimeFormatDatePart("%a %d %b %Y %T", "") == "%a %d %b %Y"
std::string DateTimeFormatDatePart(std::string_view date_time_format, std::string_view date_format);

}  // namespace discalc::platform
