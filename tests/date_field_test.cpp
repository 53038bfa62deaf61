// SPDX-License-Identifier: MIT

#include "convert/date_field.h"

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"
#include "support/test_support.h"
#include "tests/support/typed_dates.h"

namespace discalc {
namespace {

using Key = DateField::Key;
using FocusReason = DateField::FocusReason;

RegionalSettings Settings(std::string short_date_format, char separator) {
  RegionalSettings settings;
  settings.short_date_format = std::move(short_date_format);
  settings.date_separator = separator;
  return settings;
}

// One thing the user does to the field.
struct Step {
  enum Kind { kType, kKey, kShiftKey, kClick, kFocusFromKeyboard } kind;
  std::string text = {};
  Key key = Key::kUp;
  int cell = 0;
};

Step Type(std::string text) { return {Step::kType, std::move(text)}; }
Step Press(Key key) { return {Step::kKey, {}, key}; }
Step ShiftPress(Key key) { return {Step::kShiftKey, {}, key}; }
Step Click(int cell) { return {Step::kClick, {}, Key::kUp, cell}; }
Step FocusFromKeyboard() { return {Step::kFocusFromKeyboard}; }

// A field with the separator "." that counts its beeps.
class DateFieldTest : public ::testing::Test {
 protected:
  DateFieldTest() {
    field_.SetBeepHandler([this] { ++beeps_; });
  }

  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::kType:
          for (const char c : step.text) field_.KeyPress(c);
          break;
        case Step::kKey: field_.KeyDown(step.key); break;
        case Step::kShiftKey: field_.KeyDown(step.key, true); break;
        case Step::kClick:
          field_.FocusIn(FocusReason::kMouse);
          field_.Click(step.cell);
          break;
        case Step::kFocusFromKeyboard: field_.FocusIn(FocusReason::kKeyboard); break;
      }
    }
  }

  ScopedSettings settings_{Settings("dd.MM.yy", '.')};
  DateField field_;
  int beeps_ = 0;
};

TEST_F(DateFieldTest, StartsAsTheBlankTemplateWithTheSeparatorInForce) {
  EXPECT_EQ(field_.Shown(), "  .  .  ");
  EXPECT_EQ(field_.Text(), "  .  .  ");
  EXPECT_FALSE(field_.Modified());
  ScopedSettings slash(Settings("M/d/yy", '/'));
  EXPECT_EQ(DateField().Shown(), "  /  /  ");
}

