// SPDX-License-Identifier: MIT
// A calendar for a date field (MaskEdit2, MaskEdit3): Alt+Down in the field, or "Выбрать дату"
// in its context menu, opens it below the field on the field's date, or on today when the field
// holds none.
//
// Choosing a day (a click, or Enter on the day that the arrow keys and Page Up/Down reach) writes
// it into the field as typing its digits would: the cells get the date as the program writes a
// date into a field (FieldDateText: the short date format in force, or its numeric fallback
// where the field cannot hold that format's dates, "dd-MMM-yy" or "d MMMM yyyy" say), so every
// field reads the chosen day back as that day; the changed flag is set and the saved text stays, so
// Escape in the field then puts back what it held before, as after typing. Escape in the calendar,
// or a click elsewhere, closes it and leaves the field as it was.
//
// The weeks start on the locale's first day. The days offered are those the field can express
// so: it keeps two digits of the year, which stand for the current century, so a calendar of the
// current century (of the current year, or of today alone, should even that not read back).
//
// The calendar is made when it first opens. It adds nothing to the form but an event filter on
// the field, for Alt+Down, which no control of the form uses: with Alt held the arrow keys move
// no focus, and the date field takes Up and Down without doing anything.
#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>

#include "convert/date_value.h"

class QCalendarWidget;
class QWidget;

namespace discalc::form {

class DateFieldEdit;

class DatePicker : public QObject {
  Q_OBJECT

 public:
  explicit DatePicker(DateFieldEdit* field);
  ~DatePicker() override;

  // Opens the calendar below the field (and gives it the keyboard).
  void Open();
  // The open calendar, nullptr while it is closed.
  QCalendarWidget* Calendar() const;
  // Writes `date` into the field as typing it would, and closes the calendar.
  void Choose(const QDate& date);

  // The days the date format in force can express (see above), with today's date `today`.
  struct Range {
    QDate first;
    QDate last;
  };
  static Range ExpressibleDays(DateValue today);

  static QDate ToQDate(DateValue value);
  static DateValue FromQDate(const QDate& date);

 Q_SIGNALS:
  void Opened();
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Close();

  DateFieldEdit* field_;
  QPointer<QWidget> popup_;
  QCalendarWidget* calendar_ = nullptr;
};

}  // namespace discalc::form
