// SPDX-License-Identifier: MIT
// The figures behind a result, and the date format in force, as tooltips.
//
// After each calculation that succeeds, the field it wrote (MaskEdit4 in the yield mode, MaskEdit1
// in the discount mode, MaskEdit3 in the date mode) carries as its tooltip and as its accessible
// description (what a screen reader reads after the field's name and value) the figures of
// calc/result_figures.h, the ones discalc-cli --explain prints, one line each:
//
//   Дней до погашения: 91
//   Цена на 100 номинала: 95.000000
//   Доходность на номинал: 20.054945 %
//   Дисконтная ставка (факт./360): 19.780220 %
//   Доходность денежного рынка (факт./360): 20.821284 %
//   Инвестиционная доходность: 21.110468 %
//
// Its numbers have the decimal separator in force (the result fields themselves keep their ".").
//
// A result that the calculator's rules allow but that makes little sense (calc/warnings.h: a
// maturity not after today, a discount outside (0, 100), a negative yield, decimals outside
// 0..18) keeps its text, and its field shows a warning icon at its trailing end; the warnings
// come first in the field's tooltip and accessible description, before a blank line and the
// figures:
//
//   Внимание: дисконт 150 вне интервала (0, 100)
//   Внимание: доходность -1203,297 отрицательна
//
// A failed calculation, or any later change of a field, of the mode or of the reckoning, takes
// them away again, icon and all, so stale figures and warnings are never shown. The date fields
// carry the form the field takes under the date format in force, two digits a part, with today's
// date written in it, and a line on how to type it:
//
//   Формат даты: dd.MM.yy (день, месяц, год), сегодня 01.01.25
//   Две цифры на часть или одна и «.»; год — две или четыре цифры
//
// ("dd.MM.yy" for "dd.MM.yyyy" or "d.M.yy" as well), renewed with the regional settings
// (RenewDateHints) and whenever a tooltip is about to show.
//
// Nothing of the form's look changes: a tooltip shows only when asked for.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "calc/calculate.h"
#include "calc/result_figures.h"
#include "calc/warnings.h"

class QAction;
class QLineEdit;

namespace discalc::form {

class TForm1;

class ResultTooltips : public QObject {
  Q_OBJECT

 public:
  explicit ResultTooltips(TForm1& form);

  // The figures' lines (above), and the date fields' hint, in the settings in force.
  static QString FiguresText(const ResultFigures& figures);
  static QString DateHint();
  // One warning's line, its numbers and dates in the settings in force.
  static QString WarningText(const ResultWarning& warning);
  // A figure with the decimal separator in force: `decimals` digits after it, or the shortest
  // that reads back as `value` for -1; a dash for no number.
  static QString FigureText(double value, int decimals);

  // The figures of the last calculation, while they are shown.
  const std::optional<ResultFigures>& Shown() const { return shown_; }
  // Its warnings, while they are shown, and the icon that shows them.
  const std::vector<ResultWarning>& Warnings() const { return warnings_; }
  QAction* WarningIcon() const { return warning_icon_; }
  // The field that shows them; nullptr while none does.
  QLineEdit* Carrier() const { return carrier_; }

  void OnCalculated(const CalculatorFields& fields);
  void Clear();
  void RenewDateHints();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* ResultField(int mode) const;
  void SetHint(QLineEdit* field, const QString& text);

  TForm1& form_;
  QString HintOf(QLineEdit* field) const;

  std::optional<ResultFigures> shown_;
  std::vector<ResultWarning> warnings_;
  QLineEdit* carrier_ = nullptr;  // the field that shows the figures
  QAction* warning_icon_;         // on the carrier's trailing end while there are warnings
};

}  // namespace discalc::form
