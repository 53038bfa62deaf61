// SPDX-License-Identifier: MIT
// The masked date field as a widget: a QLineEdit that shows DateField's cells and forwards every
// key, typed character, click and clipboard action to the model.
//
// The model is the field's only state. After each action the widget shows Shown() with the
// model's selection, the overwrite cursor being one selected cell; a text that reaches the line
// edit any other way (an assistive technology setting its text, say) is put back to the model's
// at once. Being a QLineEdit, the field reads to a screen reader like any edit field: its role,
// its label's name, its text and caret.
//
// Keys: digits, the date separator, Left/Right/Home/End (with Shift), Up/Down, Backspace,
// Delete, Escape, Ctrl+A, and the clipboard shortcuts (Ctrl+C/X/V, Ctrl+Insert, Shift+Delete,
// Shift+Insert) with the system clipboard; a middle click pastes the X11 selection. Focus from
// the keyboard or from the window selects the whole text; a click selects one cell. Coming back
// to the window (another application was active, a menu was open) changes nothing.
#pragma once

#include <QLineEdit>

class QMenu;

#include "convert/date_field.h"

namespace discalc::form {

class DateFieldEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit DateFieldEdit(QWidget* parent = nullptr);

  const DateField& Model() const noexcept { return model_; }
  // The field's text as the calculator reads it (eight characters, the current separator).
  std::string Text() const { return model_.Text(); }
  // Assigns a text through the template (DateField::SetText).
  void SetText(std::string_view text);
  // Takes the model as a whole: the calculation works on a copy and hands it back.
  void SetModel(const DateField& model);

  // True when the field uses the key itself instead of leaving it to the window: the movement
  // keys always, Escape only while the changed flag is set.
  bool UsesKey(int key) const;

  // The window gave the field the focus (its first activation): select all, save the text.
  void EnterFromWindow();
  // The window took a key that was meant for it: what is typed next is not typed on from the
  // digits before (DateField::EndTyping).
  void EndTyping() noexcept { model_.EndTyping(); }

  // What a refused character does in every date field: QApplication::beep unless replaced (a
  // test counts the beeps this way). Returns the function in force before.
  using BeepFunction = void (*)();
  static BeepFunction SetBeepFunction(BeepFunction beep) noexcept;

 Q_SIGNALS:
  // The field's context menu is about to open: items of other features may be added to it.
  void ContextMenuOpening(QMenu* menu);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void Show();
  void UseBeep();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void PasteText(const QString& text);
  // The cell whose drawn character box holds the pixel column under `pos`: 0 before the first
  // character, 8 past the last.
  int CellAt(const QPointF& pos) const;

  DateField model_;
  bool showing_ = false;          // Show() is writing into the line edit
  bool left_for_window_ = false;  // the focus went to another window or a menu, not a control
  int drag_anchor_ = -1;
};

// One byte per character for the date field, which holds single-byte cells: ASCII as it
// stands, any other character '?', which no cell takes.
std::string DateFieldBytes(const QString& text);

}  // namespace discalc::form
