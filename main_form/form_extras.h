// SPDX-License-Identifier: MIT
// What the window offers beyond its form, attached to it from outside: the figures behind a
// result (result_tooltips.h), the date pickers of MaskEdit2 and MaskEdit3 (date_picker.h), the
// history of calculations (history_store.h, history_window.h), and the result copied clean.
//
// Context menus: the form's free area (and the labels, buttons and check boxes, which have no
// menu of their own), the result fields MaskEdit1 and MaskEdit4 (below their edit items) and the
// date fields (below theirs) offer
//
//   Копировать результат      Ctrl+Shift+C   the last result's number without its padding, with
//                                            the decimal separator in force ("21,110"); a date
//                                            result in the date format in force
//   История вычислений...     Ctrl+H         the history window
//   Выбрать дату...           Alt+Down       the calendar (date fields only)
//   Котировка...              Ctrl+Shift+M   the market quote (quote_window.h; not in the date
//                                            fields, whose text is no quote)
//
// and the help item once the program has one (SetHelpAction). The shortcuts are keys no control
// of the form uses: the window's keys are Tab, Enter, Escape, Space and the arrows (with Alt held
// the arrows move no focus), and the edit fields' bindings use Ctrl with A, C, V, X, Y, Z, Insert,
// Delete, Backspace and the arrows, none with Shift+C, Shift+M or H.
//
// Each calculation that succeeds adds a row to the history, with the market quote's convention
// and rate when its discount is the one the quote's Apply typed. Nothing is read or written before
// that, or before the history window first opens, and nothing of the form changes: not its
// controls, texts, focus, keys or first activation. The history window keeps itself above other
// windows while the form does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "calc/calculate.h"
#include "main_form/history_store.h"
#include "main_form/history_window.h"
#include "main_form/quote_window.h"

class QAction;
class QMenu;
class QWidget;

namespace discalc::form {

class DatePicker;
class HistoryWindow;
class ResultTooltips;
class TForm1;

class FormExtras : public QObject {
  Q_OBJECT

 public:
  // `history_path` "" for the user's state folder (HistoryStore::DefaultPath).
  explicit FormExtras(TForm1& form, std::string history_path = {});
  ~FormExtras() override;

  QAction* CopyResultAction() const { return copy_result_; }
  QAction* HistoryAction() const { return history_; }
  QAction* QuoteAction() const { return quote_; }
  // An item for the menus after the others (the help), with its own shortcut; nullptr for none.
  void SetHelpAction(QAction* action) { help_ = action; }

  // The last result as "copy the result" puts it on the clipboard; "" before the first one.
  const QString& ResultText() const { return result_text_; }
  void CopyResult();
  void OpenHistory();
  void OpenQuote();

  ResultTooltips& Tooltips() const { return *tooltips_; }
  DatePicker& Picker(int which) const { return *pickers_[which]; }  // 0 MaskEdit2, 1 MaskEdit3
  HistoryStore& History() { return store_; }
  // The history window, once it has opened.
  HistoryWindow* HistoryWindowIfOpen() const { return window_.data(); }
  // The market quote, once it has opened.
  QuoteWindow* QuoteWindowIfOpen() const { return quote_window_.data(); }
  // The menu the form's free area, a result field or a date field would show (null `edit_menu`:
  // the free area's); the caller owns it.
  QMenu* BuildMenu(QWidget* parent, QMenu* edit_menu, DatePicker* picker);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCalculated(const CalculatorFields& fields);
  void FollowStayOnTop();

  TForm1& form_;
  ResultTooltips* tooltips_;  // the form's child
  DatePicker* pickers_[2] = {nullptr, nullptr};
  HistoryStore store_;
  QPointer<HistoryWindow> window_;
  QPointer<QuoteWindow> quote_window_;
  QAction* copy_result_;
  QAction* history_;
  QAction* quote_;
  QPointer<QAction> help_;
  QString result_text_;
};

}  // namespace discalc::form
