// SPDX-License-Identifier: MIT

#include "main_form/history_window.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/regional_settings.h"
#include "main_form/form_definition.h"

namespace discalc::form {
namespace {

using C = HistoryColumn;

// The shown columns, in order: every column of the file.
constexpr std::array kShown = {
    C::kWhen,
    C::kMode,
    C::kReckoning,
    C::kToday,
    C::kMaturity,
    C::kDiscount,
    C::kYield,
    C::kDecimals,
    C::kDays,
    C::kPrice,
    C::kOtherReckoningYield,
    C::kDiscountRate,
    C::kMoneyMarketYield,
    C::kInvestmentRate,
    C::kConvention,
    C::kRate,
};
// The first column of numbers, shown flush right, as all after it but the convention's name.
constexpr std::size_t kFirstNumber = 5;

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Header(C column) {
  switch (column) {
    case C::kWhen: return HistoryWindow::tr("Когда");
    case C::kMode: return HistoryWindow::tr("Режим");
    case C::kReckoning: return HistoryWindow::tr("Расчёт");
    case C::kToday: return HistoryWindow::tr("Сегодня");
    case C::kMaturity: return HistoryWindow::tr("Дата");
    case C::kDiscount: return HistoryWindow::tr("Дисконт");
    case C::kYield: return HistoryWindow::tr("Доходность, %");
    case C::kDecimals: return HistoryWindow::tr("Разрядность");
    case C::kDays: return HistoryWindow::tr("Дней");
    case C::kPrice: return HistoryWindow::tr("Цена на 100");
    case C::kOtherReckoningYield: return HistoryWindow::tr("Доходность другого расчёта, %");
    case C::kDiscountRate: return HistoryWindow::tr("Дисконтная ставка 360, %");
    case C::kMoneyMarketYield: return HistoryWindow::tr("Денежный рынок 360, %");
    case C::kInvestmentRate: return HistoryWindow::tr("Инвестиционная доходность, %");
    case C::kConvention: return HistoryWindow::tr("Котировка");
    case C::kRate: return HistoryWindow::tr("Ставка котировки, %");
    default: return {};
  }
}

// A long header on two lines, broken at the blank nearest its middle, so that its column is as
// wide as its figures rather than its words.
QString OnTwoLines(QString header) {
  constexpr qsizetype kLong = 16;
  if (header.size() <= kLong) return header;
  qsizetype best = -1;
  for (qsizetype i = 0; i < header.size(); ++i) {
    if (header[i] == QLatin1Char(' ') &&
        (best < 0 || std::abs(i - header.size() / 2) < std::abs(best - header.size() / 2))) {
      best = i;
    }
  }
  if (best > 0) header[best] = QLatin1Char('\n');
  return header;
}

QString FormText(std::string_view text) {
  return QCoreApplication::translate("Form1", std::string(text).c_str());
}

// A number of the file ("." for the decimal point) with the decimal separator in force.
QString LocalNumber(QString text) {
  return text.replace(QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
}

// An ISO date of the file in the date format in force.
QString LocalDate(std::string_view iso) {
  DateValue value = 0;
  if (iso.size() < 10 || !TryEncodeDate(std::atoi(std::string(iso.substr(0, 4)).c_str()),
                                        std::atoi(std::string(iso.substr(5, 2)).c_str()),
                                        std::atoi(std::string(iso.substr(8, 2)).c_str()), value)) {
    return Utf8(iso);
  }
  try {
    return Utf8(FormatDateText(value));
  } catch (...) {
    return Utf8(iso);
  }
}

QString Shown(const HistoryRow& row, C column) {
  const std::string& cell = row[column];
  switch (column) {
    case C::kWhen: return cell.size() > 11 ? LocalDate(cell) + Utf8(cell).mid(10) : Utf8(cell);
    case C::kToday:
    case C::kMaturity: return LocalDate(cell);
    case C::kDiscount:
    case C::kYield:
    case C::kRate: return LocalNumber(Utf8(cell));
    case C::kMode:
      // The form's names of the modes, in the interface's language (translations.h).
      if (cell == "yield") return FormText(kModeItems[0]);
      if (cell == "discount") return FormText(kModeItems[1]);
      if (cell == "date") return FormText(kModeItems[2]);
      return Utf8(cell);
    case C::kReckoning:
      return cell == "invested" ? HistoryWindow::tr("на вложенные средства")
                                : HistoryWindow::tr("на номинал");
    case C::kPrice:
    case C::kOtherReckoningYield:
    case C::kDiscountRate:
    case C::kMoneyMarketYield:
    case C::kInvestmentRate: {
      double value = 0;
      const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
      if (cell.empty() || error != std::errc()) return {};
      // Six decimal places, as the tooltips give them; a figure too large for them in full
      // (a discount far beyond 100 gives one) with fifteen significant digits.
      return LocalNumber(std::fabs(value) < 1e15 ? QString::number(value, 'f', 6)
                                                 : QString::number(value, 'g', 15));
    }
    default: return Utf8(cell).trimmed();
  }
}

}  // namespace

HistoryWindow::HistoryWindow(HistoryStore& store, QWidget* form)
    : QWidget(form, Qt::Window), store_(store), form_(form) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(tr("История вычислений"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("HistoryProblem"));
  problem_->setWordWrap(true);
  problem_->setTextFormat(Qt::PlainText);
  problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problem_->hide();

  table_ = new QTableWidget(0, static_cast<int>(kShown.size()), this);
  table_->setObjectName(QStringLiteral("HistoryTable"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  QStringList headers;
  for (const C column : kShown) headers << OnTwoLines(Header(column));
  table_->setHorizontalHeaderLabels(headers);

  copy_ = new QPushButton(tr("Копировать"), this);
  copy_->setObjectName(QStringLiteral("HistoryCopy"));
  copy_->setToolTip(tr("Выбранные строки в буфер обмена, ячейки через табуляцию (Ctrl+C)"));
  export_ = new QPushButton(tr("Экспорт в CSV..."), this);
  export_->setObjectName(QStringLiteral("HistoryExport"));
  export_->setToolTip(tr("Файл для discalc-cli --batch"));
  clear_ = new QPushButton(tr("Очистить..."), this);
  clear_->setObjectName(QStringLiteral("HistoryClear"));
  auto* close = new QPushButton(tr("Закрыть"), this);
  close->setObjectName(QStringLiteral("HistoryClose"));
  connect(copy_, &QPushButton::clicked, this, &HistoryWindow::CopySelection);
  connect(export_, &QPushButton::clicked, this, &HistoryWindow::AskAndExport);
  connect(clear_, &QPushButton::clicked, this, &HistoryWindow::AskAndClear);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Ctrl+C copies the selected rows, not the one cell an item view copies by itself.
  table_->installEventFilter(this);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy_);
  buttons->addWidget(export_);
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(problem_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
}

const std::string& HistoryWindow::ResultText(const HistoryRow& row) {
  const std::string& mode = row[C::kMode];
  if (mode == "yield") return row[C::kYield];
  if (mode == "discount") return row[C::kDiscount];
  return row[C::kMaturity];
}

QString HistoryWindow::ProblemText() const {
  const HistoryProblem& problem = store_.LastProblem();
  const QString path = QString::fromStdString(problem.path);
  switch (problem.kind) {
    case HistoryProblem::kNone: return {};
    case HistoryProblem::kSetAside:
      return tr("Файл истории %1 повреждён или записан не этой программой. Он сохранён как %2, "
                "история начата заново.")
          .arg(path, QString::fromStdString(problem.aside));
    case HistoryProblem::kNotRead:
      return tr("Файл истории %1 не читается (%2). Строки этого сеанса хранятся только в памяти.")
          .arg(path, QString::fromStdString(problem.reason));
    case HistoryProblem::kNotSaved:
      if (path.isEmpty()) {
        return tr("Истории негде храниться (%1). Строки этого сеанса хранятся только в памяти.")
            .arg(QString::fromStdString(problem.reason));
      }
      return tr("Историю не удалось записать в %1 (%2). Строки этого сеанса хранятся только в "
                "памяти.")
          .arg(path, QString::fromStdString(problem.reason));
  }
  return {};
}

void HistoryWindow::Refresh() {
  // A problem stays in view until another one replaces it or the history is cleared.
  if (const QString problem = ProblemText(); !problem.isEmpty()) {
    problem_->setText(problem);
    problem_->show();
  }
  const std::vector<HistoryRow>& rows = store_.Rows();
  table_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < kShown.size(); ++c) {
      auto* item = new QTableWidgetItem(Shown(rows[r], kShown[c]));
      if (c >= kFirstNumber && kShown[c] != C::kConvention)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  if (!isVisible()) table_->resizeColumnsToContents();
  copy_->setEnabled(!rows.empty());
  export_->setEnabled(!rows.empty());
  clear_->setEnabled(!rows.empty());
}

void HistoryWindow::PlaceBesideForm() {
  const QRect form = form_->frameGeometry();
  const QScreen* screen = form_->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
  // The frame the window manager adds, as the form has it.
  const QSize frame = form.size() - form_->size();
  constexpr int kGap = 8;
  const QFontMetrics metrics(font());
  // The least the window can be (its buttons side by side, 40 characters, 8 lines), and room for
  // every column as it was sized to its header and cells, within the screen.
  const QSize smallest =
      minimumSizeHint().expandedTo(QSize(metrics.averageCharWidth() * 40, metrics.height() * 8)) +
      frame;
  const int least = std::min(smallest.width(), room.width());
  const QMargins margins = layout()->contentsMargins();
  const int columns = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                      table_->verticalScrollBar()->sizeHint().width() + margins.left() +
                      margins.right() + frame.width();
  const int wanted = std::clamp(columns, least, room.width());
  int height = std::min(metrics.height() * 22 + frame.height(), room.height());
  const int right_room = room.right() - form.right() - kGap;
  const int left_room = form.left() - room.left() - kGap;
  const int below_room = room.bottom() - form.bottom() - kGap;
  int width = wanted;
  int x = 0;
  int y = form.top();
  // Beside the form where that holds every column; else where more of them show: beside it, or
  // below it, as wide as the screen, when the room below holds the window.
  const int beside = std::max(right_room, left_room);
  const bool below =
      beside < wanted && below_room >= smallest.height() && std::min(wanted, room.width()) > beside;
  if (below || beside < least) {
    if (below_room >= smallest.height()) {
      x = form.left();
      y = form.bottom() + 1 + kGap;
      height = std::min(height, below_room);
    } else {
      // Nowhere without covering some of it: to its right, within the screen.
      width = least;
      x = form.right() + 1 + kGap;
    }
  } else if (right_room >= least && (right_room >= wanted || right_room >= left_room)) {
    width = std::min(wanted, right_room);
    x = form.right() + 1 + kGap;
  } else {
    width = std::min(wanted, left_room);
    x = form.left() - kGap - width;
  }
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - width));
  y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - height));
  resize(width - frame.width(), height - frame.height());
  move(x, y);
}

