// SPDX-License-Identifier: MIT

#include "main_form/date_field_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <cmath>

namespace discalc::form {

namespace {

void SystemBeep() { QApplication::beep(); }

// The cells are single bytes: each one character.
QString Latin1(const std::string& cells) {
  return QString::fromLatin1(cells.data(), static_cast<qsizetype>(cells.size()));
}

void ToClipboard(const std::optional<std::string>& cells) {
  if (cells) QApplication::clipboard()->setText(Latin1(*cells));
}

DateFieldEdit::BeepFunction beep_function = &SystemBeep;

}  // namespace

DateFieldEdit::BeepFunction DateFieldEdit::SetBeepFunction(BeepFunction beep) noexcept {
  const BeepFunction previous = beep_function;
  beep_function = beep ? beep : &SystemBeep;
  return previous;
}

void DateFieldEdit::UseBeep() {
  // Read at the beep, so that a replacement applies to fields built before it.
  model_.SetBeepHandler([] { beep_function(); });
}

std::string DateFieldBytes(const QString& text) {
  std::string bytes;
  for (const char32_t c : text.toUcs4()) {
    bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return bytes;
}

DateFieldEdit::DateFieldEdit(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setAcceptDrops(false);
  setDragEnabled(false);
  UseBeep();
  // Whatever writes into the line edit past the model is undone: the model's text is the text.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!showing_) Show();
  });
  Show();
}

void DateFieldEdit::SetText(std::string_view text) {
  model_.SetText(text);
  Show();
}

void DateFieldEdit::SetModel(const DateField& model) {
  model_ = model;
  UseBeep();
  Show();
}

void DateFieldEdit::Show() {
  showing_ = true;
  const QString shown = Latin1(model_.Shown());
  if (QLineEdit::text() != shown) QLineEdit::setText(shown);
  const int start = model_.SelStart();
  const int length = model_.SelLength();
  if (!hasFocus()) {
    // Like every edit field, an unfocused one hides its selection; it is shown again with the
    // focus.
    deselect();
  } else if (length > 0) {
    setSelection(start, length);
  } else {
    deselect();
    setCursorPosition(start);
  }
  showing_ = false;
}

bool DateFieldEdit::UsesKey(int key) const {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    case Qt::Key_Escape: return model_.Modified();
    default: return false;
  }
}

void DateFieldEdit::EnterFromWindow() {
  model_.FocusIn(DateField::FocusReason::kWindow);
  Show();
}

void DateFieldEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyToClipboard();
  } else if (event->matches(QKeySequence::Cut)) {
    CutToClipboard();
  } else if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
  } else if (event->matches(QKeySequence::SelectAll)) {
    model_.SelectAll();
  } else {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl_or_alt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    using Key = DateField::Key;
    std::optional<Key> key;
    switch (event->key()) {
      case Qt::Key_Left: key = Key::kLeft; break;
      case Qt::Key_Right: key = Key::kRight; break;
      case Qt::Key_Home: key = Key::kHome; break;
      case Qt::Key_End: key = Key::kEnd; break;
      case Qt::Key_Up: key = Key::kUp; break;
      case Qt::Key_Down: key = Key::kDown; break;
      case Qt::Key_Backspace: key = Key::kBackspace; break;
      case Qt::Key_Delete: key = Key::kDelete; break;
      case Qt::Key_Escape: key = Key::kEscape; break;
      default: break;
    }
    if (key) {
      if (!model_.KeyDown(*key, shift)) {
        event->ignore();  // Escape with nothing to restore goes on to the window
        return;
      }
    } else if (!ctrl_or_alt && !event->text().isEmpty() && event->text().at(0).isPrint()) {
      for (const char c : DateFieldBytes(event->text())) model_.KeyPress(c);
    } else {
      model_.EndTyping();  // a key for the window (Enter, say) comes between
      event->ignore();
      return;
    }
  }
  event->accept();
  Show();
}

