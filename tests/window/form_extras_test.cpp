// SPDX-License-Identifier: MIT
// What the window offers beyond its form: the figures behind a result, the date fields' format
// hints, the history window with its copy, export and clearing, the date picker, the result
// copied clean, the menus and their shortcuts.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <sstream>

#include "convert/date_text.h"
#include "convert/regional_settings.h"
#include "convert/regional_settings_source.h"
#include "convert/usable_settings.h"
#include "main_form/date_picker.h"
#include "main_form/form_extras.h"
#include "main_form/history_window.h"
#include "main_form/radio_group_box.h"
#include "main_form/result_tooltips.h"
#include "main_form/tform1.h"
#include "platform/locale_items.h"
#include "platform/registry.h"
#include "platform/user_registry_file.h"
#include "window_test_support.h"

#ifndef DISCALC_TEST_LOCPATH
#error "DISCALC_TEST_LOCPATH names the folder of the generated test locales (tests/CMakeLists.txt)"
#endif

using discalc::form::DatePicker;
using discalc::form::FormExtras;
using discalc::form::HistoryColumn;
using discalc::form::HistoryRow;
using discalc::form::HistoryWindow;
using discalc::form::TForm1;
using discalc::testing::ErrorBoxCatcher;
using discalc::testing::FocusName;
using discalc::testing::Play;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

struct Calculation {
  int mode;
  bool invested;
  const char* discount;
  const char* yield;
};

void Calculate(TForm1& window, const Calculation& c, const char* maturity = "02.04.25") {
  window.MaskEdit2->SetText("01.01.25");
  window.MaskEdit3->SetText(maturity);
  window.MaskEdit1->setText(QString::fromUtf8(c.discount));
  window.MaskEdit4->setText(QString::fromUtf8(c.yield));
  window.RadioGroup1->SetItemIndex(c.mode);
  window.CheckBox2->setChecked(c.invested);
  window.Button1->click();
}

QLineEdit* ResultField(TForm1& window, int mode) {
  return mode == 0 ? window.MaskEdit4 : mode == 1 ? window.MaskEdit1 : window.MaskEdit3;
}

// Answers the next modal box (the history's question) with `button` once it is open.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (text) *text = box->text();
    timer->stop();
    timer->deleteLater();
    box->button(button)->click();
  });
  timer->start();
}

// The numbers of a CSV cell: "  21.110", "21,110" and "21.110" are the same number.
double NumberOf(const std::string& cell) {
  QString text = QString::fromStdString(cell).trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : std::nan("");
}

// A date cell as ISO or as the field's dd.MM.yy text.
QDate DateOf(const std::string& cell) {
  const QString text = QString::fromStdString(cell).trimmed();
  const QDate iso = QDate::fromString(text, Qt::ISODate);
  if (iso.isValid()) return iso;
  const QDate day_month_year = QDate::fromString(text, QStringLiteral("dd.MM.yy"));
  return day_month_year.isValid() ? day_month_year.addYears(100) : QDate();
}

bool SameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a));
}

}  // namespace

class FormExtrasTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Rates")); }

  void init() {
    state_ = std::make_unique<QTemporaryDir>();
    QVERIFY(state_->isValid());
    env_ = std::make_unique<discalc::testing::WindowEnvironment>();
    window_ = discalc::testing::ShowForm(env_->registry);
    QVERIFY(window_);
    extras_ = new FormExtras(*window_, HistoryPath().toStdString());
  }

  void cleanup() {
    window_.reset();
    env_.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
  }

  void figuresFollowEachModeAndReckoning_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("invested");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("yield");
    QTest::addColumn<QStringList>("lines");
    const QStringList common = {"Цена на 100 номинала: 95,000000",
                                "Дисконтная ставка (факт./360): 19,780220 %",
                                "Доходность денежного рынка (факт./360): 20,821284 %",
                                "Инвестиционная доходность: 21,110468 %"};
    QTest::newRow("yield, invested funds")
        << 0 << true << "5"
        << ""
        << (QStringList{"Дней до погашения: 91", "Доходность на номинал: 20,054945 %"} + common);
    QTest::newRow("yield, face value")
        << 0 << false << "5"
        << ""
        << (QStringList{"Дней до погашения: 91", "Доходность на вложенные средства: 21,110468 %"} +
            common);
    // The discount mode's figures start from the discount before its rounding: 4,986301...
    QTest::newRow("discount, face value")
        << 1 << false << ""
        << "20"
        << QStringList{"Дней до погашения: 91", "Цена на 100 номинала: 95,013699",
                       "Доходность на вложенные средства: 21,049596 %"};
    QTest::newRow("discount, invested funds")
        << 1 << true << ""
        << "20"
        << QStringList{"Дней до погашения: 91", "Цена на 100 номинала: 95,250522",
                       "Доходность на номинал: 19,050104 %"};
    // The date mode: the maturity field shows 2 April (T0 + 91.25), so 91 days.
    QTest::newRow("date, face value") << 2 << false << "5"
                                      << "20" << (QStringList{"Дней до погашения: 91"} + common);
    QTest::newRow("date, invested funds")
        << 2 << true << "5"
        << "20" << QStringList{"Дней до погашения: 96", "Цена на 100 номинала: 95,000000"};
  }
  void figuresFollowEachModeAndReckoning() {
    QFETCH(int, mode);
    QFETCH(bool, invested);
    QFETCH(QString, discount);
    QFETCH(QString, yield);
    QFETCH(QStringList, lines);
    const QByteArray d = discount.toUtf8();
    const QByteArray y = yield.toUtf8();
    Calculate(*window_, {mode, invested, d.constData(), y.constData()});
    QLineEdit* field = ResultField(*window_, mode);
    const QString tip = field->toolTip();
    for (const QString& line : lines) QVERIFY2(tip.contains(line), qPrintable(tip));
    QCOMPARE(field->accessibleDescription(), tip);
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description), tip);
    // The other number fields carry none.
    for (QLineEdit* other : {window_->MaskEdit1, window_->MaskEdit4}) {
      if (other != field) QVERIFY(other->toolTip().isEmpty());
    }
    if (mode == 2) {
      QVERIFY(tip.endsWith(
          QStringLiteral("\n\nФормат даты: dd.MM.yy (день, месяц, год), сегодня 01.01.25\n"
                         "Две цифры на часть или одна и «.»; год — две или четыре цифры")));
    }
  }

  // The figures' numbers follow the decimal separator in force; the result field keeps its ".".
  void figuresTakeTheDecimalSeparatorInForce() {
    for (const char separator : {',', '.'}) {
      discalc::RegionalSettings settings = discalc::CurrentSettings();
      settings.decimal_separator = separator;
      discalc::ReplaceSettings(settings);
      Calculate(*window_, {0, true, "5", ""});
      QCOMPARE(window_->MaskEdit4->text(), QStringLiteral("  21.110"));
      const QString price = QStringLiteral("Цена на 100 номинала: 95%1000000").arg(separator);
      QVERIFY2(window_->MaskEdit4->toolTip().contains(price),
               qPrintable(window_->MaskEdit4->toolTip()));
    }
  }

  // A result that makes little sense keeps its text and boxes; its field shows a warning icon at
  // its trailing end, the warnings first in its tooltip and description, gone with the figures.
  void aResultThatMakesNoSenseIsMarked_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("yield");
    QTest::addColumn<QString>("maturity");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("a discount of 150")
        << 0 << "150"
        << ""
        << "02.04.25"
        << "3"
        << "-1203.297"
        << QStringList{"Внимание: дисконт 150 вне интервала (0, 100)",
                       "Внимание: доходность -1203,297 отрицательна"};
    QTest::newRow("a maturity in the past")
        << 0 << "5"
        << ""
        << "01.12.24"
        << "3"
        << " -61.969"
        << QStringList{"Внимание: дата погашения 01.12.24 не позже сегодняшней, 01.01.25",
                       "Внимание: доходность -61,969 отрицательна"};
    QTest::newRow("decimals of 25")
        << 0 << "5"
        << ""
        << "02.04.25"
        << "25"
        << "  21.1104684788895298000000000" << QStringList{"Внимание: разрядность 25 вне 0..18"};
    QTest::newRow("a negative yield in the discount mode")
        << 1 << ""
        << "-20,5"
        << "02.04.25"
        << "3"
        << "  -5.386"
        << QStringList{"Внимание: дисконт -5,386 вне интервала (0, 100)",
                       "Внимание: доходность -20,5 отрицательна"};
    QTest::newRow("a discount of 120 in the date mode")
        << 2 << "120"
        << "20"
        << ""
        << "3"
        << "09.01.95" << QStringList{"Внимание: дисконт 120 вне интервала (0, 100)"};
  }
  void aResultThatMakesNoSenseIsMarked() {
    QFETCH(int, mode);
    QFETCH(QString, discount);
    QFETCH(QString, yield);
    QFETCH(QString, maturity);
    QFETCH(QString, decimals);
    QFETCH(QString, result);
    QFETCH(QStringList, warnings);
    for (QLineEdit* field :
         {window_->MaskEdit1, window_->MaskEdit4, static_cast<QLineEdit*>(window_->MaskEdit3)}) {
      QVERIFY(field->actions().isEmpty());  // the form as it starts
    }
    window_->Edit1->setText(decimals);
    const QByteArray d = discount.toUtf8();
    const QByteArray y = yield.toUtf8();
    const QByteArray m = maturity.toUtf8();
    ErrorBoxCatcher boxes;
    Calculate(*window_, {mode, true, d.constData(), y.constData()}, m.constData());
    QVERIFY(!boxes.Take());
    QLineEdit* field = ResultField(*window_, mode);
    QCOMPARE(field->text(), result);
    QCOMPARE(field->actions().size(), 1);
    QAction* icon = field->actions().first();
    QCOMPARE(icon, extras_->Tooltips().WarningIcon());
    QVERIFY(!icon->icon().isNull());
    QCOMPARE(icon->toolTip(), warnings.join(QLatin1Char('\n')));
    const QString tip = field->toolTip();
    QVERIFY2(tip.startsWith(warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\nДней")),
             qPrintable(tip));
    QCOMPARE(field->accessibleDescription(), tip);
    // The icon sits at the field's trailing end, inside it.
    const auto* button = field->findChild<QWidget*>();
    QVERIFY(button);
    if (button->isVisible()) QVERIFY(button->geometry().center().x() > field->width() / 2);
    // An edit takes the warnings away with the figures.
    window_->CheckBox2->click();
    QVERIFY(field->actions().isEmpty());
    QVERIFY(!field->toolTip().startsWith(QStringLiteral("Внимание")));
    QVERIFY(extras_->Tooltips().Warnings().empty());
  }

  void aSoundResultHasNoWarning() {
    Calculate(*window_, {0, true, "5", ""});
    QVERIFY(window_->MaskEdit4->actions().isEmpty());
    QVERIFY(window_->MaskEdit4->toolTip().startsWith(QStringLiteral("Дней до погашения: 91")));
  }

  void anEditOrAFailureTakesTheFiguresAway_data() {
    QTest::addColumn<int>("step");
    QTest::newRow("typing in the discount field") << 0;
    QTest::newRow("typing in the decimal places") << 1;
    QTest::newRow("another mode") << 2;
    QTest::newRow("the other reckoning") << 3;
    QTest::newRow("a calculation that fails") << 4;
    QTest::newRow("a digit typed in today's date") << 5;
  }
  void anEditOrAFailureTakesTheFiguresAway() {
    QFETCH(int, step);
    Calculate(*window_, {0, true, "5", ""});
    QVERIFY(!window_->MaskEdit4->toolTip().isEmpty());
    ErrorBoxCatcher boxes;
    switch (step) {
      case 0:
        window_->MaskEdit1->setFocus();
        QTest::keyClick(window_->MaskEdit1, Qt::Key_7);
        break;
      case 1:
        window_->Edit1->setFocus();
        QTest::keyClick(window_->Edit1, Qt::Key_2);
        break;
      case 2: window_->RadioGroup1->Buttons()[1]->click(); break;
      case 3: window_->CheckBox2->click(); break;
      case 4:
        // The registry's separator of another type: the run fails before it writes any field.
        env_->registry.SetValue("Control Panel\\International", "sDecimal",
                                discalc::platform::RegValue::Dword(1));
        window_->Button1->click();
        QVERIFY(boxes.Take());
        break;
      case 5:
        window_->MaskEdit2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window_->MaskEdit2, Qt::Key_3);
        break;
    }
    QVERIFY2(window_->MaskEdit4->toolTip().isEmpty(), qPrintable(window_->MaskEdit4->toolTip()));
    QVERIFY(window_->MaskEdit4->accessibleDescription().isEmpty());
    QVERIFY(!extras_->Tooltips().Shown());
  }

  void dateFieldsShowTheFormatInForceAndFollowARenewal_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("hint");
    const auto hint = [](const char* first_line, const char* separator) {
      return QString::fromUtf8(first_line) +
             QStringLiteral("\nДве цифры на часть или одна и «%1»; год — две или четыре цифры")
                 .arg(QString::fromUtf8(separator));
    };
    // The form the field takes, two digits a part, whatever the format writes.
    QTest::newRow("month first, short parts")
        << "M/d/yy" << '-'
        << hint("Формат даты: MM-dd-yy (месяц, день, год), сегодня 01-01-25", "-");
    QTest::newRow("a four-digit year: the field holds two")
        << "MM/dd/yyyy" << '/'
        << hint("Формат даты: MM/dd/yy (месяц, день, год), сегодня 01/01/25", "/");
    QTest::newRow("year first") << "yyyy.MM.dd." << '.'
                                << hint(
                                       "Формат даты: yy.MM.dd (год, месяц, день), сегодня 25.01.01",
                                       ".");
    QTest::newRow("month names")
        << "d MMMM yyyy" << '/'
        << hint("Формат даты: dd/MM/yy (день, месяц, год), сегодня 01/01/25", "/");
  }
  void dateFieldsShowTheFormatInForceAndFollowARenewal() {
    QFETCH(QString, format);
    QFETCH(char, separator);
    QFETCH(QString, hint);
    const QString before = QStringLiteral(
        "Формат даты: dd.MM.yy (день, месяц, год), сегодня 01.01.25\n"
        "Две цифры на часть или одна и «.»; год — две или четыре цифры");
    QCOMPARE(window_->MaskEdit2->toolTip(), before);
    QCOMPARE(window_->MaskEdit3->toolTip(), before);
    discalc::RegionalSettings settings = discalc::CurrentSettings();
    settings.short_date_format = format.toStdString();
    settings.date_separator = separator;
    discalc::ReplaceSettings(settings);
    extras_->Tooltips().RenewDateHints();
    QCOMPARE(window_->MaskEdit2->toolTip(), hint);
    QCOMPARE(window_->MaskEdit3->accessibleDescription(), hint);
  }

  void eachCalculationIsAHistoryRowNewestFirst() {
    QVERIFY(!QFile::exists(HistoryPath()));  // nothing written before the first row
    Calculate(*window_, {0, true, "5", ""});
    Calculate(*window_, {1, false, "", "20"});
    ErrorBoxCatcher boxes;
    window_->MaskEdit4->setText(QStringLiteral("x"));
    window_->RadioGroup1->SetItemIndex(1);
    window_->Button1->click();  // fails: no row
    QVERIFY(boxes.Take());
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QVERIFY(history && history->isVisible());
    QCOMPARE(history->Table()->rowCount(), 2);
    const auto cell = [history](int row, int column) {
      return history->Table()->item(row, column)->text();
    };
    QCOMPARE(cell(0, 1), QStringLiteral("Дисконт"));
    QCOMPARE(cell(0, 2), QStringLiteral("на номинал"));
    // In the date format and with the decimal separator in force.
    QCOMPARE(cell(0, 5), QStringLiteral("4,986"));
    QCOMPARE(cell(1, 1), QStringLiteral("Годовая доходность"));
    QCOMPARE(cell(1, 0), QStringLiteral("01.01.25 12:00:00"));
    QCOMPARE(cell(1, 3), QStringLiteral("01.01.25"));
    QCOMPARE(cell(1, 4), QStringLiteral("02.04.25"));
    QCOMPARE(cell(1, 6), QStringLiteral("21,110"));
    QCOMPARE(cell(1, 8), QStringLiteral("91"));
    QCOMPARE(cell(1, 13), QStringLiteral("21,110468"));
    // Another window of the program reads the same rows.
    discalc::form::HistoryStore other(HistoryPath().toStdString());
    other.Load();
    QCOMPARE(other.Rows(), extras_->History().Rows());
  }

  void rowsAreCopiedAsTabSeparatedCells() {
    Calculate(*window_, {0, true, "5", ""});
    Calculate(*window_, {0, false, "5", ""});
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    history->Table()->selectRow(1);
    QTest::keyClick(history->Table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList cells = QApplication::clipboard()->text().split(QLatin1Char('\t'));
    QCOMPARE(cells.size(), history->Table()->columnCount());
    QCOMPARE(cells[0], QStringLiteral("01.01.25 12:00:00"));
    QCOMPARE(cells[2], QStringLiteral("на вложенные средства"));
    QCOMPARE(cells[6], QStringLiteral("21,110"));
    QVERIFY(cells.last().endsWith(QLatin1Char('\n')));
    // Both rows, each a line.
    history->Table()->selectAll();
    history->CopySelection();
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 2);
  }

  // The export, run again by discalc-cli --batch, gives the results the history holds.
  void theExportRunsAgainInTheCommandLine() {
    const Calculation calculations[] = {
        {0, true, "5", ""},   {0, false, "5,5", ""}, {1, true, "", "20"},
        {1, false, "", "20"}, {2, true, "5", "20"},  {2, false, "5", "20"},
    };
    for (const Calculation& c : calculations) Calculate(*window_, c);
    Calculate(*window_, {0, true, "3", ""}, "01.07.25");  // beyond half a year
    extras_->OpenHistory();
    const QString export_path = state_->filePath(QStringLiteral("export.csv"));
    QString error;
    QVERIFY2(extras_->HistoryWindowIfOpen()->ExportTo(export_path, error), qPrintable(error));

    // The command line in the same settings: a user registry file like the window's.
    const QString config = state_->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/discalc")));
    QFile reg(config + QStringLiteral("/discalc/user.reg"));
    QVERIFY(reg.open(QIODevice::WriteOnly));
    reg.write(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Control Panel\\International]\r\n"
        "\"sDecimal\"=\",\"\r\n\"sShortDate\"=\"dd.MM.yy\"\r\n\"sDate\"=\".\"\r\n");
    reg.close();
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(DISCALC_CLI_PATH), {QStringLiteral("--batch"), export_path});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    std::vector<std::vector<std::string>> records;
    QVERIFY(discalc::form::SplitCsv(cli.readAllStandardOutput().toStdString(), records));
    const std::vector<HistoryRow>& rows = extras_->History().Rows();
    QCOMPARE(records.size(), rows.size() + 1);
    const std::vector<std::string>& header = records.front();
    const auto column = [&header](const char* name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                      header.begin());
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const HistoryRow& row = rows[rows.size() - 1 - i];  // the export runs oldest first
      const std::vector<std::string>& out = records[i + 1];
      QVERIFY(out.size() == header.size());
      const std::string& mode = row[HistoryColumn::kMode];
      const std::string result = HistoryWindow::ResultText(row);
      QCOMPARE(QString::fromStdString(out[column("error")]), QString());
      if (mode == "date") {
        QCOMPARE(DateOf(out[column("result")]), DateOf(result));
      } else {
        QVERIFY(SameNumber(NumberOf(out[column("result")]), NumberOf(result)));
      }
      const bool invested = row[HistoryColumn::kReckoning] == "invested";
      const std::pair<HistoryColumn, const char*> figures[] = {
          {HistoryColumn::kDays, "days"},
          {HistoryColumn::kPrice, "price"},
          {HistoryColumn::kDiscountRate, "discount_rate"},
          {HistoryColumn::kMoneyMarketYield, "money_market_yield"},
          {HistoryColumn::kInvestmentRate, "bond_equivalent_yield"},
          {HistoryColumn::kOtherReckoningYield, invested ? "face_value_yield" : "invested_yield"},
      };
      for (const auto& [ours, theirs] : figures) {
        QVERIFY2(SameNumber(NumberOf(row[ours]), NumberOf(out[column(theirs)])), theirs);
      }
    }
  }

  void clearingAsksFirst() {
    Calculate(*window_, {0, true, "5", ""});
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QString question;
    AnswerNextBox(QMessageBox::No, &question);
    QVERIFY(!history->AskAndClear());
    QVERIFY(question.contains(QStringLiteral("(1)")));
    QCOMPARE(history->Table()->rowCount(), 1);
    AnswerNextBox(QMessageBox::Yes);
    QVERIFY(history->AskAndClear());
    QCOMPARE(history->Table()->rowCount(), 0);
    discalc::form::HistoryStore other(HistoryPath().toStdString());
    other.Load();
    QVERIFY(other.Rows().empty());
  }

  // Rows written under two settings (the first layout, "dd.MM.yy" with "," and "MM/dd/yy" with
  // ".") show alike in the settings in force, and follow them; the window is as wide as its
  // columns, within the screen.
  void rowsShowInTheSettingsInForce() {
    QVERIFY(QDir().mkdir(QFileInfo(HistoryPath()).path(), kOwnerOnly));
    QFile fixture(QStringLiteral(DISCALC_FIXTURE_DIR "/history-old-layout.csv"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QFile file(HistoryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fixture.readAll());
    file.close();
    discalc::RegionalSettings settings = discalc::CurrentSettings();
    settings.short_date_format = "M/d/yyyy";
    settings.date_separator = '/';
    settings.decimal_separator = '.';
    discalc::ReplaceSettings(settings);
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    const auto row = [history](int r) {
      QStringList cells;
      for (const int c : {3, 4, 5, 6, 13}) cells << history->Table()->item(r, c)->text();
      return cells.join(QLatin1Char(' '));
    };
    QCOMPARE(history->Table()->rowCount(), 7);
    QCOMPARE(row(2), QStringLiteral("3/21/2023 4/18/2023 0.328222 4.293 4.304459"));
    QCOMPARE(row(5), QStringLiteral("1/1/2025 4/2/2025 5.5 22.060 23.344380"));
    settings.short_date_format = "dd.MM.yy";
    settings.date_separator = '.';
    settings.decimal_separator = ',';
    discalc::ReplaceSettings(settings);
    history->Refresh();
    QCOMPARE(row(2), QStringLiteral("21.03.23 18.04.23 0,328222 4,293 4,304459"));
    QCOMPARE(row(5), QStringLiteral("01.01.25 02.04.25 5,5 22,060 23,344380"));
    const int columns = history->Table()->horizontalHeader()->length();
    const int room = history->screen()->availableGeometry().width();
    QVERIFY2(history->width() >= std::min(columns, room - window_->frameGeometry().width()) ||
                 history->width() >= room / 2,
             qPrintable(QStringLiteral("%1 for %2").arg(history->width()).arg(columns)));
    QVERIFY(history->frameGeometry().right() <= history->screen()->availableGeometry().right());
  }

  // A figure far beyond any price (from a discount typed as -1e300) shows in a few characters,
  // not as its 301 digits.
  void aHugeFigureShowsInFewCharacters() {
    QVERIFY(QDir().mkdir(QFileInfo(HistoryPath()).path(), kOwnerOnly));
    QFile file(HistoryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "# discalc history 2\n"
        "when,mode,reckoning,today,maturity,discount,yield,decimals,days,price,"
        "other_reckoning_yield,discount_rate,money_market_yield,investment_rate,convention,rate\n"
        "2025-01-01 "
        "12:00:00,yield,face,2025-01-01,2025-04-02,-1e+300,-4.010989010989011e+300,3,91,1e+300,,,,,"
        "us-bill,4.22\n");
    file.close();
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QVERIFY(!history->ProblemLine()->isVisible());
    QCOMPARE(history->Table()->rowCount(), 1);
    QCOMPARE(history->Table()->item(0, 9)->text(), QStringLiteral("1e+300"));
    QCOMPARE(history->Table()->item(0, 14)->text(), QStringLiteral("us-bill"));
    QCOMPARE(history->Table()->item(0, 15)->text(), QStringLiteral("4,22"));
  }

  void aDamagedFileIsSetAsideWithAMessage() {
    QVERIFY(QDir().mkdir(QFileInfo(HistoryPath()).path(), kOwnerOnly));
    QFile file(HistoryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a spreadsheet of someone else's\n1,2,3\n");
    file.close();
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QVERIFY(history->ProblemLine()->isVisible());
    QVERIFY(history->ProblemLine()->text().contains(HistoryPath() + QStringLiteral(".damaged")));
    QCOMPARE(history->Table()->rowCount(), 0);
    Calculate(*window_, {0, true, "5", ""});
    QCOMPARE(history->Table()->rowCount(), 1);
  }

  // Found by a calculation while the window is closed: the window says so when it opens, however
  // many rows came after.
  void aFileSetAsideBeforeTheWindowOpensIsToldWhenItOpens() {
    QVERIFY(QDir().mkdir(QFileInfo(HistoryPath()).path(), kOwnerOnly));
    QFile file(HistoryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a history\n");
    file.close();
    Calculate(*window_, {0, true, "5", ""});
    Calculate(*window_, {0, false, "5", ""});
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QVERIFY(history->ProblemLine()->isVisible());
    QVERIFY(history->ProblemLine()->text().contains(HistoryPath() + QStringLiteral(".damaged")));
    QCOMPARE(history->Table()->rowCount(), 2);
  }

  void theHistoryWindowFollowsAlwaysOnTop() {
    extras_->OpenHistory();
    HistoryWindow* history = extras_->HistoryWindowIfOpen();
    QCOMPARE(window_->FormStyle(), discalc::form::fsStayOnTop);
    QVERIFY(history->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window_->CheckBox1->click();
    QCOMPARE(history->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
             window_->FormStyle() == discalc::form::fsStayOnTop);
    window_->CheckBox1->click();
    QCOMPARE(history->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
             window_->FormStyle() == discalc::form::fsStayOnTop);
  }

  // The shortcuts work from every control and change no field; the focus is where it was when
  // the form is active again.
  void shortcutsWorkFromEveryControl() {
    Calculate(*window_, {0, true, "5", ""});
    for (QWidget* control : window_->TabOrder()) {
      QWidget* target =
          control == window_->RadioGroup1 ? window_->RadioGroup1->Buttons()[0] : control;
      window_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window_.get()));
      target->setFocus(Qt::TabFocusReason);
      const QString focus = FocusName();
      QApplication::clipboard()->clear();
      const QStringList before = Fields();
      Play({Qt::CTRL | Qt::SHIFT | Qt::Key_C});
      QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("21,110"));
      Play({Qt::CTRL | Qt::Key_H});
      QVERIFY2(extras_->HistoryWindowIfOpen() && extras_->HistoryWindowIfOpen()->isVisible(),
               qPrintable(focus));
      extras_->HistoryWindowIfOpen()->close();
      window_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window_.get()));
      QCOMPARE(Fields(), before);
      QCOMPARE(FocusName(), focus);
    }
    QVERIFY(window_->isVisible());
  }

  void theMenusOfferTheirItems_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("the free area") << "Form1" << QStringList{"CopyResult", "ShowHistory"};
    QTest::newRow("a label") << "Label5" << QStringList{"CopyResult", "ShowHistory"};
    QTest::newRow("the yield field") << "MaskEdit4" << QStringList{"CopyResult", "ShowHistory"};
    QTest::newRow("the discount field") << "MaskEdit1" << QStringList{"CopyResult", "ShowHistory"};
    QTest::newRow("the maturity field")
        << "MaskEdit3" << QStringList{"CopyResult", "ShowHistory", "PickDate"};
  }
  void theMenusOfferTheirItems() {
    QFETCH(QString, where);
    QFETCH(QStringList, items);
    QWidget* widget =
        where == QStringLiteral("Form1") ? window_.get() : window_->findChild<QWidget*>(where);
    QVERIFY(widget);
    QStringList seen;
    QString shortcuts;
    // The date field's menu runs its own loop; the others pop up.
    QTimer::singleShot(50, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions()) {
          if (!action->objectName().isEmpty()) seen << action->objectName();
          shortcuts += action->text() + action->shortcut().toString() + QLatin1Char('|');
        }
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
    QTRY_VERIFY(!seen.isEmpty());
    for (const QString& item : items) QVERIFY2(seen.contains(item), qPrintable(seen.join(u',')));
    QVERIFY(shortcuts.contains(QStringLiteral("Ctrl+Shift+C")));
    QVERIFY(shortcuts.contains(QStringLiteral("Ctrl+H")));
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  }

  void copyTheResultCleanInEveryMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("copied");
    QTest::newRow("yield") << 0 << "21,110";
    QTest::newRow("discount") << 1 << "4,749";
    QTest::newRow("date") << 2 << "07.04.25";
  }
  void copyTheResultCleanInEveryMode() {
    QFETCH(int, mode);
    QFETCH(QString, copied);
    QVERIFY(!extras_->CopyResultAction()->isEnabled());  // no result yet
    Calculate(*window_, {mode, true, "5", "20"});
    extras_->CopyResultAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), copied);
  }

  void thePickerOpensOnTheFieldsDateAndTypesTheChosenDay() {
    window_->MaskEdit3->setFocus(Qt::TabFocusReason);
    Play({Qt::ALT | Qt::Key_Down});
    QCalendarWidget* calendar = extras_->Picker(1).Calendar();
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2025, 1, 2));
    QCOMPARE(calendar->firstDayOfWeek(), QLocale::system().firstDayOfWeek());
    QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2099, 12, 31));
    QTRY_VERIFY(calendar->window()->isActiveWindow());
    Play({Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});  // a week and a day on
    QVERIFY(!extras_->Picker(1).Calendar());
    QCOMPARE(window_->MaskEdit3->text(), QStringLiteral("10.01.25"));
    QVERIFY(window_->MaskEdit3->Model().Modified());
    QTRY_COMPARE(FocusName(), QStringLiteral("MaskEdit3"));
    // As after typing: Escape puts the field back, and a second one would exit.
    Play({Qt::Key_Escape});
    QCOMPARE(window_->MaskEdit3->text(), QStringLiteral("02.01.25"));
    QVERIFY(window_->isVisible());
    QVERIFY(!window_->MaskEdit3->Model().Modified());
  }

  void escapeInThePickerLeavesTheFieldAsItWas() {
    window_->MaskEdit2->setFocus(Qt::TabFocusReason);
    Play({Qt::ALT | Qt::Key_Down});
    QVERIFY(extras_->Picker(0).Calendar());
    QTRY_VERIFY(extras_->Picker(0).Calendar()->window()->isActiveWindow());
    Play({Qt::Key_Right, Qt::Key_Escape});
    QVERIFY(!extras_->Picker(0).Calendar());
    QCOMPARE(window_->MaskEdit2->text(), QStringLiteral("01.01.25"));
    QVERIFY(!window_->MaskEdit2->Model().Modified());
    QVERIFY(window_->isVisible());
  }

  void thePickerOfAnEmptyFieldOpensOnToday() {
    window_->MaskEdit3->SetText("");
    extras_->Picker(1).Open();
    QCOMPARE(extras_->Picker(1).Calendar()->selectedDate(), QDate(2025, 1, 1));
    extras_->Picker(1).Choose(QDate(2025, 3, 8));
    QCOMPARE(window_->MaskEdit3->text(), QStringLiteral("08.03.25"));
    QCOMPARE(QString::fromStdString(window_->MaskEdit3->Model().SavedText()),
             QStringLiteral("  .  .  "));
  }

  void thePickerOffersTheDaysTheFormatCanExpress_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("typed");  // 9 June 2025 chosen (refused when not offered)
    QTest::newRow("two-digit year: the century")
        << "dd.MM.yy" << '.' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "09.06.25";
    QTest::newRow("a four-digit year is cut in the field")
        << "dd.MM.yyyy" << '.' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "09.06.25";
    QTest::newRow("month first, short parts")
        << "M/d/yy" << '/' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << " 6/ 9/25";
    // Formats whose dates the field cannot hold: the day is written in the numeric fallback.
    QTest::newRow("no year: the numeric fallback")
        << "dd.MM" << '.' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "09.06.25";
    QTest::newRow("month names") << "dd-MMM-yy" << '-' << QDate(2000, 1, 1) << QDate(2099, 12, 31)
                                 << "09-06-25";
    QTest::newRow("long month names")
        << "d MMMM yyyy" << '/' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "09/06/25";
    QTest::newRow("the year alone")
        << "yyyy" << '/' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "25/06/09";
    QTest::newRow("year first, a trailing separator")
        << "yyyy.MM.dd." << '.' << QDate(2000, 1, 1) << QDate(2099, 12, 31) << "25.06.09";
  }
  void thePickerOffersTheDaysTheFormatCanExpress() {
    QFETCH(QString, format);
    QFETCH(char, separator);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, typed);
    discalc::RegionalSettings settings = discalc::CurrentSettings();
    settings.short_date_format = format.toStdString();
    settings.date_separator = separator;
    discalc::ReplaceSettings(settings);
    const DatePicker::Range range =
        DatePicker::ExpressibleDays(DatePicker::FromQDate(QDate(2025, 1, 1)));
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    extras_->Picker(1).Open();
    extras_->Picker(1).Choose(QDate(2025, 6, 9));
    // The cells as the field reads them, in the separator in force.
    QCOMPARE(QString::fromStdString(window_->MaskEdit3->Text()), typed);
  }

  // Under real locales and user registry formats whose dates the field cannot hold as they are
  // written, the day chosen in the calendar is the day the field reads.
  void theChosenDayReadsBackAsThatDay_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("short_date");  // "sShortDate" of the user registry, or none
    QTest::addColumn<QString>("separator");   // "sDate", or none
    QTest::addColumn<QString>("in_force");    // the short date format and separator then in force
    QTest::newRow("ar_EG: day, month name, year")
        << "ar_EG.UTF-8" << QString() << QString() << "dd MMM, yyyy /";
    QTest::newRow("lv_LV: year first, a trailing separator")
        << "lv_LV.UTF-8" << QString() << QString() << "yyyy.MM.dd. .";
    QTest::newRow("user registry dd-MMM-yy") << "C"
                                             << "dd-MMM-yy"
                                             << "-"
                                             << "dd-MMM-yy -";
    QTest::newRow("user registry d MMMM yyyy") << "C"
                                               << "d MMMM yyyy"
                                               << " "
                                               << "d MMMM yyyy /";
    QTest::newRow("user registry yyyy") << "C"
                                        << "yyyy"
                                        << "/"
                                        << "yyyy /";
  }
  void theChosenDayReadsBackAsThatDay() {
    QFETCH(QString, locale);
    QFETCH(QString, short_date);
    QFETCH(QString, separator);
    qputenv("LOCPATH", DISCALC_TEST_LOCPATH);
    const std::optional<discalc::platform::LocaleItems> items =
        discalc::platform::ReadLocaleItems(locale.toStdString());
    qunsetenv("LOCPATH");
    QVERIFY2(items, qPrintable(locale + " is missing from " DISCALC_TEST_LOCPATH
                                        " (see localedef.log there)"));
    // The user's registry as a user.reg file of the formats gives it.
    discalc::platform::MemoryRegistry user_registry;
    if (!short_date.isNull()) {
      const QByteArray file = discalc::testing::UserRegistryFile(
          ',', short_date.toUtf8().constData(), separator.toLatin1().at(0));
      std::ostringstream complaints;
      discalc::platform::ApplyRegistryFile(file.toStdString(), "user.reg", user_registry,
                                           complaints, "UTF-8");
      QCOMPARE(QString::fromStdString(complaints.str()), QString());
    }
    discalc::ReplaceSettings(discalc::SettingsFrom(*items, user_registry));
    QFETCH(QString, in_force);
    QCOMPARE(QString::fromStdString(discalc::LocaleShortDateFormat() + ' ' +
                                    discalc::LocaleDateSeparator()),
             in_force);
    const auto reads = [](const discalc::form::DateFieldEdit* field) {
      discalc::DateValue value = 0;
      return discalc::TryParseDateText(field->Text(), discalc::CurrentSettings(), 2025, value)
                 ? DatePicker::ToQDate(value)
                 : QDate();
    };

    // Today's field, Alt+Down, a day on, Return: tomorrow.
    window_->MaskEdit2->SetText(discalc::FieldDateText(DatePicker::FromQDate(QDate(2025, 1, 1))));
    window_->MaskEdit2->setFocus(Qt::TabFocusReason);
    Play({Qt::ALT | Qt::Key_Down});
    QCalendarWidget* calendar = extras_->Picker(0).Calendar();
    QVERIFY(calendar);
    QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2099, 12, 31));
    QCOMPARE(calendar->selectedDate(), QDate(2025, 1, 1));
    QTRY_VERIFY(calendar->window()->isActiveWindow());
    Play({Qt::Key_Right, Qt::Key_Return});
    QVERIFY(!extras_->Picker(0).Calendar());
    QCOMPARE(reads(window_->MaskEdit2), QDate(2025, 1, 2));

    // The first and the last day offered, a day with two-digit parts, a leap day.
    for (const QDate day :
         {QDate(2000, 1, 1), QDate(2025, 12, 31), QDate(2028, 2, 29), QDate(2099, 12, 31)}) {
      extras_->Picker(1).Open();
      extras_->Picker(1).Choose(day);
      QCOMPARE(reads(window_->MaskEdit3), day);
    }
  }

 private:
  QString HistoryPath() const { return state_->filePath(QStringLiteral("discalc/history.csv")); }
  QStringList Fields() const {
    QStringList texts;
    for (const QLineEdit* field : window_->findChildren<QLineEdit*>()) {
      texts << field->objectName() + QLatin1Char('=') + field->text();
    }
    return texts;
  }

  std::unique_ptr<QTemporaryDir> state_;
  std::unique_ptr<discalc::testing::WindowEnvironment> env_;
  std::unique_ptr<TForm1> window_;
  FormExtras* extras_ = nullptr;
};

QTEST_MAIN(FormExtrasTest)
#include "form_extras_test.moc"
