// SPDX-License-Identifier: MIT
// The real window, TForm1, on Qt's offscreen platform under any sequence of key presses, typed
// characters, mouse clicks and drags, clipboard pastes, focus changes, window switches and
// rewrites of the user registry file.
//
// One QApplication serves the whole run; every input gets a fresh window over a memory registry
// (sDecimal ","), the day-month-year settings ("dd.MM.yy", ".", ",") and a fixed clock. An Exit
// (Escape, Enter on Button2, a click on Button2) hides the window and ends the input. Error boxes
// and context menus are answered at once by a zero timer, never by a person: a box with its OK
// button, a menu with the item the input chose last (or closed).
//
// Input: the first byte chooses how the window starts, shown and active with its first activation
// done: bit 0 set, the clock at 31 December 2099 (tomorrow is "01.01.00"), else at 1 January 2025;
// both at noon; bit 1 set, laid out for 96 pixels per inch, else 120. Then one event after
// another:
//   k<key><mods>     a key of the key table (index modulo its size) with modifiers: bit 0 Shift,
//                    bit 1 Ctrl, bit 2 Alt, bit 3 keypad; for the menu key, bits 4-7 the item
//   u<b1><b2><b3>    the character U+b1b2b3 (modulo 0x110000; surrogates as U+FFFD) typed
//   c<ctl><x><y><m>  the mouse on control ctl (modulo the control list) at x/256, y/256 of its
//                    width and height; m: bits 0-1 the button (0, 1 left, 2 right, 3 middle),
//                    bits 2-4 Shift, Ctrl, Alt, bits 5-6 the action (0 click, 1 double click,
//                    2 drag to a second point <x2><y2>, 3 press here and release at <x2><y2>)
//   v<m><text>       the clipboard set to the text (ended as FuzzInput::Text ends it: by "\" and
//                    one more byte; m bit 0: as UTF-8, else Latin-1), then m bits 1-2: 0 Ctrl+V,
//                    1 Shift+Insert, 2 no paste, 3 the menu key and the menu's Paste item
//   f<ctl><reason>   the focus set on a control that takes it (reason: Tab, Backtab, Mouse,
//                    Shortcut, Other)
//   w<b>             b % 3: another application's window activated, the calculator activated
//                    again, the other window closed
//   s<m>...          the user registry file rewritten and the settings renewed: m % 4 = 0 any
//                    bytes (a Text), 1 a well-formed file with sDecimal <c>, sDate <c> and
//                    sShortDate <Text>, 2 one with sDate <c> alone, 3 the file removed
//   M<b>             the item chosen in the next context menu (b modulo its items plus one; the
//                    last choice closes it); right clicks take one such byte too
//   h<b><r>          the history window: b % 6: 0 opened (Ctrl+H's action), 1 its selection
//                    copied, 2 cleared (the question answered Yes when r is odd), 3 exported to
//                    a file, 4 closed, 5 row r selected
//   p<b><d1><d2>     the date picker: b % 4: 0 opened on MaskEdit2, 1 on MaskEdit3, 2 the day
//                    d1 d2 days (signed) from the one shown chosen, 3 closed with Escape; an
//                    open calendar is closed before another opens, as the click that reaches
//                    the other field closes it
//   x                the result copied (the menu's "copy the result")
//   Q<b>...          the market quote: b % 4: 0 opened (Ctrl+Shift+M's action), 1 its rate set to
//                    a Text, 2 Apply (which types the discount into MaskEdit1), 3 closed
//   any other byte   typed as its Latin-1 character (digits, '.', ',', '/', '-', ' ', ...)
//
// Checked after every event: no sanitizer finding, no hang, no exit but Exit; the x87 control
// word as before and no unmasked fault flag pending; the keyboard focus on a control that is
// shown; in each date field the line edit shows
// exactly the model's eight cells, the digit cells digits or blanks but for what an assignment
// put there, the separator cells changed only to the separator in force and only by an
// assignment or a paste, the text read eight characters with the separator in force, and the line
// edit's selection the model's while the field has the focus; a field changes only as the user's
// action or a handler may change it; RadioGroup1 has a mode; the window stays on top exactly while
// CheckBox1 is checked; the only modal windows are an error box, opened only by Calculate, and the
// history's question and file dialog, answered at once; the history holds at most a row per
// calculation since it was last cleared and no more than its bound; no figures are shown once a
// field has changed after the calculation that gave them; the window
// is hidden only by Exit, and always by it. Keys that reach a control of the active window are
// routed as the window routes them: Escape exits unless a date field has something to restore, or
// the discount field the text it had before the market quote's Apply (then it restores), Enter runs
// Calculate, or Exit from Button2, and with Shift, Ctrl or Alt neither key clicks a button.
// DISCALC_FUZZ_VERBOSE=1 prints every event with the fields after it, for whoever writes seeds.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/extended.h"
#include "convert/regional_settings.h"
#include "convert/regional_settings_source.h"
#include "fuzz/fuzz_support.h"
#include "main_form/date_picker.h"
#include "main_form/form_extras.h"
#include "main_form/history_window.h"
#include "main_form/quote_window.h"
#include "main_form/result_tooltips.h"
#include "main_form/tform1.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "tests/support/day_month_year.h"

