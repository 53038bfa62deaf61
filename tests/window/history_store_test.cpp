// SPDX-License-Identifier: MIT
// The history file: its rows, the bound on their number, two windows writing at once, a damaged,
// foreign or hostile file, the first layout read and written again, stale temporaries, folders
// and links that are not the user's own, a folder that cannot be written, the reasons given.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "calc/calculate.h"
#include "calc/result_figures.h"
#include "main_form/history_store.h"
#include "platform/registry.h"
#include "tests/support/day_month_year.h"
#include "tests/window/history_rows.h"

using discalc::form::HistoryColumn;
using discalc::form::HistoryProblem;
using discalc::form::HistoryReader;
using discalc::form::HistoryRow;
using discalc::form::HistoryRowOf;
using discalc::form::HistoryStore;
using discalc::form::IsHistoryRow;

namespace {

using discalc::testing::WhenOf;

HistoryRow Row(const std::string& when = WhenOf(0)) {
  return discalc::testing::WorkedExampleRow(when);
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QByteArray Text(const std::vector<HistoryRow>& rows) {
  return QByteArray::fromStdString(HistoryStore::Serialize(rows));
}

QByteArray Local(const QString& path) { return path.toLocal8Bit(); }

// Runs `body` as a user whom the file permissions bind (root is let through everywhere): in a
// child process as "nobody" when the test runs as root. True when `body` returned true.
template <typename Body>
bool AsOrdinaryUser(Body body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The uid that AsOrdinaryUser's body runs as.
uid_t OrdinaryUser() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// Another user than the one the test runs as, for a file or folder not the user's own (only
// root can give one away: elsewhere the case is skipped).
bool GiveAway(const QString& path) {
  return ::geteuid() == 0 && ::lchown(Local(path).constData(), 65534, 65534) == 0;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

}  // namespace

class HistoryStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    folder_ = dir_->filePath(QStringLiteral("state/discalc"));
    path_ = folder_ + QStringLiteral("/history.csv");
  }

  void defaultPathFollowsXdgStateHome_data() {
    QTest::addColumn<QByteArray>("state_home");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG_STATE_HOME")
        << QByteArray("/s/t") << QByteArray("/h") << "/s/t/discalc/history.csv";
    QTest::newRow("trailing slash")
        << QByteArray("/s/t/") << QByteArray("/h") << "/s/t/discalc/history.csv";
    QTest::newRow("unset: under HOME")
        << QByteArray() << QByteArray("/h") << "/h/.local/state/discalc/history.csv";
    // The XDG rules ignore a relative path.
    QTest::newRow("relative: under HOME")
        << QByteArray("state") << QByteArray("/h") << "/h/.local/state/discalc/history.csv";
    // No folder of the user's: none at all, never one under /tmp that anyone may have made.
    QTest::newRow("neither") << QByteArray() << QByteArray() << "";
    QTest::newRow("both relative") << QByteArray("state") << QByteArray("home") << "";
  }
  void defaultPathFollowsXdgStateHome() {
    QFETCH(QByteArray, state_home);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const QByteArray saved_state = qgetenv("XDG_STATE_HOME");
    const QByteArray saved_home = qgetenv("HOME");
    const auto set = [](const char* name, const QByteArray& value) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    };
    set("XDG_STATE_HOME", state_home);
    set("HOME", home);
    const std::string path = HistoryStore::DefaultPath();
    qputenv("XDG_STATE_HOME", saved_state);
    qputenv("HOME", saved_home);
    QCOMPARE(QString::fromStdString(path), expected);
  }

  void nothingIsReadBeforeTheFirstUse() {
    const HistoryStore store(path_.toStdString());
    QVERIFY(!store.Loaded());
    QVERIFY(store.Rows().empty());
    QVERIFY(!QFile::exists(path_));
  }

  void rowsAreKeptNewestFirstAndReadBack() {
    HistoryStore store(path_.toStdString());
    store.Add(Row(WhenOf(1)));
    HistoryRow quoted = Row(WhenOf(2));
    quoted[HistoryColumn::kConvention] = "us-bill";
    quoted[HistoryColumn::kRate] = "4.22";
    store.Add(quoted);
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    QCOMPARE(store.Rows().size(), std::size_t{2});
    QCOMPARE(store.Rows()[0], quoted);

    HistoryStore again(path_.toStdString());
    again.Load();
    QCOMPARE(again.Problem().kind, HistoryProblem::kNone);
    QCOMPARE(again.Rows(), store.Rows());
    // The file holds them oldest first, under the version line and the header.
    const std::string text = ReadAll(path_);
    QVERIFY(
        text.starts_with("# discalc history 2\nwhen,mode,reckoning,today,maturity,discount,"
                         "yield,decimals,days,price,other_reckoning_yield,discount_rate,"
                         "money_market_yield,investment_rate,convention,rate\n"));
    QVERIFY(text.find(WhenOf(1)) < text.find(WhenOf(2)));
    QVERIFY(text.ends_with(",us-bill,4.22\n"));
    // No temporary file is left beside it.
    QCOMPARE(Entries(folder_), QStringList({"history.csv", "history.csv.lock"}));
  }