TEST_F(DateFieldTest, AssignedTextsAreFittedIntoTheTemplate) {
  struct Row {
    char separator;
    const char* assigned;
    const char* shown;
  };
  const Row rows[] = {
      {'.', "19.06.98", "19.06.98"},
      {'.', "19.06.1998", "19.06.98"},  // a four-digit year loses its century
      {'.', "1.6.98", " 1. 6.98"},
      {'.', "", "  .  .  "},
      {'/', "6/19/98", " 6/19/98"},
      {'/', "19.06.98", "98/  /  "},  // other separators are not found
      {'.', "19.06", "19.06.  "},
      {'.', "123.456.789", "23.56.89"},
      {'.', "1.2.3.4", " 1. 2..4"},  // the rest keeps its last two characters, separator or not
      {'.', "abc", "bc.  .  "},      // nothing is checked
      {'.', "..", "  .  .  "},
      {'.', " 9. 6.25 ", " 9. 6.5 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.assigned);
    DateField field(row.separator);
    field.SetText(row.assigned, row.separator);
    EXPECT_EQ(field.Shown(), row.shown);
    EXPECT_EQ(field.SavedText(), row.shown);
  }
}

TEST_F(DateFieldTest, ReadingGivesTheCellsWithTheCurrentSeparator) {
  field_.SetText("19.06.98");
  EXPECT_EQ(field_.Text(), "19.06.98");
  EXPECT_EQ(field_.Text('/'), "19/06/98");
  EXPECT_EQ(field_.Shown(), "19.06.98");
}

TEST_F(DateFieldTest, AfterASeparatorChangeTheFieldStillConverts) {
  platform::FixedClock clock({2025, 6, 9, 12, 0, 0, 0});
  platform::ScopedClock scoped_clock(clock);
  field_.SetText("19.06.98");
  ScopedSettings slash(Settings("dd/MM/yy", '/'));
  EXPECT_EQ(field_.Shown(), "19.06.98") << "the separator cells keep what they showed";
  EXPECT_EQ(field_.Text(), "19/06/98");
  EXPECT_EQ(ParseDateText(field_.Text()), EncodeDate(2098, 6, 19));
  // The next assignment writes the new separator.
  field_.SetText("20/06/98");
  EXPECT_EQ(field_.Shown(), "20/06/98");
}

TEST_F(DateFieldTest, TodayAndTomorrowInAFourDigitYearFormatStillConvert) {
  platform::FixedClock clock({2025, 12, 31, 12, 0, 0, 0});
  platform::ScopedClock scoped_clock(clock);
  ScopedSettings long_year(Settings("dd.MM.yyyy", '.'));
  DateField today;
  DateField tomorrow;
  today.SetText(FormatDateText(CurrentDate()));
  tomorrow.SetText(FormatDateText(CurrentDate() + 1));
  EXPECT_EQ(today.Shown(), "31.12.25");
  EXPECT_EQ(tomorrow.Shown(), "01.01.26");
  EXPECT_EQ(ParseDateText(today.Text()), CurrentDate());
  EXPECT_EQ(ParseDateText(tomorrow.Text()), CurrentDate() + 1);
}

TEST_F(DateFieldTest, MonthFirstDatesShowWithBlanksAndReadBack) {
  platform::FixedClock clock({2025, 6, 9, 12, 0, 0, 0});
  platform::ScopedClock scoped_clock(clock);
  ScopedSettings month_first(Settings("M/d/yy", '/'));
  DateField field;
  field.SetText(FormatDateText(CurrentDate()));
  EXPECT_EQ(field.Shown(), " 6/ 9/25");
  EXPECT_EQ(ParseDateText(field.Text()), EncodeDate(2025, 6, 9));
}

TEST_F(DateFieldTest, BlankFieldReadsAsTheTemplateAndDoesNotConvert) {
  EXPECT_THAT([this] { ParseDateText(field_.Text()); },
              testing::Fails<EConvertError>("'  .  .  ' is not a valid date"));
}

TEST_F(DateFieldTest, KeysAndTyping) {
  struct Row {
    const char* what;
    const char* start;
    std::vector<Step> steps;
    const char* shown;
    int sel_start, sel_length;
    bool modified;
    int beeps;
  };
  const Row rows[] = {
      {"typing a date into a focused blank field",
       "",
       {FocusFromKeyboard(), Type("190698")},
       "19.06.98",
       8,
       0,
       true,
       0},
      {"a digit replaces the cell", "19.06.98", {Click(0), Type("2")}, "29.06.98", 1, 1, true, 0},
      {"typing steps over the separator",
       "19.06.98",
       {Click(0), Type("1506")},
       "15.06.98",
       6,
       1,
       true,
       0},
      {"the last cell leads past the end",
       "19.06.98",
       {Click(7), Type("5")},
       "19.06.95",
       8,
       0,
       true,
       0},
      {"past the end typing changes nothing",
       "19.06.98",
       {Press(Key::kEnd), Type("5")},
       "19.06.98",
       8,
       0,
       false,
       0},
      {"the separator jumps from the day part",
       "19.06.98",
       {Click(1), Type(".")},
       "19.06.98",
       3,
       1,
       false,
       0},
      {"the separator jumps from the month part",
       "19.06.98",
       {Click(4), Type(".")},
       "19.06.98",
       6,
       1,
       false,
       0},
      {"the separator in the year part beeps",
       "19.06.98",
       {Click(6), Type(".")},
       "19.06.98",
       6,
       1,
       false,
       1},
      {"the separator past the end beeps",
       "19.06.98",
       {Press(Key::kEnd), Type(".")},
       "19.06.98",
       8,
       0,
       false,
       1},
      {"another separator beeps", "19.06.98", {Click(0), Type("/")}, "19.06.98", 0, 1, false, 1},
      {"a letter beeps", "19.06.98", {Click(3), Type("x ")}, "19.06.98", 3, 1, false, 2},
      {"a byte above ASCII beeps",
       "19.06.98",
       {Click(3), Type("\xd0\xb0")},
       "19.06.98",
       3,
       1,
       false,
       2},
      {"on a clicked separator a digit only moves on",
       "19.06.98",
       {Click(2), Type("5")},
       "19.06.98",
       3,
       1,
       false,
       0},
      {"on a clicked separator a letter only moves on",
       "19.06.98",
       {Click(5), Type("x")},
       "19.06.98",
       6,
       1,
       false,
       0},
      {"a digit over several cells blanks them first",
       "19.06.98",
       {Click(1), ShiftPress(Key::kRight), Type("5")},
       "15. 6.98",
       3,
       1,
       true,
       0},
      {"the separator over several cells jumps from their start",
       "19.06.98",
       {FocusFromKeyboard(), Type(".")},
       "19.06.98",
       3,
       1,
       false,
       0},
      {"a letter over several cells beeps and keeps them",
       "19.06.98",
       {FocusFromKeyboard(), Type("x")},
       "19.06.98",
       0,
       8,
       false,
       1},
      {"Backspace blanks the cell before",
       "19.06.98",
       {Click(3), Press(Key::kBackspace)},
       "1 .06.98",
       1,
       1,
       true,
       0},
      {"Backspace in the first cell does nothing",
       "19.06.98",
       {Click(0), Press(Key::kBackspace)},
       "19.06.98",
       0,
       1,
       false,
       0},
      {"Backspace past the end blanks the last cell",
       "19.06.98",
       {Press(Key::kEnd), Press(Key::kBackspace)},
       "19.06.9 ",
       7,
       1,
       true,
       0},
      {"Backspace on a separator blanks the cell before",
       "19.06.98",
       {Click(5), Press(Key::kBackspace)},
       "19.0 .98",
       4,
       1,
       true,
       0},
      {"Backspace over several cells blanks their digits",
       "19.06.98",
       {Click(1), ShiftPress(Key::kRight), ShiftPress(Key::kRight), Press(Key::kBackspace)},
       "1 .  .98",
       1,
       1,
       true,
       0},
      {"Delete blanks the cell",
       "19.06.98",
       {Click(4), Press(Key::kDelete)},
       "19.0 .98",
       4,
       1,
       true,
       0},
      {"Delete leaves a separator",
       "19.06.98",
       {Click(5), Press(Key::kDelete)},
       "19.06.98",
       5,
       1,
       false,
       0},
      {"Delete past the end does nothing",
       "19.06.98",
       {Press(Key::kEnd), Press(Key::kDelete)},
       "19.06.98",
       8,
       0,
       false,
       0},
      {"Delete over the whole text",
       "19.06.98",
       {FocusFromKeyboard(), Press(Key::kDelete)},
       "  .  .  ",
       0,
       1,
       true,
       0},
      {"Right steps over the separator",
       "19.06.98",
       {Click(1), Press(Key::kRight)},
       "19.06.98",
       3,
       1,
       false,
       0},
      {"Right from the last cell goes past it",
       "19.06.98",
       {Click(7), Press(Key::kRight)},
       "19.06.98",
       8,
       0,
       false,
       0},
      {"Right past the end stays",
       "19.06.98",
       {Press(Key::kEnd), Press(Key::kRight)},
       "19.06.98",
       8,
       0,
       false,
       0},
      {"Left steps over the separator",
       "19.06.98",
       {Click(6), Press(Key::kLeft)},
       "19.06.98",
       4,
       1,
       false,
       0},
      {"Left in the first cell stays",
       "19.06.98",
       {Click(0), Press(Key::kLeft)},
       "19.06.98",
       0,
       1,
       false,
       0},
      {"Left from past the end",
       "19.06.98",
       {Press(Key::kEnd), Press(Key::kLeft)},
       "19.06.98",
       7,
       1,
       false,
       0},
      {"Left from a clicked separator",
       "19.06.98",
       {Click(2), Press(Key::kLeft)},
       "19.06.98",
       1,
       1,
       false,
       0},
      {"Home and End", "19.06.98", {Click(4), Press(Key::kHome)}, "19.06.98", 0, 1, false, 0},
      {"End", "19.06.98", {Click(4), Press(Key::kEnd)}, "19.06.98", 8, 0, false, 0},
      {"Up and Down do nothing",
       "19.06.98",
       {Click(4), Press(Key::kUp), Press(Key::kDown)},
       "19.06.98",
       4,
       1,
       false,
       0},
      {"Shift+Right extends over the separator",
       "19.06.98",
       {Click(1), ShiftPress(Key::kRight)},
       "19.06.98",
       1,
       3,
       false,
       0},
      {"Shift+Right then Shift+Left",
       "19.06.98",
       {Click(1), ShiftPress(Key::kRight), ShiftPress(Key::kRight), ShiftPress(Key::kLeft)},
       "19.06.98",
       1,
       3,
       false,
       0},
      {"Shift+Left extends backwards",
       "19.06.98",
       {Click(3), ShiftPress(Key::kLeft), ShiftPress(Key::kLeft)},
       "19.06.98",
       0,
       4,
       false,
       0},
      {"Shift+Left from past the end",
       "19.06.98",
       {Press(Key::kEnd), ShiftPress(Key::kLeft)},
       "19.06.98",
       7,
       1,
       false,
       0},
      {"Shift+Left narrows the whole text",
       "19.06.98",
       {FocusFromKeyboard(), ShiftPress(Key::kLeft)},
       "19.06.98",
       0,
       7,
       false,
       0},
      {"Shift+End", "19.06.98", {Click(4), ShiftPress(Key::kEnd)}, "19.06.98", 4, 4, false, 0},
      {"Shift+Home", "19.06.98", {Click(4), ShiftPress(Key::kHome)}, "19.06.98", 0, 5, false, 0},
      {"Right leaves several cells after them",
       "19.06.98",
       {Click(1), ShiftPress(Key::kRight), Press(Key::kRight)},
       "19.06.98",
       4,
       1,
       false,
       0},
      {"Right leaves the whole text past its end",
       "19.06.98",
       {FocusFromKeyboard(), Press(Key::kRight)},
       "19.06.98",
       8,
       0,
       false,
       0},
      {"Left leaves several cells at their start",
       "19.06.98",
       {Click(3), ShiftPress(Key::kRight), Press(Key::kLeft)},
       "19.06.98",
       3,
       1,
       false,
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    field_.SetText(row.start);
    field_.Escape();  // drop the previous row's changes
    field_.SetText(row.start);
    beeps_ = 0;
    Run(row.steps);
    EXPECT_EQ(field_.Shown(), row.shown);
    EXPECT_EQ(field_.SelStart(), row.sel_start);
    EXPECT_EQ(field_.SelLength(), row.sel_length);
    EXPECT_EQ(field_.Modified(), row.modified);
    EXPECT_EQ(beeps_, row.beeps);
  }
}

TEST_F(DateFieldTest, TheFieldUsesTheArrowsAndEditingKeysButNotAnUnchangedEscape) {
  field_.SetText("19.06.98");
  for (const Key key : {Key::kLeft, Key::kRight, Key::kUp, Key::kDown, Key::kHome, Key::kEnd,
                        Key::kBackspace, Key::kDelete}) {
    EXPECT_TRUE(field_.KeyDown(key)) << static_cast<int>(key);
  }
  field_.Escape();
  EXPECT_FALSE(field_.KeyDown(Key::kEscape));
}

TEST_F(DateFieldTest, EscapeRestoresOnceThenGoesToTheWindow) {
  field_.SetText("19.06.98");
  Run({FocusFromKeyboard(), Type("2")});
  EXPECT_EQ(field_.Shown(), "2 .  .  ");
  EXPECT_TRUE(field_.KeyDown(Key::kEscape));
  EXPECT_EQ(field_.Shown(), "19.06.98");
  EXPECT_FALSE(field_.Modified());
  EXPECT_FALSE(field_.KeyDown(Key::kEscape));
  EXPECT_EQ(field_.Shown(), "19.06.98");
}

TEST_F(DateFieldTest, TheSavedTextIsTheTextAtTheLastFocus) {
  field_.SetText("19.06.98");
  Run({Click(0), Type("2")});
  field_.FocusIn(FocusReason::kKeyboard);  // the user left the field and came back
  EXPECT_TRUE(field_.Modified()) << "the flag survives leaving and re-entering the field";
  Run({Click(1), Type("8")});
  EXPECT_TRUE(field_.Escape());
  EXPECT_EQ(field_.Shown(), "29.06.98");
  EXPECT_FALSE(field_.Escape());
}

TEST_F(DateFieldTest, AnAssignmentThatChangesTheTextClearsTheFlag) {
  field_.SetText("19.06.98");
  Run({Click(0), Type("2")});
  field_.SetText("29.06.98");  // equal to what is shown: nothing happens
  EXPECT_TRUE(field_.Modified());
  EXPECT_EQ(field_.SavedText(), "19.06.98");
  field_.SetText("01.07.98");
  EXPECT_FALSE(field_.Modified());
  EXPECT_EQ(field_.SavedText(), "01.07.98");
  EXPECT_EQ(field_.SelStart(), 0);
  EXPECT_FALSE(field_.Escape());
}

TEST_F(DateFieldTest, CopyAndCut) {
  field_.SetText("19.06.98");
  EXPECT_EQ(field_.Copy(), std::optional<std::string>("1"));
  field_.SelectAll();
  EXPECT_EQ(field_.Copy(), std::optional<std::string>("19.06.98"));
  EXPECT_FALSE(field_.Modified());
  field_.Click(2);
  EXPECT_EQ(field_.Copy(), std::optional<std::string>("."));
  EXPECT_EQ(field_.Cut(), std::optional<std::string>("."));
  EXPECT_FALSE(field_.Modified()) << "cutting a separator changes nothing";
  field_.KeyDown(Key::kEnd);
  EXPECT_EQ(field_.Copy(), std::nullopt);
  EXPECT_EQ(field_.Cut(), std::nullopt);

  field_.Select(1, 3);
  EXPECT_EQ(field_.Cut(), std::optional<std::string>("9.0"));
  EXPECT_EQ(field_.Shown(), "1 . 6.98");
  EXPECT_TRUE(field_.Modified());
  EXPECT_EQ(field_.SelStart(), 1);
  EXPECT_EQ(field_.SelLength(), 1);
  EXPECT_TRUE(field_.Escape()) << "a cut can be undone";
  EXPECT_EQ(field_.Shown(), "19.06.98");
}

TEST_F(DateFieldTest, CopyGivesTheSeparatorAsShown) {
  field_.SetText("19.06.98");
  ScopedSettings slash(Settings("dd/MM/yy", '/'));
  field_.SelectAll();
  EXPECT_EQ(field_.Copy(), std::optional<std::string>("19.06.98"));
}

TEST_F(DateFieldTest, PasteLaysTheClipboardOverTheCells) {
  struct Row {
    std::string_view clipboard;
    int sel_start, sel_length;
    const char* shown;
    int cursor;
  };
  const Row rows[] = {
      {"19.06.98", 0, 8, "19.06.98", 8},
      {"200798", 0, 8, "20.07.98", 8},       // digits flow on over the separators
      {"1.6.98", 0, 8, "1 .6 .98", 8},       // a separator on a digit cell becomes a blank
      {"19/06/98", 0, 8, "19. 0.6 ", 8},     // another separator is no digit either
      {"12345678901", 6, 1, "31.12.12", 8},  // what goes past the last cell is dropped
      {"7", 3, 1, "31.72.99", 4},
      {"abc", 0, 1, "  . 2.99", 4},
      {"", 0, 8, "  .  .  ", 0},    // the selection is blanked
      {"5", 8, 0, "31.12.99", 8},   // past the end nothing is laid
      {".5", 1, 1, "3 .52.99", 4},  // the "." blanks cell 1, the "5" moves on over cell 2
      {"5", 2, 1, "31.52.99", 4},   // on a separator the character moves on
      {".5", 2, 1, "31.52.99", 4},  // and the separator is taken there
      {std::string_view("1\0"
                        "2",
                        3),
       0, 2, "1 .22.99", 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.clipboard));
    DateField field('.');
    field.SetText("31.12.99", '.');
    field.Select(row.sel_start, row.sel_length);
    field.Paste(row.clipboard, '.');
    EXPECT_EQ(field.Shown(), row.shown);
    EXPECT_EQ(field.SelStart(), row.cursor);
  }
}

TEST_F(DateFieldTest, APasteWritesTheCurrentSeparatorIntoTheCellsItPasses) {
  field_.SetText("19.06.98");
  ScopedSettings slash(Settings("dd/MM/yy", '/'));
  field_.Click(0);
  field_.Paste("123");
  EXPECT_EQ(field_.Shown(), "12/36.98");
}

TEST_F(DateFieldTest, APasteReplacesTheTextAsAWhole) {
  field_.SetText("19.06.98");
  Run({Click(0), Type("2")});
  field_.Click(3);
  field_.Paste("11");
  EXPECT_EQ(field_.Shown(), "29.11.98");
  EXPECT_FALSE(field_.Modified());
  EXPECT_EQ(field_.SavedText(), "29.11.98");
  EXPECT_FALSE(field_.KeyDown(Key::kEscape)) << "Escape goes on to the window";
  EXPECT_EQ(field_.Shown(), "29.11.98");
}

TEST_F(DateFieldTest, FocusSelectsTheWholeTextUnlessAClickPlacesTheCursor) {
  field_.SetText("19.06.98");
  for (const FocusReason reason : {FocusReason::kKeyboard, FocusReason::kWindow}) {
    field_.Click(4);
    field_.FocusIn(reason);
    EXPECT_EQ(field_.SelStart(), 0);
    EXPECT_EQ(field_.SelLength(), 8);
  }
  field_.FocusIn(FocusReason::kMouse);
  field_.Click(4);
  EXPECT_EQ(field_.SelStart(), 4);
  EXPECT_EQ(field_.SelLength(), 1);
}

TEST_F(DateFieldTest, ClicksAndSelectionsStayInsideTheField) {
  struct Row {
    int start, length;
    int sel_start, sel_length;
  };
  const Row clicks[] = {{-3, 0, 0, 1}, {2, 0, 2, 1}, {7, 0, 7, 1}, {8, 0, 8, 0}, {50, 0, 8, 0}};
  for (const auto& row : clicks) {
    SCOPED_TRACE(row.start);
    field_.Click(row.start);
    EXPECT_EQ(field_.SelStart(), row.sel_start);
    EXPECT_EQ(field_.SelLength(), row.sel_length);
  }
  const Row selections[] = {
      {6, 10, 6, 2},
      {-5, 3, 0, 3},
      {9, 1, 8, 0},
      {3, 0, 3, 1},
      {3, -7, 3, 1},
      {0, 8, 0, 8},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, 8}};
  for (const auto& row : selections) {
    SCOPED_TRACE(std::to_string(row.start) + "+" + std::to_string(row.length));
    field_.Select(row.start, row.length);
    EXPECT_EQ(field_.SelStart(), row.sel_start);
    EXPECT_EQ(field_.SelLength(), row.sel_length);
  }
}