namespace {

using discalc::DateField;
using discalc::form::DateFieldEdit;
using discalc::form::FormExtras;
using discalc::form::TForm1;
using discalc::fuzz::Check;
using discalc::fuzz::FuzzInput;
using discalc::fuzz::Violation;

// At most this many events per input: a long input stays a matter of milliseconds.
constexpr int kMaxEvents = 512;

// The menu choice that takes the menu's Paste item.
constexpr int kPasteItem = -1;

struct KeyEntry {
  Qt::Key key;
  char text;  // what the key types without modifiers, 0 for none
};

constexpr std::array<KeyEntry, 62> kKeys = {{
    {Qt::Key_0, '0'},         {Qt::Key_1, '1'},       {Qt::Key_2, '2'},
    {Qt::Key_3, '3'},         {Qt::Key_4, '4'},       {Qt::Key_5, '5'},
    {Qt::Key_6, '6'},         {Qt::Key_7, '7'},       {Qt::Key_8, '8'},
    {Qt::Key_9, '9'},         {Qt::Key_Period, '.'},  {Qt::Key_Comma, ','},
    {Qt::Key_Slash, '/'},     {Qt::Key_Minus, '-'},   {Qt::Key_Space, ' '},
    {Qt::Key_Tab, '\t'},      {Qt::Key_Backtab, 0},   {Qt::Key_Return, '\r'},
    {Qt::Key_Enter, '\r'},    {Qt::Key_Escape, 0x1B}, {Qt::Key_Left, 0},
    {Qt::Key_Right, 0},       {Qt::Key_Up, 0},        {Qt::Key_Down, 0},
    {Qt::Key_Home, 0},        {Qt::Key_End, 0},       {Qt::Key_Backspace, '\b'},
    {Qt::Key_Delete, 0x7F},   {Qt::Key_Insert, 0},    {Qt::Key_PageUp, 0},
    {Qt::Key_PageDown, 0},    {Qt::Key_Menu, 0},      {Qt::Key_F10, 0},
    {Qt::Key_F4, 0},          {Qt::Key_A, 'a'},       {Qt::Key_B, 'b'},
    {Qt::Key_C, 'c'},         {Qt::Key_D, 'd'},       {Qt::Key_E, 'e'},
    {Qt::Key_F, 'f'},         {Qt::Key_G, 'g'},       {Qt::Key_H, 'h'},
    {Qt::Key_I, 'i'},         {Qt::Key_J, 'j'},       {Qt::Key_K, 'k'},
    {Qt::Key_L, 'l'},         {Qt::Key_M, 'm'},       {Qt::Key_N, 'n'},
    {Qt::Key_O, 'o'},         {Qt::Key_P, 'p'},       {Qt::Key_Q, 'q'},
    {Qt::Key_R, 'r'},         {Qt::Key_S, 's'},       {Qt::Key_T, 't'},
    {Qt::Key_U, 'u'},         {Qt::Key_V, 'v'},       {Qt::Key_W, 'w'},
    {Qt::Key_X, 'x'},         {Qt::Key_Y, 'y'},       {Qt::Key_Z, 'z'},
    {Qt::Key_Semicolon, ';'}, {Qt::Key_Equal, '='},
}};

constexpr std::array<Qt::FocusReason, 5> kFocusReasons = {
    Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::MouseFocusReason, Qt::ShortcutFocusReason,
    Qt::OtherFocusReason};

// What lives for the whole run.
struct Run {
  QApplication* app = nullptr;
  QWidget* other = nullptr;  // another application's window
  QTimer* answer = nullptr;  // answers error boxes and menus
  std::filesystem::path config_home;
  std::filesystem::path registry_file;
  std::filesystem::path history_file;
  discalc::platform::MemoryRegistry registry;
  discalc::platform::FixedClock clock{{2025, 1, 1, 12, 0, 0, 0}};  // set for each input
  std::uint16_t control_word = 0;
  bool verbose = false;

  // Of the input being played.
  bool playing = false;
  bool other_active = false;  // the input last activated the other window
  int menu_choice = 255;
  int boxes = 0;  // error boxes answered
  int menus = 0;  // context menus answered
  bool answering = false;
  bool clear_yes = false;  // the answer to the history's question
  int history_asked = 0;   // questions and file dialogs answered
};

Run* run = nullptr;

void AnswerMenu(QMenu* menu) {
  std::vector<QAction*> items;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
      items.push_back(action);
    }
  }
  ++run->menus;
  if (run->menu_choice == kPasteItem) {
    for (QAction* item : items) {
      if (item->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste"))) {
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
        break;
      }
    }
    if (menu->isVisible()) menu->close();
    return;
  }
  const auto choice = static_cast<std::size_t>(run->menu_choice) % (items.size() + 1);
  if (choice == items.size()) {
    QTest::keyClick(menu, Qt::Key_Escape);
  } else {
    menu->setActiveAction(items[choice]);
    QTest::keyClick(menu, Qt::Key_Return);
  }
  if (menu->isVisible()) menu->close();
}

void AnswerBox(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  // The history's own dialogs: its question, and the file dialog of its export (cancelled).
  if (box && box->objectName() == QLatin1String("HistoryClearQuestion")) {
    ++run->history_asked;
    box->button(run->clear_yes ? QMessageBox::Yes : QMessageBox::No)->click();
    return;
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    ++run->history_asked;
    files->reject();
    return;
  }
  if (!box || box->objectName() != QLatin1String("ErrorBox")) {
    Violation(
        "a modal window that is not the error box",
        modal->metaObject()->className() + std::string(" ") + modal->objectName().toStdString());
  }
  Check(!box->text().isEmpty(), "an error box without a text");
  Check(qobject_cast<TForm1*>(box->parentWidget()) != nullptr,
        "an error box not owned by the window", box->text().toStdString());
  ++run->boxes;
  if (run->verbose) std::fprintf(stderr, "    error box: %s\n", box->text().toUtf8().constData());
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->reject();
  }
}

