// SPDX-License-Identifier: MIT
// The market quote window: the markets' published cases typed into it give discalc-cli's digits
// for the same input, Apply then Calculate gives discalc-cli's discount and yield, a bad rate is
// told in the window with discalc-cli's message, Escape puts the discount field back, and the
// window follows the form's dates and Always on Top.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.h"
#include "cli/settings_origins.h"
#include "convert/regional_settings.h"
#include "main_form/form_extras.h"
#include "main_form/history_store.h"
#include "main_form/quote_window.h"
#include "main_form/radio_group_box.h"
#include "main_form/tform1.h"
#include "window_test_support.h"

using discalc::form::FormExtras;
using discalc::form::QuoteWindow;
using discalc::form::TForm1;

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunCli(const discalc::platform::Registry& registry, std::vector<std::string_view> args) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      discalc::cli::RunCli(args, registry, discalc::cli::SettingsOrigins{}, in, out, err);
  return {status, out.str(), err.str()};
}

// The value after `"key": ` in a JSON object: a string's text, or a number's.
QString JsonValue(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return QStringLiteral("(no %1)").arg(QString::fromStdString(key));
  std::size_t from = at + key.size() + 4;
  std::size_t to = 0;
  if (json[from] == '"') {
    to = json.find('"', ++from);
  } else {
    to = json.find_first_of(",}", from);
  }
  return QString::fromStdString(json.substr(from, to - from));
}

std::string ShortestOf(double value) { return discalc::ShortestText(value); }

// A figure of the window, shown with the decimal separator in force ("," here), with "." instead.
QString Plain(QString figure) { return figure.replace(u',', u'.'); }

QString Fixed(const QString& number, int decimals) {
  return QString::number(number.toDouble(), 'f', decimals);
}

// An ISO date as the form's fields show it under the test's settings (dd.MM.yy).
QString FieldDate(const char* iso) {
  const QString text = QString::fromLatin1(iso);
  return text.mid(8, 2) + u'.' + text.mid(5, 2) + u'.' + text.mid(2, 2);
}

class QuoteWindowTest : public QObject {
  Q_OBJECT

 private:
  struct Open {
    discalc::testing::WindowEnvironment environment;
    std::unique_ptr<TForm1> window = discalc::testing::ShowForm(environment.registry);
    QTemporaryDir folder;
    std::unique_ptr<FormExtras> extras = std::make_unique<FormExtras>(
        *window, (folder.path() + QStringLiteral("/history.csv")).toStdString());
    QuoteWindow* quote = nullptr;

