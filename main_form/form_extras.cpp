// SPDX-License-Identifier: MIT

#include "main_form/form_extras.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <cstdio>

#include "calc/result_figures.h"
#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "main_form/date_picker.h"
#include "main_form/history_window.h"
#include "main_form/quote_window.h"
#include "main_form/result_tooltips.h"
#include "main_form/tform1.h"
#include "platform/clock.h"

namespace discalc::form {
namespace {

std::string Now() {
  const platform::LocalDateTime now = platform::ProgramClock().Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

// The number of a result field without its padding, with the decimal separator in force.
QString CleanNumber(const std::string& text) {
  QString number = QString::fromStdString(text).trimmed();
  number.replace(QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
  return number;
}

}  // namespace

FormExtras::FormExtras(TForm1& form, std::string history_path)
    : QObject(&form),
      form_(form),
      tooltips_(new ResultTooltips(form)),
      store_(history_path.empty() ? HistoryStore::DefaultPath() : std::move(history_path)) {
  pickers_[0] = new DatePicker(form_.MaskEdit2);
  pickers_[1] = new DatePicker(form_.MaskEdit3);

  copy_result_ = new QAction(tr("Копировать результат"), this);
  copy_result_->setObjectName(QStringLiteral("CopyResult"));
  copy_result_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  copy_result_->setShortcutContext(Qt::WindowShortcut);
  copy_result_->setEnabled(false);
  connect(copy_result_, &QAction::triggered, this, &FormExtras::CopyResult);
  history_ = new QAction(tr("История вычислений..."), this);
  history_->setObjectName(QStringLiteral("ShowHistory"));
  history_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  history_->setShortcutContext(Qt::WindowShortcut);
  connect(history_, &QAction::triggered, this, &FormExtras::OpenHistory);
  quote_ = new QAction(tr("Котировка..."), this);
  quote_->setObjectName(QStringLiteral("ShowQuote"));
  quote_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  quote_->setShortcutContext(Qt::WindowShortcut);
  connect(quote_, &QAction::triggered, this, &FormExtras::OpenQuote);
  form_.addAction(copy_result_);
  form_.addAction(history_);
  form_.addAction(quote_);

  connect(&form_, &TForm1::Calculated, this, &FormExtras::OnCalculated);
  connect(form_.CheckBox1, &QCheckBox::clicked, this, &FormExtras::FollowStayOnTop);
  for (DateFieldEdit* field : {form_.MaskEdit2, form_.MaskEdit3}) {
    DatePicker* picker = pickers_[field == form_.MaskEdit2 ? 0 : 1];
    connect(field, &DateFieldEdit::ContextMenuOpening, this,
            [this, picker](QMenu* menu) { BuildMenu(nullptr, menu, picker); });
  }
  form_.installEventFilter(this);
  form_.MaskEdit1->installEventFilter(this);
  form_.MaskEdit4->installEventFilter(this);
}

FormExtras::~FormExtras() = default;

void FormExtras::OnCalculated(const CalculatorFields& fields) {
  const std::optional<ResultFigures> result = FiguresOfResult(fields);
  if (!result) return;
  switch (result->mode) {
    case kYieldMode: result_text_ = CleanNumber(fields.MaskEdit4); break;
    case kDiscountMode: result_text_ = CleanNumber(fields.MaskEdit1); break;
    default: try { result_text_ = QString::fromStdString(FormatDateText(result->maturity));
      } catch (...) {
        result_text_ = QString::fromStdString(fields.MaskEdit3.Text()).trimmed();
      }
      break;
  }
  copy_result_->setEnabled(true);
  HistoryRow row = HistoryRowOf(fields, *result, Now());
  // A discount that the market quote's Apply typed: its convention and rate beside the fields.
  if (quote_window_ && result->mode != kDiscountMode) {
    if (const auto quote = quote_window_->QuoteOfDiscount(fields.MaskEdit1)) {
      row[HistoryColumn::kConvention] = quote->convention;
      row[HistoryColumn::kRate] = quote->rate;
    }
  }
  store_.Add(row);
  if (store_.Problem().kind != HistoryProblem::kNone) {
    std::fprintf(stderr, "discalc: history %s: %s%s\n", store_.Problem().path.c_str(),
                 store_.Problem().kind == HistoryProblem::kSetAside ? "set aside as " : "",
                 store_.Problem().kind == HistoryProblem::kSetAside
                     ? store_.Problem().aside.c_str()
                     : store_.Problem().reason.c_str());
  }
  if (window_) window_->Refresh();
}

void FormExtras::CopyResult() {
  if (result_text_.isEmpty()) return;
  QApplication::clipboard()->setText(result_text_);
}

void FormExtras::OpenHistory() {
  if (!window_) {
    window_ = new HistoryWindow(store_, &form_);
    FollowStayOnTop();
  }
  window_->Open();
}

void FormExtras::OpenQuote() {
  if (!quote_window_) {
    quote_window_ = new QuoteWindow(form_);
    FollowStayOnTop();
  }
  quote_window_->Open();
}

void FormExtras::FollowStayOnTop() {
  if (window_) window_->SetStayOnTop(form_.FormStyle() == fsStayOnTop);
  if (quote_window_) quote_window_->SetStayOnTop(form_.FormStyle() == fsStayOnTop);
}

QMenu* FormExtras::BuildMenu(QWidget* parent, QMenu* edit_menu, DatePicker* picker) {
  QMenu* menu = edit_menu ? edit_menu : new QMenu(parent);
  if (edit_menu) menu->addSeparator();
  menu->addAction(copy_result_);
  menu->addAction(history_);
  if (!picker) menu->addAction(quote_);
  if (picker) {
    QAction* pick = menu->addAction(tr("Выбрать дату...") + QStringLiteral("\tAlt+Down"));
    pick->setObjectName(QStringLiteral("PickDate"));
    // After the menu has closed and the focus is back in the field.
    connect(pick, &QAction::triggered, picker, &DatePicker::Open, Qt::QueuedConnection);
  }
  if (help_) menu->addAction(help_);
  return menu;
}

bool FormExtras::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    auto* menu_event = static_cast<QContextMenuEvent*>(event);
    QMenu* menu = nullptr;
    if (watched == &form_) {
      menu = BuildMenu(&form_, nullptr, nullptr);
    } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      menu = BuildMenu(edit, edit->createStandardContextMenu(), nullptr);
    }
    if (menu) {
      menu->setObjectName(QStringLiteral("FormMenu"));
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(menu_event->globalPos());
      return true;
    }
  } else if (event->type() == QEvent::Hide && watched == &form_) {
    if (window_) window_->close();
    if (quote_window_) quote_window_->close();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace discalc::form