void Answer() {
  if (run->answering) return;
  run->answering = true;
  // A menu waiting under a calendar that opened over it (the menu's own item opens one once the
  // menu's loop runs again) would wait for ever: the calendar goes first.
  bool menu_waiting = false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(widget) && widget->isVisible()) menu_waiting = true;
  }
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    AnswerMenu(menu);
  } else if (QWidget* popup = QApplication::activePopupWidget();
             popup && (menu_waiting || !popup->objectName().endsWith(QLatin1String("Picker")))) {
    popup->close();  // the date pickers' calendars stay open for the input's keys
  }
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
    AnswerBox(modal);
  }
  run->answering = false;
}

void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg || run == nullptr || run->verbose) {
    std::fprintf(stderr, "qt: %s\n", message.toLocal8Bit().constData());
  }
}

void EndedOutsideExit() {
  if (run && run->playing) {
    std::fprintf(stderr, "\ninvariant broken: the process ended while the window was in use\n");
    std::fflush(stderr);
    std::abort();
  }
}

void SetUp() {
  if (run) return;
  run = new Run;
  run->verbose = std::getenv("DISCALC_FUZZ_VERBOSE") != nullptr;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The environment's locale is read at every renewal of the settings: always the same one.
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string folder = (std::filesystem::temp_directory_path() / "discalc-window-fuzz-XXXXXX");
  if (!mkdtemp(folder.data())) Violation("no temporary folder for the user registry file");
  run->config_home = folder;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::filesystem::create_directories(run->config_home / "discalc");
  run->registry_file = run->config_home / "discalc" / "user.reg";
  run->history_file = run->config_home / "state" / "discalc" / "history.csv";
  std::atexit([] {
    EndedOutsideExit();
    std::error_code ignored;
    std::filesystem::remove_all(run->config_home, ignored);
  });
  if (!run->verbose) std::cerr.rdbuf(nullptr);  // the registry file's complaints
  qInstallMessageHandler(DropQtMessages);

  static int argc = 1;
  static char name[] = "window_events_fuzz";
  static char* argv[] = {name, nullptr};
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  run->app = new QApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("discalc"));
  // The harness sees Exit as the window hidden; no quit is posted behind it.
  QApplication::setQuitOnLastWindowClosed(false);

  run->other = new QWidget;
  run->other->setObjectName(QStringLiteral("OtherApplication"));
  run->other->setGeometry(40, 40, 200, 80);
  (new QLineEdit(run->other))->setGeometry(10, 10, 150, 24);

  run->answer = new QTimer;
  QObject::connect(run->answer, &QTimer::timeout, [] { Answer(); });
  run->answer->start(0);

  run->registry.SetValue("Control Panel\\International", "sDecimal",
                         discalc::platform::RegValue::String(","));
  discalc::platform::SetProgramClock(&run->clock);
  run->control_word = discalc::ext::ControlWord();
}

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

void Activate(QWidget* window) {
  window->activateWindow();
  for (int i = 0; i < 20 && QApplication::activeWindow() != window; ++i) Settle();
  // After a calendar opened from a context menu closes, the offscreen platform keeps the window
  // as its focus window but tells no window active, and asks for no activation of a window it
  // has as the focus window already: the keyboard focus stays on the closed calendar, while the
  // keys reach the window's own focus widget. A window manager gives the window the focus again
  // (as X11 does), and with it the keyboard to the control that had it.
  if (QApplication::activeWindow() != window &&
      QGuiApplication::focusWindow() == window->windowHandle()) {
    QApplication::setActiveWindow(window);
    Settle();
  }
}

// The state of the window that the checks compare before and after an event.
struct Snapshot {
  std::string date_shown[2];
  bool date_modified[2] = {false, false};
  std::string date_saved[2];
  QString plain[3];  // Edit1, MaskEdit1, MaskEdit4
  QWidget* focus = nullptr;
  bool activated = false;
  bool popup = false;  // a menu or a calendar is open: it takes the keys
  // What Escape in MaskEdit1 would put back after the market quote's Apply.
  std::optional<QString> discount_restore;
};

std::array<DateFieldEdit*, 2> DateFields(const TForm1& form) {
  return {form.MaskEdit2, form.MaskEdit3};
}
std::array<QLineEdit*, 3> PlainFields(const TForm1& form) {
  return {form.Edit1, form.MaskEdit1, form.MaskEdit4};
}

Snapshot Take(const TForm1& form) {
  Snapshot s;
  const auto dates = DateFields(form);
  for (std::size_t i = 0; i < 2; ++i) {
    s.date_shown[i] = dates[i]->Model().Shown();
    s.date_modified[i] = dates[i]->Model().Modified();
    s.date_saved[i] = dates[i]->Model().SavedText();
  }
  const auto plain = PlainFields(form);
  for (std::size_t i = 0; i < 3; ++i) s.plain[i] = plain[i]->text();
  s.focus = QApplication::focusWidget();
  s.activated = form.Activated();
  s.popup = QApplication::activePopupWidget() != nullptr;
  return s;
}

// What happened in one event, besides what the snapshots show.
struct EventLog {
  std::string name;
  bool may_write_separators = false;  // a paste may have run, or a menu item
  int button1 = 0, button2 = 0;       // clicks, counted after the window's own handler
  int mode_at_button1 = -1;
  int boxes = 0;
  int menus = 0;
  QWidget* mouse_target = nullptr;
  QWidget* picker_field = nullptr;  // the date field whose calendar was open, or opened
};

bool IsDigitOrBlank(char c) { return (c >= '0' && c <= '9') || c == ' '; }