void HistoryWindow::Open() {
  if (!store_.Loaded()) store_.Load();
  Refresh();
  if (!placed_) {
    PlaceBesideForm();
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
  table_->setFocus(Qt::ActiveWindowFocusReason);
  if (table_->rowCount() > 0 && table_->selectedItems().isEmpty()) table_->selectRow(0);
}

void HistoryWindow::SetStayOnTop(bool on_top) {
  Qt::WindowFlags flags = windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  if (QWindow* handle = windowHandle()) {
    // In place, as the form does it: the window keeps its place and what it shows.
    overrideWindowFlags(flags);
    handle->setFlags(flags);
  } else {
    setWindowFlags(flags);
  }
}

QString HistoryWindow::SelectedText() const {
  std::set<int> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    rows.insert(index.row());
  if (rows.empty()) {
    for (int r = 0; r < table_->rowCount(); ++r) rows.insert(r);
  }
  QString text;
  for (const int r : rows) {
    QStringList cells;
    for (int c = 0; c < table_->columnCount(); ++c) {
      const QTableWidgetItem* item = table_->item(r, c);
      cells << (item ? item->text() : QString());
    }
    text += cells.join(QLatin1Char('\t'));
    text += QLatin1Char('\n');
  }
  return text;
}

void HistoryWindow::CopySelection() const {
  if (table_->rowCount() == 0) return;
  QApplication::clipboard()->setText(SelectedText());
}

bool HistoryWindow::AskAndClear() {
  QMessageBox box(
      QMessageBox::Question, windowTitle(),
      tr("Удалить все строки истории (%1)? Это нельзя отменить.").arg(store_.Rows().size()),
      QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(QStringLiteral("HistoryClearQuestion"));
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes) return false;
  store_.Clear();
  problem_->clear();
  problem_->hide();
  Refresh();
  return true;
}

bool HistoryWindow::ExportTo(const QString& path, QString& error) const {
  // A new file as any other program's: readable as the user's umask leaves it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string reason;
  if (!WriteWhole(QFile::encodeName(path).toStdString(), HistoryStore::ExportCsv(store_.Rows()),
                  reason, 0666 & ~mask)) {
    error = QString::fromLocal8Bit(reason.c_str());
    return false;
  }
  return true;
}

void HistoryWindow::AskAndExport() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Экспорт истории"),
                                                    QStringLiteral("discalc-history.csv"),
                                                    tr("Файлы CSV (*.csv);;Все файлы (*)"));
  if (path.isEmpty()) return;
  QString error;
  if (!ExportTo(path, error)) {
    QMessageBox::warning(this, windowTitle(), tr("Не удалось записать %1: %2").arg(path, error));
  }
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    CopySelection();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool HistoryWindow::event(QEvent* event) {
  // Coming back to the window shows what another window of the program may have added.
  // The file is read again only when it changed.
  if (event->type() == QEvent::WindowActivate && store_.Loaded()) {
    const std::uint64_t before = store_.Revision();
    store_.Load();
    if (store_.Revision() != before || store_.Problem().kind != HistoryProblem::kNone) Refresh();
  }
  return QWidget::event(event);
}

}  // namespace discalc::form
