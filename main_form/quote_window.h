// SPDX-License-Identifier: MIT
// The market quote: a bill typed in as its market quotes it, turned into the calculator's own
// discount (calc/market_quote.h, what discalc-cli --convention runs), in a window of its own
// beside the form.
//
//   Конвенция  us-bill: дисконтная ставка, P = 100 (1 − r T / 36000), факт./360
//   Ставка     4,22
//   Сегодня 21.03.23, погашение 18.04.23, дней 28
//   Цена на 100 номинала        99,671778
//   Дисконт D                   0,3282222222222222
//   Инвестиционная доходность   4,304462 %
//   and the lines of the result's tooltip (result_tooltips.h) for that discount
//
// The conventions are calc/money_market.h's, by the names --convention takes. The dates are the
// form's own fields, read as Calculate reads them and followed while the window is open; so are
// the reckoning (for the tooltip's lines) and the decimal separator in force. Everything is
// computed as it is typed; a rate or a date that gives no price shows discalc-cli's message in
// the window, and "Применить" stays disabled.
//
// "Применить" types D into the discount field MaskEdit1 as the user would: the shortest text that
// reads back as D with the decimal separator in force, the field's changed flag set and the
// focus in it, the mode, the reckoning and every other field as they were. Escape in the field
// then puts back the text it had before, once; a second Escape is the form's Exit, as ever. The
// window never calculates: Calculate does, as always.
//
// Escape in the window closes it. Nothing of it exists before it first opens (FormExtras makes
// it). It keeps itself above other
// windows while the form does (SetStayOnTop) and closes with the form.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "calc/market_quote.h"
#include "calc/result_figures.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace discalc::form {

class TForm1;

class QuoteWindow : public QWidget {
  Q_OBJECT

 public:
  explicit QuoteWindow(TForm1& form);

  // Opens beside the form, or raises the window when it is open, with the focus on the rate.
  void Open();
  void SetStayOnTop(bool on_top);
  // Computes anew from the convention, the rate and the form's fields.
  void Recompute();
  // D into the discount field, when there is one.
  void Apply();

  // One line of the convention list: its name, quote, formula and day basis.
  static QString ConventionLine(const MarketConvention& convention);
  // The discount field's text for D: the shortest that reads back as D, with the decimal
  // separator in force.
  static QString DiscountFieldText(double discount);

  QComboBox* Conventions() const { return conventions_; }
  QLineEdit* Rate() const { return rate_; }
  QLabel* Dates() const { return dates_; }
  QLabel* Price() const { return price_; }
  QLabel* Discount() const { return discount_; }
  QLabel* HeadlineName() const { return headline_name_; }
  QLabel* Headline() const { return headline_; }
  QLabel* Figures() const { return figures_; }
  QLabel* Message() const { return message_; }
  QPushButton* ApplyButton() const { return apply_; }
  // The text that Escape in the discount field would put back now; nothing when Escape there is
  // the form's Exit.
  std::optional<QString> DiscountToRestore() const;

  // The quote behind `discount_text`, the discount field's text as a calculation read it: the
  // convention's name and the rate as the shortest number ("us-bill", "4.22"), while the field
  // holds the discount that Apply last typed there (with either decimal separator); nothing once
  // the field holds anything else or Escape has put it back.
  struct AppliedQuote {
    std::string convention;
    std::string rate;
  };
  std::optional<AppliedQuote> QuoteOfDiscount(const std::string& discount_text) const;

  // The bill the window shows, and its figures; nothing while there is none.
  const std::optional<QuotedBill>& Bill() const { return bill_; }
  const std::optional<ResultFigures>& BillFigures() const { return figures_of_bill_; }
  const MarketConvention& Convention() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const QString& message);
  void PlaceBesideForm();

  TForm1& form_;
  QComboBox* conventions_;
  QLineEdit* rate_;
  QLabel* dates_;
  QLabel* price_;
  QLabel* discount_;
  QLabel* headline_name_;
  QLabel* headline_;
  QLabel* figures_;
  QLabel* message_;
  QPushButton* apply_;
  QPushButton* close_;
  std::optional<QuotedBill> bill_;
  std::optional<ResultFigures> figures_of_bill_;
  // The discount field's text before Apply, while its Escape can put it back.
  std::optional<QString> restore_;
  // What Apply typed last, and the quote it came from.
  QString applied_text_;
  std::optional<AppliedQuote> applied_;
  QPointer<QLineEdit> watched_field_;  // the discount field, once Apply has typed into it
  bool placed_ = false;
};

}  // namespace discalc::form
