// SPDX-License-Identifier: MIT

#include "main_form/date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "convert/usable_settings.h"
#include "main_form/date_field_edit.h"

namespace discalc::form {
namespace {

// QDate's Julian day of 30 December 1899, day 0 of a DateValue.
constexpr qint64 kJulianDayOfDateZero = 2415019;

int YearOf(DateValue value) {
  DecodedDate date;
  return TryDecodeDate(value, date) ? date.year : 0;
}

// True when `value` written as the program writes a date into a field (in the format in force,
// or its numeric fallback where the field cannot hold that format's dates), fitted into a field
// and read back gives the same day.
bool FieldExpresses(DateValue value, int current_year) {
  std::string text;
  try {
    text = FieldDateText(value);
  } catch (...) {
    return false;
  }
  DateField field(LocaleDateSeparator());
  field.SetText(text);
  DateValue read = 0;
  return TryParseDateText(field.Text(), CurrentSettings(), current_year, read) && read == value;
}

}  // namespace

DatePicker::DatePicker(DateFieldEdit* field) : QObject(field), field_(field) {
  field_->installEventFilter(this);
}

// The calendar is the field's child and goes with it.
DatePicker::~DatePicker() = default;

QDate DatePicker::ToQDate(DateValue value) {
  return QDate::fromJulianDay(static_cast<qint64>(value) + kJulianDayOfDateZero);
}

DateValue DatePicker::FromQDate(const QDate& date) {
  return static_cast<DateValue>(date.toJulianDay() - kJulianDayOfDateZero);
}

DatePicker::Range DatePicker::ExpressibleDays(DateValue today) {
  const int year = YearOf(today);
  const int century = year / 100 * 100;
  DateValue first = 0;
  DateValue last = 0;
  const auto expresses = [&](int from_year, int to_year) {
    return TryEncodeDate(std::max(1, from_year), 1, 1, first) &&
           TryEncodeDate(to_year, 12, 31, last) && FieldExpresses(first, year) &&
           FieldExpresses(last, year) && FieldExpresses(today, year);
  };
  if (expresses(century, century + 99) || expresses(year, year)) {
    return {ToQDate(first), ToQDate(last)};
  }
  return {ToQDate(today), ToQDate(today)};
}

QCalendarWidget* DatePicker::Calendar() const {
  return popup_ && popup_->isVisible() ? calendar_ : nullptr;
}

void DatePicker::Open() {
  if (!popup_) {
    popup_ = new QWidget(field_, Qt::Popup);
    popup_->setObjectName(field_->objectName() + QStringLiteral("Picker"));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Typed digits would open a date editor of its own, in another format than the field's:
    // the arrows, Page Up and Page Down choose the day.
    calendar_->setDateEditEnabled(false);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &DatePicker::Choose);
    connect(calendar_, &QCalendarWidget::activated, this, &DatePicker::Choose);
    popup_->installEventFilter(this);
    for (QWidget* child : calendar_->findChildren<QWidget*>()) child->installEventFilter(this);
  }
  calendar_->setFirstDayOfWeek(QLocale::system().firstDayOfWeek());
  DateValue today = 0;
  try {
    today = CurrentDate();
  } catch (...) {
    return;  // a clock beyond the year 9999 leaves nothing to offer
  }
  const Range range = ExpressibleDays(today);
  calendar_->setDateRange(range.first, range.last);
  DateValue shown = 0;
  const QDate in_field = TryParseDateText(field_->Text(), CurrentSettings(), YearOf(today), shown)
                             ? ToQDate(shown)
                             : QDate();
  const bool offered = in_field.isValid() && in_field >= range.first && in_field <= range.last;
  calendar_->setSelectedDate(offered ? in_field : ToQDate(today));

  popup_->adjustSize();
  const QSize size = popup_->sizeHint();
  QPoint place = field_->mapToGlobal(QPoint(0, field_->height()));
  if (const QScreen* screen = field_->screen()) {
    const QRect room = screen->availableGeometry();
    if (place.y() + size.height() > room.bottom() + 1) {
      place.setY(field_->mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    place.setX(
        std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    place.setY(std::max(place.y(), room.top()));
  }
  popup_->move(place);
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
  Q_EMIT Opened();
}

void DatePicker::Close() {
  if (popup_ && popup_->isVisible()) popup_->close();
}

void DatePicker::Choose(const QDate& date) {
  Close();
  // Only a day the calendar offers: one the field can hold and read back.
  if (!date.isValid() || !calendar_ || date < calendar_->minimumDate() ||
      date > calendar_->maximumDate()) {
    return;
  }
  // The date's cells as the field would show the date as the program writes it there...
  DateField fitted(LocaleDateSeparator());
  try {
    fitted.SetText(FieldDateText(FromQDate(date)));
  } catch (...) {
    return;
  }
  // ...typed into the field: its cells blanked, then each digit typed, a blank cell stepped over.
  DateField model = field_->Model();
  model.SelectAll();
  model.KeyDown(DateField::Key::kDelete);
  model.KeyDown(DateField::Key::kHome);
  for (const int cell : {0, 1, 3, 4, 6, 7}) {
    const char c = fitted.Shown()[static_cast<std::size_t>(cell)];
    if (c >= '0' && c <= '9') {
      model.KeyPress(c);
    } else {
      model.KeyDown(DateField::Key::kRight);
    }
  }
  // The cursor stands past the last cell already; the picker's typing ends here, so that a digit
  // typed next does not count as typed on into the year.
  model.KeyDown(DateField::Key::kEnd);
  field_->SetModel(model);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == field_) {
      if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
        Open();
        return true;
      }
    } else if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      Close();
      return true;
    }
  } else if (event->type() == QEvent::Hide && watched == popup_.data()) {
    // The keyboard goes back to the field, however the calendar closed.
    if (const QWidget* focus = QApplication::focusWidget(); !focus || focus->window() == popup_) {
      field_->setFocus(Qt::PopupFocusReason);
    }
    Q_EMIT Closed();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace discalc::form