    Open() {
      extras->OpenQuote();
      quote = extras->QuoteWindowIfOpen();
    }
    ~Open() {
      extras.reset();
      window.reset();
    }
    void Type(const char* convention, const char* rate, const char* today, const char* maturity) {
      window->MaskEdit2->SetText(FieldDate(today).toStdString());
      window->MaskEdit3->SetText(FieldDate(maturity).toStdString());
      quote->Conventions()->setCurrentIndex(
          quote->Conventions()->findData(QString::fromLatin1(convention)));
      quote->Rate()->clear();
      QTest::keyClicks(quote->Rate(), QString::fromLatin1(rate));
    }
  };

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  // The published auction and tender results: the price to the digits published, the market's
  // headline rate, and every figure the same as discalc-cli --convention's for the same input.
  void publishedCasesGiveTheCommandLinesDigits_data() {
    QTest::addColumn<QString>("convention");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("maturity");
    QTest::addColumn<QString>("price");     // as published
    QTest::addColumn<QString>("headline");  // as published, "" where none is
    QTest::addColumn<QString>("headline_key");
    // clang-format off
    QTest::newRow("4-week bill") << "us-bill" << "4.220" << "2023-03-21" << "2023-04-18"
                                 << "99.671778" << "4.304" << "bond_equivalent_yield";
    QTest::newRow("52-week bill, long form") << "us-bill" << "0.090" << "2011-09-22"
                                             << "2012-09-20" << "99.909000" << "0.092"
                                             << "bond_equivalent_yield";
    QTest::newRow("Bubill, negative") << "euro-bill" << "-0.6402" << "2021-01-06" << "2021-07-28"
                                      << "100.36231" << "" << "money_market_yield";
    QTest::newRow("UK tender") << "uk-bill" << "5.05" << "2024-07-29" << "2025-01-27"
                               << "97.544" << "" << "invested_yield";
    QTest::newRow("Canadian tender") << "ca-bill" << "3.200" << "2025-01-15" << "2025-02-12"
                                     << "99.75512" << "" << "invested_yield";
    QTest::newRow("commercial paper") << "cp" << "5.4" << "2025-01-01" << "2025-03-02"
                                      << "99.100000" << "" << "discount_rate";
    // clang-format on
  }
  void publishedCasesGiveTheCommandLinesDigits() {
    QFETCH(QString, convention);
    QFETCH(QString, rate);
    QFETCH(QString, today);
    QFETCH(QString, maturity);
    QFETCH(QString, price);
    QFETCH(QString, headline);
    QFETCH(QString, headline_key);
    Open open;
    QVERIFY(open.quote);
    QTRY_VERIFY(open.quote->isVisible());
    const std::string c = convention.toStdString();
    const std::string r = rate.toStdString();
    const std::string t = today.toStdString();
    const std::string m = maturity.toStdString();
    open.Type(c.c_str(), r.c_str(), t.c_str(), m.c_str());
    QCOMPARE(open.quote->Message()->text(), QString());
    QVERIFY(open.quote->ApplyButton()->isEnabled());

    const CliRun json =
        RunCli(open.environment.registry,
               {"--convention", c, "--rate", r, "--today", t, "--maturity", m, "--format", "json"});
    QCOMPARE(json.status, 0);
    const CliRun explain =
        RunCli(open.environment.registry,
               {"--convention", c, "--rate", r, "--today", t, "--maturity", m, "--explain"});
    // The quote's own price, as --explain prints it, and as published.
    const std::size_t at = explain.out.find("  price     ");
    QVERIFY(at != std::string::npos);
    const QString cli_price =
        QString::fromStdString(explain.out.substr(at + 12, 20)).section(u' ', 0, 0);
    QCOMPARE(Plain(open.quote->Price()->text()), cli_price);
    QVERIFY(open.quote->Price()->text().contains(u','));
    const int published_decimals = int(price.size() - price.indexOf(u'.') - 1);
    QCOMPARE(Fixed(Plain(open.quote->Price()->text()), published_decimals), price);
    // The discount field's text, with the decimal separator in force (",", as discalc-cli writes
    // it into the field too).
    const QString discount = JsonValue(json.out, "MaskEdit1");
    QVERIFY2(discount.contains(u','), qPrintable(discount));
    QCOMPARE(open.quote->Discount()->text(), discount);
    // The market's headline rate.
    const QString shown = Plain(open.quote->Headline()->text().section(u' ', 0, 0));
    QCOMPARE(shown, Fixed(JsonValue(json.out, headline_key.toStdString()), 6));
    if (!headline.isEmpty()) QCOMPARE(Fixed(shown, 3), headline);
    // The tooltip's figures are those of the same discount.
    const QString figures = Plain(open.quote->Figures()->text());
    QVERIFY2(figures.contains(Fixed(JsonValue(json.out, "discount_rate"), 6)), qPrintable(figures));
    QVERIFY2(figures.contains(Fixed(JsonValue(json.out, "money_market_yield"), 6)),
             qPrintable(figures));
    QVERIFY2(figures.contains(JsonValue(json.out, "days")), qPrintable(figures));

    // Apply, then Calculate as always: the command line's discount and yield.
    open.quote->ApplyButton()->click();
    QCOMPARE(open.window->MaskEdit1->text(), discount);
    QVERIFY(open.window->MaskEdit1->isModified());
    QCOMPARE(open.window->RadioGroup1->ItemIndex(), 0);
    open.window->Button1->click();
    QCOMPARE(open.window->MaskEdit4->text(), JsonValue(json.out, "MaskEdit4"));
    // The text output: the calculator's yield first, the market's headline rate last.
    const CliRun text = RunCli(open.environment.registry,
                               {"--convention", c, "--rate", r, "--today", t, "--maturity", m});
    const QStringList lines = QString::fromStdString(text.out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, text.out.c_str());
    const auto number = [](const QString& line) { return line.trimmed().section(u' ', 0, 0); };
    QCOMPARE(open.window->MaskEdit4->text().trimmed(), number(lines.front()));
    QVERIFY2(lines.front().startsWith(open.window->MaskEdit4->text() + QStringLiteral("  ")),
             qPrintable(lines.front()));
    QCOMPARE(Fixed(shown, 3), number(lines.back()));
  }

