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
// A failed calculation, or any later change of a field, of the mode or of the reckoning, takes
// them away again, so stale figures are never shown. The date fields carry the form the field
// takes under the date format in force, two digits a part, with today's date written in it, and a
// line on how to type it:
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

#include "calc/calculate.h"
#include "calc/result_figures.h"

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

  // The figures of the last calculation, while they are shown.
  const std::optional<ResultFigures>& Shown() const { return shown_; }

  void OnCalculated(const CalculatorFields& fields);
  void Clear();
  void RenewDateHints();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* ResultField(int mode) const;
  void SetHint(QLineEdit* field, const QString& text);

  TForm1& form_;
  std::optional<ResultFigures> shown_;
  QLineEdit* carrier_ = nullptr;  // the field that shows the figures
};

}  // namespace discalc::form
