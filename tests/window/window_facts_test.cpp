// SPDX-License-Identifier: MIT
// The facts that the help, discalc --help and the manual page discalc(1) state about the window
// (main_form/window_facts.h), held together: each key, file and variable in all three, each key
// a real one of the window, and none of the statements that once were false.
#include <QAction>
#include <QCalendarWidget>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "convert/regional_settings.h"
#include "main_form/command_line.h"
#include "main_form/date_picker.h"
#include "main_form/form_extras.h"
#include "main_form/help_window.h"
#include "main_form/tform1.h"
#include "main_form/window_facts.h"
#include "platform/user_registry_file.h"
#include "window_test_support.h"

using discalc::form::kHistoryFile;
using discalc::form::kUserRegistryFile;
using discalc::form::kWindowKeys;
using discalc::form::kWindowVariables;

namespace {

QString ManPage() {
  QFile page(QStringLiteral(DISCALC_SOURCE_DIR "/packaging/man/discalc.1"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  QString man = QString::fromUtf8(page.readAll());
  man.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  return man;
}

// The text of one section of the manual page, from its ".SH NAME" line to the next.
QString Section(const QString& man, const QString& name) {
  const qsizetype start = man.indexOf(QStringLiteral(".SH ") + name + u'\n');
  if (start < 0) return {};
  const qsizetype end = man.indexOf(QStringLiteral("\n.SH "), start + 1);
  return man.mid(start, end < 0 ? -1 : end - start);
}

QString PlainHelp(const discalc::platform::Registry& registry) {
  QTextDocument document;
  document.setHtml(discalc::form::HelpHtml(registry));
  return document.toPlainText();
}

// The keys that name a key sequence of their own ("Ctrl+H"), not a group ("Arrow keys").
QStringList SequenceKeys() {
  QStringList keys;
  for (const auto& key : kWindowKeys) {
    for (const QString& name : QString::fromUtf8(key.keys).split(QStringLiteral(", "))) {
      if (name.contains(u'+') || name.startsWith(u'F')) keys << name;
    }
  }
  return keys;
}

}  // namespace

class WindowFactsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void theManualPageStatesEveryFact() {
    const QString man = ManPage();
    QVERIFY(!man.isEmpty());
    const QString keys = Section(man, QStringLiteral("KEYS"));
    for (const QString& key : SequenceKeys()) {
      const QRegularExpression entry(
          QStringLiteral("^\\.BR? .*\\b") + QRegularExpression::escape(key) + QStringLiteral("\\b"),
          QRegularExpression::MultilineOption);
      QVERIFY2(entry.match(keys).hasMatch(), qPrintable(key));
    }
    const QString files = Section(man, QStringLiteral("FILES"));
    for (const auto& file : {kUserRegistryFile, kHistoryFile}) {
      QVERIFY2(files.contains(QStringLiteral(".I ") + QString::fromLatin1(file.path)), file.path);
    }
    const QString environment = Section(man, QStringLiteral("ENVIRONMENT"));
    for (const char* variable : kWindowVariables) {
      QVERIFY2(environment.contains(QString::fromLatin1(variable)), variable);
    }
    QVERIFY(man.contains(QStringLiteral("history.csv")));
  }

  void theUsageStatesTheFilesTheVariablesAndTheAddedKeys() {
    const QString usage = QString::fromStdString(discalc::form::UsageText());
    for (const QString& key : SequenceKeys()) QVERIFY2(usage.contains(key), qPrintable(key));
    for (const auto& file : {kUserRegistryFile, kHistoryFile}) {
      QVERIFY2(usage.contains(QString::fromLatin1(file.path)), file.path);
      QVERIFY2(usage.contains(QString::fromLatin1(file.by_default)), file.by_default);
    }
    for (const char* variable : kWindowVariables) {
      QVERIFY2(usage.contains(QString::fromLatin1(variable)), variable);
    }
  }

  void theHelpStatesEveryKeyAndTheHistoryFile() {
    discalc::testing::WindowEnvironment environment;
    const QString help = PlainHelp(environment.registry);
    for (const auto& key : kWindowKeys) {
      for (const QString& name : QString::fromUtf8(key.keys).split(QStringLiteral(", "))) {
        QVERIFY2(help.contains(name), qPrintable(name));
      }
    }
    QVERIFY(help.contains(QString::fromLatin1(kHistoryFile.path)));
    QVERIFY(help.contains(QString::fromLatin1(kHistoryFile.by_default)));
    QVERIFY(help.contains(QStringLiteral("$XDG_CONFIG_HOME")));
  }

  // The keys that the facts name are the window's: its actions' and shortcuts' sequences, and
  // Alt+Down in a date field opens the calendar.
  void eachKeyIsTheWindowsOwn() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry);
    QVERIFY(window);
    QTemporaryDir state;
    auto* extras =
        new discalc::form::FormExtras(*window, state.filePath("history.csv").toStdString());
    QList<QKeySequence> sequences;
    for (const QAction* action : window->actions()) sequences << action->shortcuts();
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) {
      sequences << shortcut->keys();
    }
    for (const QString& key : SequenceKeys()) {
      if (key == QStringLiteral("Alt+Down") || key == QStringLiteral("Shift+Tab")) continue;
      QVERIFY2(sequences.contains(QKeySequence::fromString(key, QKeySequence::PortableText)),
               qPrintable(key));
    }
    QSignalSpy opened(&extras->Picker(1), &discalc::form::DatePicker::Opened);
    window->MaskEdit3->setFocus();
    QTest::keyClick(window->MaskEdit3, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(opened.count(), 1);
    QTest::keyClick(extras->Picker(1).Calendar(), Qt::Key_Escape);
  }

  // Statements that were once false: nothing saved beside a history that is kept; every setting
  // "from the user registry file" where there is none; "," as the separator where "." is in
  // force.
  void noFalseStatement() {
    const QString man = ManPage();
    QVERIFY(!man.contains(QStringLiteral("Nothing is saved")));

    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("user.reg"));
    discalc::platform::UserRegistry no_file(path.toStdString());
    const QString help = PlainHelp(no_file);
    QVERIFY(!help.contains(QStringLiteral("Ничего не сохраняется")));
    QVERIFY2(!help.contains(QStringLiteral("источник: файл пользовательского реестра")),
             qPrintable(help));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Control Panel\\International]\n\"sDecimal\"=\".\"\n");
    file.close();
    discalc::platform::UserRegistry with_file(path.toStdString());
    const QString from_file = PlainHelp(with_file);
    QVERIFY2(from_file.contains(QStringLiteral("сейчас «.», источник: файл пользовательского "
                                               "реестра")),
             qPrintable(from_file));
    QVERIFY(
        from_file.contains(QStringLiteral("краткий формат даты «") +
                           QString::fromStdString(discalc::CurrentSettings().short_date_format) +
                           QStringLiteral("», источник: региональные")));
  }
};

QTEST_MAIN(WindowFactsTest)
#include "window_facts_test.moc"