  // A rate or a date that gives no price: discalc-cli's message in the window, no error box, no
  // discount to apply.
  void badInputIsToldInTheWindow_data() {
    QTest::addColumn<QString>("convention");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("maturity");
    QTest::addColumn<QString>("option");
    // clang-format off
    QTest::newRow("not a number") << "cp" << "x" << "2025-04-02" << "--rate";
    QTest::newRow("thousands") << "cp" << "1,000.5" << "2025-04-02" << "--rate";
    QTest::newRow("negative") << "us-bill" << "-0.1" << "2025-04-02" << "--rate";
    QTest::newRow("no price left") << "cp" << "400" << "2025-04-02" << "--rate";
    QTest::newRow("yield no price") << "euro-bill" << "-36000" << "2025-04-02" << "--rate";
    QTest::newRow("no days") << "uk-bill" << "5" << "2025-01-01" << "--maturity";
    QTest::newRow("maturity before today") << "uk-bill" << "5" << "2024-12-01" << "--maturity";
    // clang-format on
  }
  void badInputIsToldInTheWindow() {
    QFETCH(QString, convention);
    QFETCH(QString, rate);
    QFETCH(QString, maturity);
    QFETCH(QString, option);
    Open open;
    discalc::testing::ErrorBoxCatcher boxes;
    const std::string c = convention.toStdString();
    const std::string r = rate.toStdString();
    const std::string m = maturity.toStdString();
    open.Type(c.c_str(), r.c_str(), "2025-01-01", m.c_str());
    const CliRun cli = RunCli(open.environment.registry, {"--convention", c, "--rate", r, "--today",
                                                          "2025-01-01", "--maturity", m});
    QCOMPARE(cli.status, 1);
    const std::string prefix = "discalc-cli: " + option.toStdString() + ": ";
    QVERIFY2(cli.err.rfind(prefix, 0) == 0, cli.err.c_str());
    const QString message = QString::fromStdString(cli.err.substr(prefix.size())).trimmed();
    QCOMPARE(open.quote->Message()->text(), message);
    QVERIFY(open.quote->Message()->isVisible());
    QVERIFY(!open.quote->ApplyButton()->isEnabled());
    QVERIFY(open.quote->Price()->text().isEmpty());
    QVERIFY(open.quote->Discount()->text().isEmpty());
    // Apply by Enter in the rate does nothing either.
    open.window->MaskEdit1->setText(QStringLiteral("7"));
    QTest::keyClick(open.quote->Rate(), Qt::Key_Return);
    QCOMPARE(open.window->MaskEdit1->text(), QStringLiteral("7"));
    QTest::qWait(50);
    QCOMPARE(boxes.Count(), 0);
  }

