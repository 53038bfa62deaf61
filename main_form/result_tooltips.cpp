// SPDX-License-Identifier: MIT

#include "main_form/result_tooltips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <charconv>
#include <cmath>

#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "convert/usable_settings.h"
#include "main_form/radio_group_box.h"
#include "main_form/tform1.h"

namespace discalc::form {
namespace {

QString Number(double value) { return ResultTooltips::FigureText(value, 6); }

QString DateText(DateValue value) {
  try {
    return QString::fromStdString(FormatDateText(value));
  } catch (...) {
    return QStringLiteral("?");
  }
}

// The order in which a date text is read: the first day, month or year letter of the format.
QString FieldOrder(const std::string& format) {
  switch (DateTextOrder(format)) {
    case DateOrder::kDayMonthYear: return ResultTooltips::tr("день, месяц, год");
    case DateOrder::kYearMonthDay: return ResultTooltips::tr("год, месяц, день");
    case DateOrder::kMonthDayYear: break;
  }
  return ResultTooltips::tr("месяц, день, год");
}

}  // namespace

ResultTooltips::ResultTooltips(TForm1& form)
    : QObject(&form),
      form_(form),
      warning_icon_(new QAction(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                QString(), this)) {
  warning_icon_->setObjectName(QStringLiteral("ResultWarning"));
  connect(&form_, &TForm1::Calculated, this, &ResultTooltips::OnCalculated);
  for (QLineEdit* field :
       {form_.MaskEdit1, form_.MaskEdit4, form_.Edit1, static_cast<QLineEdit*>(form_.MaskEdit2),
        static_cast<QLineEdit*>(form_.MaskEdit3)}) {
    connect(field, &QLineEdit::textChanged, this, &ResultTooltips::Clear);
  }
  for (QRadioButton* option : form_.RadioGroup1->Buttons()) {
    connect(option, &QAbstractButton::toggled, this, &ResultTooltips::Clear);
  }
  connect(form_.CheckBox2, &QAbstractButton::toggled, this, &ResultTooltips::Clear);
  // A failed calculation clears them too: every click of Calculate starts without figures.
  connect(form_.Button1, &QAbstractButton::pressed, this, &ResultTooltips::Clear);
  form_.MaskEdit2->installEventFilter(this);
  form_.MaskEdit3->installEventFilter(this);
  RenewDateHints();
}

QString ResultTooltips::FiguresText(const ResultFigures& result) {
  const Figures& f = result.figures;
  QStringList lines;
  lines << tr("Дней до погашения: %1").arg(QString::number(result.days, 'f', 0));
  lines << tr("Цена на 100 номинала: %1").arg(Number(f.price));
  lines << (result.invested ? tr("Доходность на номинал: %1 %")
                            : tr("Доходность на вложенные средства: %1 %"))
               .arg(Number(result.OtherReckoningYield()));
  lines << tr("Дисконтная ставка (факт./360): %1 %").arg(Number(f.discount_rate));
  lines << tr("Доходность денежного рынка (факт./360): %1 %").arg(Number(f.money_market_yield));
  lines << tr("Инвестиционная доходность: %1 %").arg(Number(f.bond_equivalent_yield));
  return lines.join(QLatin1Char('\n'));
}

QString ResultTooltips::FigureText(double value, int decimals) {
  if (!std::isfinite(value)) return QStringLiteral("\u2014");
  QString text;
  if (decimals >= 0) {
    text = QString::number(value, 'f', decimals);
  } else {
    char buffer[32];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    text = QString::fromLatin1(buffer, static_cast<int>(end.ptr - buffer));
  }
  text.replace(QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
  return text;
}

QString ResultTooltips::WarningText(const ResultWarning& warning) {
  switch (warning.kind) {
    case WarningKind::kMaturityNotAfterToday:
      return tr("Внимание: дата погашения %1 не позже сегодняшней, %2")
          .arg(DateText(warning.maturity), DateText(warning.today));
    case WarningKind::kDiscountOutside:
      return tr("Внимание: дисконт %1 вне интервала (0, 100)").arg(FigureText(warning.number, -1));
    case WarningKind::kNegativeYield:
      return tr("Внимание: доходность %1 отрицательна").arg(FigureText(warning.number, -1));
    case WarningKind::kDecimalsOutside:
      return tr("Внимание: разрядность %1 вне 0..18").arg(warning.decimals);
  }
  return {};
}

QString ResultTooltips::DateHint() {
  // The form the field itself takes, two digits a part, whatever the short date format writes.
  const RegionalSettings& settings = CurrentSettings();
  const std::string field_format = FieldDateFormat(settings.short_date_format);
  std::string shown_format = field_format;
  // The format's "/" stands for the date separator in force.
  for (char& c : shown_format) {
    if (c == '/') c = settings.date_separator;
  }
  QString today;
  try {
    today = QString::fromStdString(FormatDateText(CurrentDate(), field_format, settings));
  } catch (...) {
    today = QStringLiteral("?");
  }
  const QString separator = QString::fromLatin1(&settings.date_separator, 1);
  return tr("Формат даты: %1 (%2), сегодня %3")
             .arg(QString::fromStdString(shown_format), FieldOrder(settings.short_date_format),
                  today) +
         QLatin1Char('\n') +
         tr("Две цифры на часть или одна и «%1»; год — две или четыре цифры").arg(separator);
}

QLineEdit* ResultTooltips::ResultField(int mode) const {
  switch (mode) {
    case kYieldMode: return form_.MaskEdit4;
    case kDiscountMode: return form_.MaskEdit1;
    case kDateMode: return form_.MaskEdit3;
    default: return nullptr;
  }
}

void ResultTooltips::SetHint(QLineEdit* field, const QString& text) {
  if (field->toolTip() != text) field->setToolTip(text);
  if (field->accessibleDescription() != text) field->setAccessibleDescription(text);
}

// The carrier's warnings, figures and (in the date field) the date format; the date fields'
// format alone, and nothing for another field, while it carries none.
QString ResultTooltips::HintOf(QLineEdit* field) const {
  const bool date_field = field == form_.MaskEdit2 || field == form_.MaskEdit3;
  if (field != carrier_) return date_field ? DateHint() : QString();
  QStringList parts;
  if (!warnings_.empty()) {
    QStringList lines;
    for (const ResultWarning& warning : warnings_) lines << WarningText(warning);
    parts << lines.join(QLatin1Char('\n'));
  }
  parts << FiguresText(*shown_);
  if (date_field) parts << DateHint();
  return parts.join(QStringLiteral("\n\n"));
}

void ResultTooltips::OnCalculated(const CalculatorFields& fields) {
  Clear();
  shown_ = FiguresOfResult(fields);
  if (!shown_) return;
  carrier_ = ResultField(shown_->mode);
  if (!carrier_) {
    shown_.reset();
    return;
  }
  warnings_ = WarningsOf(WarningInputsOfResult(fields));
  const QString hint = HintOf(carrier_);
  if (!warnings_.empty()) {
    warning_icon_->setToolTip(hint.section(QStringLiteral("\n\n"), 0, 0));
    carrier_->addAction(warning_icon_, QLineEdit::TrailingPosition);
  }
  SetHint(carrier_, hint);
}

void ResultTooltips::Clear() {
  if (!carrier_) return;
  QLineEdit* field = carrier_;
  carrier_ = nullptr;
  shown_.reset();
  warnings_.clear();
  field->removeAction(warning_icon_);
  SetHint(field, HintOf(field));
}

void ResultTooltips::RenewDateHints() {
  for (QLineEdit* field :
       {static_cast<QLineEdit*>(form_.MaskEdit2), static_cast<QLineEdit*>(form_.MaskEdit3)}) {
    SetHint(field, HintOf(field));
  }
}

bool ResultTooltips::eventFilter(QObject* watched, QEvent* event) {
  // Today may have turned into tomorrow since the hint was written.
  if (event->type() == QEvent::ToolTip) RenewDateHints();
  return QObject::eventFilter(watched, event);
}

}  // namespace discalc::form