// `assigned`: a handler may have assigned the field's text in this event; `pasted`: the user may
// have pasted into it.
void CheckDateField(const DateFieldEdit* edit, const std::string& before, bool assigned,
                    bool pasted, const EventLog& log) {
  const DateField& model = edit->Model();
  const std::string& shown = model.Shown();
  const std::string where = edit->objectName().toStdString() + " after " + log.name;
  Check(shown.size() == 8, "a date field that does not show eight cells", where);
  Check(edit->text() == QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())),
        "a date field's line edit showing other than its cells",
        where + ": " + edit->text().toStdString() + " / " + shown);
  const char separator = discalc::LocaleDateSeparator();
  const std::string text = edit->Text();
  Check(text.size() == 8 && text[2] == separator && text[5] == separator,
        "a date field's text without the separator in force", where + ": " + text);
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == 2 || i == 5) {
      if (shown[i] != before[i]) {
        Check(assigned || pasted,
              "a separator cell written by an event that neither assigns nor pastes",
              where + ": " + before + " -> " + shown);
        Check(shown[i] == separator, "a separator cell written with another separator",
              where + ": " + before + " -> " + shown);
      }
    } else {
      // Typing and pasting leave digits or blanks. An assignment fits its text into the template
      // unchecked: a short date format with names or other letters ("dd-MMM-yy" gives "07-Apr-25",
      // shown as "07-pr-25") puts them into the digit cells, where they stay until overwritten.
      Check(IsDigitOrBlank(shown[i]) || shown[i] == before[i] || assigned,
            "a digit cell given other than a digit or a blank by the user",
            where + ": " + before + " -> " + shown);
      Check(text[i] == shown[i], "a digit cell read otherwise than shown", where + ": " + text);
    }
  }
  Check(model.SavedText().size() == 8, "a saved text that is not eight cells", where);
  const int start = model.SelStart();
  const int length = model.SelLength();
  Check(start >= 0 && length >= 0 && start + length <= 8, "a selection outside the field", where);
  if (edit->hasFocus() && !QApplication::activePopupWidget()) {
    const bool same = length > 0
                          ? edit->selectionStart() == start && edit->selectedText().size() == length
                          : !edit->hasSelectedText() && edit->cursorPosition() == start;
    Check(same, "a date field's line edit selecting other than its model",
          where + ": model " + std::to_string(start) + "+" + std::to_string(length) +
              ", line edit " + std::to_string(edit->selectionStart()) + "+" +
              std::to_string(edit->selectedText().size()) + " cursor " +
              std::to_string(edit->cursorPosition()));
  }
}

std::string Fitted(const std::string& text) {
  DateField field;
  field.SetText(text);
  return field.Shown();
}

void CheckWindow(const TForm1& form, const Snapshot& before, const EventLog& log) {
  const Snapshot after = Take(form);
  const auto user_may_change = [&](const QWidget* field) {
    return field == before.focus || field == after.focus || field == log.mouse_target ||
           field == log.picker_field;
  };
  const bool first_activation = !before.activated && after.activated;
  Check(before.activated <= after.activated, "the first activation undone", log.name);

  const auto dates = DateFields(form);
  for (std::size_t i = 0; i < 2; ++i) {
    // Calculate writes the maturity date in its date mode only; today's date never.
    const bool by_handler =
        first_activation || (i == 1 && log.button1 > 0 && log.mode_at_button1 == 2);
    CheckDateField(dates[i], before.date_shown[i], by_handler,
                   user_may_change(dates[i]) && log.may_write_separators, log);
    if (dates[i]->Model().Shown() != before.date_shown[i]) {
      Check(by_handler || user_may_change(dates[i]),
            "a date field changed where neither the user nor a handler changes it",
            dates[i]->objectName().toStdString() + " after " + log.name);
    }
  }
  const auto plain = PlainFields(form);
  for (std::size_t i = 0; i < 3; ++i) {
    // Edit1 is written by the first activation; MaskEdit1 and MaskEdit4 by every calculation.
    const bool by_handler = i == 0 ? first_activation : log.button1 > 0;
    if (plain[i]->text() != before.plain[i]) {
      Check(by_handler || user_may_change(plain[i]),
            "a field changed where neither the user nor a handler changes it",
            plain[i]->objectName().toStdString() + " after " + log.name);
    }
  }
  if (first_activation && log.button1 == 0) {
    const std::string today = discalc::FormatDateText(discalc::CurrentDate());
    const std::string tomorrow = discalc::FormatDateText(discalc::CurrentDate() + 1);
    Check(dates[0]->Model().Shown() == Fitted(today) || user_may_change(dates[0]),
          "the first activation did not show today", dates[0]->Model().Shown());
    Check(dates[1]->Model().Shown() == Fitted(tomorrow) || user_may_change(dates[1]),
          "the first activation did not show tomorrow", dates[1]->Model().Shown());
    Check(form.Edit1->text() == QLatin1String("3") || user_may_change(form.Edit1),
          "the first activation did not set the decimal places", log.name);
  }

  const int mode = form.RadioGroup1->ItemIndex();
  Check(mode >= 0 && mode <= 2, "no mode chosen", log.name);
  const bool on_top = form.CheckBox1->isChecked();
  Check(form.FormStyle() == (on_top ? discalc::form::fsStayOnTop : discalc::form::fsNormal),
        "the window's style not as CheckBox1 says", log.name);
  Check(static_cast<bool>(form.windowFlags() & Qt::WindowStaysOnTopHint) == on_top,
        "the window kept on top otherwise than CheckBox1 says", log.name);
  Check(log.boxes == 0 || log.button1 > 0, "an error box opened without a calculation", log.name);
  Check(log.boxes <= log.button1, "more error boxes than calculations", log.name);
}