  // Nothing shown and nothing refused before a rate is typed; a date that does not read is
  // named as Calculate names it.
  void emptyRateAndBadDates() {
    Open open;
    open.quote->Rate()->clear();
    QCOMPARE(open.quote->Message()->text(), QString());
    QVERIFY(!open.quote->ApplyButton()->isEnabled());
    QTest::keyClicks(open.quote->Rate(), QStringLiteral("4,22"));
    QVERIFY(open.quote->ApplyButton()->isEnabled());
    open.window->MaskEdit3->SetText("31.02.25");
    QCOMPARE(open.quote->Message()->text(), QStringLiteral("'31.02.25' is not a valid date."));
    QVERIFY(!open.quote->ApplyButton()->isEnabled());
    // A paste of any length keeps the rate's field, and its message, to a line.
    open.window->MaskEdit3->SetText("02.04.25");
    open.quote->Rate()->clear();
    open.quote->Rate()->insert(QString(100000, u'9'));
    QCOMPARE(open.quote->Rate()->text(), QString(64, u'9'));
    QCOMPARE(open.quote->Message()->text(),
             QStringLiteral("a discount rate of 1e+64 for 91 days leaves no price."));
  }

  // The dates are the form's, followed while the window is open; so is the reckoning of the
  // tooltip's figures.
  void followsTheFormsFields() {
    Open open;
    open.Type("us-bill", "4.22", "2023-03-21", "2023-04-18");
    QVERIFY2(open.quote->Dates()->text().contains(QStringLiteral("21.03.23")),
             qPrintable(open.quote->Dates()->text()));
    QVERIFY(open.quote->Dates()->text().contains(QStringLiteral("28")));
    const QString four_weeks = open.quote->Price()->text();
    open.window->MaskEdit3->SetText("16.05.23");  // 8 weeks
    QVERIFY(open.quote->Dates()->text().contains(QStringLiteral("56")));
    QCOMPARE(open.quote->Price()->text(), QStringLiteral("99,343556"));
    QVERIFY(open.quote->Price()->text() != four_weeks);
    const QString invested = open.quote->Figures()->text();
    open.window->CheckBox2->click();
    QVERIFY(open.quote->Figures()->text() != invested);
    QVERIFY(open.quote->Bill() && open.quote->BillFigures());
    QCOMPARE(open.quote->BillFigures()->invested, false);
  }

