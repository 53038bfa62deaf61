// SPDX-License-Identifier: MIT
// The window's keys, typed as a keyboard types them: Tab and the arrow keys move the focus,
// Enter clicks the current default button, Escape clicks Exit, Space clicks the focused button or
// toggles the focused check box.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "main_form/tform1.h"
#include "window_test_support.h"

using discalc::form::TForm1;
using discalc::testing::Control;
using discalc::testing::FocusName;
using discalc::testing::Keys;
using discalc::testing::Play;

namespace {

// Gives `name` the focus as the window would, and says whether it has it.
bool FocusOn(TForm1& window, const QString& name) {
  QWidget* control = Control(window, name);
  if (!control) return false;
  control->setFocus(Qt::OtherFocusReason);
  return FocusName() == name;
}

const QStringList kFocusable = {
    "MaskEdit2", "MaskEdit3", "RadioGroup1Item0", "Button1",   "Button2",
    "CheckBox1", "Edit1",     "MaskEdit1",        "MaskEdit4", "CheckBox2"};

}  // namespace

class KeysTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void focusMoves_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("mode_after");

    const auto tab = Qt::Key_Tab;
    const auto back = Qt::SHIFT | Qt::Key_Tab;
    QTest::newRow("Tab") << "MaskEdit2" << 0 << Keys({tab}) << "MaskEdit3" << 0;
    QTest::newRow("Tab into the group")
        << "MaskEdit3" << 0 << Keys({tab}) << "RadioGroup1Item0" << 0;
    QTest::newRow("Tab into the group reaches its checked option")
        << "MaskEdit3" << 2 << Keys({tab}) << "RadioGroup1Item2" << 2;
    QTest::newRow("Tab out of the group")
        << "RadioGroup1Item1" << 1 << Keys({tab}) << "Button1" << 1;
    QTest::newRow("nine Tabs: the last in the order")
        << "MaskEdit2" << 0 << Keys({tab, tab, tab, tab, tab, tab, tab, tab, tab}) << "CheckBox2"
        << 0;
    QTest::newRow("Tab wraps from the last to the first")
        << "CheckBox2" << 0 << Keys({tab}) << "MaskEdit2" << 0;
    QTest::newRow("ten Tabs come round")
        << "MaskEdit2" << 0 << Keys({tab, tab, tab, tab, tab, tab, tab, tab, tab, tab})
        << "MaskEdit2" << 0;
    QTest::newRow("Shift+Tab") << "MaskEdit3" << 0 << Keys({back}) << "MaskEdit2" << 0;
    QTest::newRow("Shift+Tab wraps from the first to the last")
        << "MaskEdit2" << 0 << Keys({back}) << "CheckBox2" << 0;
    QTest::newRow("Backtab") << "Edit1" << 0 << Keys({Qt::SHIFT | Qt::Key_Backtab}) << "CheckBox1"
                             << 0;
    QTest::newRow("Shift+Tab into the group")
        << "Button1" << 1 << Keys({back}) << "RadioGroup1Item1" << 1;
    QTest::newRow("Tab, Tab, Shift+Tab")
        << "Button2" << 0 << Keys({tab, tab, back}) << "CheckBox1" << 0;
    QTest::newRow("Ctrl+Tab moves nothing")
        << "Button1" << 0 << Keys({Qt::CTRL | tab}) << "Button1" << 0;
    QTest::newRow("Alt+Tab moves nothing") << "Edit1" << 0 << Keys({Qt::ALT | tab}) << "Edit1" << 0;

    QTest::newRow("Right: the next control")
        << "Button1" << 0 << Keys({Qt::Key_Right}) << "Button2" << 0;
    QTest::newRow("Down: the next control")
        << "Button2" << 0 << Keys({Qt::Key_Down}) << "CheckBox1" << 0;
    QTest::newRow("Left: the group's checked option")
        << "Button1" << 2 << Keys({Qt::Key_Left}) << "RadioGroup1Item2" << 2;
    QTest::newRow("Up: the previous control")
        << "CheckBox1" << 0 << Keys({Qt::Key_Up}) << "Button2" << 0;
    QTest::newRow("Right wraps to the first control")
        << "CheckBox2" << 0 << Keys({Qt::Key_Right}) << "MaskEdit2" << 0;
    QTest::newRow("Left from a check box into an edit field")
        << "CheckBox2" << 0 << Keys({Qt::Key_Left}) << "MaskEdit4" << 0;
    QTest::newRow("Down inside the group chooses the next option")
        << "RadioGroup1Item0" << 0 << Keys({Qt::Key_Down}) << "RadioGroup1Item1" << 1;
    QTest::newRow("Right inside the group")
        << "RadioGroup1Item1" << 1 << Keys({Qt::Key_Right}) << "RadioGroup1Item2" << 2;
    QTest::newRow("Down wraps inside the group")
        << "RadioGroup1Item2" << 2 << Keys({Qt::Key_Down}) << "RadioGroup1Item0" << 0;
    QTest::newRow("Up wraps inside the group")
        << "RadioGroup1Item0" << 0 << Keys({Qt::Key_Up}) << "RadioGroup1Item2" << 2;
    QTest::newRow("Left inside the group")
        << "RadioGroup1Item2" << 2 << Keys({Qt::Key_Left}) << "RadioGroup1Item1" << 1;
    QTest::newRow("Alt+Right moves nothing")
        << "Button1" << 0 << Keys({Qt::ALT | Qt::Key_Right}) << "Button1" << 0;
    QTest::newRow("Alt+Left moves nothing")
        << "CheckBox1" << 0 << Keys({Qt::ALT | Qt::Key_Left}) << "CheckBox1" << 0;
    QTest::newRow("Alt+Down moves nothing in the group")
        << "RadioGroup1Item0" << 0 << Keys({Qt::ALT | Qt::Key_Down}) << "RadioGroup1Item0" << 0;
    QTest::newRow("Ctrl+Right: the next control")
        << "Button1" << 0 << Keys({Qt::CTRL | Qt::Key_Right}) << "Button2" << 0;
    QTest::newRow("an edit field keeps Left")
        << "MaskEdit1" << 0 << Keys({Qt::Key_Left}) << "MaskEdit1" << 0;
    QTest::newRow("an edit field keeps Right")
        << "Edit1" << 0 << Keys({Qt::Key_Right}) << "Edit1" << 0;
    QTest::newRow("an edit field keeps Up")
        << "MaskEdit4" << 0 << Keys({Qt::Key_Up}) << "MaskEdit4" << 0;
    QTest::newRow("a date field keeps Right")
        << "MaskEdit2" << 0 << Keys({Qt::Key_Right}) << "MaskEdit2" << 0;
    QTest::newRow("a date field keeps Down")
        << "MaskEdit3" << 0 << Keys({Qt::Key_Down}) << "MaskEdit3" << 0;
  }
  void focusMoves() {
    QFETCH(QString, from);
    QFETCH(int, mode);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, to);
    QFETCH(int, mode_after);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->RadioGroup1->SetItemIndex(mode);
    QVERIFY(FocusOn(*window, from));
    Play(keys);
    QCOMPARE(FocusName(), to);
    QCOMPARE(window->RadioGroup1->ItemIndex(), mode_after);
    QVERIFY(window->isVisible());
  }

  void theDefaultFrameFollowsTheFocus() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    for (int step = 0; step < 10; ++step) {
      const QString focus = FocusName();
      QCOMPARE(window->Button2->isDefault(), focus == "Button2");
      QCOMPARE(window->Button1->isDefault(), focus != "Button2");
      QCOMPARE(window->CurrentDefault(), focus == "Button2" ? window->Button2 : window->Button1);
      Play({Qt::Key_Tab});
    }
    QCOMPARE(FocusName(), QStringLiteral("MaskEdit2"));
    // A click moves the focus, and the frame with it.
    QVERIFY(FocusOn(*window, "Button2"));
    QVERIFY(window->Button2->isDefault());
    QTest::mouseClick(window->MaskEdit1, Qt::LeftButton);
    QCOMPARE(FocusName(), QStringLiteral("MaskEdit1"));
    QVERIFY(window->Button1->isDefault());
    QVERIFY(!window->Button2->isDefault());
  }

  void enterClicksTheCurrentDefault_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked");
    for (const QString& from : kFocusable) {
      const QString clicked = from == "Button2" ? "Button2" : "Button1";
      QTest::addRow("Return in %s", qPrintable(from))
          << from << int(Qt::Key_Return) << int(Qt::NoModifier) << clicked;
    }
    QTest::newRow("keypad Enter in MaskEdit1")
        << "MaskEdit1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Button1";
    QTest::newRow("keypad Enter on Button2")
        << "Button2" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Button2";
  }
  void enterClicksTheCurrentDefault() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5");
    window->MaskEdit3->SetText("02.04.25");
    QSignalSpy calculate(window->Button1, &QPushButton::clicked);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    QVERIFY(FocusOn(*window, from));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(calculate.count(), clicked == "Button1" ? 1 : 0);
    QCOMPARE(exit.count(), clicked == "Button2" ? 1 : 0);
    if (clicked == "Button1") {
      // Calculate ran: mode 0 wrote the yield, and the window goes on.
      QCOMPARE(window->MaskEdit4->text(), QStringLiteral("  21.110"));
      QVERIFY(window->isVisible());
      QCOMPARE(FocusName(), from);
    } else {
      QVERIFY(!window->isVisible());
      QVERIFY(window->MaskEdit4->text().isEmpty());
    }
  }

  void escapeClicksExitFromEveryControl_data() {
    QTest::addColumn<QString>("from");
    for (const QString& from : kFocusable) QTest::newRow(qPrintable(from)) << from;
    QTest::newRow("RadioGroup1Item2") << "RadioGroup1Item2";
  }
  void escapeClicksExitFromEveryControl() {
    QFETCH(QString, from);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5");
    if (from == "RadioGroup1Item2") window->RadioGroup1->SetItemIndex(2);
    QSignalSpy calculate(window->Button1, &QPushButton::clicked);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    QVERIFY(FocusOn(*window, from));
    Play({Qt::Key_Escape});
    QCOMPARE(exit.count(), 1);
    QCOMPARE(calculate.count(), 0);
    QVERIFY(!window->isVisible());
  }

  void escapeInAChangedDateField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QTestEventList>("edit");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("restored");

    // The fields hold 01.01.25 and 02.01.25 and come in from the keyboard, all selected.
    QTestEventList digit;
    digit.addKeyClicks("7");
    QTest::newRow("a digit in MaskEdit3") << "MaskEdit3" << digit << "7 .  .  "
                                          << "02.01.25";
    QTest::newRow("a digit in MaskEdit2") << "MaskEdit2" << digit << "7 .  .  "
                                          << "01.01.25";
    QTestEventList typed = Keys({Qt::Key_Home});
    typed.addKeyClicks("15");
    QTest::newRow("a day typed over") << "MaskEdit3" << typed << "15.01.25"
                                      << "02.01.25";
    QTest::newRow("Delete") << "MaskEdit3" << Keys({Qt::Key_End, Qt::Key_Left, Qt::Key_Delete})
                            << "02.01.2 "
                            << "02.01.25";
    QTest::newRow("Backspace") << "MaskEdit2" << Keys({Qt::Key_End, Qt::Key_Backspace})
                               << "01.01.2 "
                               << "01.01.25";
    QTest::newRow("cut") << "MaskEdit2" << Keys({Qt::CTRL | Qt::Key_X}) << "  .  .  "
                         << "01.01.25";
  }
  void escapeInAChangedDateField() {
    QFETCH(QString, field);
    QFETCH(QTestEventList, edit);
    QFETCH(QString, edited);
    QFETCH(QString, restored);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    // Into the field from the keyboard.
    QVERIFY(FocusOn(*window, field == "MaskEdit2" ? "CheckBox2" : "MaskEdit2"));
    Play({Qt::Key_Tab});
    QCOMPARE(FocusName(), field);
    auto* date = static_cast<discalc::form::DateFieldEdit*>(Control(*window, field));
    Play(edit);
    QCOMPARE(date->text(), edited);
    QVERIFY(date->Model().Modified());

    Play({Qt::Key_Escape});
    QCOMPARE(date->text(), restored);
    QVERIFY(!date->Model().Modified());
    QCOMPARE(exit.count(), 0);
    QVERIFY(window->isVisible());
    QCOMPARE(FocusName(), field);

    Play({Qt::Key_Escape});  // the flag is clear now: Exit
    QCOMPARE(exit.count(), 1);
    QVERIFY(!window->isVisible());
  }

  void theChangedFlagOutlivesLeavingTheField() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    Play({Qt::Key_Tab});  // MaskEdit3
    QTestEventList typed = Keys({Qt::Key_Home});
    typed.addKeyClicks("3");
    Play(typed);
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("32.01.25"));
    Play({Qt::Key_Tab, Qt::SHIFT | Qt::Key_Tab});
    QCOMPARE(FocusName(), QStringLiteral("MaskEdit3"));
    QVERIFY(window->MaskEdit3->Model().Modified());
    // The saved text is the one it had when it came back in; Escape puts that back and stays.
    Play({Qt::Key_Escape});
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("32.01.25"));
    QVERIFY(!window->MaskEdit3->Model().Modified());
    QCOMPARE(exit.count(), 0);
    Play({Qt::Key_Escape});
    QCOMPARE(exit.count(), 1);
  }

  void afterAPasteEscapeReachesTheWindow() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    QGuiApplication::clipboard()->setText("15.06.25");
    Play({Qt::Key_Tab, Qt::CTRL | Qt::Key_V});
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("15.06.25"));
    QVERIFY(!window->MaskEdit3->Model().Modified());
    Play({Qt::Key_Escape});
    QCOMPARE(exit.count(), 1);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("15.06.25"));
  }

  // A maturity date typed as people type it, then Enter: the yield for that very date (today
  // 01/04/27, discount 5, on the money invested).
  void aTypedMaturityGivesItsYield_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("yield");
    const auto typed = [](QTestEventList keys, const QString& text) {
      keys.addKeyClicks(text);
      return keys;
    };
    const QTestEventList home = Keys({Qt::Key_Home});
    QTest::newRow("Home, the date with its separators") << typed(home, "02/01/27") << "02/01/27"
                                                        << "  68.609";
    QTest::newRow("Tab, the date with its separators") << typed({}, "02/01/27") << "02/01/27"
                                                       << "  68.609";
    QTest::newRow("Home, one digit a part") << typed(home, "2/1/27") << "2 /1 /27"
                                            << "  68.609";
    QTest::newRow("Home, a four-digit year") << typed(home, "02/01/2028") << "02/01/28"
                                             << "   4.888";
    QTest::newRow("Tab, the digits alone, a four-digit year") << typed({}, "02012028") << "02/01/28"
                                                              << "   4.888";
  }
  void aTypedMaturityGivesItsYield() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, yield);
    discalc::testing::WindowEnvironment environment;
    environment.clock.Set({2027, 1, 4, 12, 0, 0, 0});
    discalc::RegionalSettings settings = discalc::CurrentSettings();
    settings.short_date_format = "MM/dd/yy";
    settings.date_separator = '/';
    const discalc::ScopedSettings scoped(settings);
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QCOMPARE(window->MaskEdit2->text(), QStringLiteral("01/04/27"));
    window->MaskEdit3->SetText("01/05/27");
    window->MaskEdit1->setText("5");
    QVERIFY(FocusOn(*window, "MaskEdit2"));
    Play({Qt::Key_Tab});
    QCOMPARE(FocusName(), QStringLiteral("MaskEdit3"));
    Play(keys);
    QCOMPARE(window->MaskEdit3->text(), shown);
    Play({Qt::Key_Return});
    QCOMPARE(window->MaskEdit4->text(), yield);
  }

  // Enter, a copy or a trip to another control between the year and the next digits: those
  // digits are not typed on into the year, and the separator after a digit jumps as it always has.
  void aKeyOfTheWindowBetweenEndsTheTyping_data() {
    QTest::addColumn<QTestEventList>("between");
    QTest::newRow("Enter") << Keys({Qt::Key_Return});
    QTest::newRow("Ctrl+C") << Keys({Qt::CTRL | Qt::Key_C});
    QTest::newRow("F5") << Keys({Qt::Key_F5});
  }
  void aKeyOfTheWindowBetweenEndsTheTyping() {
    QFETCH(QTestEventList, between);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5");
    QVERIFY(FocusOn(*window, "MaskEdit2"));
    Play({Qt::Key_Tab});
    QTestEventList keys = Keys({Qt::Key_Home});
    keys.addKeyClicks("02.04.20");
    Play(keys);
    Play(between);
    QTestEventList more;
    more.addKeyClicks("25");
    Play(more);
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("02.04.20"));
    Play({Qt::Key_Home, Qt::Key_2});
    Play(between);
    Play({Qt::Key_Period});
    QCOMPARE(window->MaskEdit3->text(), QStringLiteral("22.04.20"));
    QCOMPARE(window->MaskEdit3->Model().SelStart(), 3);
  }

  void enterAndEscapeWithAModifierClickNothing_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifier");
    const QList<std::pair<const char*, Qt::KeyboardModifier>> modifiers = {
        {"Shift", Qt::ShiftModifier}, {"Ctrl", Qt::ControlModifier}, {"Alt", Qt::AltModifier}};
    const QList<std::pair<const char*, Qt::Key>> keys = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (const QString from : {"MaskEdit1", "MaskEdit2", "Button1", "Button2", "CheckBox2"}) {
      for (const auto& [modifier_name, modifier] : modifiers) {
        for (const auto& [key_name, key] : keys) {
          QTest::addRow("%s+%s in %s", modifier_name, key_name, qPrintable(from))
              << from << int(key) << int(modifier);
        }
      }
    }
  }
  void enterAndEscapeWithAModifierClickNothing() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifier);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5");
    QSignalSpy calculate(window->Button1, &QPushButton::clicked);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);
    QVERIFY(FocusOn(*window, from));
    const QStringList before = discalc::testing::Snapshot(*window);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key), Qt::KeyboardModifier(modifier));
    QCOMPARE(calculate.count(), 0);
    QCOMPARE(exit.count(), 0);
    QCOMPARE(discalc::testing::Snapshot(*window), before);
  }

  void spaceClicksButtonsAndTogglesCheckBoxes() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5");
    window->MaskEdit3->SetText("02.04.25");
    QSignalSpy calculate(window->Button1, &QPushButton::clicked);
    QSignalSpy exit(window->Button2, &QPushButton::clicked);

    QVERIFY(FocusOn(*window, "Button1"));
    Play({Qt::Key_Space});
    QCOMPARE(calculate.count(), 1);
    QCOMPARE(window->MaskEdit4->text(), QStringLiteral("  21.110"));

    // CheckBox2: the reckoning; the next calculation takes the face value.
    QVERIFY(FocusOn(*window, "CheckBox2"));
    Play({Qt::Key_Space});
    QVERIFY(!window->CheckBox2->isChecked());
    Play({Qt::Key_Return});
    QCOMPARE(window->MaskEdit4->text(), QStringLiteral("  20.055"));

    // CheckBox1: Always on Top, through CheckBox1Click.
    QVERIFY(FocusOn(*window, "CheckBox1"));
    Play({Qt::Key_Space});
    QVERIFY(!window->CheckBox1->isChecked());
    QCOMPARE(window->FormStyle(), discalc::form::fsNormal);
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    Play({Qt::Key_Space});
    QVERIFY(window->CheckBox1->isChecked());
    QCOMPARE(window->FormStyle(), discalc::form::fsStayOnTop);
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(FocusName(), QStringLiteral("CheckBox1"));

    QCOMPARE(exit.count(), 0);
    QVERIFY(FocusOn(*window, "Button2"));
    Play({Qt::Key_Space});
    QCOMPARE(exit.count(), 1);
    QVERIFY(!window->isVisible());
  }

  void enteringAnEditFieldFromTheKeyboardSelectsItsText_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("field");
    QTest::newRow("Tab into Edit1") << "CheckBox1" << Keys({Qt::Key_Tab}) << "Edit1";
    QTest::newRow("Tab into MaskEdit1") << "Edit1" << Keys({Qt::Key_Tab}) << "MaskEdit1";
    QTest::newRow("Shift+Tab into MaskEdit4")
        << "CheckBox2" << Keys({Qt::SHIFT | Qt::Key_Tab}) << "MaskEdit4";
    QTest::newRow("Right into Edit1") << "CheckBox1" << Keys({Qt::Key_Right}) << "Edit1";
    QTest::newRow("Tab into MaskEdit3") << "MaskEdit2" << Keys({Qt::Key_Tab}) << "MaskEdit3";
    QTest::newRow("Tab wrapping into MaskEdit2")
        << "CheckBox2" << Keys({Qt::Key_Tab}) << "MaskEdit2";
    QTest::newRow("Up into MaskEdit4") << "CheckBox2" << Keys({Qt::Key_Up}) << "MaskEdit4";
    QTest::newRow("Right wrapping into MaskEdit2")
        << "CheckBox2" << Keys({Qt::Key_Right}) << "MaskEdit2";
  }
  void enteringAnEditFieldFromTheKeyboardSelectsItsText() {
    QFETCH(QString, from);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, field);
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    window->MaskEdit1->setText("5,5");
    window->MaskEdit4->setText("20");
    auto* edit = qobject_cast<QLineEdit*>(Control(*window, field));
    QVERIFY(edit);
    // The caret is elsewhere before.
    edit->setCursorPosition(1);
    QVERIFY(FocusOn(*window, from));
    Play(keys);
    QCOMPARE(FocusName(), field);
    QVERIFY(!edit->text().isEmpty());
    QCOMPARE(edit->selectedText(), edit->text());
  }
};

QTEST_MAIN(KeysTest)
#include "keys_test.moc"
