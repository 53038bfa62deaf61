// SPDX-License-Identifier: MIT
// The window as it is built: its controls, texts, fonts, tab order and initial states, and its
// fitting to the screen's density.
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "main_form/application_title.h"
#include "main_form/density.h"
#include "main_form/form_definition.h"
#include "main_form/tform1.h"
#include "window_test_support.h"

using discalc::form::ControlKind;
using discalc::form::FittedForm;
using discalc::form::FitToDensity;
using discalc::form::kControls;
using discalc::form::Rect;
using discalc::form::TForm1;

class FormTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case") << "C:/Programs/RATES.EXE"
                                << "Rates";
    QTest::newRow("two dots") << "Yield.Calc.exe"
                              << "Yield";
    QTest::newRow("installed") << "/usr/bin/discalc"
                               << "discalc";
    QTest::newRow("first letter keeps its case") << "/opt/dISCALC"
                                                 << "discalc";
    QTest::newRow("capital first") << "/opt/Discalc.AppImage"
                                   << "Discalc";
    QTest::newRow("dot first") << "/opt/.hidden"
                               << "";
    QTest::newRow("cyrillic") << "/opt/ДОХОД.exe"
                              << "Доход";
  }
  void applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(discalc::form::ApplicationTitle(path), title);
  }

  void mulDivRoundsHalvesAwayFromZero_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("rounded");
    QTest::newRow("-14 * 96 / 120 = -11.2") << -14 << 96 << 120 << -11;
    QTest::newRow("-1 * 13 / 16 = -0.8125") << -1 << 13 << 16 << -1;
    QTest::newRow("8 * 13 / 16 = 6.5") << 8 << 13 << 16 << 7;
    QTest::newRow("-8 * 13 / 16 = -6.5") << -8 << 13 << 16 << -7;
    QTest::newRow("238 * 13 / 16 = 193.375") << 238 << 13 << 16 << 193;
    QTest::newRow("exact") << 416 << 13 << 16 << 338;
    QTest::newRow("-14 * 144 / 120 = -16.8") << -14 << 144 << 120 << -17;
  }
  void mulDivRoundsHalvesAwayFromZero() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, rounded);
    QCOMPARE(discalc::form::MulDivRound(a, b, c), rounded);
  }

  void fittingAtTheDesignDensityIsTheTable() {
    const FittedForm fitted = FitToDensity(120, 16);
    QCOMPARE(fitted.form_font_height, -14);
    QCOMPARE(fitted.control_font_height, -13);
    QCOMPARE(fitted.client_width, 416);
    QCOMPARE(fitted.client_height, 238);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      const auto& c = kControls[i];
      QCOMPARE(fitted.controls[i], (Rect{c.left, c.top, c.width, c.height}));
    }
  }

  void fittingAt96Dpi() {
    QCOMPARE(discalc::form::FormFontHeight(96), -11);
    const FittedForm fitted = FitToDensity(96, 13);
    QCOMPARE(fitted.client_width, 338);
    QCOMPARE(fitted.client_height, 193);
    QCOMPARE(fitted.controls[discalc::form::ControlIndex("Button1")], (Rect{179, 165, 75, 25}));
    QCOMPARE(fitted.controls[discalc::form::ControlIndex("RadioGroup1")], (Rect{150, -1, 146, 89}));
    QCOMPARE(fitted.controls[discalc::form::ControlIndex("Label1")].top, -1);
    // 13 pixels at 96 are 10 points (9.75); 10 * 13 / 16 = 8 points, -11 pixels (10.67).
    QCOMPARE(fitted.control_font_height, -11);
  }

  void everyControlLiesInsideTheWindowAtEveryDensityUpTo191() {
    // Below 192 dpi every pixel is the screen's and the form is fitted for the density itself;
    // Label1 and RadioGroup1 start one pixel above the client area, as the form has them, and
    // no further (at 168 dpi the scaling alone would put them two pixels above it).
    discalc::testing::WindowEnvironment environment;
    for (int dpi = 96; dpi <= 191; ++dpi) {
      TForm1 window(environment.registry, dpi);
      const QRect client = window.rect();
      QCOMPARE(client.size(), QSize(window.Fitted().client_width, window.Fitted().client_height));
      for (std::size_t i = 0; i < kControls.size(); ++i) {
        const QWidget* widget = window.findChild<QWidget*>(QString::fromUtf8(kControls[i].name));
        QVERIFY(widget);
        QRect r = widget->geometry();
        if (kControls[i].top < 0 && r.top() == kControls[i].top) r.setTop(0);
        const QString what = QStringLiteral("%1 dpi: %2 at %3,%4 %5x%6 in %7x%8")
                                 .arg(dpi)
                                 .arg(widget->objectName())
                                 .arg(r.left())
                                 .arg(widget->y())
                                 .arg(r.width())
                                 .arg(widget->height())
                                 .arg(client.width())
                                 .arg(client.height());
        QVERIFY2(client.contains(r), qPrintable(what));
      }
    }
  }

  void fittingWithTheDesignHeightAtAnotherDensityScalesNothing() {
    const FittedForm fitted = FitToDensity(144, 16);
    QCOMPARE(fitted.form_font_height, -17);
    QCOMPARE(fitted.control_font_height, -13);
    QCOMPARE(fitted.client_width, 416);
  }

  void radioOptionLayout() {
    // (109 - 15 - 5) / 3 = 29, remainder 2: the first option at y 15 + 1 + 1.
    const auto options = discalc::form::RadioOptionLayout(179, 109, 15);
    QCOMPARE(options[0], (Rect{8, 17, 169, 29}));
    QCOMPARE(options[1], (Rect{8, 46, 169, 29}));
    QCOMPARE(options[2], (Rect{8, 75, 169, 29}));
  }

  void controlsInDeclarationOrder() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    const QList<QWidget*> declared = {
        window.MaskEdit2, window.MaskEdit3, window.RadioGroup1, window.Button1,
        window.Button2,   window.Label1,    window.Label2,      window.Label3,
        window.Label4,    window.Label5,    window.CheckBox1,   window.Edit1,
        window.Label6,    window.MaskEdit1, window.MaskEdit4,   window.CheckBox2};
    const QStringList names = {"MaskEdit2", "MaskEdit3", "RadioGroup1", "Button1",
                               "Button2",   "Label1",    "Label2",      "Label3",
                               "Label4",    "Label5",    "CheckBox1",   "Edit1",
                               "Label6",    "MaskEdit1", "MaskEdit4",   "CheckBox2"};
    QCOMPARE(declared.size(), names.size());
    for (qsizetype i = 0; i < declared.size(); ++i) {
      QVERIFY2(declared[i] != nullptr, qPrintable(names[i]));
      QCOMPARE(declared[i]->objectName(), names[i]);
      QCOMPARE(declared[i]->parentWidget(), &window);
    }
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(discalc::form::Form1, &window);
    QCOMPARE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 16);
  }

  void controlKinds() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    for (const auto& c : kControls) {
      QWidget* widget =
          window.findChild<QWidget*>(QString::fromUtf8(c.name.data(), qsizetype(c.name.size())));
      QVERIFY(widget);
      switch (c.kind) {
        case ControlKind::kLabel: QVERIFY(qobject_cast<QLabel*>(widget)); break;
        case ControlKind::kEdit:
          QVERIFY(qobject_cast<QLineEdit*>(widget));
          QVERIFY(!qobject_cast<discalc::form::DateFieldEdit*>(widget));
          break;
        case ControlKind::kDateField:
          QVERIFY(qobject_cast<discalc::form::DateFieldEdit*>(widget));
          break;
        case ControlKind::kRadioGroup:
          QVERIFY(qobject_cast<discalc::form::RadioGroupBox*>(widget));
          break;
        case ControlKind::kButton: QVERIFY(qobject_cast<QPushButton*>(widget)); break;
        case ControlKind::kCheckBox: QVERIFY(qobject_cast<QCheckBox*>(widget)); break;
      }
    }
  }

  void captions() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.windowTitle(), QStringLiteral("Годовая доходность и дисконт"));
    QCOMPARE(window.Label1->text(), QStringLiteral("Дисконт"));
    QCOMPARE(window.Label2->text(), QStringLiteral("Сегодня"));
    QCOMPARE(window.Label3->text(), QStringLiteral("Дата"));
    QCOMPARE(window.Label4->text(), QStringLiteral("Доходность"));
    QCOMPARE(window.Label6->text(), QStringLiteral("Разрядность"));
    QVERIFY(!window.Label5->text().isEmpty());
    QCOMPARE(window.RadioGroup1->title(), QStringLiteral("Режим"));
    QCOMPARE(window.RadioGroup1->Buttons()[0]->text(), QStringLiteral("Годовая доходность"));
    QCOMPARE(window.RadioGroup1->Buttons()[1]->text(), QStringLiteral("Дисконт"));
    QCOMPARE(window.RadioGroup1->Buttons()[2]->text(), QStringLiteral("Дата"));
    QCOMPARE(window.Button1->text(), QStringLiteral("Расчитать"));
    QCOMPARE(window.Button2->text(), QStringLiteral("Выход"));
    QCOMPARE(window.CheckBox1->text(), QStringLiteral("Always on Top"));
    QCOMPARE(window.CheckBox2->text(), QStringLiteral("С учетом вложенных средств"));
    // No caption holds an accelerator.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QVERIFY(!button->text().contains(QLatin1Char('&')));
      }
    }
  }

  void labelsNameTheirFields() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.Label1->buddy(), window.MaskEdit1);
    QCOMPARE(window.Label2->buddy(), window.MaskEdit2);
    QCOMPARE(window.Label3->buddy(), window.MaskEdit3);
    QCOMPARE(window.Label4->buddy(), window.MaskEdit4);
    QCOMPARE(window.Label6->buddy(), window.Edit1);
  }

  void fonts() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    for (QWidget* form_font :
         {static_cast<QWidget*>(window.MaskEdit1), static_cast<QWidget*>(window.MaskEdit4)}) {
      const QFontInfo info(form_font->font());
      QCOMPARE(info.family(), QStringLiteral("DejaVu Sans"));
      QCOMPARE(info.pixelSize(), 14);
    }
    const QList<QWidget*> control_font = {
        window.Label1,    window.Label2,    window.Label3,
        window.Label4,    window.Label5,    window.Label6,
        window.MaskEdit2, window.MaskEdit3, window.RadioGroup1,
        window.Button1,   window.Button2,   window.CheckBox1,
        window.Edit1,     window.CheckBox2, window.RadioGroup1->Buttons()[0]};
    for (QWidget* widget : control_font) {
      const QFontInfo info(widget->font());
      QVERIFY2(info.family() == QStringLiteral("Liberation Sans"),
               qPrintable(widget->objectName()));
      QCOMPARE(info.pixelSize(), 13);
    }
  }

  void theFormFontMeasuresTheDesignHeights() {
    // The stand-in face is chosen for these two heights of "0": 16 at 14 pixels, 13 at 11.
    discalc::testing::WindowEnvironment environment;
    TForm1 at_120(environment.registry, 120);
    QCOMPARE(at_120.Fitted().client_width, 416);
    TForm1 at_96(environment.registry, 96);
    QCOMPARE(at_96.Fitted().client_width, 338);
  }

  void initialStatesBeforeTheFirstActivation() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.MaskEdit2->text(), QStringLiteral("  .  .  "));
    QCOMPARE(window.MaskEdit3->text(), QStringLiteral("  .  .  "));
    QVERIFY(window.Edit1->text().isEmpty());
    QVERIFY(window.MaskEdit1->text().isEmpty());
    QVERIFY(window.MaskEdit4->text().isEmpty());
    QVERIFY(window.CheckBox1->isChecked());
    QVERIFY(window.CheckBox2->isChecked());
    QCOMPARE(window.RadioGroup1->ItemIndex(), 0);
    QCOMPARE(window.FormStyle(), discalc::form::fsStayOnTop);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.Button1->isDefault());
    QVERIFY(!window.Button2->isDefault());
    QVERIFY(!window.Activated());
    QVERIFY(!window.isVisible());
  }

  void theBlankTemplateFollowsTheDateSeparator() {
    discalc::testing::WindowEnvironment environment;
    discalc::RegionalSettings slash = discalc::testing::DayMonthYearSettings();
    slash.date_separator = '/';
    discalc::ScopedSettings scoped(slash);
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.MaskEdit2->text(), QStringLiteral("  /  /  "));
  }

  void fixedFrameWithTheUsualButtons() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.minimumSize(), QSize(416, 238));
    QCOMPARE(window.maximumSize(), QSize(416, 238));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(window.pos(), QPoint(259, 125));
  }

  void tabOrder() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QStringList names;
    for (QWidget* control : window.TabOrder()) names << control->objectName();
    QCOMPARE(names, (QStringList{"MaskEdit2", "MaskEdit3", "RadioGroup1", "Button1", "Button2",
                                 "CheckBox1", "Edit1", "MaskEdit1", "MaskEdit4", "CheckBox2"}));
    for (QLabel* label : window.findChildren<QLabel*>()) {
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
  }

  void geometryAt120Dpi() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 120);
    QCOMPARE(window.size(), QSize(416, 238));
    for (const auto& c : kControls) {
      QWidget* widget =
          window.findChild<QWidget*>(QString::fromUtf8(c.name.data(), qsizetype(c.name.size())));
      QCOMPARE(widget->pos(), QPoint(c.left, c.top));
      if (c.kind == ControlKind::kRadioGroup || c.kind == ControlKind::kButton ||
          c.kind == ControlKind::kCheckBox) {
        QCOMPARE(widget->size(), QSize(c.width, c.height));
      } else if (c.kind != ControlKind::kLabel) {
        QCOMPARE(widget->width(), c.width);  // edit fields take their font's height
      }
    }
    // The form font's edit fields are as high as the table has them.
    QCOMPARE(window.MaskEdit1->height(), 24);
  }

  void geometryAt96Dpi() {
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, 96);
    QCOMPARE(window.size(), QSize(338, 193));
    QCOMPARE(window.Button1->geometry(), QRect(179, 165, 75, 25));
    QCOMPARE(window.RadioGroup1->geometry(), QRect(150, -1, 146, 89));
    QCOMPARE(window.Label1->y(), -1);
    QCOMPARE(QFontInfo(window.MaskEdit1->font()).pixelSize(), 11);
    QCOMPARE(QFontInfo(window.Button1->font()).pixelSize(), 11);
    // The screen position is never scaled.
    QCOMPARE(window.pos(), QPoint(259, 125));
  }

  void radioGroupArrangesItsOptions_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("group");
    QTest::addColumn<QList<QRect>>("options");
    // The control font (Arial, -13 pixels at 120 dpi, -11 at 96) is 15 pixels high, then 12:
    // (109 - 15 - 5) / 3 = 29 remainder 2, the first option at 15 + 1 + 1; (89 - 12 - 5) / 3 = 24
    // remainder 0, the first at 12 + 1.
    QTest::newRow("120 dpi") << 120 << QSize(179, 109)
                             << QList<QRect>{{8, 17, 169, 29}, {8, 46, 169, 29}, {8, 75, 169, 29}};
    QTest::newRow("96 dpi") << 96 << QSize(146, 89)
                            << QList<QRect>{{8, 13, 136, 24}, {8, 37, 136, 24}, {8, 61, 136, 24}};
  }
  void radioGroupArrangesItsOptions() {
    QFETCH(int, dpi);
    QFETCH(QSize, group);
    QFETCH(QList<QRect>, options);
    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, dpi);
    QCOMPARE(window.RadioGroup1->size(), group);
    for (qsizetype i = 0; i < options.size(); ++i) {
      QCOMPARE(window.RadioGroup1->Buttons()[static_cast<std::size_t>(i)]->geometry(), options[i]);
    }
  }
};

QTEST_MAIN(FormTest)
#include "form_test.moc"