  void atMostAThousandRowsAreKept() {
    std::vector<HistoryRow> rows;
    for (int i = 1000; i-- > 0;) rows.push_back(Row(WhenOf(i)));
    MakeStateFolder();
    WriteAll(path_, Text(rows));
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Rows(), rows);
    for (int i = 1000; i < 1003; ++i) store.Add(Row(WhenOf(i)));
    QCOMPARE(store.Rows().size(), HistoryStore::kMaxRows);
    QCOMPARE(store.Rows().front()[HistoryColumn::kWhen], WhenOf(1002));
    QCOMPARE(store.Rows().back()[HistoryColumn::kWhen], WhenOf(3));
    HistoryStore again(path_.toStdString());
    again.Load();
    QCOMPARE(again.Rows(), store.Rows());
    // A longer file than the program writes gives its newest rows.
    for (int i = 1003; i < 1500; ++i) rows.insert(rows.begin(), Row(WhenOf(i)));
    std::vector<HistoryRow> read;
    QVERIFY(HistoryStore::Parse(Text(rows).toStdString(), read));
    QCOMPARE(read, std::vector<HistoryRow>(rows.begin(), rows.begin() + 1000));
  }

  void clearRemovesEveryRow() {
    HistoryStore store(path_.toStdString());
    store.Add(Row());
    store.Clear();
    QVERIFY(store.Rows().empty());
    HistoryStore again(path_.toStdString());
    again.Load();
    QVERIFY(again.Rows().empty());
    QCOMPARE(again.Problem().kind, HistoryProblem::kNone);
  }

  // The row of every calculation that succeeds is one the reader takes, whatever its inputs and
  // decimal places: otherwise the next read would set the whole history aside.
  void theRowOfACalculationIsARowTheProgramReads_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("invested");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("yield");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("expected");  // discount, yield, decimals, days of the row
    QTest::newRow("yield") << 0 << true << "5"
                           << ""
                           << "3"
                           << "5 21.110 3 91";
    QTest::newRow("a decimal comma typed") << 0 << false << "5,5"
                                           << ""
                                           << "3"
                                           << "5.5 22.060 3 91";
    QTest::newRow("discount") << 1 << true << ""
                              << "20"
                              << "3"
                              << "4.749 20 3 91";
    QTest::newRow("date") << 2 << false << "5"
                          << "20,25"
                          << "3"
                          << "5 20.25 3 90";
    QTest::newRow("a blank before the decimals") << 0 << true << "5"
                                                 << ""
                                                 << " 2"
                                                 << "5 21.11 2 91";
    QTest::newRow("decimals in hexadecimal") << 0 << true << "5"
                                             << ""
                                             << "$A"
                                             << "5 21.1104684789 10 91";
    QTest::newRow("negative decimals: scientific") << 0 << true << "5"
                                                   << ""
                                                   << "-1"
                                                   << "5 2.1E+0001 -1 91";
    QTest::newRow("more decimals than a cell holds") << 0 << true << "5"
                                                     << ""
                                                     << "100"
                                                     << "5 21.11046847888953 100 91";
    QTest::newRow("a discount beyond 100") << 0 << false << "150"
                                           << ""
                                           << "3"
                                           << "150 601.648 3 91";
    QTest::newRow("an exponent typed") << 0 << true << "5e0"
                                       << ""
                                       << "3"
                                       << "5 21.110 3 91";
  }
  void theRowOfACalculationIsARowTheProgramReads() {
    QFETCH(int, mode);
    QFETCH(bool, invested);
    QFETCH(QString, discount);
    QFETCH(QString, yield);
    QFETCH(QString, decimals);
    QFETCH(QString, expected);
    const discalc::ScopedSettings settings(discalc::testing::DayMonthYearSettings());
    discalc::platform::MemoryRegistry registry;
    registry.SetValue("Control Panel\\International", "sDecimal",
                      discalc::platform::RegValue::String(","));
    discalc::CalculatorFields fields;
    fields.MaskEdit2.SetText("01.01.25");
    fields.MaskEdit3.SetText("02.04.25");
    fields.MaskEdit1 = discount.toStdString();
    fields.MaskEdit4 = yield.toStdString();
    fields.Edit1 = decimals.toStdString();
    fields.RadioGroup1ItemIndex = mode;
    fields.CheckBox2State = invested ? discalc::cbChecked : discalc::cbUnchecked;
    discalc::Calculate(fields, registry);
    const std::optional<discalc::ResultFigures> result = discalc::FiguresOfResult(fields);
    QVERIFY(result);
    const HistoryRow row = HistoryRowOf(fields, *result, WhenOf(0));
    QVERIFY(IsHistoryRow(row));
    const QString got = QString::fromStdString(
        row[HistoryColumn::kDiscount] + " " + row[HistoryColumn::kYield] + " " +
        row[HistoryColumn::kDecimals] + " " + row[HistoryColumn::kDays]);
    QCOMPARE(got, expected);
    std::vector<HistoryRow> read;
    QVERIFY(HistoryStore::Parse(HistoryStore::Serialize({row}), read));
    QCOMPARE(read, std::vector<HistoryRow>({row}));
  }

  // A row the program would not write is not added (nor written, to be set aside later); one
  // whose market quote alone is amiss is added without it.
  void aRowTheProgramWouldNotWriteIsNotAdded() {
    HistoryStore store(path_.toStdString());
    HistoryRow row = Row();
    row[HistoryColumn::kDiscount] = "=1+2";
    store.Add(row);
    QVERIFY(store.Rows().empty());
    QVERIFY(!QFile::exists(path_));
    // A market quote the file cannot hold: the calculation is kept without it.
    HistoryRow quoted = Row();
    quoted[HistoryColumn::kConvention] = "jp-bill";
    quoted[HistoryColumn::kRate] = "4,22";
    store.Add(quoted);
    QCOMPARE(store.Rows(), std::vector<HistoryRow>({Row()}));
  }

  // Another window's row shows at the next Load; an unchanged file leaves the rows as they were.
  void loadFollowsTheFileAndOnlyItsChanges() {
    HistoryStore store(path_.toStdString());
    store.Add(Row(WhenOf(1)));
    const std::uint64_t after_add = store.Revision();
    store.Load();
    store.Load();
    QCOMPARE(store.Revision(), after_add);
    HistoryStore(path_.toStdString()).Add(Row(WhenOf(2)));
    store.Load();
    QVERIFY(store.Revision() != after_add);
    QCOMPARE(store.Rows().size(), std::size_t{2});
    QCOMPARE(store.Rows()[0][HistoryColumn::kWhen], WhenOf(2));
    // The same text written again by another window is read again and gives the same rows.
    WriteAll(path_, QByteArray::fromStdString(ReadAll(path_)));
    const std::uint64_t before = store.Revision();
    store.Load();
    QCOMPARE(store.Revision(), before);
    QCOMPARE(store.Rows().size(), std::size_t{2});
  }

  // Two windows add rows at the same moments: every row of both is in the file afterwards.
  void twoWritersAtOnceLoseNothing() {
    constexpr int kEach = 60;
    const std::string path = path_.toStdString();
    HistoryStore(path).Add(Row(WhenOf(0)));
    const auto write = [&path](int first) {
      HistoryStore store(path);
      for (int i = 0; i < kEach; ++i) store.Add(Row(WhenOf(first + i)));
    };
    const pid_t child = ::fork();
    if (child == 0) {
      write(1000);
      ::_exit(0);
    }
    write(2000);
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    HistoryStore store(path);
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    std::set<std::string> seen;
    for (const HistoryRow& row : store.Rows()) seen.insert(row[HistoryColumn::kWhen]);
    QCOMPARE(store.Rows().size(), std::size_t{2 * kEach + 1});
    QCOMPARE(seen.size(), std::size_t{2 * kEach + 1});
  }

  // Texts that are a history though the program writes them otherwise.
  void oddButWholeFilesAreRead_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    const QByteArray two = Text({Row(WhenOf(2)), Row(WhenOf(1))});
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("no rows") << Text({}) << 0;
    QTest::newRow("carriage returns and line feeds") << QByteArray(two).replace("\n", "\r\n") << 2;
    QTest::newRow("no line end after the last row") << two.chopped(1) << 2;
    QTest::newRow("blank lines between rows")
        << QByteArray(two).replace("\n2025", "\n\n\n2025") << 2;
    // The file as large as a history may be, most of it blank lines after one row.
    QTest::newRow("8 MiB, one row and blank lines")
        << Text({Row()}).leftJustified(int{HistoryStore::kMaxFileBytes}, '\n') << 1;
  }
  void oddButWholeFilesAreRead() {
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    MakeStateFolder();
    WriteAll(path_, content);
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    QCOMPARE(store.Rows().size(), std::size_t(rows));
  }

  void aDamagedForeignOrHostileFileIsSetAside_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray valid = Text({Row()});
    QTest::newRow("another program's CSV") << QByteArray("name,price\napple,3\n");
    QTest::newRow("a row cut short") << valid.chopped(30);
    QTest::newRow("a cell too many") << valid.chopped(1) + ",\n";
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4);
    QTest::newRow("a later version") << QByteArray(valid).replace("history 2", "history 3");
    QTest::newRow("the header without the version line") << valid.mid(valid.indexOf('\n') + 1);
    QTest::newRow("a blank line before the header") << "\n" + valid;
    QTest::newRow("a byte-order mark") << "\xef\xbb\xbf" + valid;
    QTest::newRow("a carriage return alone") << QByteArray(valid).replace("\n", "\r");
    QTest::newRow("a line too long")
        << valid + QByteArray(int{HistoryReader::kMaxLineBytes} + 1, ',') + "\n";
    QTest::newRow("a line of commas without end")
        << valid + QByteArray(int{HistoryStore::kMaxFileBytes} - valid.size(), ',');
    QTest::newRow("larger than a history may be")
        << valid.leftJustified(int{HistoryStore::kMaxFileBytes} + 1, '\n');
    // One cell of the valid row replaced.
    const struct {
      const char* name;
      HistoryColumn column;
      QByteArray cell;
    } cells[] = {
        {"a formula", HistoryColumn::kDiscount, "=1+2"},
        {"a link formula", HistoryColumn::kDiscount, "=HYPERLINK(\"http://example.invalid/x\")"},
        {"a plus", HistoryColumn::kYield, "+21.110"},
        {"an at sign", HistoryColumn::kYield, "@SUM(1)"},
        {"a minus alone", HistoryColumn::kYield, "-"},
        {"ESC", HistoryColumn::kDiscount, "5\x1b[31m"},
        {"BEL", HistoryColumn::kWhen, "2025-01-01 12:00:00\a"},
        {"NUL", HistoryColumn::kDiscount, QByteArray("5\0", 2)},
        {"DEL", HistoryColumn::kDiscount, "5\x7f"},
        {"a tab", HistoryColumn::kDiscount, "5\t6"},
        {"a quoted cell", HistoryColumn::kDiscount, "\"5\""},
        {"a decimal comma", HistoryColumn::kDiscount, "5,5"},
        {"day 0", HistoryColumn::kToday, "0000-00-00"},
        {"February 30", HistoryColumn::kMaturity, "2025-02-30"},
        {"a date of the field", HistoryColumn::kToday, "01.01.25"},
        {"a time of 25 hours", HistoryColumn::kWhen, "2025-01-01 25:00:00"},
        {"no time", HistoryColumn::kWhen, "2025-01-01"},
        {"nan", HistoryColumn::kPrice, "nan"},
        {"inf", HistoryColumn::kInvestmentRate, "inf"},
        {"an overflow", HistoryColumn::kPrice, "1e400"},
        {"another writing of a figure", HistoryColumn::kPrice, "95.0"},
        {"1e308 not as the program writes it", HistoryColumn::kPrice, "1e308"},
        {"days of 1e300", HistoryColumn::kDays, "1e+300"},
        {"days that are not the dates'", HistoryColumn::kDays, "92"},
        {"no days", HistoryColumn::kDays, ""},
        {"decimals with a blank", HistoryColumn::kDecimals, " 3"},
        {"decimals beyond 32 bits", HistoryColumn::kDecimals, "4294967296"},
        {"an unknown mode", HistoryColumn::kMode, "speed"},
        {"an unknown reckoning", HistoryColumn::kReckoning, "Face"},
        {"an unknown convention", HistoryColumn::kConvention, "jp-bill"},
        {"a rate without its convention", HistoryColumn::kRate, "4.22"},
        {"a long number", HistoryColumn::kYield, QByteArray(70, '1')},
    };
    for (const auto& c : cells) {
      HistoryRow row = Row();
      row[c.column] = c.cell.toStdString();
      QTest::newRow(c.name) << Text({row});
    }
    // The first layout with a hostile cell.
    QByteArray first = ReadFixture();
    QTest::newRow("the first layout with a formula") << first.replace(",5,\"  21.110\"", ",=1+2,1");
  }
  void aDamagedForeignOrHostileFileIsSetAside() {
    QFETCH(QByteArray, content);
    MakeStateFolder();
    WriteAll(path_, content);
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kSetAside);
    QCOMPARE(QString::fromStdString(store.Problem().aside), path_ + ".damaged");
    QVERIFY(store.Rows().empty());
    QCOMPARE(QByteArray::fromStdString(ReadAll(path_ + ".damaged")), content);
    // The history starts again; a second damaged file does not overwrite the first one aside.
    store.Add(Row(WhenOf(1)));
    QCOMPARE(store.Rows().size(), std::size_t{1});
    WriteAll(path_, content);
    store.Add(Row(WhenOf(2)));
    QCOMPARE(store.Problem().kind, HistoryProblem::kSetAside);
    QVERIFY(store.Problem().aside != store.Problem().path + ".damaged");
    QCOMPARE(store.Rows().size(), std::size_t{1});
    QCOMPARE(QByteArray::fromStdString(ReadAll(path_ + ".damaged")), content);
  }

  // The file as the first layout wrote it under two settings: its rows are read with their
  // dates as ISO dates and their numbers with ".", and the file is written again in this layout.
  void theFirstLayoutIsReadAndWrittenAgain() {
    MakeStateFolder();
    WriteAll(path_, ReadFixture());
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    const struct {
      const char* mode;
      const char* today;
      const char* maturity;
      const char* discount;
      const char* yield;
      const char* decimals;
      const char* days;
    } expected[] = {
        // newest first
        {"date", "2023-03-21", "2023-09-08", "2", "4.25", "6", "171"},
        {"discount", "2023-03-21", "2023-04-18", "0.115", "1.5", "3", "28"},
        {"yield", "2023-03-21", "2023-04-18", "0.328222", "4.293", "3", "28"},
        {"date", "2025-01-01", "2025-04-01", "5", "20.25", "3", "90"},
        {"discount", "2025-01-01", "2025-04-02", "4.749", "20", "3", "91"},
        {"yield", "2025-01-01", "2025-04-02", "5.5", "22.060", "3", "91"},
        {"yield", "2025-01-01", "2025-04-02", "5", "21.110", "3", "91"},
    };
    QCOMPARE(store.Rows().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      const HistoryRow& row = store.Rows()[i];
      const auto& e = expected[i];
      const std::vector<std::string> got = {
          row[HistoryColumn::kMode],     row[HistoryColumn::kToday], row[HistoryColumn::kMaturity],
          row[HistoryColumn::kDiscount], row[HistoryColumn::kYield], row[HistoryColumn::kDecimals],
          row[HistoryColumn::kDays]};
      QCOMPARE(got, std::vector<std::string>(
                        {e.mode, e.today, e.maturity, e.discount, e.yield, e.decimals, e.days}));
      QVERIFY(row[HistoryColumn::kConvention].empty() && row[HistoryColumn::kRate].empty());
    }
    QCOMPARE(store.Rows()[6][HistoryColumn::kInvestmentRate], std::string("21.110468478889533"));
    // Written again, and read again as it is.
    const std::string text = ReadAll(path_);
    QVERIFY(text.starts_with("# discalc history 2\nwhen,mode,reckoning,today,"));
    QCOMPARE(Entries(folder_), QStringList({"history.csv", "history.csv.lock"}));
    HistoryStore again(path_.toStdString());
    again.Load();
    QCOMPARE(again.Problem().kind, HistoryProblem::kNone);
    QCOMPARE(again.Rows(), store.Rows());
  }

  // Temporaries that writers killed on the way left are removed at the next change; files of
  // other names stay.
  void staleTemporariesAreRemovedAtTheNextChange() {
    MakeStateFolder();
    const QStringList stale = {"history.csv.AbC123", "history.csv.x0Y9zQ"};
    const QStringList others = {"history.csv.damaged", "history.csv.lock", "history.csv.a-b_cd",
                                "history.csv.ABCDEFG", "notes.csv.AbC123"};
    for (const QString& name : stale + others) WriteAll(folder_ + "/" + name, "x");
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(Entries(folder_).size(), stale.size() + others.size());  // a read removes nothing
    store.Add(Row());
    QStringList expected = others;
    expected << "history.csv";
    expected.sort();
    QCOMPARE(Entries(folder_), expected);
  }

  // A folder of another owner or open to others, or none at all: the rows of the run in memory,
  // and nothing of the folder read or written.
  void aFolderNotTheUsersOwnIsNotUsed_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("given_away");
    QTest::newRow("readable by others") << 0755 << false;
    QTest::newRow("writable by the group") << 0770 << false;
    QTest::newRow("another user's") << 0700 << true;
  }
  void aFolderNotTheUsersOwnIsNotUsed() {
    QFETCH(int, mode);
    QFETCH(bool, given_away);
    MakeStateFolder();
    WriteAll(path_, Text({Row(WhenOf(9))}));
    QVERIFY(::chmod(Local(folder_).constData(), static_cast<mode_t>(mode)) == 0);
    if (given_away && !GiveAway(folder_)) QSKIP("only root can give a folder away");
    const QByteArray before = QByteArray::fromStdString(ReadAll(path_));
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kNotSaved);
    QVERIFY2(store.Problem().reason.find("not the user's own") != std::string::npos,
             store.Problem().reason.c_str());
    QVERIFY(store.Rows().empty());
    store.Add(Row(WhenOf(1)));
    store.Add(Row(WhenOf(2)));
    QCOMPARE(store.Problem().kind, HistoryProblem::kNotSaved);
    QCOMPARE(store.Rows().size(), std::size_t{2});
    QCOMPARE(QByteArray::fromStdString(ReadAll(path_)), before);
    QCOMPARE(Entries(folder_), QStringList({"history.csv"}));  // not even a lock
  }

  void noFolderKeepsTheRowsInMemory() {
    HistoryStore store("");
    store.Load();
    store.Add(Row(WhenOf(1)));
    store.Add(Row(WhenOf(2)));
    QCOMPARE(store.Problem().kind, HistoryProblem::kNotSaved);
    QVERIFY(!store.Problem().reason.empty());
    QCOMPARE(store.Rows().size(), std::size_t{2});
  }

  // A link planted where the lock goes is not followed: what it points to is not made.
  void theLockIsNeverOpenedThroughALink() {
    MakeStateFolder();
    const QString planted = dir_->filePath(QStringLiteral("planted"));
    QVERIFY(QFile::link(planted, path_ + ".lock"));
    HistoryStore store(path_.toStdString());
    store.Add(Row());
    QCOMPARE(store.Problem().kind, HistoryProblem::kNotSaved);
    QCOMPARE(store.Problem().reason, std::string(std::strerror(ELOOP)));
    QVERIFY(!QFile::exists(planted));
    QCOMPARE(store.Rows().size(), std::size_t{1});
  }

  // history.csv as a link to the user's own file (a dotfiles repository): that file is read and
  // replaced through a temporary beside it; the link stays. A link to a file that is missing is
  // made; a link to what is not the user's regular file is neither read nor replaced.
  void aLinkToTheUsersFileIsFollowed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("to a file") << "file";
    QTest::newRow("relative, through a second link") << "relative";
    QTest::newRow("to a file not yet made") << "missing";
  }
  void aLinkToTheUsersFileIsFollowed() {
    QFETCH(QString, kind);
    MakeStateFolder();
    const QString dotfiles = dir_->filePath(QStringLiteral("dotfiles"));
    QVERIFY(QDir().mkpath(dotfiles));
    QVERIFY(::chmod(Local(dotfiles).constData(), 0755) == 0);  // as a repository has it
    const QString target = dotfiles + "/history.csv";
    if (kind != "missing") WriteAll(target, Text({Row(WhenOf(1))}));
    if (kind == "relative") {
      QVERIFY(QFile::link(QStringLiteral("../../dotfiles/history.csv"), folder_ + "/step.csv"));
      QVERIFY(::symlink("step.csv", Local(path_).constData()) == 0);
    } else {
      QVERIFY(QFile::link(target, path_));
    }
    HistoryStore store(path_.toStdString());
    store.Load();
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    const std::size_t before = kind == "missing" ? 0 : 1;
    QCOMPARE(store.Rows().size(), before);
    store.Add(Row(WhenOf(2)));
    QCOMPARE(store.Problem().kind, HistoryProblem::kNone);
    QVERIFY(QFileInfo(path_).isSymLink());
    std::vector<HistoryRow> rows;
    QVERIFY(HistoryStore::Parse(ReadAll(target), rows));
    QCOMPARE(rows.size(), before + 1);
    QCOMPARE(Entries(dotfiles), QStringList({"history.csv"}));
  }

  void aLinkToWhatIsNotTheUsersFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("to a folder") << "folder";
    QTest::newRow("to another user's file") << "foreign";
    QTest::newRow("into a folder others can write") << "open folder";
  }
  void aLinkToWhatIsNotTheUsersFileIsLeftAlone() {
    QFETCH(QString, kind);
    MakeStateFolder();
    const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QString target = elsewhere + "/history.csv";
    if (kind == "folder") {
      target = elsewhere;
    } else {
      WriteAll(target, Text({Row(WhenOf(1))}));
    }
    if (kind == "foreign" && !GiveAway(target)) QSKIP("only root can give a file away");
    if (kind == "open folder") QVERIFY(::chmod(Local(elsewhere).constData(), 0777) == 0);
    QVERIFY(QFile::link(target, path_));
    const QByteArray before = QByteArray::fromStdString(ReadAll(target));
    HistoryStore store(path_.toStdString());
    store.Add(Row(WhenOf(2)));
    QCOMPARE(store.Problem().kind, HistoryProblem::kNotRead);
    QCOMPARE(store.Rows().size(), std::size_t{1});
    QVERIFY(QFileInfo(path_).isSymLink());
    QCOMPARE(QByteArray::fromStdString(ReadAll(target)), before);
  }

  void aFolderThatCannotBeWrittenKeepsTheRowsOfTheRun() {
    MakeStateFolder();
    HistoryStore(path_.toStdString()).Add(Row(WhenOf(0)));
    // The user's own folder, which the user cannot write.
    QVERIFY(::chmod(Local(dir_->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(Local(dir_->filePath("state")).constData(), 0755) == 0);
    for (const QString& path : {folder_, path_, path_ + ".lock"}) {
      QVERIFY(::chown(Local(path).constData(), OrdinaryUser(), OrdinaryUser()) == 0);
    }
    QVERIFY(::chmod(Local(folder_).constData(), 0500) == 0);
    const std::string path = path_.toStdString();
    const bool kept = AsOrdinaryUser([&path] {
      HistoryStore store(path);
      store.Add(Row(WhenOf(1)));
      store.Add(Row(WhenOf(2)));
      return store.Problem().kind == HistoryProblem::kNotSaved &&
             store.Problem().reason == std::strerror(EACCES) && store.Rows().size() == 3 &&
             store.Rows()[0][HistoryColumn::kWhen] == WhenOf(2) &&
             store.Rows()[2][HistoryColumn::kWhen] == WhenOf(0);
    });
    ::chmod(Local(folder_).constData(), 0700);
    QVERIFY(::chown(Local(folder_).constData(), ::geteuid(), ::getegid()) == 0);
    QVERIFY(kept);
    HistoryStore store(path);
    store.Load();
    QCOMPARE(store.Rows().size(), std::size_t{1});
  }

  // Without its lock file an unwritable folder says why it cannot be written, not that the lock
  // is missing; a write that fails says its own reason.
  void theReasonIsTheRealOne() {
    MakeStateFolder();
    QVERIFY(::chmod(Local(dir_->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(Local(dir_->filePath("state")).constData(), 0755) == 0);
    QVERIFY(::chown(Local(folder_).constData(), OrdinaryUser(), OrdinaryUser()) == 0);
    QVERIFY(::chmod(Local(folder_).constData(), 0500) == 0);
    const std::string path = path_.toStdString();
    QVERIFY(AsOrdinaryUser([&path] {
      HistoryStore store(path);
      store.Add(Row());
      return store.Problem().kind == HistoryProblem::kNotSaved &&
             store.Problem().reason == std::strerror(EACCES);
    }));
    QVERIFY(::chmod(Local(folder_).constData(), 0700) == 0);
    QVERIFY(::chown(Local(folder_).constData(), ::geteuid(), ::getegid()) == 0);
    // A file size limit below the file's: the write fails as a full disk would, with its reason.
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100, 100};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
      HistoryStore store(path);
      store.Add(Row());
      ::_exit(store.Problem().kind == HistoryProblem::kNotSaved &&
                      store.Problem().reason == std::strerror(EFBIG) && store.Rows().size() == 1
                  ? 0
                  : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(Entries(folder_), QStringList({"history.csv.lock"}));  // no temporary left
  }

  // The reader's memory while it reads is its rows and one line, whatever the file: sampled after
  // every piece of 64 KiB, the heap in use never grows by more than 2 MiB.
  void theReaderHoldsItsRowsAndOneLine_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray valid = Text({Row()});
    const int size = int{HistoryStore::kMaxFileBytes};
    QTest::newRow("blank lines") << valid.leftJustified(size, '\n');
    QTest::newRow("commas") << valid + QByteArray(size - valid.size(), ',');
    QTest::newRow("one line without end") << QByteArray(size, 'x');
    QByteArray rows = Text({});
    const QByteArray row = valid.mid(valid.lastIndexOf('\n', valid.size() - 2) + 1);
    while (rows.size() + row.size() <= size) rows += row;
    QTest::newRow("rows, many more than are kept") << rows;
  }
  void theReaderHoldsItsRowsAndOneLine() {
    QFETCH(QByteArray, content);
    const auto in_use = [] { return ::mallinfo2().uordblks; };
    {
      const std::size_t before = in_use();
      const auto probe = std::make_unique<char[]>(std::size_t{1} << 20);
      probe[0] = 1;
      if (in_use() < before + (std::size_t{1} << 20))
        QSKIP("this allocator does not count its heap");
    }
    const std::size_t base = in_use();
    std::size_t most = base;
    std::vector<HistoryRow> rows;
    {
      HistoryReader reader;
      for (qsizetype at = 0; at < content.size(); at += 1 << 16) {
        reader.Feed(std::string_view(
            content.constData() + at,
            static_cast<std::size_t>(std::min<qsizetype>(1 << 16, content.size() - at))));
        most = std::max(most, in_use());
      }
      reader.Finish(rows);
      most = std::max(most, in_use());
    }
    QVERIFY(rows.size() <= HistoryStore::kMaxRows);
    QVERIFY2(most - base < std::size_t{2} << 20, qPrintable(QString::number(most - base)));
  }

  // Generated files: valid rows, hostile cells, odd line ends, many rows. The reader keeps at most
  // kMaxRows rows, each one the program would write, reads every file that is a history and no
  // other, and what it read is written and read back as it is.
  void generatedFilesReadAsTheyShould() {
    std::mt19937 random(36);
    const std::vector<std::string> hostile = {"=1+2", "+1",  "@A1",   "-",          "5\t", "\x1b",
                                              "nan",  "inf", "1e999", "0000-00-00", "\"",  "5,5"};
    for (int file = 0; file < 60; ++file) {
      const int count = std::uniform_int_distribution<int>(0, 2500)(random);
      const bool spoilt = file % 3 == 0 && count > 0;
      const int spoilt_row = spoilt ? std::uniform_int_distribution<int>(0, count - 1)(random) : -1;
      std::string text = "# discalc history 2\n" + HistoryStore::Serialize({}).substr(20);
      const std::string line_end = file % 4 == 1 ? "\r\n" : "\n";
      for (int i = 0; i < count; ++i) {
        HistoryRow row = Row(WhenOf(i));
        row[HistoryColumn::kDiscount] =
            std::to_string(std::uniform_int_distribution<int>(0, 9999)(random) / 100.0);
        row[HistoryColumn::kDiscount].resize(row[HistoryColumn::kDiscount].find('.') + 3);
        if (i == spoilt_row) {
          const auto column = std::uniform_int_distribution<std::size_t>(0, 13)(random);
          row.cells[column] = hostile[static_cast<std::size_t>(file / 3) % hostile.size()];
        }
        for (std::size_t c = 0; c < row.cells.size(); ++c) text += (c ? "," : "") + row.cells[c];
        text += line_end;
        if (i % 97 == 5) text += line_end;  // a blank line now and then
      }
      std::vector<HistoryRow> rows;
      // Read in pieces of every size, as the file is read.
      HistoryReader reader;
      for (std::size_t at = 0; at < text.size();) {
        const auto piece = std::uniform_int_distribution<std::size_t>(1, 5000)(random);
        reader.Feed(std::string_view(text).substr(at, piece));
        at += piece;
      }
      const bool read = reader.Finish(rows);
      QCOMPARE(read, !spoilt);
      QVERIFY(rows.size() <= HistoryStore::kMaxRows);
      if (!read) continue;
      QCOMPARE(rows.size(), std::min<std::size_t>(std::size_t(count), HistoryStore::kMaxRows));
      for (const HistoryRow& row : rows) QVERIFY(IsHistoryRow(row));
      if (!rows.empty()) QCOMPARE(rows.front()[HistoryColumn::kWhen], WhenOf(count - 1));
      std::vector<HistoryRow> again;
      QVERIFY(HistoryStore::Parse(HistoryStore::Serialize(rows), again));
      QCOMPARE(again, rows);
    }
  }

 private:
  // The state folder as the program makes it: the user's own, mode 0700.
  void MakeStateFolder() {
    QVERIFY(QDir().mkpath(folder_));
    QVERIFY(::chmod(Local(folder_).constData(), 0700) == 0);
  }

  static QByteArray ReadFixture() {
    QFile file(QStringLiteral(DISCALC_FIXTURE_DIR "/history-old-layout.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  std::unique_ptr<QTemporaryDir> dir_;
  QString folder_;
  QString path_;
};

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "history_store_test.moc"