// The control list for the mouse and the focus: the sixteen controls, the three options, and the
// window itself.
std::vector<QWidget*> Controls(TForm1& form) {
  std::vector<QWidget*> controls = {
      form.Label1,    form.Label2,    form.Label3,      form.Label4,   form.Label5,  form.Label6,
      form.MaskEdit2, form.MaskEdit3, form.RadioGroup1, form.Button1,  form.Button2, form.CheckBox1,
      form.Edit1,     form.MaskEdit1, form.MaskEdit4,   form.CheckBox2};
  for (QRadioButton* option : form.RadioGroup1->Buttons()) controls.push_back(option);
  controls.push_back(&form);
  return controls;
}

QString Character(char32_t code) {
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
  return QString::fromUcs4(&code, 1);
}

// The key code that a keyboard gives with a character.
Qt::Key KeyOf(const QString& text) {
  if (text.isEmpty()) return Qt::Key_unknown;
  const char32_t c = text.toUcs4().value(0);
  if (c < 0x20 || c == 0x7F) return Qt::Key_unknown;
  return static_cast<Qt::Key>(QChar::toUpper(c));
}

bool IsPasteKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent probe(QEvent::KeyPress, key, modifiers);
  return probe.matches(QKeySequence::Paste);
}

// A key press and release for the window that has the keyboard focus; nothing when none has.
// The menu key also asks the focused control for its context menu at the caret, as the X11
// platform does (Qt's own key handling leaves that to the platform).
void Key(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
  // An open calendar has the keyboard to itself, as a popup grabs it on X11.
  QPointer<QWindow> window = QGuiApplication::focusWindow();
  if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->windowHandle()) {
    window = popup->windowHandle();
  }
  if (!window) return;
  QTest::sendKeyEvent(QTest::Press, window, key, text, modifiers);
  if (key == Qt::Key_Menu && modifiers == Qt::NoModifier) {
    if (QPointer<QWidget> focus = QApplication::focusWidget()) {
      const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), modifiers);
      QCoreApplication::sendEvent(focus, &menu);
    }
  }
  if (window) QTest::sendKeyEvent(QTest::Release, window, key, text, modifiers);
}

QString KeyText(const KeyEntry& entry, Qt::KeyboardModifiers modifiers) {
  if (entry.text == 0) return {};
  char c = entry.text;
  if (c >= 'a' && c <= 'z') {
    if (modifiers & Qt::ControlModifier) return QString(QChar(c & 0x1F));
    if (modifiers & Qt::ShiftModifier) c = static_cast<char>(c - 'a' + 'A');
  }
  return QString(QLatin1Char(c));
}

// Whether the key was one that the window routes, and what the routing must have done.
void CheckRouting(const TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers,
                  const Snapshot& before, const EventLog& log) {
  QWidget* focus = before.focus;
  if (!focus || focus->window() != &form || QApplication::activeWindow() != &form) return;
  if (before.popup) return;  // the open calendar (or menu) has the keys, not the focused control
  const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  if (key == Qt::Key_Escape) {
    const auto* date = qobject_cast<const DateFieldEdit*>(focus);
    const std::size_t i = date == form.MaskEdit2 ? 0 : 1;
    if (date && before.date_modified[i]) {
      Check(log.button2 == 0 && form.isVisible(), "Escape ended the program over a change to undo",
            log.name);
      Check(date->Model().Shown() == before.date_saved[i] && !date->Model().Modified(),
            "Escape did not restore the date field's saved text", log.name);
    } else if (plain && focus == form.MaskEdit1 && before.discount_restore) {
      Check(log.button2 == 0 && form.isVisible(), "Escape ended the program over a quote to undo",
            log.name);
      Check(form.MaskEdit1->text() == *before.discount_restore && !form.MaskEdit1->isModified(),
            "Escape did not put back the discount field's text from before the quote", log.name);
    } else if (plain) {
      Check(log.button2 == 1, "Escape did not click Exit", log.name);
    } else {
      Check(log.button1 == 0 && log.button2 == 0, "Escape with a modifier clicked a button",
            log.name);
    }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (!plain) {
      Check(log.button1 == 0 && log.button2 == 0, "Enter with a modifier clicked a button",
            log.name);
    } else if (focus == form.Button2) {
      Check(log.button2 == 1 && log.button1 == 0, "Enter on Button2 did not click Exit alone",
            log.name);
    } else {
      Check(log.button1 == 1 && log.button2 == 0, "Enter did not click Calculate alone", log.name);
    }
  }
}

void Verbose(const TForm1& form, const EventLog& log) {
  if (!run->verbose) return;
  QWidget* focus = QApplication::focusWidget();
  const QWidget* popup = QApplication::activePopupWidget();
  std::fprintf(stderr, "  %-24s 2\"%s\" 3\"%s\" e1\"%s\" m1\"%s\" m4\"%s\" focus %s%s%s%s%s%s\n",
               discalc::fuzz::Printable(log.name).c_str(), form.MaskEdit2->Model().Shown().c_str(),
               form.MaskEdit3->Model().Shown().c_str(), form.Edit1->text().toUtf8().constData(),
               form.MaskEdit1->text().toUtf8().constData(),
               form.MaskEdit4->text().toUtf8().constData(),
               focus ? focus->objectName().toUtf8().constData() : "-", log.boxes ? " box" : "",
               log.menus ? " menu" : "", form.isVisible() ? "" : " closed", popup ? " popup " : "",
               popup ? popup->objectName().toUtf8().constData() : "");
}

std::string RegistryString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    if (c == '\n' || c == '\r') continue;
    quoted.push_back(c);
  }
  return quoted + "\"";
}

