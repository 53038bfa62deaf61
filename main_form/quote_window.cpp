// SPDX-License-Identifier: MIT

#include "main_form/quote_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "convert/date_text.h"
#include "convert/error_text.h"
#include "main_form/result_tooltips.h"
#include "main_form/tform1.h"

namespace discalc::form {
namespace {

constexpr int kRateLength = 64;

// As the tooltip's figures: six decimals, the decimal separator in force.
QString Fixed(double value) { return ResultTooltips::FigureText(value, 6); }

QString Basis(int basis) { return QuoteWindow::tr("факт./%1").arg(basis); }

// The name of the rate ConventionRate gives.
QString HeadlineNameOf(const MarketConvention& convention) {
  if (convention.investment_rate) return QuoteWindow::tr("Инвестиционная доходность:");
  switch (convention.quote) {
    case Quote::kCalculator: return QuoteWindow::tr("Доходность на вложенные средства:");
    case Quote::kDiscountRate: return QuoteWindow::tr("Дисконтная ставка (%1):").arg(Basis(360));
    case Quote::kMoneyMarketYield:
      return convention.basis == 360
                 ? QuoteWindow::tr("Доходность денежного рынка (%1):").arg(Basis(360))
                 : QuoteWindow::tr("Доходность на вложенные средства (%1):").arg(Basis(365));
  }
  return {};
}

// The first convention a bill desk quotes in: the Treasury's.
int StartingConvention() {
  for (int i = 0; i < int(std::size(kMarketConventions)); ++i) {
    if (kMarketConventions[i].investment_rate) return i;
  }
  return 0;
}

}  // namespace

QuoteWindow::QuoteWindow(TForm1& form) : QWidget(&form, Qt::Window), form_(form) {
  setObjectName(QStringLiteral("QuoteWindow"));
  setWindowTitle(tr("Котировка"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  conventions_ = new QComboBox(this);
  conventions_->setObjectName(QStringLiteral("Conventions"));
  for (const MarketConvention& convention : kMarketConventions) {
    conventions_->addItem(
        ConventionLine(convention),
        QString::fromUtf8(convention.name.data(), qsizetype(convention.name.size())));
    conventions_->setItemData(
        conventions_->count() - 1,
        QString::fromUtf8(convention.description.data(), qsizetype(convention.description.size())),
        Qt::ToolTipRole);
  }
  conventions_->setCurrentIndex(StartingConvention());
  rate_ = new QLineEdit(this);
  rate_->setObjectName(QStringLiteral("Rate"));
  rate_->setAccessibleName(tr("Ставка, % годовых"));
  // Room for any rate's digits; a longer paste would only make its message too long to show.
  rate_->setMaxLength(kRateLength);
  dates_ = new QLabel(this);
  dates_->setObjectName(QStringLiteral("Dates"));
  price_ = new QLabel(this);
  price_->setObjectName(QStringLiteral("Price"));
  discount_ = new QLabel(this);
  discount_->setObjectName(QStringLiteral("Discount"));
  headline_name_ = new QLabel(this);
  headline_name_->setObjectName(QStringLiteral("HeadlineName"));
  headline_ = new QLabel(this);
  headline_->setObjectName(QStringLiteral("Headline"));
  figures_ = new QLabel(this);
  figures_->setObjectName(QStringLiteral("Figures"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  for (QLabel* value : {price_, discount_, headline_, figures_, message_}) {
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);  // not in the Tab chain
  }
  apply_ = new QPushButton(tr("Применить"), this);
  apply_->setObjectName(QStringLiteral("Apply"));
  apply_->setDefault(true);
  close_ = new QPushButton(tr("Закрыть"), this);
  close_->setObjectName(QStringLiteral("Close"));

  auto* convention_label = new QLabel(tr("&Конвенция:"), this);
  convention_label->setBuddy(conventions_);
  auto* rate_label = new QLabel(tr("&Ставка, % годовых:"), this);
  rate_label->setBuddy(rate_);
  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(convention_label, row, 0);
  grid->addWidget(conventions_, row++, 1);
  grid->addWidget(rate_label, row, 0);
  grid->addWidget(rate_, row++, 1);
  grid->addWidget(dates_, row++, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Цена на 100 номинала:"), this), row, 0);
  grid->addWidget(price_, row++, 1);
  grid->addWidget(new QLabel(tr("Дисконт D:"), this), row, 0);
  grid->addWidget(discount_, row++, 1);
  grid->addWidget(headline_name_, row, 0);
  grid->addWidget(headline_, row++, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(apply_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(figures_);
  layout->addWidget(message_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(conventions_, &QComboBox::currentIndexChanged, this, &QuoteWindow::Recompute);
  connect(rate_, &QLineEdit::textChanged, this, &QuoteWindow::Recompute);
  connect(rate_, &QLineEdit::returnPressed, this, &QuoteWindow::Apply);
  connect(apply_, &QPushButton::clicked, this, &QuoteWindow::Apply);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  // The form's fields, followed while the window is open.
  for (QLineEdit* field :
       {static_cast<QLineEdit*>(form_.MaskEdit2), static_cast<QLineEdit*>(form_.MaskEdit3)}) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (isVisible()) Recompute();
    });
  }
  connect(form_.CheckBox2, &QAbstractButton::toggled, this, [this] {
    if (isVisible()) Recompute();
  });
  Recompute();
}

QString QuoteWindow::ConventionLine(const MarketConvention& convention) {
  const QString name = QString::fromUtf8(convention.name.data(), qsizetype(convention.name.size()));
  const QString b = QString::number(convention.basis);
  switch (convention.quote) {
    case Quote::kCalculator:
      return tr("%1: дисконт D в % от номинала, P = 100 − D, %2")
          .arg(name, Basis(convention.basis));
    case Quote::kDiscountRate:
      return tr("%1: дисконтная ставка, P = 100 (1 − r T / %2), %3")
          .arg(name, b + QStringLiteral("00"), Basis(convention.basis));
    case Quote::kMoneyMarketYield:
      return tr("%1: доходность к цене, P = 100 / (1 + r T / %2), %3")
          .arg(name, b + QStringLiteral("00"), Basis(convention.basis));
  }
  return name;
}

QString QuoteWindow::DiscountFieldText(double discount) {
  return ResultTooltips::FigureText(discount, -1);
}

const MarketConvention& QuoteWindow::Convention() const {
  const int index =
      std::clamp(conventions_->currentIndex(), 0, int(std::size(kMarketConventions)) - 1);
  return kMarketConventions[index];
}

void QuoteWindow::Recompute() {
  bill_.reset();
  figures_of_bill_.reset();
  const MarketConvention& convention = Convention();
  headline_name_->setText(HeadlineNameOf(convention));
  const std::string today_text = form_.MaskEdit2->Text();
  const std::string maturity_text = form_.MaskEdit3->Text();
  std::optional<DateValue> today;
  std::optional<DateValue> maturity;
  QString message;
  try {
    today = ParseDateText(today_text);
    maturity = ParseDateText(maturity_text);
  } catch (const Exception& failure) {
    message = QString::fromStdString(ErrorBoxText(failure.Message()));
  }
  QString dates =
      tr("Сегодня %1, погашение %2")
          .arg(QString::fromStdString(today_text), QString::fromStdString(maturity_text));
  if (today && maturity) dates += tr(", дней %1").arg(*maturity - *today);
  dates_->setText(dates);
  // A rate not typed yet is no mistake.
  if (message.isEmpty() && !rate_->text().trimmed().isEmpty()) {
    try {
      const std::string text = rate_->text().toStdString();
      const double rate = ReadQuotedRate(convention, text);
      if (today && maturity) bill_ = QuoteBill(convention, rate, text, *maturity - *today);
    } catch (const Exception& failure) {  // a QuoteError, or any fault of the reading
      message = QString::fromStdString(ErrorBoxText(failure.Message()));
    }
  }
  if (bill_) {
    figures_of_bill_ = FiguresOfInput(kYieldMode, form_.CheckBox2->isChecked(), *today, *maturity,
                                      bill_->discount, 365);
  }
  Show(message);
}

void QuoteWindow::Show(const QString& message) {
  if (bill_ && figures_of_bill_) {
    price_->setText(Fixed(bill_->price));
    discount_->setText(DiscountFieldText(bill_->discount));
    headline_->setText(Fixed(ConventionRate(Convention(), figures_of_bill_->figures)) +
                       QStringLiteral(" %"));
    figures_->setText(ResultTooltips::FiguresText(*figures_of_bill_));
  } else {
    for (QLabel* value : {price_, discount_, headline_, figures_}) value->clear();
  }
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
  apply_->setEnabled(bill_.has_value());
}

void QuoteWindow::Apply() {
  if (!bill_) return;
  QLineEdit* field = form_.MaskEdit1;
  const QString before = field->text();
  // As typing puts it there: the changed flag set, the caret at the end.
  field->selectAll();
  field->insert(DiscountFieldText(bill_->discount));
  field->setModified(true);
  restore_ = before;
  applied_text_ = field->text();
  applied_ = AppliedQuote{std::string(bill_->convention->name), ShortestText(bill_->rate)};
  if (!watched_field_) {
    field->installEventFilter(this);
    watched_field_ = field;
    // A text replaced as a whole (Calculate's) leaves nothing for Escape to put back.
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (watched_field_ && !watched_field_->isModified()) restore_.reset();
    });
  }
  form_.activateWindow();
  form_.raise();
  field->setFocus(Qt::OtherFocusReason);
}

bool QuoteWindow::eventFilter(QObject* watched, QEvent* event) {
  // The field's own pointer, not the form's member: the field has events while the form is
  // being destroyed.
  if (event->type() == QEvent::KeyPress && restore_ && watched_field_ &&
      watched == watched_field_) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Escape && held == Qt::NoModifier) {
      // Only while what Apply typed is still the field's own change.
      const std::optional<QString> text = DiscountToRestore();
      restore_.reset();
      if (text) {
        watched_field_->setText(*text);
        watched_field_->setModified(false);
        applied_.reset();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::optional<QString> QuoteWindow::DiscountToRestore() const {
  if (!restore_ || !watched_field_ || !watched_field_->isModified()) return std::nullopt;
  return restore_;
}

std::optional<QuoteWindow::AppliedQuote> QuoteWindow::QuoteOfDiscount(
    const std::string& discount_text) const {
  if (!applied_) return std::nullopt;
  // Calculate puts its own decimal separator into the field's text.
  const auto same = [](QString text) {
    return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  };
  if (same(QString::fromStdString(discount_text)) != same(applied_text_)) return std::nullopt;
  return applied_;
}

void QuoteWindow::Open() {
  Recompute();
  if (!placed_) {
    adjustSize();
    PlaceBesideForm();
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
  rate_->setFocus(Qt::ActiveWindowFocusReason);
  rate_->selectAll();
}

void QuoteWindow::PlaceBesideForm() {
  const QRect form = form_.frameGeometry();
  const QScreen* screen = form_.screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
  const QSize frame = form.size() - form_.size();
  const QSize outer = size() + frame;
  constexpr int kGap = 8;
  // Below the form, where the help and the history leave room; else above it, else over it.
  int y = form.bottom() + 1 + kGap;
  if (y + outer.height() > room.bottom() + 1) {
    y = form.top() - kGap - outer.height();
    if (y < room.top()) y = form.top();
  }
  const int x =
      std::clamp(form.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
  y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  move(x, y);
}

void QuoteWindow::SetStayOnTop(bool on_top) {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
  if (shown) show();  // a change of the flags hides the window
}

}  // namespace discalc::form
