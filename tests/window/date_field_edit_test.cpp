// SPDX-License-Identifier: MIT
// The date field widget: keys, mouse and clipboard reach the date field model, and the line edit
// shows the model's cells with the overwrite cursor as one selected cell.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <vector>

#include "convert/date_text.h"
#include "main_form/date_field_edit.h"
#include "tests/support/typed_dates.h"
#include "window_test_support.h"

using discalc::form::DateFieldEdit;
using discalc::form::TForm1;
using discalc::testing::BeepCounter;
using discalc::testing::Keys;
using discalc::testing::Play;

namespace {

// The middle of cell `cell` of `field` in its coordinates: where the nearest caret position
// turns from before the cell to after it.
QPoint CellCentre(const DateFieldEdit& field, int cell) {
  const int y = field.height() / 2;
  for (int x = 0; x < field.width(); ++x) {
    if (const_cast<DateFieldEdit&>(field).cursorPositionAt(QPoint(x, y)) > cell) {
      return QPoint(x, y);
    }
  }
  return QPoint(-1, y);
}

// A field between two plain edit fields in a window of its own, shown and active, holding
// "01.01.25" with the focus in the field before it.
struct Host {
  Host() {
    before.setObjectName("before");
    field.setObjectName("field");
    after.setObjectName("after");
    for (QLineEdit* edit : {&before, static_cast<QLineEdit*>(&field), &after}) {
      edit->setParent(&window);
      edit->setGeometry(10, 10 + 30 * int(window.children().size() - 1), 120, 24);
    }
    window.resize(140, 100);
    field.SetText("01.01.25");
    window.show();
    window.activateWindow();
    shown = QTest::qWaitForWindowActive(&window);
    before.setFocus(Qt::OtherFocusReason);
  }

  // Tab from the field before: the whole text selected.
  bool Enter() {
    Play({Qt::Key_Tab});
    return field.hasFocus();
  }

  // What the line edit shows selected: the first cell and the number of cells; the caret's
  // position and 0 when nothing is selected.
  std::pair<int, int> Shown() const {
    if (!field.hasSelectedText()) return {field.cursorPosition(), 0};
    return {field.selectionStart(), int(field.selectedText().size())};
  }

  // The middle of cell `cell` in the field's coordinates: where the nearest caret position
  // turns from before the cell to after it.
  QPoint CellCentre(int cell) const { return ::CellCentre(field, cell); }

  discalc::testing::WindowEnvironment environment;
  QWidget window;
  QLineEdit before;
  DateFieldEdit field;
  QLineEdit after;
  bool shown = false;
};

// A text of the field's widest and narrowest digits in `font` (ties: "0" the widest, "1" the
// narrowest), so that narrow and wide characters follow each other and the separators.
std::string WidestAndNarrowest(const QFont& font) {
  const QFontMetrics metrics(font);
  char widest = '0', narrowest = '1';
  for (char digit = '0'; digit <= '9'; ++digit) {
    const int advance = metrics.horizontalAdvance(QLatin1Char(digit));
    if (advance > metrics.horizontalAdvance(QLatin1Char(widest))) widest = digit;
    if (advance < metrics.horizontalAdvance(QLatin1Char(narrowest))) narrowest = digit;
  }
  return {widest, narrowest, '.', narrowest, widest, '.', widest, narrowest};
}

// The pixel columns of each cell's character box as the field draws it: where the selection's
// background is painted when that cell alone is shown selected, in the background's top row,
// above the digits' ink (which may reach into the neighbours' columns). A box that ends inside a
// column paints all of it, so two neighbours may share a column. The caret, drawn over the
// background at the active end of the selection, is missed by selecting the cell both ways.
// Taken without the focus.
std::vector<std::vector<bool>> DrawnBoxes(DateFieldEdit& field) {
  field.deselect();
  const int width = field.width();
  const QColor highlight = field.palette().color(
      field.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
  std::vector<std::vector<bool>> boxes;
  for (int cell = 0; cell < field.text().size(); ++cell) {
    std::vector<bool> box(static_cast<std::size_t>(width), false);
    for (const bool forwards : {true, false}) {
      if (forwards) {
        field.QLineEdit::setSelection(cell, 1);
      } else {
        field.QLineEdit::setSelection(cell + 1, -1);
      }
      const QImage selected = field.grab().toImage();
      field.deselect();
      const auto painted = [&](int x, int y) { return selected.pixelColor(x, y) == highlight; };
      const auto row_painted = [&](int y) {
        for (int x = 0; x < width; ++x) {
          if (painted(x, y)) return true;
        }
        return false;
      };
      int top = 0;
      while (top < selected.height() && !row_painted(top)) ++top;
      for (int x = 0; top < selected.height() && x < width; ++x) {
        if (painted(x, top)) box[std::size_t(x)] = true;
      }
    }
    boxes.push_back(box);
  }
  return boxes;
}

}  // namespace

class DateFieldEditTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void keys_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sel_start");
    QTest::addColumn<int>("sel_length");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("modified");