void RewriteSettings(FuzzInput& in, EventLog& log) {
  const int mode = in.Byte() % 4;
  std::string contents;
  const std::string header =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Control Panel\\International]\r\n";
  switch (mode) {
    case 0: contents = in.Text(4096); break;
    case 1: {
      const char decimal = in.Char();
      const char date = in.Char();
      const std::string format = in.Text(64);
      contents = header + "\"sDecimal\"=" + RegistryString(std::string(1, decimal)) + "\r\n" +
                 "\"sDate\"=" + RegistryString(std::string(1, date)) + "\r\n" +
                 "\"sShortDate\"=" + RegistryString(format) + "\r\n";
      break;
    }
    case 2:
      contents = header + "\"sDate\"=" + RegistryString(std::string(1, in.Char())) + "\r\n";
      break;
    default: break;
  }
  std::error_code ignored;
  if (mode == 3) {
    std::filesystem::remove(run->registry_file, ignored);
  } else {
    std::ofstream(run->registry_file, std::ios::binary | std::ios::trunc) << contents;
  }
  log.name = "settings " + std::to_string(mode) + " " + contents.substr(0, 40);
  try {
    discalc::RenewRegionalSettings();
  } catch (const std::exception& failure) {
    Violation("the settings could not be renewed", failure.what());
  }
}

// A point of `widget` at x/256 and y/256 of its width and height, in the window's coordinates.
QPoint PointIn(const TForm1& form, const QWidget* widget, FuzzInput& in) {
  const int x = widget->width() * in.Byte() / 256;
  const int y = widget->height() * in.Byte() / 256;
  return widget->mapTo(&form, QPoint(x, y));
}

void Mouse(TForm1& form, FuzzInput& in, EventLog& log) {
  const std::vector<QWidget*> controls = Controls(form);
  QWidget* target = controls[in.Byte() % controls.size()];
  const QPoint at = PointIn(form, target, in);
  const std::uint8_t m = in.Byte();
  static constexpr std::array<Qt::MouseButton, 4> kButtons = {Qt::LeftButton, Qt::LeftButton,
                                                              Qt::RightButton, Qt::MiddleButton};
  const Qt::MouseButton button = kButtons[m & 3];
  Qt::KeyboardModifiers modifiers;
  if (m & 4) modifiers |= Qt::ShiftModifier;
  if (m & 8) modifiers |= Qt::ControlModifier;
  if (m & 16) modifiers |= Qt::AltModifier;
  const int action = (m >> 5) & 3;
  QPoint to = at;
  if (action >= 2) to = PointIn(form, target, in);
  if (button == Qt::RightButton) run->menu_choice = in.Byte();
  log.name = "mouse " + target->objectName().toStdString() + " " + std::to_string(at.x()) + "," +
             std::to_string(at.y()) + " button " + std::to_string(m & 3) + " action " +
             std::to_string(action);
  log.mouse_target = target;
  // A right click opens a menu that can paste; a middle click pastes the selection.
  log.may_write_separators = button != Qt::LeftButton;

  // As a window manager does, a click on an inactive window activates it first.
  if (QApplication::activeWindow() != &form && !QApplication::activeModalWidget()) {
    Activate(&form);
    run->other_active = false;
  }
  // While a calendar is open it has the mouse and the keyboard to itself (a popup grabs both);
  // the offscreen platform would hand the click to the window beneath, so none is made.
  if (QApplication::activePopupWidget()) {
    log.name += " (ignored: a calendar is open)";
    log.mouse_target = nullptr;
    return;
  }
  QWindow* window = form.windowHandle();
  if (!window) return;
  switch (action) {
    case 0: QTest::mouseClick(window, button, modifiers, at); break;
    case 1: QTest::mouseDClick(window, button, modifiers, at); break;
    case 2:
      QTest::mousePress(window, button, modifiers, at);
      QTest::mouseMove(window, (at + to) / 2);
      QTest::mouseMove(window, to);
      QTest::mouseRelease(window, button, modifiers, to);
      break;
    default:
      QTest::mousePress(window, button, modifiers, at);
      QTest::mouseRelease(window, button, modifiers, to);
      break;
  }
}

void Clipboard(FuzzInput& in, EventLog& log) {
  const std::uint8_t m = in.Byte();
  const std::string bytes = in.Text(256);
  const QString text =
      (m & 1) ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
              : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QGuiApplication::clipboard()->setText(text);
  const int how = (m >> 1) & 3;
  log.name = "clipboard " + std::to_string(how) + " " + bytes;
  log.may_write_separators = true;
  switch (how) {
    case 0: Key(Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier); break;
    case 1: Key(Qt::Key_Insert, {}, Qt::ShiftModifier); break;
    case 2: break;
    default:
      run->menu_choice = kPasteItem;
      Key(Qt::Key_Menu, {}, Qt::NoModifier);
      break;
  }
}

void Focus(TForm1& form, FuzzInput& in, EventLog& log) {
  std::vector<QWidget*> takers;
  for (QWidget* control : Controls(form)) {
    if (control->focusPolicy() != Qt::NoFocus) takers.push_back(control);
  }
  QWidget* target = takers[in.Byte() % takers.size()];
  const Qt::FocusReason reason = kFocusReasons[in.Byte() % kFocusReasons.size()];
  log.name = "focus " + target->objectName().toStdString() + " " + std::to_string(reason);
  log.mouse_target = target;
  target->setFocus(reason);
}

void SwitchWindow(TForm1& form, FuzzInput& in, EventLog& log) {
  const int what = in.Byte() % 3;
  log.name = "window " + std::to_string(what);
  if (what == 0) {
    run->other->show();
    Activate(run->other);
    run->other_active = true;
  } else if (what == 1) {
    Activate(&form);
    run->other_active = false;
  } else {
    run->other->hide();
    Settle();
    run->other_active = false;
  }
}

