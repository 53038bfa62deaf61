// SPDX-License-Identifier: MIT
// The history of calculations in a window of its own (history_store.h keeps the rows).
//
// One row per calculation that succeeded, newest first: when, the mode, the reckoning, today and
// the maturity in the date format in force, the discount, the yield and the decimal places, the
// days and the figures of the result with the decimal separator in force, and the market quote
// the row came from, if any. The window is as wide as its columns need, within the screen. Rows can
// be selected and copied (Ctrl+C, or "Копировать"): tab-separated cells, one line per row, so that
// they paste into a spreadsheet as cells. "Экспорт в CSV..." writes the rows in the columns that
// discalc-cli --batch reads (HistoryStore::ExportCsv), so that the export runs again in the command
// line and gives the same results. "Очистить..." removes every row after a question. A problem with
// the file (set aside, not saved) shows in a line above the rows.
//
// The window opens beside the form where that holds every column, otherwise below it when more
// of them show there, never over the form, and changes none of its fields, nor where the form's
// focus is: coming back to the form finds its focus where it was. It keeps itself
// above other windows while the form does (SetStayOnTop). It is made when it first opens.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "main_form/history_store.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace discalc::form {

class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of `form`'s (it goes with it), over `store`, which must outlive it.
  HistoryWindow(HistoryStore& store, QWidget* form);

  // Shows the store's rows and problem afresh.
  void Refresh();
  // Opens beside the form, or raises the window when it is open.
  void Open();
  void SetStayOnTop(bool on_top);

  QTableWidget* Table() const { return table_; }
  QLabel* ProblemLine() const { return problem_; }

  // The selected rows (every row when none is selected) as tab-separated lines.
  QString SelectedText() const;
  void CopySelection() const;
  // Asks, then clears; true when the rows were cleared.
  bool AskAndClear();
  // Asks for a file name, then exports there.
  void AskAndExport();

  // Writes HistoryStore::ExportCsv to `path` whole (a temporary file renamed); false with `error`
  // set.
  bool ExportTo(const QString& path, QString& error) const;

  // The row's text of the result, as its field showed it after the calculation.
  static const std::string& ResultText(const HistoryRow& row);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceBesideForm();
  QString ProblemText() const;

  HistoryStore& store_;
  QWidget* form_;
  QLabel* problem_;
  QTableWidget* table_;
  QPushButton* copy_;
  QPushButton* export_;
  QPushButton* clear_;
  bool placed_ = false;
};

}  // namespace discalc::form