  // Apply types as the user would: the changed flag, the decimal separator in force; Escape in
  // the field then puts back what it had, once, and the second Escape is Exit as ever.
  void applyThenEscapeRestores() {
    Open open;
    open.window->MaskEdit1->setText(QStringLiteral("5"));
    open.window->MaskEdit4->setText(QStringLiteral("12"));
    open.window->RadioGroup1->Buttons()[1]->click();  // the discount mode stays
    open.Type("cp", "5.4", "2025-01-01", "2025-03-02");
    QCOMPARE(open.quote->Discount()->text(), QStringLiteral("0,9"));
    open.quote->ApplyButton()->click();
    QCOMPARE(open.window->MaskEdit1->text(), QStringLiteral("0,9"));
    QVERIFY(open.window->MaskEdit1->isModified());
    QCOMPARE(open.window->MaskEdit4->text(), QStringLiteral("12"));
    QCOMPARE(open.window->RadioGroup1->ItemIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), open.window->MaskEdit1);
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_Escape);
    QCOMPARE(open.window->MaskEdit1->text(), QStringLiteral("5"));
    QVERIFY(!open.window->MaskEdit1->isModified());
    QVERIFY(open.window->isVisible());
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_Escape);
    QTRY_VERIFY(!open.window->isVisible());
    QTRY_VERIFY(!open.quote->isVisible());
  }

  // Under a locale whose decimal separator is "." (and the registry's too), Apply types "." and
  // the rate may be typed with either.
  void applyWithThePointInForce() {
    Open open;
    open.environment.registry.SetValue("Control Panel\\International", "sDecimal",
                                       discalc::platform::RegValue::String("."));
    discalc::RegionalSettings point = discalc::CurrentSettings();
    point.decimal_separator = '.';
    const discalc::ScopedSettings settings(point);
    for (const char* rate : {"5.4", "5,4"}) {
      open.Type("cp", rate, "2025-01-01", "2025-03-02");
      QCOMPARE(open.quote->Discount()->text(), QStringLiteral("0.9"));
    }
    open.Type("us-bill", "4.22", "2023-03-21", "2023-04-18");
    open.quote->ApplyButton()->click();
    QCOMPARE(open.window->MaskEdit1->text(), QStringLiteral("0.3282222222222222"));
    open.window->Button1->click();
    QCOMPARE(open.window->MaskEdit4->text(), QStringLiteral("   4.293"));
  }

  // The quote behind a calculation's discount: while the field holds what Apply typed, with
  // either separator, and no longer once it holds anything else or was put back.
  void quoteOfTheDiscount() {
    Open open;
    open.window->MaskEdit1->setText(QStringLiteral("5"));
    open.Type("us-bill", "4,220", "2023-03-21", "2023-04-18");
    QVERIFY(!open.quote->QuoteOfDiscount("5"));
    open.quote->ApplyButton()->click();
    const std::string applied = open.window->MaskEdit1->text().toStdString();
    for (const std::string& text :
         {applied, QString::fromStdString(applied).replace(u',', u'.').toStdString()}) {
      const auto quote = open.quote->QuoteOfDiscount(text);
      QVERIFY2(quote, text.c_str());
      QCOMPARE(quote->convention, std::string("us-bill"));
      QCOMPARE(quote->rate, std::string("4.22"));
    }
    QVERIFY(!open.quote->QuoteOfDiscount(applied + "1"));
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_Escape);
    QVERIFY(!open.quote->QuoteOfDiscount(applied));
  }

  // The history's row of a calculation on an applied quote names its convention and rate; a
  // discount typed over it, or the discount mode, which computes the discount, do not.
  void historyRowNamesTheQuote() {
    Open open;
    using discalc::form::HistoryColumn;
    const auto newest = [&open] { return open.extras->History().Rows().front(); };
    open.Type("euro-bill", "-0,6402", "2021-01-06", "2021-07-28");
    open.quote->ApplyButton()->click();
    open.window->Button1->click();
    QCOMPARE(open.extras->History().Rows().size(), std::size_t{1});
    QCOMPARE(newest()[HistoryColumn::kConvention], std::string("euro-bill"));
    QCOMPARE(newest()[HistoryColumn::kRate], std::string("-0.6402"));
    QCOMPARE(newest()[HistoryColumn::kDiscount], ShortestOf(open.quote->Bill()->discount));
    // Calculate again on the same discount: the same quote.
    open.window->CheckBox2->click();
    open.window->Button1->click();
    QCOMPARE(newest()[HistoryColumn::kConvention], std::string("euro-bill"));
    // Typed over, the discount is the user's own.
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_9);
    open.window->Button1->click();
    QCOMPARE(open.extras->History().Rows().size(), std::size_t{3});
    QCOMPARE(newest()[HistoryColumn::kConvention], std::string());
    QCOMPARE(newest()[HistoryColumn::kRate], std::string());
    // The discount mode writes the discount itself.
    open.Type("us-bill", "4.22", "2023-03-21", "2023-04-18");
    open.quote->ApplyButton()->click();
    open.window->MaskEdit4->setText(QStringLiteral("4.293"));
    open.window->RadioGroup1->Buttons()[1]->click();
    open.window->Button1->click();
    QCOMPARE(open.extras->History().Rows().size(), std::size_t{4});
    QCOMPARE(newest()[HistoryColumn::kMode], std::string("discount"));
    QCOMPARE(newest()[HistoryColumn::kConvention], std::string());
    // The file reads back with the quote's cells.
    open.extras->History().Load();
    QCOMPARE(open.extras->History().Rows()[3][HistoryColumn::kConvention],
             std::string("euro-bill"));
  }

  // Calculate writing the field replaces it as a whole: Escape is Exit again, also once the user
  // types in it.
  void escapeAfterCalculateIsExit() {
    Open open;
    open.Type("us-bill", "4.22", "2023-03-21", "2023-04-18");
    open.quote->ApplyButton()->click();
    open.window->RadioGroup1->Buttons()[1]->click();
    open.window->MaskEdit4->setText(QStringLiteral("4.293"));
    open.window->Button1->click();  // the discount mode writes MaskEdit1
    QVERIFY(!open.window->MaskEdit1->isModified());
    QVERIFY(!open.quote->DiscountToRestore());
    // Typed in afterwards, the field is the user's own again: Escape is Exit.
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_1);
    QVERIFY(open.window->MaskEdit1->isModified());
    QVERIFY(!open.quote->DiscountToRestore());
    QTest::keyClick(open.window->MaskEdit1, Qt::Key_Escape);
    QTRY_VERIFY(!open.window->isVisible());
  }

  // Nothing of the window before it opens; the shortcut and the menus open it; it follows
  // Always on Top.
  void opensByShortcutAndMenuAndFollowsAlwaysOnTop() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QTemporaryDir folder;
    FormExtras extras(*window, (folder.path() + QStringLiteral("/history.csv")).toStdString());
    QVERIFY(!extras.QuoteWindowIfOpen());
    QVERIFY(window->findChildren<QuoteWindow*>().isEmpty());
    QCOMPARE(extras.QuoteAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    for (QWidget* field :
         {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(window->MaskEdit1),
          static_cast<QWidget*>(window->MaskEdit4)}) {
      QMenu* edit = qobject_cast<QLineEdit*>(field)
                        ? qobject_cast<QLineEdit*>(field)->createStandardContextMenu()
                        : nullptr;
      const std::unique_ptr<QMenu> menu(extras.BuildMenu(window.get(), edit, nullptr));
      QVERIFY2(menu->actions().contains(extras.QuoteAction()), qPrintable(field->objectName()));
    }
    // From a date field too, which takes the key for no input of its own (no beep).
    const discalc::testing::BeepCounter beeps;
    window->MaskEdit3->setFocus();
    discalc::testing::Play({Qt::CTRL | Qt::SHIFT | Qt::Key_M});
    QTRY_VERIFY(extras.QuoteWindowIfOpen() && extras.QuoteWindowIfOpen()->isVisible());
    QCOMPARE(discalc::testing::BeepCounter::Count(), 0);
    QuoteWindow* quote = extras.QuoteWindowIfOpen();
    QTRY_COMPARE(QApplication::focusWidget(), quote->Rate());
    // Tab goes round the window's controls only: the rate, Apply (disabled while no rate is
    // typed), Close, the conventions.
    QStringList chain;
    for (int i = 0; i < 4; ++i) {
      discalc::testing::Play({Qt::Key_Tab});
      chain << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(chain, (QStringList{"Close", "Conventions", "Rate", "Close"}));
    QVERIFY(quote->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(quote->Conventions()->count(), int(std::size(discalc::kMarketConventions)));
    QCOMPARE(quote->Conventions()->currentData().toString(), QStringLiteral("us-bill"));
    window->activateWindow();
    window->CheckBox1->click();  // Always on Top off
    QVERIFY(!quote->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(quote->isVisible());
    window->CheckBox1->click();
    QVERIFY(quote->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    quote->close();
    extras.QuoteAction()->trigger();  // the menu's item
    QTRY_VERIFY(quote->isVisible());
    QCOMPARE(extras.QuoteWindowIfOpen(), quote);
    window->close();
    QTRY_VERIFY(!quote->isVisible());
  }

  // Each convention's line in the list: its name, its formula with its year, its day basis.
  void conventionLines() {
    QCOMPARE(QuoteWindow::ConventionLine(*discalc::FindMarketConvention("us-bill")),
             QStringLiteral("us-bill: дисконтная ставка, P = 100 (1 − r T / 36000), факт./360"));
    QCOMPARE(QuoteWindow::ConventionLine(*discalc::FindMarketConvention("uk-bill")),
             QStringLiteral("uk-bill: доходность к цене, P = 100 / (1 + r T / 36500), факт./365"));
    QCOMPARE(QuoteWindow::ConventionLine(*discalc::FindMarketConvention("calculator")),
             QStringLiteral("calculator: дисконт D в % от номинала, P = 100 − D, факт./365"));
  }
};

}  // namespace

QTEST_MAIN(QuoteWindowTest)
#include "quote_window_test.moc"