// The history window, the picker and the result copied.
void History(FormExtras& extras, FuzzInput& in, EventLog& log) {
  const int what = in.Byte() % 6;
  const std::uint8_t r = in.Byte();
  log.name = "history " + std::to_string(what) + " " + std::to_string(r);
  discalc::form::HistoryWindow* window = extras.HistoryWindowIfOpen();
  switch (what) {
    case 0: extras.HistoryAction()->trigger(); break;
    case 1:
      if (window) window->CopySelection();
      break;
    case 2:
      if (window) {
        run->clear_yes = (r & 1) != 0;
        window->AskAndClear();
      }
      break;
    case 3:
      if (window) {
        QString error;
        window->ExportTo(QString::fromStdString((run->config_home / "export.csv").string()), error);
      }
      break;
    case 4:
      if (window) window->close();
      break;
    default:
      if (window && window->Table()->rowCount() > 0) {
        window->Table()->selectRow(r % window->Table()->rowCount());
      }
      break;
  }
}

void Picker(TForm1& form, FormExtras& extras, FuzzInput& in, EventLog& log) {
  const int what = in.Byte() % 4;
  const auto offset = static_cast<std::int16_t>((in.Byte() << 8) | in.Byte());
  log.name = "picker " + std::to_string(what) + " " + std::to_string(offset);
  discalc::form::DatePicker* open = nullptr;
  for (int i = 0; i < 2; ++i) {
    if (extras.Picker(i).Calendar()) open = &extras.Picker(i);
  }
  switch (what) {
    case 0:
    case 1:
      // A user reaches the other field (or this one) only after closing an open calendar: a
      // click elsewhere or Escape closes it first, as a popup closes, so that never two are open.
      if (open) open->Calendar()->window()->close();
      Settle();
      log.mouse_target = what == 0 ? static_cast<QWidget*>(form.MaskEdit2) : form.MaskEdit3;
      extras.Picker(what).Open();
      break;
    case 2:
      if (open) {
        log.mouse_target =
            open == &extras.Picker(0) ? static_cast<QWidget*>(form.MaskEdit2) : form.MaskEdit3;
        open->Choose(open->Calendar()->selectedDate().addDays(offset));
      }
      break;
    default:
      if (QWidget* popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
      }
      break;
  }
}

void Quote(TForm1& form, FormExtras& extras, FuzzInput& in, EventLog& log) {
  const int what = in.Byte() % 4;
  log.name = "quote " + std::to_string(what);
  discalc::form::QuoteWindow* window = extras.QuoteWindowIfOpen();
  switch (what) {
    case 0: extras.QuoteAction()->trigger(); break;
    case 1: {
      const std::string rate = in.Text(64);
      if (window) window->Rate()->setText(QString::fromLatin1(rate.data(), qsizetype(rate.size())));
      break;
    }
    case 2:
      log.mouse_target = form.MaskEdit1;
      if (window) window->Apply();
      break;
    default:
      if (window) window->close();
      break;
  }
}

// What the window adds beyond its form, after every event: the history within its bounds, no
// stale figures, an open calendar on a day it offers.
void CheckExtras(FormExtras& extras, const Snapshot& before, const TForm1& form, int calculations,
                 const EventLog& log) {
  const auto& rows = extras.History().Rows();
  Check(rows.size() <= discalc::form::HistoryStore::kMaxRows, "more history rows than its bound",
        log.name);
  Check(static_cast<int>(rows.size()) <= calculations,
        "more history rows than calculations since it was cleared", log.name);
  if (discalc::form::HistoryWindow* window = extras.HistoryWindowIfOpen();
      window && window->isVisible()) {
    Check(window->Table()->rowCount() == static_cast<int>(rows.size()),
          "the history window showing other rows than the history", log.name);
  }
  const Snapshot after = Take(form);
  bool changed = false;
  for (std::size_t i = 0; i < 3; ++i) changed = changed || after.plain[i] != before.plain[i];
  for (std::size_t i = 0; i < 2; ++i) {
    changed = changed || after.date_shown[i] != before.date_shown[i];
  }
  if (changed && log.button1 == 0) {
    Check(!extras.Tooltips().Shown(), "figures shown after a field changed", log.name);
  }
  for (int i = 0; i < 2; ++i) {
    if (const QCalendarWidget* calendar = extras.Picker(i).Calendar()) {
      const QDate day = calendar->selectedDate();
      Check(day >= calendar->minimumDate() && day <= calendar->maximumDate(),
            "the calendar on a day it does not offer", log.name);
    }
  }
}

