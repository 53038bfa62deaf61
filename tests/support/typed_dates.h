// SPDX-License-Identifier: MIT
// Dates typed and pasted into a date field as people type and paste them, for the field's model
// and for the real widget in the window alike: each case starts from a field showing "01/05/27"
// (the date separator in force in place of every "/"), places the cursor, types or pastes, and
// says what the field then shows and which date it reads as. The cases run under every one of
// kTypingFormats; the dates are given as their numbers in the format's order, so "02/01/27" is
// 1 February 2027 month first and 2 January 2027 day first.
#pragma once

#include <string>
#include <string_view>

namespace discalc::testing {

struct TypingFormat {
  const char* short_date_format;
  char separator;
};

// clang-format off
inline constexpr TypingFormat kTypingFormats[] = {
    {"MM/dd/yy", '/'}, {"dd.MM.yy", '.'}, {"MM-dd-yy", '-'}};
// clang-format on

enum class Placing {
  kTab,        // the focus from the keyboard: all eight cells selected
  kHome,       // the same, then Home
  kClickDay,   // a click on the first cell
  kClickYear,  // a click on the first cell of the year
  kClickLast,  // a click on the last cell
  kEnd,        // the focus from the keyboard, then End
};

struct TypedDate {
  const char* what;
  Placing placing;
  // Typed after the placing: digits, "/" for the date separator in force, ">" for Right, "^"
  // for Escape. Empty when `pasted` is given.
  const char* typed;
  // Pasted after the placing ("/" for the separator in force), or nullptr.
  const char* pasted;
  const char* shown;  // "/" for the separator in force
  int sel_start;      // the cursor afterwards (the selection's first cell)
  // The date the field then reads as, its numbers in the order of the format; year 0 when the
  // field's text is no date.
  int first, second, year;
  int beeps;
  bool modified;
};

// clang-format off
inline constexpr TypedDate kTypedDates[] = {
    // The date with its separators, however the cursor came into the field.
    {"Tab, the date with its separators",      Placing::kTab,      "02/01/27", nullptr, "02/01/27", 8, 2, 1, 2027, 0, true},
    {"Home, the date with its separators",     Placing::kHome,     "02/01/27", nullptr, "02/01/27", 8, 2, 1, 2027, 0, true},
    {"a click, the date with its separators",  Placing::kClickDay, "02/01/27", nullptr, "02/01/27", 8, 2, 1, 2027, 0, true},
    // One digit ends its part with the separator after it.
    {"Home, one digit a part",                 Placing::kHome,     "2/1/27",   nullptr, "2 /1 /27", 8, 2, 1, 2027, 0, true},
    {"Tab, one digit a part",                  Placing::kTab,      "2/1/27",   nullptr, "2 /1 /27", 8, 2, 1, 2027, 0, true},
    {"Home, one digit and two",                Placing::kHome,     "2/01/27",  nullptr, "2 /01/27", 8, 2, 1, 2027, 0, true},
    // A four-digit year keeps its last two digits.
    {"Home, a four-digit year",                Placing::kHome,     "02/01/2028", nullptr, "02/01/28", 8, 2, 1, 2028, 0, true},
    {"Tab, the digits alone, a four-digit year", Placing::kTab,    "02012028", nullptr, "02/01/28", 8, 2, 1, 2028, 0, true},
    {"Tab, one digit a part, a four-digit year", Placing::kTab,    "2/1/2028", nullptr, "2 /1 /28", 8, 2, 1, 2028, 0, true},
    {"a click on the year, a four-digit year", Placing::kClickYear, "2028",    nullptr, "01/05/28", 8, 1, 5, 2028, 0, true},
    {"a click, the digits alone",              Placing::kClickDay, "020128",   nullptr, "02/01/28", 8, 2, 1, 2028, 0, true},
    // Neighbours that stay as they were.
    {"the separator twice after a full part jumps the second time",
                                               Placing::kHome,     "02//",     nullptr, "02/05/27", 6, 2, 5, 2027, 0, true},
    {"the separator after the second part, full, stays",
                                               Placing::kHome,     "0201/",    nullptr, "02/01/27", 6, 2, 1, 2027, 0, true},
    {"the separator after the year beeps",     Placing::kHome,     "020127/",  nullptr, "02/01/27", 8, 2, 1, 2027, 1, true},
    {"the separator after one digit of the year beeps",
                                               Placing::kHome,     "0201/7/",  nullptr, "02/01/77", 7, 2, 1, 2077, 1, true},
    {"the separator with no digit typed before jumps",
                                               Placing::kHome,     "/",        nullptr, "01/05/27", 3, 1, 5, 2027, 0, false},
    {"a key between the digit and the separator: the separator jumps",
                                               Placing::kHome,     "0>/",      nullptr, "01/05/27", 6, 1, 5, 2027, 0, true},
    {"End: digits past the last cell change nothing",
                                               Placing::kEnd,      "28",       nullptr, "01/05/27", 8, 1, 5, 2027, 0, false},
    {"a click on the last cell: digits past it are dropped",
                                               Placing::kClickLast, "28",      nullptr, "01/05/22", 8, 1, 5, 2022, 0, true},
    {"Escape after a four-digit year puts the field back",
                                               Placing::kHome,     "02/01/2028^", nullptr, "01/05/27", 0, 1, 5, 2027, 0, false},
    // A complete date pasted over the whole field is assigned.
    {"a paste over all, a four-digit year",    Placing::kTab,      "", "02/01/2028",    "02/01/28", 8, 2, 1, 2028, 0, false},
    {"a paste over all, a two-digit year",     Placing::kTab,      "", "02/01/28",      "02/01/28", 8, 2, 1, 2028, 0, false},
    {"a paste over all, one-digit parts",      Placing::kTab,      "", "2/1/2028",      "02/01/28", 8, 2, 1, 2028, 0, false},
    {"a paste over all, with blanks and a line break around it",
                                               Placing::kTab,      "", " 02/01/2028\r\n", "02/01/28", 8, 2, 1, 2028, 0, false},
    {"a paste over all of another century is refused",
                                               Placing::kTab,      "", "02/01/1998",    "01/05/27", 0, 1, 5, 2027, 1, false},
    // Other pastes are laid over the cells.
    {"a paste over all of no such day",        Placing::kTab,      "", "02/30/2028",    "02/30/20", 8, 0, 0, 0,    0, false},
    {"a paste over all, a three-digit year",   Placing::kTab,      "", "02/01/202",     "02/01/20", 8, 2, 1, 2020, 0, false},
    {"a paste at the first cell alone",        Placing::kHome,     "", "02/01/2028",    "02/01/20", 8, 2, 1, 2020, 0, false},
};
// clang-format on

// `text` with the date separator `separator` in place of every "/".
inline std::string WithSeparator(std::string_view text, char separator) {
  std::string out(text);
  for (char& c : out) {
    if (c == '/') c = separator;
  }
  return out;
}

}  // namespace discalc::testing
