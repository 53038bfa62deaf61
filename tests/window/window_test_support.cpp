#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "convert/extended.h"

namespace discalc::testing {

RegionalSettings DayMonthYearWindowSettings() {
  RegionalSettings settings;
  settings.decimal_separator = ',';
  settings.short_date_format = "dd.MM.yy";
  settings.date_separator = '.';
  return settings;
}

WindowEnvironment::WindowEnvironment() : settings_(DayMonthYearWindowSettings()) {
  registry.SetValue("Control Panel\\International", "sDecimal",
                    platform::RegValue::String(","));
}

WindowEnvironment::~WindowEnvironment() = default;

std::unique_ptr<form::TForm1> ShowForm(const platform::Registry& registry, int pixels_per_inch) {
  auto window = std::make_unique<form::TForm1>(registry, pixels_per_inch);
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  if (!QTest::qWaitFor([&] { return window->Activated(); }, 5000)) return nullptr;
  return window;
}

ErrorBoxCatcher::ErrorBoxCatcher() : timer_(new QTimer) {
  QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
  timer_->start(10);
}

ErrorBoxCatcher::~ErrorBoxCatcher() { delete timer_; }

void ErrorBoxCatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  ErrorBoxSeen seen;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  seen.modal = box->windowModality() == Qt::ApplicationModal;
  seen.owned_by_form = qobject_cast<form::TForm1*>(box->parentWidget()) != nullptr;
  seen.kept_on_top = box->windowFlags() & Qt::WindowStaysOnTopHint;
  seen_ = seen;
  ++count_;
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->reject();
  }
}

std::optional<ErrorBoxSeen> ErrorBoxCatcher::Take() {
  std::optional<ErrorBoxSeen> seen = seen_;
  seen_.reset();
  return seen;
}

bool X87Clean(std::uint16_t control_word) {
  return (ext::PendingFlags() & ext::kUnmaskedFaults) == 0 && ext::ControlWord() == control_word;
}

}  // namespace discalc::testing
