// SPDX-License-Identifier: MIT
// The interface's language, in the environment ctest gives each run of this program (see
// CMakeLists.txt): DISCALC_EXPECTED_LANGUAGE says which language the window must show there, "ru"
// (the window's own texts, exactly) or "en" (its English translation), and
// DISCALC_EXPECTED_QT_LANGUAGE which language Qt's own texts must be in.
//
// In English every caption must fit its control at every density the form is fitted for (96, 120
// and 144 pixels per inch among them), in the form's unchanged geometry; the English help must
// agree with the manual page discalc(1).
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>

#include "main_form/form_definition.h"
#include "main_form/form_extras.h"
#include "main_form/help_window.h"
#include "main_form/history_window.h"
#include "main_form/tform1.h"
#include "main_form/translations.h"
#include "window_test_support.h"

using discalc::form::InterfaceLanguage;
using discalc::form::kControls;
using discalc::form::kForm1;
using discalc::form::kModeItems;
using discalc::form::TForm1;

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Expected() { return qEnvironmentVariable("DISCALC_EXPECTED_LANGUAGE"); }

// The English form, as a user of the English interface reads it.
const QHash<QString, QString> kEnglish = {
    {"Form1", "Annual Yield and Discount"},
    {"Label1", "Discount"},
    {"Label2", "Today"},
    {"Label3", "Maturity"},
    {"Label4", "Yield"},
    {"Label5", "© 2026 the discalc developers"},
    {"Label6", "Decimals"},
    {"RadioGroup1", "Mode"},
    {"RadioGroup1Item0", "Annual yield"},
    {"RadioGroup1Item1", "Discount"},
    {"RadioGroup1Item2", "Maturity"},
    {"Button1", "Calculate"},
    {"Button2", "Exit"},
    {"CheckBox1", "Always on Top"},
    {"CheckBox2", "On the money invested"},
};

// Every text the window shows, by the control's name ("Form1" for the title).
QHash<QString, QString> Shown(const TForm1& window) {
  QHash<QString, QString> shown;
  shown.insert("Form1", window.windowTitle());
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      text = group->title();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      text = edit->text();
    else
      continue;
    shown.insert(widget->objectName(), text);
  }
  return shown;
}