// A date typed or pasted as people do becomes that date, under every separator and order.
TEST(DateFieldTyping, ADateTypedOrPastedIsThatDate) {
  platform::FixedClock clock({2027, 1, 4, 12, 0, 0, 0});
  platform::ScopedClock scoped_clock(clock);
  for (const auto& format : testing::kTypingFormats) {
    ScopedSettings settings(Settings(format.short_date_format, format.separator));
    const auto with_separator = [&](std::string_view text) {
      return testing::WithSeparator(text, format.separator);
    };
    const bool day_first = format.short_date_format[0] == 'd';
    for (const auto& row : testing::kTypedDates) {
      SCOPED_TRACE(std::string(format.short_date_format) + ": " + row.what);
      DateField field;
      int beeps = 0;
      field.SetBeepHandler([&beeps] { ++beeps; });
      field.SetText(with_separator("01/05/27"));
      switch (row.placing) {
        case testing::Placing::kTab: field.FocusIn(FocusReason::kKeyboard); break;
        case testing::Placing::kHome:
          field.FocusIn(FocusReason::kKeyboard);
          field.KeyDown(Key::kHome);
          break;
        case testing::Placing::kClickDay:
        case testing::Placing::kClickYear:
        case testing::Placing::kClickLast:
          field.FocusIn(FocusReason::kMouse);
          field.Click(row.placing == testing::Placing::kClickDay    ? 0
                      : row.placing == testing::Placing::kClickYear ? 6
                                                                    : 7);
          break;
        case testing::Placing::kEnd:
          field.FocusIn(FocusReason::kKeyboard);
          field.KeyDown(Key::kEnd);
          break;
      }
      for (const char c : with_separator(row.typed)) {
        if (c == '>') {
          field.KeyDown(Key::kRight);
        } else if (c == '^') {
          field.KeyDown(Key::kEscape);
        } else {
          field.KeyPress(c);
        }
      }
      if (row.pasted) field.Paste(with_separator(row.pasted));
      EXPECT_EQ(field.Shown(), with_separator(row.shown));
      EXPECT_EQ(field.SelStart(), row.sel_start);
      EXPECT_EQ(beeps, row.beeps);
      EXPECT_EQ(field.Modified(), row.modified);
      if (!row.modified) {
        EXPECT_EQ(field.SavedText(), field.Shown());
      }
      DateValue read = 0;
      const bool valid = TryParseDateText(field.Text(), CurrentSettings(), 2027, read);
      EXPECT_EQ(valid, row.year != 0);
      if (valid && row.year != 0) {
        const int day = day_first ? row.first : row.second;
        const int month = day_first ? row.second : row.first;
        EXPECT_EQ(read, EncodeDate(row.year, month, day));
      }
    }
  }
}