int DateFieldEdit::CellAt(const QPointF& pos) const {
  // Where the line edit draws its text: inside the frame (the style's contents rectangle), less
  // the text margins and the line edit's own margin of 2 pixels on either side. The field is
  // left aligned and its eight cells always fit, so the text is never scrolled.
  constexpr int kLineEditMargin = 2;
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                             .marginsRemoved(textMargins());
  // The text laid out as the line edit lays it out: in the field's font, trailing blanks kept.
  QTextLayout layout(QLineEdit::text(), font());
  QTextOption option = layout.textOption();
  option.setTextDirection(layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  // The pixel column under the pointer against the character boxes: cell i runs from the caret
  // position before it to the one after it. A box is drawn over every column it reaches into; a
  // column that two boxes share goes to the one that holds its middle.
  const qreal column = std::floor(pos.x()) - (contents.left() + kLineEditMargin);
  const qreal middle = column + 0.5;
  const int cells = static_cast<int>(QLineEdit::text().size());
  if (middle < line.cursorToX(0)) return 0;  // before the first character: the first cell
  for (int cell = 0; cell < cells; ++cell) {
    if (middle < line.cursorToX(cell + 1)) return cell;
  }
  // The last character's box may end inside the column.
  if (cells > 0 && column < std::ceil(line.cursorToX(cells))) return cells - 1;
  return cells;  // past the last character
}

void DateFieldEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_anchor_ = CellAt(event->position());
    model_.Click(drag_anchor_);
    Show();
  }
  event->accept();
}

void DateFieldEdit::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && drag_anchor_ >= 0) {
    // From the cell pressed to the cell under the pointer, both included; past the last
    // character, to the end of the field.
    const int here = CellAt(event->position());
    if (here != drag_anchor_) {
      const int first = std::min(here, drag_anchor_);
      const int last = std::max(here, drag_anchor_);
      model_.Select(first, last - first + 1);
      Show();
    }
  }
  event->accept();
}

void DateFieldEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_anchor_ = -1;
  } else if (event->button() == Qt::MiddleButton) {
    const QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) {
      model_.Click(CellAt(event->position()));
      PasteText(clipboard->text(QClipboard::Selection));
    }
  }
  event->accept();
}

void DateFieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    model_.SelectAll();
    Show();
  }
  event->accept();
}

void DateFieldEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: model_.FocusIn(DateField::FocusReason::kKeyboard); break;
    case Qt::MouseFocusReason: model_.FocusIn(DateField::FocusReason::kMouse); break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      // Back from another window or a menu: the field is where it was.
      if (left_for_window_) break;
      model_.FocusIn(DateField::FocusReason::kWindow);
      break;
    default: model_.FocusIn(DateField::FocusReason::kWindow); break;
  }
  left_for_window_ = false;
  Show();
}

void DateFieldEdit::focusOutEvent(QFocusEvent* event) {
  model_.EndTyping();
  left_for_window_ =
      event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
  QLineEdit::focusOutEvent(event);
  Show();
}

void DateFieldEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The entries of Qt's own edit field menu, with Qt's translations of them (translations.h).
  QMenu menu(this);
  const bool selected = model_.SelLength() > 0;
  menu.addAction(QCoreApplication::translate("QLineEdit", "Cu&t"), this,
                 [this] { CutToClipboard(); })
      ->setEnabled(selected);
  menu.addAction(QCoreApplication::translate("QLineEdit", "&Copy"), this,
                 [this] { CopyToClipboard(); })
      ->setEnabled(selected);
  menu.addAction(QCoreApplication::translate("QLineEdit", "&Paste"), this,
                 [this] { PasteFromClipboard(); })
      ->setEnabled(!QApplication::clipboard()->text().isEmpty());
  menu.addSeparator();
  menu.addAction(QCoreApplication::translate("QLineEdit", "Select All"), this, [this] {
    model_.SelectAll();
    Show();
  });
  Q_EMIT ContextMenuOpening(&menu);
  menu.exec(event->globalPos());
}

void DateFieldEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Input methods are off for this field; a commit that still arrives is typed.
  for (const char c : DateFieldBytes(event->commitString())) model_.KeyPress(c);
  event->accept();
  Show();
}

void DateFieldEdit::CopyToClipboard() {
  model_.EndTyping();
  ToClipboard(model_.Copy());
}

void DateFieldEdit::CutToClipboard() {
  ToClipboard(model_.Cut());
  Show();
}

void DateFieldEdit::PasteFromClipboard() { PasteText(QApplication::clipboard()->text()); }

void DateFieldEdit::PasteText(const QString& text) {
  model_.Paste(DateFieldBytes(text));
  Show();
}

}  // namespace discalc::form