    // Every row starts from "01.01.25" entered with Tab, so all eight cells are selected.
    const auto typed = [](QTestEventList keys, const QString& text) {
      keys.addKeyClicks(text);
      return keys;
    };
    const QTestEventList home = Keys({Qt::Key_Home});
    QTest::newRow("entered from the keyboard: all selected")
        << Keys({}) << "01.01.25" << 0 << 8 << 0 << false;
    QTest::newRow("Home: the overwrite cursor on the first cell")
        << home << "01.01.25" << 0 << 1 << 0 << false;
    QTest::newRow("End: past the last cell")
        << Keys({Qt::Key_End}) << "01.01.25" << 8 << 0 << 0 << false;
    QTest::newRow("Right steps over the separator")
        << Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}) << "01.01.25" << 3 << 1 << 0 << false;
    QTest::newRow("Left steps back over it")
        << Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) << "01.01.25" << 1 << 1
        << 0 << false;
    QTest::newRow("Up and Down do nothing")
        << Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) << "01.01.25" << 1 << 1
        << 0 << false;
    QTest::newRow("digits overwrite and jump the separator")
        << typed(home, "1506") << "15.06.25" << 6 << 1 << 0 << true;
    QTest::newRow("the last digit leaves the cursor past the end")
        << typed(home, "311299") << "31.12.99" << 8 << 0 << 0 << true;
    QTest::newRow("typing past the last cell changes nothing")
        << typed(Keys({Qt::Key_End}), "7") << "01.01.25" << 8 << 0 << 0 << false;
    QTest::newRow("a digit over the whole selection")
        << typed({}, "3") << "3 .  .  " << 1 << 1 << 0 << true;
    QTest::newRow("the separator in the day part jumps to the month")
        << typed(home, ".") << "01.01.25" << 3 << 1 << 0 << false;
    QTest::newRow("the separator in the month part jumps to the year")
        << typed(Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}), ".") << "01.01.25" << 6 << 1
        << 0 << false;
    QTest::newRow("the separator in the year part beeps")
        << typed(home, "...") << "01.01.25" << 6 << 1 << 1 << false;
    QTest::newRow("a letter beeps") << typed(home, "a") << "01.01.25" << 0 << 1 << 1 << false;
    QTest::newRow("a space beeps") << typed(home, " ") << "01.01.25" << 0 << 1 << 1 << false;
    QTest::newRow("another separator beeps")
        << typed(home, "/-") << "01.01.25" << 0 << 1 << 2 << false;
    QTest::newRow("Backspace blanks the cell before")
        << Keys({Qt::Key_End, Qt::Key_Backspace}) << "01.01.2 " << 7 << 1 << 0 << true;
    QTest::newRow("Backspace over the separator")
        << Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Backspace}) << "0 .01.25" << 1
        << 1 << 0 << true;
    QTest::newRow("Backspace in the first cell does nothing")
        << Keys({Qt::Key_Home, Qt::Key_Backspace}) << "01.01.25" << 0 << 1 << 0 << false;
    QTest::newRow("Backspace on the whole selection blanks it")
        << Keys({Qt::Key_Backspace}) << "  .  .  " << 0 << 1 << 0 << true;
    QTest::newRow("Delete blanks the selected cell")
        << Keys({Qt::Key_Home, Qt::Key_Delete}) << " 1.01.25" << 0 << 1 << 0 << true;
    QTest::newRow("Delete on the whole selection")
        << Keys({Qt::Key_Delete}) << "  .  .  " << 0 << 1 << 0 << true;
    QTest::newRow("Shift+Right selects a second cell")
        << Keys({Qt::Key_Home, Qt::SHIFT | Qt::Key_Right}) << "01.01.25" << 0 << 2 << 0 << false;
    QTest::newRow("Shift+Right over the separator")
        << Keys({Qt::Key_Home, Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right}) << "01.01.25"
        << 0 << 4 << 0 << false;
    QTest::newRow("Shift+End") << Keys({Qt::Key_Home, Qt::Key_Right, Qt::SHIFT | Qt::Key_End})
                               << "01.01.25" << 1 << 7 << 0 << false;
    QTest::newRow("Shift+Home") << Keys({Qt::Key_End, Qt::SHIFT | Qt::Key_Home}) << "01.01.25" << 0
                                << 8 << 0 << false;
    QTest::newRow("Shift+Left from the end")
        << Keys({Qt::Key_End, Qt::SHIFT | Qt::Key_Left}) << "01.01.25" << 7 << 1 << 0 << false;
    QTest::newRow("a digit on several selected cells")
        << typed(Keys({Qt::Key_Home, Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right}), "9")
        << "9 . 1.25" << 1 << 1 << 0 << true;
    QTest::newRow("Delete on several selected cells keeps the separator")
        << Keys({Qt::Key_Home, Qt::Key_Right, Qt::SHIFT | Qt::Key_Right, Qt::Key_Delete})
        << "0 . 1.25" << 1 << 1 << 0 << true;
    QTest::newRow("Ctrl+A selects all")
        << Keys({Qt::Key_Home, Qt::CTRL | Qt::Key_A}) << "01.01.25" << 0 << 8 << 0 << false;
    QTest::newRow("Ctrl+Z undoes nothing")
        << Keys({Qt::Key_Home, Qt::Key_Delete, Qt::CTRL | Qt::Key_Z}) << " 1.01.25" << 0 << 1 << 0
        << true;
    QTest::newRow("Escape puts the text back")
        << Keys({Qt::Key_Home, Qt::Key_Delete, Qt::Key_Escape}) << "01.01.25" << 0 << 1 << 0
        << false;
  }
  void keys() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, shown);
    QFETCH(int, sel_start);
    QFETCH(int, sel_length);
    QFETCH(int, beeps);
    QFETCH(bool, modified);
    Host host;
    QVERIFY(host.shown);
    BeepCounter beep_counter;
    QVERIFY(host.Enter());
    Play(keys);
    QCOMPARE(host.field.text(), shown);
    QCOMPARE(QString::fromStdString(host.field.Model().Shown()), shown);
    // What is shown selected is the model's selection.
    QCOMPARE(host.Shown(), std::make_pair(sel_start, sel_length));
    QCOMPARE(host.field.Model().SelStart(), sel_start);
    QCOMPARE(host.field.Model().SelLength(), sel_length);
    QCOMPARE(BeepCounter::Count(), beeps);
    QCOMPARE(host.field.Model().Modified(), modified);
    QCOMPARE(host.field.text().size(), 8);
  }

  void clipboard_data() {
    QTest::addColumn<QTestEventList>("select");
    QTest::addColumn<QString>("clipboard_before");
    QTest::addColumn<QTestEventList>("action");
    QTest::addColumn<QString>("clipboard_after");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("saved");

    const QTestEventList all;
    const QTestEventList first_cell = Keys({Qt::Key_Home});
    const QTestEventList month =
        Keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::SHIFT | Qt::Key_Right});
    QTest::newRow("Ctrl+C") << all << "x" << Keys({Qt::CTRL | Qt::Key_C}) << "01.01.25"
                            << "01.01.25" << false << "01.01.25";
    QTest::newRow("Ctrl+Insert, one cell")
        << first_cell << "x" << Keys({Qt::CTRL | Qt::Key_Insert}) << "0"
        << "01.01.25" << false << "01.01.25";
    QTest::newRow("copy with nothing selected leaves the clipboard")
        << Keys({Qt::Key_End}) << "x" << Keys({Qt::CTRL | Qt::Key_C}) << "x"
        << "01.01.25" << false << "01.01.25";
    QTest::newRow("Ctrl+X") << all << "x" << Keys({Qt::CTRL | Qt::Key_X}) << "01.01.25"
                            << "  .  .  " << true << "01.01.25";
    QTest::newRow("Shift+Delete, the month")
        << month << "x" << Keys({Qt::SHIFT | Qt::Key_Delete}) << "01"
        << "01.  .25" << true << "01.01.25";
    QTest::newRow("Ctrl+V over all")
        << all << "15.06.25" << Keys({Qt::CTRL | Qt::Key_V}) << "15.06.25"
        << "15.06.25" << false << "15.06.25";
    QTest::newRow("Shift+Insert, one digit")
        << first_cell << "3" << Keys({Qt::SHIFT | Qt::Key_Insert}) << "3"
        << "31.01.25" << false << "31.01.25";
    QTest::newRow("paste over the month") << month << "12" << Keys({Qt::CTRL | Qt::Key_V}) << "12"
                                          << "01.12.25" << false << "01.12.25";
    QTest::newRow("a pasted character no cell takes becomes a blank")
        << first_cell << "1я" << Keys({Qt::CTRL | Qt::Key_V}) << "1я"
        << "1 .01.25" << false << "1 .01.25";
    QTest::newRow("a pasted other separator moves on over the separator cell")
        << first_cell << "1/2/3" << Keys({Qt::CTRL | Qt::Key_V}) << "1/2/3"
        << "1 .2 .35" << false << "1 .2 .35";
    QTest::newRow("what goes past the last cell is dropped")
        << Keys({Qt::Key_End, Qt::Key_Left}) << "987" << Keys({Qt::CTRL | Qt::Key_V}) << "987"
        << "01.01.29" << false << "01.01.29";
    QTest::newRow("a paste after typing clears the changed flag")
        << Keys({Qt::Key_Home, Qt::Key_5, Qt::Key_Home}) << "2" << Keys({Qt::CTRL | Qt::Key_V})
        << "2"
        << "21.01.25" << false << "21.01.25";
  }
  void clipboard() {
    QFETCH(QTestEventList, select);
    QFETCH(QString, clipboard_before);
    QFETCH(QTestEventList, action);
    QFETCH(QString, clipboard_after);
    QFETCH(QString, shown);
    QFETCH(bool, modified);
    QFETCH(QString, saved);
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.Enter());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(clipboard_before);
    Play(select);
    Play(action);
    QCOMPARE(clipboard->text(), clipboard_after);
    QCOMPARE(host.field.text(), shown);
    QCOMPARE(host.field.Model().Modified(), modified);
    QCOMPARE(QString::fromStdString(host.field.Model().SavedText()), saved);
    // Escape puts back only what typing, deleting or cutting changed.
    Play({Qt::Key_Escape});
    QCOMPARE(host.field.text(), modified ? QStringLiteral("01.01.25") : shown);
  }

  void aClickSelectsTheCellClickedOn() {
    Host host;
    QVERIFY(host.shown);
    for (int cell = 0; cell < 8; ++cell) {
      const QPoint centre = host.CellCentre(cell);
      QVERIFY(centre.x() >= 0);
      QTest::mouseClick(&host.field, Qt::LeftButton, {}, centre);
      QVERIFY(host.field.hasFocus());
      QCOMPARE(host.Shown(), std::make_pair(cell, 1));
      QCOMPARE(host.field.Model().SelStart(), cell);
    }
  }

  void aClickIntoTheFieldPlacesTheCursorInsteadOfSelectingAll() {
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.before.hasFocus());
    QTest::mouseClick(&host.field, Qt::LeftButton, {}, host.CellCentre(4));
    QVERIFY(host.field.hasFocus());
    QCOMPARE(host.Shown(), std::make_pair(4, 1));
  }

  void typingOnAClickedSeparatorMovesOn() {
    Host host;
    QVERIFY(host.shown);
    BeepCounter beep_counter;
    QTest::mouseClick(&host.field, Qt::LeftButton, {}, host.CellCentre(5));
    QCOMPARE(host.Shown(), std::make_pair(5, 1));
    Play(Keys({Qt::Key_X}));
    QCOMPARE(host.field.text(), QStringLiteral("01.01.25"));
    QCOMPARE(host.Shown(), std::make_pair(6, 1));
    QCOMPARE(BeepCounter::Count(), 0);
    Play(Keys({Qt::Key_3}));
    QCOMPARE(host.field.text(), QStringLiteral("01.01.35"));
  }

  void aDoubleClickSelectsAll() {
    Host host;
    QVERIFY(host.shown);
    QTest::mouseDClick(&host.field, Qt::LeftButton, {}, host.CellCentre(2));
    QCOMPARE(host.Shown(), std::make_pair(0, 8));
  }

  // Every pixel column of every character, in both fonts of the form at three densities: a click,
  // the start and the end of a drag take the cell whose drawn box holds the pointer; a column
  // before the first character takes the first cell, one past the last puts the cursor there. A
  // double click selects all, wherever it lands.
  void thePointerSelectsTheCellWhoseCharacterItIsOn_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("form_font");
    QTest::addColumn<QString>("text");  // assigned; "*" for the widest and narrowest digits
    for (const int dpi : {96, 120, 144}) {
      for (const bool form_font : {false, true}) {
        for (const char* text : {"19.06.98", "", "*"}) {
          QTest::addRow("%d dpi, %s, '%s'", dpi, form_font ? "form font" : "field font", text)
              << dpi << form_font << QString(text);
        }
      }
    }
  }
  void thePointerSelectsTheCellWhoseCharacterItIsOn() {
    QFETCH(int, dpi);
    QFETCH(bool, form_font);
    QFETCH(QString, text);
    discalc::testing::WindowEnvironment environment;
    QFont font;
    QSize size;
    {
      const TForm1 form(environment.registry, dpi);
      font = form_font ? form.font() : form.MaskEdit3->font();
      size = form.MaskEdit3->size();
    }
    QWidget window;
    DateFieldEdit field(&window);
    QLineEdit other(&window);
    field.setFont(font);
    field.setGeometry(10, 10, size.width(), size.height());
    other.setGeometry(10, 20 + size.height(), 60, size.height());
    window.resize(size.width() + 20, 30 + 2 * size.height());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field.SetText(text == "*" ? WidestAndNarrowest(font) : text.toStdString());
    other.setFocus(Qt::OtherFocusReason);

    const std::vector<std::vector<bool>> boxes = DrawnBoxes(field);
    QCOMPARE(boxes.size(), std::size_t{8});
    // Each box is one run of columns, the cells from left to right, each touching the next.
    std::vector<int> first(8, -1), last(8, -1);
    for (std::size_t cell = 0; cell < 8; ++cell) {
      for (int x = 0; x < field.width(); ++x) {
        if (!boxes[cell][std::size_t(x)]) continue;
        if (first[cell] < 0) first[cell] = x;
        QVERIFY2(last[cell] < 0 || x == last[cell] + 1, qPrintable(QString("cell %1").arg(cell)));
        last[cell] = x;
      }
      QVERIFY2(first[cell] >= 0, qPrintable(QString("cell %1 not drawn").arg(cell)));
      if (cell > 0) {
        QVERIFY(first[cell] == last[cell - 1] || first[cell] == last[cell - 1] + 1);
      }
    }

    const int y = field.height() / 2;
    const auto middle = [&](int cell) {
      return QPoint((first[std::size_t(cell)] + last[std::size_t(cell)]) / 2, y);
    };
    // What the field shows selected: the first cell and the number of cells.
    const auto shown = [&] {
      if (!field.hasSelectedText()) return std::make_pair(field.cursorPosition(), 0);
      return std::make_pair(field.selectionStart(), int(field.selectedText().size()));
    };
    for (int x = 0; x < field.width(); ++x) {
      // The cells whose boxes hold the column (two where neighbours share it); before the first
      // box the first cell, past the last box 8, past the last cell.
      std::vector<int> holders;
      for (int cell = 0; cell < 8; ++cell) {
        if (boxes[std::size_t(cell)][std::size_t(x)]) holders.push_back(cell);
      }
      if (holders.empty()) holders.push_back(x < first[0] ? 0 : 8);
      const QPoint at(x, y);
      const QString where =
          QString("column %1 (cells %2 to %3)").arg(x).arg(holders.front()).arg(holders.back());

      QTest::mouseClick(&field, Qt::LeftButton, {}, at);
      const int cell = field.Model().SelStart();
      QVERIFY2(std::find(holders.begin(), holders.end(), cell) != holders.end(),
               qPrintable(where + ": a click selects cell " + QString::number(cell)));
      QCOMPARE(shown(), cell < 8 ? std::make_pair(cell, 1) : std::make_pair(8, 0));

      // A drag from the far end of the field to here, and from here to the far end: the cells
      // between, both ends included (past the last cell, up to the end).
      const int far = cell < 4 ? 7 : 0;
      const auto span =
          std::make_pair(std::min(far, std::min(cell, 7)), std::abs(far - std::min(cell, 7)) + 1);
      QTest::mousePress(&field, Qt::LeftButton, {}, middle(far));
      QTest::mouseMove(&field, at);
      QTest::mouseRelease(&field, Qt::LeftButton, {}, at);
      QVERIFY2(shown() == span, qPrintable(where + ": the end of a drag"));
      QTest::mousePress(&field, Qt::LeftButton, {}, at);
      QTest::mouseMove(&field, middle(far));
      QTest::mouseRelease(&field, Qt::LeftButton, {}, middle(far));
      QVERIFY2(shown() == span, qPrintable(where + ": the start of a drag"));

      QTest::mouseDClick(&field, Qt::LeftButton, {}, at);
      QVERIFY2(shown() == std::make_pair(0, 8), qPrintable(where + ": a double click"));
    }
  }

  void shiftTabIntoTheFieldSelectsAll() {
    Host host;
    QVERIFY(host.shown);
    host.after.setFocus(Qt::OtherFocusReason);
    Play({Qt::SHIFT | Qt::Key_Tab});
    QVERIFY(host.field.hasFocus());
    QCOMPARE(host.Shown(), std::make_pair(0, 8));
  }

  void comingBackFromAnotherWindowKeepsTheCursor() {
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.Enter());
    Play({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_5});
    QCOMPARE(host.Shown(), std::make_pair(4, 1));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!host.field.hasFocus());
    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QVERIFY(host.field.hasFocus());
    QCOMPARE(host.Shown(), std::make_pair(4, 1));
    QVERIFY(host.field.Model().Modified());
    QCOMPARE(host.field.text(), QStringLiteral("01.51.25"));
  }

  void theWidgetKeepsNoTextOfItsOwn() {
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.Enter());
    // Whatever reaches the line edit past the model is put back at once.
    host.field.QLineEdit::setText("hello");
    QCOMPARE(host.field.text(), QStringLiteral("01.01.25"));
    host.field.insert("99");
    QCOMPARE(host.field.text(), QStringLiteral("01.01.25"));
    host.field.undo();
    QCOMPARE(host.field.text(), QStringLiteral("01.01.25"));
    QVERIFY(!host.field.Model().Modified());
    QCOMPARE(host.field.Text(), std::string("01.01.25"));
  }

  void anAssignedTextIsFittedToTheTemplate_data() {
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a date") << "19.06.98"
                            << "19.06.98";
    QTest::newRow("a four-digit year") << "19.06.1998"
                                       << "19.06.98";
    QTest::newRow("short parts") << "1.6.98"
                                 << " 1. 6.98";
    QTest::newRow("nothing") << ""
                             << "  .  .  ";
    QTest::newRow("another separator") << "6/19/98"
                                       << "98.  .  ";
  }
  void anAssignedTextIsFittedToTheTemplate() {
    QFETCH(QString, assigned);
    QFETCH(QString, shown);
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.Enter());
    Play({Qt::Key_Home, Qt::Key_Delete});
    QVERIFY(host.field.Model().Modified());
    host.field.SetText(assigned.toStdString());
    QCOMPARE(host.field.text(), shown);
    // A changing assignment replaces the text as a whole.
    QVERIFY(!host.field.Model().Modified());
    QCOMPARE(QString::fromStdString(host.field.Model().SavedText()), shown);
  }

  void aNewSeparatorShowsOnlyWhenTheTextIsNextReplaced() {
    Host host;
    QVERIFY(host.shown);
    QVERIFY(host.Enter());
    discalc::RegionalSettings slash = discalc::testing::DayMonthYearSettings();
    slash.date_separator = '/';
    discalc::ScopedSettings scoped(slash);
    QCOMPARE(host.field.text(), QStringLiteral("01.01.25"));
    QCOMPARE(host.field.Text(), std::string("01/01/25"));
    // Typing keeps the cells' separators; "/" now ends the day part after its one digit, "."
    // beeps.
    BeepCounter beep_counter;
    QTestEventList keys = Keys({Qt::Key_Home});
    keys.addKeyClicks("2/.");
    Play(keys);
    QCOMPARE(host.field.text(), QStringLiteral("2 .01.25"));
    QCOMPARE(host.Shown(), std::make_pair(3, 1));
    QCOMPARE(BeepCounter::Count(), 1);
    // A paste writes the separator in force.
    QGuiApplication::clipboard()->setText("02/03/24");
    Play({Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_V});
    QCOMPARE(host.field.text(), QStringLiteral("02/03/24"));
  }

  // The dates typed and pasted as people do (tests/support/typed_dates.h), through the real
  // keyboard, mouse and clipboard into the window's maturity field.
  void aDateTypedOrPastedIsThatDate_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("row");
    for (int format = 0; format < int(std::size(discalc::testing::kTypingFormats)); ++format) {
      for (int row = 0; row < int(std::size(discalc::testing::kTypedDates)); ++row) {
        QTest::addRow("%s: %s", discalc::testing::kTypingFormats[format].short_date_format,
                      discalc::testing::kTypedDates[row].what)
            << format << row;
      }
    }
  }
  void aDateTypedOrPastedIsThatDate() {
    QFETCH(int, format);
    QFETCH(int, row);
    const discalc::testing::TypingFormat& typing = discalc::testing::kTypingFormats[format];
    const discalc::testing::TypedDate& date = discalc::testing::kTypedDates[row];
    const auto with_separator = [&](std::string_view text) {
      return QString::fromStdString(discalc::testing::WithSeparator(text, typing.separator));
    };
    discalc::testing::WindowEnvironment environment;
    environment.clock.Set({2027, 1, 4, 12, 0, 0, 0});
    discalc::RegionalSettings settings = discalc::CurrentSettings();
    settings.short_date_format = typing.short_date_format;
    settings.date_separator = typing.separator;
    const discalc::ScopedSettings scoped(settings);
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    DateFieldEdit& field = *window->MaskEdit3;
    field.SetText(with_separator("01/05/27").toStdString());
    BeepCounter beep_counter;

    using discalc::testing::Placing;
    window->MaskEdit2->setFocus(Qt::OtherFocusReason);
    switch (date.placing) {
      case Placing::kTab: Play({Qt::Key_Tab}); break;
      case Placing::kHome: Play({Qt::Key_Tab, Qt::Key_Home}); break;
      case Placing::kEnd: Play({Qt::Key_Tab, Qt::Key_End}); break;
      case Placing::kClickDay:
      case Placing::kClickYear:
      case Placing::kClickLast: {
        const int cell = date.placing == Placing::kClickDay    ? 0
                         : date.placing == Placing::kClickYear ? 6
                                                               : 7;
        QTest::mouseClick(&field, Qt::LeftButton, {}, CellCentre(field, cell));
        break;
      }
    }
    QVERIFY(field.hasFocus());
    QTestEventList keys;
    for (const QChar c : with_separator(date.typed)) {
      if (c == u'>') {
        keys.addKeyClick(Qt::Key_Right);
      } else if (c == u'^') {
        keys.addKeyClick(Qt::Key_Escape);
      } else {
        keys.addKeyClicks(QString(c));
      }
    }
    if (date.pasted) {
      QGuiApplication::clipboard()->setText(with_separator(date.pasted));
      keys.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    }
    Play(keys);

    QVERIFY(window->isVisible());
    QCOMPARE(field.text(), with_separator(date.shown));
    QCOMPARE(field.Model().SelStart(), date.sel_start);
    QCOMPARE(BeepCounter::Count(), date.beeps);
    QCOMPARE(field.Model().Modified(), date.modified);
    discalc::DateValue read = 0;
    const bool valid =
        discalc::TryParseDateText(field.Text(), discalc::CurrentSettings(), 2027, read);
    QCOMPARE(valid, date.year != 0);
    if (valid) {
      const bool day_first = typing.short_date_format[0] == 'd';
      discalc::DateValue expected = 0;
      QVERIFY(discalc::TryEncodeDate(date.year, day_first ? date.second : date.first,
                                     day_first ? date.first : date.second, expected));
      QCOMPARE(read, expected);
    }
  }

  void aScreenReaderReadsItAsAnEditField() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    for (const auto& [field, label] : {std::pair{window->MaskEdit2, QStringLiteral("Сегодня")},
                                       std::pair{window->MaskEdit3, QStringLiteral("Дата")}}) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
      QVERIFY(accessible);
      QCOMPARE(accessible->role(), QAccessible::EditableText);
      QCOMPARE(accessible->text(QAccessible::Name), label);
      QCOMPARE(accessible->text(QAccessible::Value), field->text());
      QAccessibleTextInterface* text = accessible->textInterface();
      QVERIFY(text);
      QCOMPARE(text->characterCount(), 8);
      QCOMPARE(text->text(0, 8), field->text());
    }
    // The overwrite cursor reads as a selection of one character.
    Play({Qt::Key_Home, Qt::Key_Right});
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(window->MaskEdit2)->textInterface();
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 2);
  }
};

QTEST_MAIN(DateFieldEditTest)
#include "date_field_edit_test.moc"