// A pasted date is assigned as the program writes a date into the field, in ISO 8601 too.
TEST(DateFieldTyping, APastedDateShowsAsTheProgramWritesIt) {
  platform::FixedClock clock({2027, 1, 4, 12, 0, 0, 0});
  platform::ScopedClock scoped_clock(clock);
  struct Row {
    const char* format;
    char separator;
    const char* pasted;
    const char* shown;
  };
  // clang-format off
  const Row rows[] = {
      {"MM/dd/yy",   '/', "2028-02-01",   "02/01/28"},
      {"dd.MM.yy",   '.', "2028-02-01",   "01.02.28"},
      {"MM-dd-yy",   '-', "2028-02-01",   "02-01-28"},  // the separator "-" itself: still ISO
      {"yy-MM-dd",   '-', "2028-02-01",   "28-02-01"},
      {"yy-MM-dd",   '-', "28-02-01",     "28-02-01"},
      {"M/d/yy",     '/', "02/01/2028",   " 2/ 1/28"},  // one-digit parts, as an assignment
      {"dd.MM.yyyy", '.', "01.02.2028",   "01.02.28"},
      {"dd.MM.yyyy", '.', "2028-02-29",   "29.02.28"},
      {"dd.MM.yy",   '.', "2027-02-29",   "20.27. 0"},  // no such day: laid over the cells
      {"dd.MM.yy",   '.', "2028-2-1",     "20.28. 2"},  // no ISO date: laid over the cells
      {"dd.MM.yy",   '.', "1.2.2028.",    "1 .2 .20"},  // a trailing separator: no complete date
      {"dd.MM.yy",   '.', "1.2",          "1 .2 .  "},  // no year
      // A format the field cannot hold writes its numeric fallback.
      {"d MMMM yyyy", '/', "2028-02-01",  "01/02/28"},
      {"yyyy.MM.dd.", '.', "2028-02-01",  "28.02.01"},
  };
  // clang-format on
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.format) + ": " + row.pasted);
    ScopedSettings settings(Settings(row.format, row.separator));
    DateField field;
    int beeps = 0;
    field.SetBeepHandler([&beeps] { ++beeps; });
    field.SetText(testing::WithSeparator("31/12/99", row.separator));
    field.SelectAll();
    field.Paste(row.pasted);
    EXPECT_EQ(field.Shown(), row.shown);
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(field.Modified());
  }
}