// The width a control needs to show its whole caption: a button's text inside its margins and
// frame (its size hint adds a minimum width of the style's), a check box's or option's indicator,
// spacing and text, a group's title inside its frame.
int NeededWidth(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    const QStyle* style = button->style();
    return button->fontMetrics().horizontalAdvance(button->text()) +
           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  }
  if (qobject_cast<QAbstractButton*>(widget)) return widget->sizeHint().width();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    return group->fontMetrics().horizontalAdvance(group->title()) + 2 * 8;
  }
  return 0;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(Expected() == "ru" || Expected() == "en", "DISCALC_EXPECTED_LANGUAGE: ru or en");
    const InterfaceLanguage chosen = discalc::form::InstallTranslations(*qApp);
    QCOMPARE(chosen,
             Expected() == "en" ? InterfaceLanguage::kEnglish : InterfaceLanguage::kRussian);
  }
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void everyTextOfTheForm() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QHash<QString, QString> expected;
    if (Expected() == "en") {
      expected = kEnglish;
    } else {
      // The form's own texts, exactly.
      expected.insert("Form1", Utf8(kForm1.caption));
      for (const auto& control : kControls) {
        if (control.kind != discalc::form::ControlKind::kEdit &&
            control.kind != discalc::form::ControlKind::kDateField) {
          expected.insert(Utf8(control.name), Utf8(control.caption));
        }
      }
      for (std::size_t i = 0; i < kModeItems.size(); ++i) {
        expected.insert(QStringLiteral("RadioGroup1Item%1").arg(i), Utf8(kModeItems[i]));
      }
      QCOMPARE(expected.value("Button1"), QStringLiteral("Расчитать"));
    }
    const QHash<QString, QString> shown = Shown(*window);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      QVERIFY2(shown.contains(it.key()), qPrintable(it.key()));
      QCOMPARE(shown.value(it.key()), it.value());
    }
    // The fields' start-up texts do not depend on the language.
    QCOMPARE(shown.value("Edit1"), QStringLiteral("3"));
    QCOMPARE(shown.value("MaskEdit2"), QStringLiteral("01.01.25"));
    QCOMPARE(shown.value("MaskEdit1"), QString());
  }

  void menusHelpAndHistory() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QTemporaryDir folder;
    discalc::form::FormExtras extras(*window, (folder.path() + "/history.csv").toStdString());
    extras.SetHelpAction(discalc::form::MakeHelpAction(*window));
    const std::unique_ptr<QMenu> menu(extras.BuildMenu(window.get(), nullptr, nullptr));
    QStringList items;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) items << action->text();
    }
    const bool english = Expected() == "en";
    const QStringList want = english ? QStringList{"Copy the Result", "History of Calculations...",
                                                   "Market quote...", "Help\tF1"}
                                     : QStringList{"Копировать результат", "История вычислений...",
                                                   "Котировка...", "Справка\tF1"};
    QCOMPARE(items, want);

    window->MaskEdit1->setText(QStringLiteral("5"));
    window->Button1->click();  // one day to maturity: a row in the history
    extras.OpenHistory();
    QTRY_VERIFY(extras.HistoryWindowIfOpen() && extras.HistoryWindowIfOpen()->isVisible());
    const QTableWidget* table = extras.HistoryWindowIfOpen()->Table();
    QCOMPARE(table->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
      cells << table->horizontalHeaderItem(column)->text() + ": " +
                   (table->item(0, column) ? table->item(0, column)->text() : QString());
    }
    const QString mode = english ? QStringLiteral("Mode: Annual yield")
                                 : QStringLiteral("Режим: Годовая доходность");
    QVERIFY2(cells.contains(mode), qPrintable(cells.join(u'|')));
    QCOMPARE(
        extras.HistoryWindowIfOpen()->windowTitle(),
        english ? QStringLiteral("History of Calculations") : QStringLiteral("История вычислений"));
    window->ShowHelp();
    QCOMPARE(window->Help()->windowTitle(),
             english ? QStringLiteral("Help: Annual Yield and Discount")
                     : QStringLiteral("Справка: Годовая доходность и дисконт"));
    QCOMPARE(window->Help()->AboutButton()->text(),
             english ? QStringLiteral("About") : QStringLiteral("О программе"));
    QVERIFY(window->Help()->Text()->toPlainText().startsWith(
        english ? QStringLiteral("Annual Yield and Discount")
                : QStringLiteral("Годовая доходность и дисконт")));
    extras.HistoryWindowIfOpen()->close();
  }

  void qtsOwnTexts() {
    const QString want = qEnvironmentVariable("DISCALC_EXPECTED_QT_LANGUAGE");
    // An edit field's context menu and the message box's button, as Qt translates them.
    const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
    const QString close = QCoreApplication::translate("QPlatformTheme", "Close");
    const QHash<QString, QStringList> texts = {
        {"ru", {"&Копировать", "Закрыть"}},
        {"de", {"&Kopieren", "Schließen"}},
        {"en", {"&Copy", "Close"}},
    };
    QVERIFY2(texts.contains(want), "DISCALC_EXPECTED_QT_LANGUAGE: ru, de or en");
    QCOMPARE(copy, texts.value(want).at(0));
    QCOMPARE(close, texts.value(want).at(1));
  }

  void captionsFitTheirControls_data() {
    QTest::addColumn<int>("dpi");
    // Every density the form is fitted for: the steps of a desktop's scaling up to 191 dpi, where
    // Qt doubles the pixels and the form is fitted for half the density.
    for (int dpi : {96, 108, 120, 132, 144, 156, 168, 180}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 dpi").arg(dpi))) << dpi;
    }
  }
  void captionsFitTheirControls() {
    QFETCH(int, dpi);
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, dpi);
    const auto& fitted = window.Fitted();
    QCOMPARE(window.size(), QSize(fitted.client_width, fitted.client_height));
    const QRect client = window.rect();
    std::vector<QWidget*> controls;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      QWidget* widget = window.findChild<QWidget*>(Utf8(kControls[i].name));
      QVERIFY(widget);
      controls.push_back(widget);
      const auto& r = fitted.controls[i];
      // The geometry of the form, whatever the language: labels alone size to their caption.
      QCOMPARE(widget->pos(), QPoint(r.left, r.top));
      if (kControls[i].kind != discalc::form::ControlKind::kLabel) {
        QCOMPARE(widget->width(), r.width);
      }
      const QString what = Utf8(kControls[i].name) + ": " + QString::number(NeededWidth(widget)) +
                           " > " + QString::number(widget->width());
      QVERIFY2(NeededWidth(widget) <= widget->width(), qPrintable(what));
    }
    for (QRadioButton* option : window.RadioGroup1->Buttons()) {
      QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
    }
    // A label takes the room of its caption: inside the window, over no other control.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      if (kControls[i].kind != discalc::form::ControlKind::kLabel) continue;
      const QRect label = controls[i]->geometry();
      QVERIFY2(label.right() < client.right(), qPrintable(controls[i]->objectName()));
      for (std::size_t j = 0; j < controls.size(); ++j) {
        if (j == i) continue;
        const QString what = controls[i]->objectName() + " overlaps " + controls[j]->objectName();
        QVERIFY2(!label.intersects(controls[j]->geometry()), qPrintable(what));
      }
    }
  }

  void helpAgreesWithTheManualPage() {
    if (Expected() != "en") QSKIP("the manual page is in English");
    QFile page(QStringLiteral(DISCALC_SOURCE_DIR "/packaging/man/discalc.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QString man = QString::fromUtf8(page.readAll());
    man.replace(QStringLiteral("\\(mu"), QStringLiteral("×"))
        .replace(QStringLiteral("\\-"), QStringLiteral("−"));
    man.replace(QStringLiteral("\\e"), QStringLiteral("\\"));

    discalc::platform::MemoryRegistry registry;
    QTextDocument document;
    document.setHtml(discalc::form::HelpHtml(registry));
    const QString help = document.toPlainText();

    // The manual's formulas, key names and example registry file, each in the help.
    QStringList wanted;
    const QRegularExpression formula(QStringLiteral("^(.*= Y × T)\\.$"),
                                     QRegularExpression::MultilineOption);
    for (auto it = formula.globalMatch(man); it.hasNext();) {
      QString line = it.next().captured(1);
      line.remove(QRegularExpression(QStringLiteral("^.*: ")));
      wanted << line;
    }
    QCOMPARE(wanted.size(), 2);
    const qsizetype keys = man.indexOf(QStringLiteral(".SH KEYS"));
    const qsizetype keys_end = man.indexOf(QStringLiteral(".SH"), keys + 1);
    const QRegularExpression key(QStringLiteral("^\\.BR? (.*)$"),
                                 QRegularExpression::MultilineOption);
    for (auto it = key.globalMatch(man.mid(keys, keys_end - keys)); it.hasNext();) {
      for (QString name : it.next().captured(1).split(QStringLiteral("\", \""))) {
        wanted << name.remove(u'"').trimmed();
      }
    }
    const qsizetype example = man.indexOf(QStringLiteral(".nf\n"));
    const qsizetype example_end = man.indexOf(QStringLiteral(".fi"), example);
    for (const QString& line : man.mid(example + 4, example_end - example - 4).split(u'\n')) {
      if (!line.isEmpty()) wanted << line;
    }
    QVERIFY(wanted.size() > 10);
    for (const QString& text : wanted) QVERIFY2(help.contains(text), qPrintable(text));
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
