// SPDX-License-Identifier: MIT

#include "convert/usable_settings.h"

#include <string>

#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/regional_settings.h"
#include "support/test_support.h"

namespace discalc {
namespace {

RegionalSettings With(const char* format, char separator) {
  RegionalSettings settings;
  settings.short_date_format = format;
  settings.date_separator = separator;
  return settings;
}

TEST(UsableSeparators, NoCharacterThatANumberOrADateTextHoldsOtherwise) {
  for (const char c : std::string("0123456789+-eE \t\r\n\x1B\x7F") + '\0') {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(IsUsableDecimalSeparator(c, false));
  }
  for (const char c : std::string("0123456789 \t\x1B\x7F") + '\0') {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(IsUsableDateSeparator(c, false));
  }
  for (const char c : std::string(".,;:'/_")) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(IsUsableDecimalSeparator(c, false));
    EXPECT_TRUE(IsUsableDateSeparator(c, false));
  }
  // "+", "-" and "e" separate dates well; a byte above 127 is a character of a one-byte
  // codeset (CP1251), and only a piece of one in UTF-8.
  EXPECT_TRUE(IsUsableDateSeparator('-', false));
  EXPECT_TRUE(IsUsableDateSeparator('e', false));
  EXPECT_TRUE(IsUsableDecimalSeparator('\xB7', false));
  EXPECT_FALSE(IsUsableDecimalSeparator('\xB7', true));
  EXPECT_FALSE(IsUsableDateSeparator('\xD9', true));
  EXPECT_TRUE(IsUtf8Codeset("UTF-8"));
  EXPECT_TRUE(IsUtf8Codeset("utf8"));
  EXPECT_FALSE(IsUtf8Codeset("CP1251"));
  EXPECT_FALSE(IsUtf8Codeset("UTF-16"));
}

TEST(DateFieldHoldsFormat, OnlyFormatsWhoseDatesComeBackFromTheField) {
  struct Row {
    const char* format;
    char separator;
    bool holds;
  };
  const Row rows[] = {
      {"dd.MM.yy", '.', true},
      {"dd.MM.yyyy", '.', true},  // the field keeps the year's last two digits
      {"d.M.yy", '.', true},
      {"MM/dd/yyyy", '/', true},
      {"M/d/yy", '/', true},
      {"yyyy-MM-dd", '-', true},
      {"ddd dd.MM.yy", '.', true},  // the day name falls out of the first cell's two characters
      {"yyyy.MM.dd.", '.', false},  // the "." takes the place of the day's last digit
      {"dd.MM.yy.", '.', false},
      {"d MMMM yyyy", '.', false},
      {"yyyy", '/', false},
      {"dd.MM", '.', false},
      {"", '/', false},
      {"dd.MM.yyyy", '-', false},  // the separators the format writes are not the field's
      {"yyyy\xE5\xB9\xB4MM\xE6\x9C\x88"
       "dd\xE6\x97\xA5",
       '/', false},  // yyyy年MM月dd日
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(DateFieldHoldsFormat(With(row.format, row.separator), 2025), row.holds);
  }
}

TEST(FallbackDateFormat, TheNumericFormatInTheSameOrder) {
  EXPECT_EQ(FallbackDateFormat("yyyy.MM.dd."), "yyyy/MM/dd");
  EXPECT_EQ(FallbackDateFormat("d MMMM yyyy"), "dd/MM/yyyy");
  EXPECT_EQ(FallbackDateFormat("dddd d MMMM yyyy"), "dd/MM/yyyy");
  EXPECT_EQ(FallbackDateFormat("MMMM d"), "MM/dd/yyyy");
  EXPECT_EQ(FallbackDateFormat("\"%C\"yy MMM dd"), "yyyy/MM/dd");
  EXPECT_EQ(FallbackDateFormat("ee/MM/dd"), "yyyy/MM/dd");
  EXPECT_EQ(FallbackDateFormat(""), "MM/dd/yyyy");
}

TEST(FieldDateFormat, TwoDigitsAPartInTheFormatsOrder) {
  EXPECT_EQ(FieldDateFormat("MM/dd/yyyy"), "MM/dd/yy");  // a four-digit year: the field keeps two
  EXPECT_EQ(FieldDateFormat("M/d/yy"), "MM/dd/yy");
  EXPECT_EQ(FieldDateFormat("dd.MM.yyyy"), "dd/MM/yy");
  EXPECT_EQ(FieldDateFormat("d MMMM yyyy"), "dd/MM/yy");
  EXPECT_EQ(FieldDateFormat("yyyy.MM.dd."), "yy/MM/dd");
  EXPECT_EQ(FieldDateFormat(""), "MM/dd/yy");
}

TEST(FieldDateText, WritesWhatTheFieldHoldsAndReadsBack) {
  struct Row {
    const char* format;
    char separator;
    int year, month, day;
    const char* text;
  };
  const Row rows[] = {
      {"dd.MM.yy", '.', 2025, 7, 12, "12.07.25"},
      {"dd.MM.yyyy", '.', 2025, 7, 12, "12.07.2025"},   // as before: the field cuts the century
      {"yyyy.MM.dd.", '.', 2025, 7, 12, "2025.07.12"},  // not "2025.07.12.", read back as 2 July
      {"yyyy.MM.dd.", '.', 2025, 7, 30, "2025.07.30"},
      {"d MMMM yyyy", '/', 2025, 4, 2, "02/04/2025"},
      {"yyyy", '/', 2025, 4, 2, "2025/04/02"},
      {"", '/', 2025, 4, 2, "04/02/2025"},
      {"dd.MM.yy", '.', 2101, 1, 1, "01.01.01"},  // a year beyond the century: as it always was
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    const ScopedSettings settings(With(row.format, row.separator));
    EXPECT_EQ(FieldDateText(EncodeDate(row.year, row.month, row.day)), row.text);
  }
}

TEST(UsableSettings, ReplacesWhatCannotWorkAndSaysSo) {
  RegionalSettings settings = With("dd.MM.yy", '.');
  settings.decimal_separator = '5';
  std::string notes;
  RegionalSettings usable = UsableSettings(settings, true, ',', 2025, &notes);
  EXPECT_EQ(usable.decimal_separator, ',');
  EXPECT_EQ(notes,
            "the decimal separator '5' cannot be used (a digit, a sign, an exponent letter, a "
            "blank or a control character would be read as part of the number); ',' is used");

  settings = With("dd MM yy", ' ');
  settings.decimal_separator = '\x1B';
  notes.clear();
  usable = UsableSettings(settings, true, 'e', 2025, &notes);  // the fallback unusable too: "."
  EXPECT_EQ(usable.decimal_separator, '.');
  EXPECT_EQ(usable.date_separator, '/');
  EXPECT_EQ(usable.short_date_format, "dd MM yy");
  EXPECT_EQ(notes,
            "the decimal separator code 27 cannot be used (a digit, a sign, an exponent letter, "
            "a blank or a control character would be read as part of the number); '.' is "
            "used\nthe date separator ' ' cannot be used (a digit, a blank or a control "
            "character); '/' is used\nthe short date format 'dd MM yy' gives dates that the date "
            "field cannot hold; the dates the program writes into the fields are written as "
            "'dd/MM/yyyy'");

  notes.clear();
  usable = UsableSettings(With("dd.MM.yy", '.'), true, ',', 2025, &notes);
  EXPECT_EQ(usable, With("dd.MM.yy", '.'));
  EXPECT_EQ(notes, "");
}

}  // namespace
}  // namespace discalc