// Plays the input on `form` until it ends or Exit closes the window.
void Play(TForm1& form, FormExtras& extras, FuzzInput& in) {
  int calculations = 0;  // since the history was last cleared
  QObject::connect(&form, &TForm1::Calculated, &form, [&calculations] { ++calculations; });
  EventLog log;
  QObject::connect(form.Button1, &QPushButton::clicked, &form, [&log, &form] {
    ++log.button1;
    log.mode_at_button1 = form.RadioGroup1->ItemIndex();
  });
  QObject::connect(form.Button2, &QPushButton::clicked, &form, [&log] { ++log.button2; });

  for (int events = 0; !in.Done() && events < kMaxEvents; ++events) {
    Snapshot before = Take(form);
    if (const discalc::form::QuoteWindow* quote = extras.QuoteWindowIfOpen()) {
      before.discount_restore = quote->DiscountToRestore();
    }
    log = EventLog{};
    const int boxes_before = run->boxes;
    const int menus_before = run->menus;
    const int asked_before = run->history_asked;
    // A day chosen in an open calendar is typed into its field, wherever the focus is.
    QWidget* open_picker = nullptr;
    for (int i = 0; i < 2; ++i) {
      if (extras.Picker(i).Calendar()) open_picker = i == 0 ? form.MaskEdit2 : form.MaskEdit3;
    }
    discalc::fuzz::CheckFpEnvironmentBefore();
    bool routed = false;
    Qt::Key routed_key = Qt::Key_unknown;
    Qt::KeyboardModifiers routed_modifiers;

    const char op = in.Char();
    switch (op) {
      case 'k': {
        const KeyEntry& entry = kKeys[in.Byte() % kKeys.size()];
        const std::uint8_t m = in.Byte();
        Qt::KeyboardModifiers modifiers;
        if (m & 1) modifiers |= Qt::ShiftModifier;
        if (m & 2) modifiers |= Qt::ControlModifier;
        if (m & 4) modifiers |= Qt::AltModifier;
        if (m & 8) modifiers |= Qt::KeypadModifier;
        log.name = "key " + QKeySequence(entry.key | modifiers).toString().toStdString();
        log.may_write_separators = IsPasteKey(entry.key, modifiers) || entry.key == Qt::Key_Menu;
        if (entry.key == Qt::Key_Menu) run->menu_choice = m >> 4;
        routed = true;
        routed_key = entry.key;
        routed_modifiers = modifiers;
        Key(entry.key, KeyText(entry, modifiers), modifiers);
        break;
      }
      case 'u': {
        std::uint32_t code = in.Byte();
        code = (code << 8) | in.Byte();
        code = ((code << 8) | in.Byte()) % 0x110000;
        const QString text = Character(code);
        log.name = "typed U+" + std::to_string(code);
        Key(KeyOf(text), text, Qt::NoModifier);
        break;
      }
      case 'c': Mouse(form, in, log); break;
      case 'v': Clipboard(in, log); break;
      case 'f': Focus(form, in, log); break;
      case 'w': SwitchWindow(form, in, log); break;
      case 's': RewriteSettings(in, log); break;
      case 'M':
        run->menu_choice = in.Byte();
        log.name = "menu choice " + std::to_string(run->menu_choice);
        break;
      case 'h': History(extras, in, log); break;
      case 'p': Picker(form, extras, in, log); break;
      case 'Q': Quote(form, extras, in, log); break;
      case 'x':
        log.name = "copy the result";
        extras.CopyResultAction()->trigger();
        break;
      default: {
        const QString text = QString(QChar::fromLatin1(op));
        log.name = std::string("typed ") + op;
        Key(KeyOf(text), text, Qt::NoModifier);
        break;
      }
    }
    Settle();
    if (!log.picker_field) log.picker_field = open_picker;
    // A closed menu or box leaves no window active here; a window manager activates the window
    // again (an inactive start stays inactive until something activates it).
    if (!QApplication::activeWindow() && form.isVisible() && form.Activated() &&
        !run->other_active) {
      Activate(&form);
    }
    // However a calendar, menu or box closed, the keyboard is on a control the user can see.
    if (const QWidget* focus = QApplication::focusWidget()) {
      Check(focus->isVisible(), "the keyboard focus left on a hidden control",
            focus->objectName().toStdString() + " after " + log.name);
    }
    log.boxes = run->boxes - boxes_before;
    log.menus = run->menus - menus_before;
    discalc::fuzz::CheckFpEnvironmentAfter(run->control_word, log.name);
    Check(discalc::ext::ControlWord() == run->control_word, "the x87 control word changed",
          log.name);
    Verbose(form, log);

    Check(log.button2 == 0 || !form.isVisible(), "Exit did not close the window", log.name);
    if (!form.isVisible()) {
      Check(log.button2 > 0, "the window closed other than by Exit", log.name);
      return;
    }
    if (run->history_asked != asked_before && extras.History().Rows().empty()) calculations = 0;
    CheckWindow(form, before, log);
    CheckExtras(extras, before, form, calculations, log);
    if (routed) CheckRouting(form, routed_key, routed_modifiers, before, log);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUp();  // the replay calls no initialisation of its own
  FuzzInput in(data, size);
  discalc::ReplaceSettings(discalc::testing::DayMonthYearSettings());
  std::error_code ignored;
  std::filesystem::remove(run->registry_file, ignored);
  QGuiApplication::clipboard()->clear();
  run->menu_choice = 255;
  run->other_active = false;

  const std::uint8_t start = in.Byte();
  run->clock.Set((start & 1) ? discalc::platform::LocalDateTime{2099, 12, 31, 12, 0, 0, 0}
                             : discalc::platform::LocalDateTime{2025, 1, 1, 12, 0, 0, 0});
  run->playing = true;
  {
    TForm1 form(run->registry, (start & 2) ? 96 : 120);
    std::filesystem::remove(run->history_file, ignored);
    auto* extras = new FormExtras(form, run->history_file.string());
    // The window as it was built: blank date fields in the separator in force.
    for (const DateFieldEdit* field : DateFields(form)) {
      Check(field->Model().Shown() == "  .  .  ", "a new date field that is not blank",
            field->Model().Shown());
    }
    // (The offscreen platform activates every window it shows.)
    form.show();
    Activate(&form);
    // On a busy machine the first focus can come some rounds of the event loop after the
    // activation.
    for (int i = 0; i < 200 && !form.Activated(); ++i) Settle();
    Check(form.Activated(), "the window shown and active without its first activation");
    Play(form, *extras, in);
    run->other->hide();
    form.hide();
    Settle();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  run->playing = false;
  discalc::ReplaceSettings(discalc::testing::DayMonthYearSettings());
  return 0;
}
