// SPDX-License-Identifier: MIT
// The window at every density a desktop's scaling setting gives, on Qt's offscreen platform with
// one screen per density (density_screens.json) and the program's whole device pixel ratios
// rounded down: the ratio and the density the form is fitted for on each, the fitted form there,
// and the window fitted anew when it moves to a screen of another density.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <limits>

#include "main_form/density.h"
#include "main_form/tform1.h"
#include "window_test_support.h"

using discalc::form::FittingDensity;
using discalc::form::TForm1;

namespace {

QScreen* ScreenOf(int dpi) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == QStringLiteral("dpi%1").arg(dpi)) return screen;
  }
  return nullptr;
}

// Puts the window on `screen`, inside its area, as a user dragging it there does.
void PutOn(QWidget& window, QScreen* screen) {
  window.setScreen(screen);
  window.move(screen->geometry().topLeft() + QPoint(100, 100));
}

// Everything a user must see at any density: no control covers another, every one inside the
// window (Label1 and RadioGroup1 start one pixel above it, as the form has them), every option
// inside its group, every caption with the room its text needs.
QStringList LayoutFaults(const TForm1& window) {
  QStringList faults;
  const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QRect r = controls[i]->geometry();
    // Label1 and RadioGroup1 start one pixel above the window, as the form has them; no more.
    const bool above_by_design =
        r.top() == -1 && (controls[i] == window.Label1 || controls[i] == window.RadioGroup1);
    if (!window.rect().contains(above_by_design ? r.adjusted(0, 1, 0, 0) : r)) {
      faults << controls[i]->objectName() + QStringLiteral(" leaves the window");
    }
    for (qsizetype j = 0; j < i; ++j) {
      if (r.intersects(controls[j]->geometry())) {
        faults << controls[i]->objectName() + QStringLiteral(" covers ") +
                      controls[j]->objectName();
      }
    }
  }
  const auto& options = window.RadioGroup1->Buttons();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!window.RadioGroup1->rect().contains(options[i]->geometry())) {
      faults << options[i]->objectName() + QStringLiteral(" leaves its group");
    }
    if (i > 0 && options[i - 1]->geometry().intersects(options[i]->geometry())) {
      faults << options[i]->objectName() + QStringLiteral(" covers the option above");
    }
  }
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->width() < QFontMetrics(label->font()).horizontalAdvance(label->text())) {
      faults << label->objectName() + QStringLiteral(" is clipped");
    }
  }
  for (const QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    if (edit->height() < edit->minimumSizeHint().height()) {
      faults << edit->objectName() + QStringLiteral(" is lower than its text");
    }
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (qobject_cast<const QPushButton*>(button)) continue;  // a push button's hint has a minimum
    if (button->width() < button->sizeHint().width() - 6) {
      faults << button->objectName() + QStringLiteral(" is clipped");
    }
  }
  return faults;
}

}  // namespace

class DensityTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

  void fittingDensity_data() {
    QTest::addColumn<double>("logical_dpi");
    QTest::addColumn<int>("density");
    QTest::newRow("96") << 96.0 << 96;
    QTest::newRow("120") << 120.0 << 120;
    QTest::newRow("a fraction rounds") << 143.6 << 144;
    QTest::newRow("below 96: fitted as 96") << 72.0 << 96;
    QTest::newRow("just below 96") << 95.6 << 96;
    QTest::newRow("none") << 0.0 << 96;
    QTest::newRow("negative") << -120.0 << 96;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 96;
    QTest::newRow("ten times the usual") << 960.0 << 960;
    QTest::newRow("beyond any screen") << 1e9 << 960;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 960;
  }
  void fittingDensity() {
    QFETCH(double, logical_dpi);
    QFETCH(int, density);
    QCOMPARE(FittingDensity(logical_dpi), density);
  }

  void everyDensity_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("fitted_for");
    QTest::addColumn<int>("text_height");  // N, "0" in the form font
    QTest::addColumn<QSize>("client");     // in the window's own pixels
    QTest::addColumn<QRect>("button1");
    // Up to 191 dpi every pixel is the screen's, and the form is fitted for the screen's density.
    QTest::newRow("96, 100 %") << 96 << 1.0 << 96 << 13 << QSize(338, 193)
                               << QRect(179, 165, 75, 25);
    QTest::newRow("108") << 108 << 1.0 << 108 << 15 << QSize(390, 223) << QRect(206, 190, 87, 29);
    QTest::newRow("120, 125 %") << 120 << 1.0 << 120 << 16 << QSize(416, 238)
                                << QRect(220, 203, 93, 31);
    QTest::newRow("132") << 132 << 1.0 << 132 << 18 << QSize(468, 268) << QRect(248, 228, 104, 35);
    QTest::newRow("144, 150 %") << 144 << 1.0 << 144 << 20 << QSize(520, 298)
                                << QRect(275, 254, 116, 39);
    QTest::newRow("156") << 156 << 1.0 << 156 << 21 << QSize(546, 312) << QRect(289, 266, 122, 41);
    QTest::newRow("168, 175 %") << 168 << 1.0 << 168 << 24 << QSize(624, 357)
                                << QRect(330, 305, 140, 46);
    // From 192 on Qt doubles or trebles the form fitted for the density divided by the ratio.
    QTest::newRow("192, 200 %") << 192 << 2.0 << 96 << 13 << QSize(338, 193)
                                << QRect(179, 165, 75, 25);
    QTest::newRow("216, 225 %") << 216 << 2.0 << 108 << 15 << QSize(390, 223)
                                << QRect(206, 190, 87, 29);
    QTest::newRow("240, 250 %") << 240 << 2.0 << 120 << 16 << QSize(416, 238)
                                << QRect(220, 203, 93, 31);
    QTest::newRow("288, 300 %") << 288 << 3.0 << 96 << 13 << QSize(338, 193)
                                << QRect(179, 165, 75, 25);
  }
  void everyDensity() {
    QFETCH(int, dpi);
    QFETCH(qreal, ratio);
    QFETCH(int, fitted_for);
    QFETCH(int, text_height);
    QFETCH(QSize, client);
    QFETCH(QRect, button1);
    QScreen* screen = ScreenOf(dpi);
    QVERIFY2(screen, "the screens of density_screens.json");
    QCOMPARE(screen->devicePixelRatio(), ratio);
    QCOMPARE(FittingDensity(screen->logicalDotsPerInchY()), fitted_for);

    discalc::testing::WindowEnvironment environment;
    TForm1 window(environment.registry, FittingDensity(screen->logicalDotsPerInchY()));
    PutOn(window, screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), ratio);
    QCOMPARE(window.PixelsPerInch(), fitted_for);
    QCOMPARE(window.Fitted().text_height, text_height);
    QCOMPARE(window.size(), client);
    QCOMPARE(window.Button1->geometry(), button1);
    const QStringList faults = LayoutFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }

  void movingToAScreenOfAnotherDensityFitsTheWindowAnew() {
    discalc::testing::WindowEnvironment environment;
    auto window = discalc::testing::ShowForm(environment.registry, 120);
    QVERIFY(window);
    PutOn(*window, ScreenOf(120));
    QTRY_COMPARE(window->screen(), ScreenOf(120));
    window->MaskEdit1->setFocus();
    QTest::keyClicks(window->MaskEdit1, QStringLiteral("5"));
    window->RadioGroup1->SetItemIndex(2);

    struct Step {
      int dpi;
      int fitted_for;
      QSize client;
    };
    for (const Step& step : {Step{144, 144, {520, 298}}, Step{192, 96, {338, 193}},
                             Step{168, 168, {624, 357}}, Step{120, 120, {416, 238}}}) {
      PutOn(*window, ScreenOf(step.dpi));
      QTRY_COMPARE(window->PixelsPerInch(), step.fitted_for);
      QCOMPARE(window->size(), step.client);
      QCOMPARE(window->Button1->geometry(),
               QRect(window->Fitted().controls[discalc::form::ControlIndex("Button1")].left,
                     window->Fitted().controls[discalc::form::ControlIndex("Button1")].top,
                     window->Fitted().controls[discalc::form::ControlIndex("Button1")].width,
                     window->Fitted().controls[discalc::form::ControlIndex("Button1")].height));
      const QStringList faults = LayoutFaults(*window);
      QVERIFY2(faults.isEmpty(), qPrintable(QString::number(step.dpi) + QStringLiteral(": ") +
                                            faults.join(QStringLiteral("; "))));
      // Nothing but the fonts, the places and the size changes.
      QCOMPARE(window->MaskEdit1->text(), QStringLiteral("5"));
      QCOMPARE(window->MaskEdit2->text(), QStringLiteral("01.01.25"));
      QCOMPARE(window->RadioGroup1->ItemIndex(), 2);
      QCOMPARE(QApplication::focusWidget(), window->MaskEdit1);
    }
    // Back at 120 dpi: the form's own table.
    QCOMPARE(window->Button1->geometry(), QRect(220, 203, 93, 31));
    QCOMPARE(window->MaskEdit1->height(), 24);
  }
};

QTEST_MAIN(DensityTest)
#include "density_test.moc"