// The rules on typing a date look at the digit typed right before: an action in between ends them.
TEST(DateFieldTyping, AnActionBetweenTheDigitAndTheSeparatorEndsTheTyping) {
  struct Row {
    const char* what;
    std::function<void(DateField&)> between;
    const char* shown;
    int sel_start;
  };
  const Row rows[] = {
      // Home, "2", the action, "/": the separator jumps from where the cursor then stands.
      {"nothing", [](DateField&) {}, "2 .05.27", 3},
      {"Up", [](DateField& f) { f.KeyDown(Key::kUp); }, "21.05.27", 3},
      {"a click on the cell the cursor is on", [](DateField& f) { f.Click(1); }, "21.05.27", 3},
      {"the focus back from the mouse",
       [](DateField& f) {
         f.FocusIn(FocusReason::kMouse);
         f.Click(1);
       },
       "21.05.27", 3},
      {"an equal assignment", [](DateField& f) { f.SetText(f.Shown(), '.'); }, "21.05.27", 3},
      {"a selection of that cell", [](DateField& f) { f.Select(1, 1); }, "21.05.27", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    DateField field('.');
    field.SetBeepHandler([] {});
    field.SetText("01.05.27", '.');
    field.KeyDown(Key::kHome);
    field.KeyPress('2', '.');
    row.between(field);
    field.KeyPress('.', '.');
    EXPECT_EQ(field.Shown(), row.shown);
    EXPECT_EQ(field.SelStart(), row.sel_start);
  }
}

// Any sequence of keys, characters, clicks, selections, pastes and assignments keeps the field
// eight cells long with the separator cells as last written and the selection inside the field.
TEST_F(DateFieldTest, ArbitraryInputKeepsTheTemplate) {
  std::mt19937 random(19980619);
  const std::string characters = "0123456789./ -x\t\xff";
  const auto random_text = [&](std::size_t max_length) {
    std::string text(random() % (max_length + 1), ' ');
    for (char& c : text) c = characters[random() % characters.size()];
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    DateField field('.');
    field.SetBeepHandler([] {});
    for (int step = 0; step < 100; ++step) {
      switch (random() % 9) {
        case 0: field.KeyPress(characters[random() % characters.size()], '.'); break;
        case 1: field.KeyDown(static_cast<Key>(random() % 9), random() % 2 == 0); break;
        case 2: field.Click(static_cast<int>(random() % 12) - 2); break;
        case 3:
          field.Select(static_cast<int>(random() % 12) - 2, static_cast<int>(random() % 12) - 2);
          break;
        case 4: field.Paste(random_text(12), '.'); break;
        case 5: field.SetText(random_text(12), '.'); break;
        case 6: field.Cut(); break;
        case 7: field.FocusIn(static_cast<FocusReason>(random() % 3)); break;
        case 8: field.Escape(); break;
      }
      ASSERT_EQ(field.Shown().size(), 8u);
      ASSERT_EQ(field.Text(',').size(), 8u);
      ASSERT_EQ(field.Text(',')[2], ',');
      ASSERT_GE(field.SelStart(), 0);
      ASSERT_GE(field.SelLength(), 0);
      ASSERT_LE(field.SelStart() + field.SelLength(), 8);
      ASSERT_TRUE(field.SelLength() > 0 || field.SelStart() == 8);
    }
  }
}

}  // namespace
}  // namespace discalc
