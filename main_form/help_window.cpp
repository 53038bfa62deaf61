// SPDX-License-Identifier: MIT

#include "main_form/help_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <string>

#include "calc/decimal_separator.h"
#include "convert/regional_settings.h"
#include "main_form/command_line.h"
#include "main_form/error_box.h"
#include "main_form/quote_window.h"
#include "main_form/tform1.h"
#include "main_form/window_facts.h"
#include "platform/user_registry_file.h"

namespace discalc::form {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("HelpWindow", text); }

QString Quoted(const QString& text) {
  return Tr(QT_TRANSLATE_NOOP("HelpWindow", "«%1»")).arg(text.toHtmlEscaped());
}

QString CharText(char c) { return Quoted(QString::fromLatin1(&c, 1)); }

// Whether `registry` has a string value of that name under "\Control Panel\International".
bool RegistryHas(const platform::Registry& registry, std::string_view value_name) {
  const auto key = registry.OpenKeyReadOnly("\\Control Panel\\International");
  if (!key) return false;
  const auto data = key->QueryData(value_name);
  return data && (data->type == platform::kRegSz || data->type == platform::kRegExpandSz);
}

// Whether the user registry file sets that value: the file itself, not the locale's values
// beneath it, where `registry` is the user's registry; any registry else (one in memory) stands
// for the file alone.
bool RegistrySets(const platform::Registry& registry, std::string_view value_name) {
  if (const auto* user = dynamic_cast<const platform::UserRegistry*>(&registry)) {
    return RegistryHas(platform::UserRegistryFileValues(user->FilePath()), value_name);
  }
  return RegistryHas(registry, value_name);
}

// The locale variable that decides a category, as "LC_TIME=ru_RU.UTF-8".
QString LocaleVariable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty()) return QString::fromLatin1(name) + u'=' + QString::fromLocal8Bit(value);
  }
  return QStringLiteral("C");
}

QString Origin(bool from_file, const char* category) {
  if (from_file) {
    return Tr(QT_TRANSLATE_NOOP("HelpWindow", "файл пользовательского реестра"));
  }
  return Tr(QT_TRANSLATE_NOOP("HelpWindow", "региональные настройки (%1)"))
      .arg(LocaleVariable(category).toHtmlEscaped());
}

}  // namespace

QString HelpHtml(const platform::Registry& registry) {
  const RegionalSettings& settings = CurrentSettings();
  QString html;
  html += Tr(QT_TRANSLATE_NOOP(
      "HelpWindow",
      "<h2>Годовая доходность и дисконт</h2>"
      "<p>Калькулятор краткосрочных дисконтных ценных бумаг: их покупают ниже номинала и "
      "погашают по номиналу в дату погашения. Из трёх величин (дисконт, годовая доходность, "
      "дата погашения) введите две и сегодняшнюю дату, выберите в группе «Режим» искомую и "
      "нажмите Enter или «Расчитать»: третья величина будет записана в своё поле.</p>"));
  html += Tr(QT_TRANSLATE_NOOP(
      "HelpWindow",
      "<h3>Поля</h3><ul>"
      "<li><b>Дисконт</b>: дисконт D, в процентах от номинала.</li>"
      "<li><b>Сегодня</b>: сегодняшняя дата.</li>"
      "<li><b>Дата</b>: дата погашения; от сегодняшней даты до неё T дней.</li>"
      "<li><b>Доходность</b>: годовая доходность Y, в процентах годовых.</li>"
      "<li><b>Разрядность</b>: число знаков после запятой в результатах.</li>"
      "<li><b>Always on Top</b>: установлен, и окно (с этой справкой) остаётся поверх всех "
      "других окон.</li>"
      "<li><b>С учетом вложенных средств</b>: способ расчёта, см. ниже.</li></ul>"
      "<p>При первом получении фокуса окно заполняет сегодняшнюю дату, завтрашнюю дату и три "
      "знака после запятой. Каждый успешный расчёт добавляется в историю вычислений (см. "
      "ниже); больше программа ничего не сохраняет.</p>"));
  html += Tr(QT_TRANSLATE_NOOP(
      "HelpWindow",
      "<h3>Режимы</h3><ul>"
      "<li><b>Годовая доходность</b>: доходность по дисконту и дате погашения.</li>"
      "<li><b>Дисконт</b>: дисконт по доходности и дате погашения.</li>"
      "<li><b>Дата</b>: дата погашения по дисконту и доходности.</li></ul>"
      "<p>Текст, который не читается как число или дата, и арифметическая ошибка, например "
      "деление на ноль, сообщаются в окне ошибки; уже записанные поля остаются как есть.</p>"));
  html += Tr(QT_TRANSLATE_NOOP(
      "HelpWindow",
      "<h3>Два способа расчёта</h3>"
      "<p>Флажок «С учетом вложенных средств» установлен (так по умолчанию): доходность "
      "считается на деньги, вложенные на самом деле, цену 100 − D на 100 номинала:<br>"
      "<b>D / (100 − D) × 36500 = Y × T</b></p>"
      "<p>Флажок снят: дисконт распределяется на год от номинала:<br>"
      "<b>D × 365 = Y × T</b></p>"
      "<p>Пример: сегодня 1 января 2025 года, погашение 2 апреля 2025 года, T = 91 день, "
      "дисконт 5. С учётом вложенных средств Y = 5 / 95 × 36500 / 91 = 21.110; от номинала "
      "Y = 5 × 365 / 91 = 20.055. Все вычисления выполняются в 80-битном расширенном формате "
      "x87.</p>"));
  html += Tr(QT_TRANSLATE_NOOP("HelpWindow", "<h3>Клавиши</h3>"));
  html += QStringLiteral("<table cellspacing=\"4\">");
  for (const WindowKey& key : kWindowKeys) {
    QStringList names = Tr(key.keys).split(QStringLiteral(", "));
    for (QString& name : names)
      name = QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>");
    html += QStringLiteral("<tr><td>") + names.join(QStringLiteral(", ")) +
            QStringLiteral("</td><td>") + Tr(key.meaning).toHtmlEscaped() +
            QStringLiteral("</td></tr>");
  }
  html += QStringLiteral("</table>");
  html += Tr(QT_TRANSLATE_NOOP("HelpWindow",
                               "<p>Enter и Escape вместе с Shift, Ctrl или Alt ничего не "
                               "делают.</p>"));

  const bool date_format_from_file = RegistrySets(registry, "sShortDate");
  const bool date_separator_from_file = RegistrySets(registry, "sDate");
  const bool decimal_from_file = RegistrySets(registry, "sDecimal");
  // The calculator's own separator, as the next calculation looks it up.
  const LookedUpSeparator own = ReadDecimalSeparator(registry);
  const QString own_separator =
      own.failure || own.text.empty() ? QStringLiteral("«,»") : CharText(own.text.front());
  QString own_origin;
  if (own.failure) {
    own_origin = Tr(QT_TRANSLATE_NOOP("HelpWindow", "значение «sDecimal» не читается"));
  } else if (decimal_from_file) {
    own_origin = Origin(true, "LC_NUMERIC");
  } else if (RegistryHas(registry, "sDecimal")) {
    own_origin = Origin(false, "LC_NUMERIC");
  } else {
    own_origin = Tr(QT_TRANSLATE_NOOP("HelpWindow", "значения «sDecimal» нет"));
  }
  html +=
      Tr(QT_TRANSLATE_NOOP(
             "HelpWindow",
             "<h3>Даты и числа</h3>"
             "<p>Сейчас действуют:</p><ul>"
             "<li>краткий формат даты %1, источник: %2;</li>"
             "<li>разделитель даты %3, источник: %4;</li>"
             "<li>десятичный разделитель %5, источник: %6.</li></ul>"
             "<p>Даты вводятся в поля с маской в кратком формате даты. В полях дисконта и "
             "доходности «.» или «,», введённые как десятичная точка, перед чтением "
             "заменяются разделителем калькулятора, значением «sDecimal» (без него «,»): "
             "сейчас %7, источник: %8; оно читается заново при каждом расчёте. Результаты "
             "пишутся с точкой.</p>"))
          .arg(Quoted(QString::fromStdString(settings.short_date_format)),
               Origin(date_format_from_file, "LC_TIME"), CharText(settings.date_separator),
               Origin(date_separator_from_file, "LC_TIME"), CharText(settings.decimal_separator),
               Origin(decimal_from_file, "LC_NUMERIC"), own_separator, own_origin);
  html += Tr(QT_TRANSLATE_NOOP(
                 "HelpWindow",
                 "<p>Файл пользовательского реестра <tt>%1</tt> (папка — "
                 "<tt>$XDG_CONFIG_HOME</tt>, по умолчанию <tt>~/.config</tt>) — файл экспорта "
                 "реестра Windows, который программа только читает. Его значения под ключом "
                 "<tt>[HKEY_CURRENT_USER\\Control Panel\\International]</tt> заменяют значения "
                 "региональных настроек: «sDecimal» (десятичный разделитель), «sShortDate» "
                 "(краткий формат даты) и «sDate» (разделитель даты). Например:</p>"))
              .arg(QString::fromStdString(platform::UserRegistryFilePath()).toHtmlEscaped());
  html += QStringLiteral(
      "<pre>Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Control Panel\\International]\n"
      "\"sDecimal\"=\",\"\n"
      "\"sShortDate\"=\"dd.MM.yy\"\n"
      "\"sDate\"=\".\"</pre>");
  html +=
      Tr(QT_TRANSLATE_NOOP(
             "HelpWindow",
             "<h3>Меню, подсказки и история</h3>"
             "<p>Контекстное меню окна и его полей (правая кнопка мыши) предлагает:</p><ul>"
             "<li><b>Копировать результат</b> (Ctrl+Shift+C): последний результат без пробелов, с "
             "десятичным разделителем, который действует сейчас;</li>"
             "<li><b>История вычислений...</b> (Ctrl+H): окно со всеми успешными расчётами; строки "
             "можно скопировать или сохранить в файл CSV для <tt>discalc-cli --batch</tt>. История "
             "хранится в <tt>%1</tt>, по умолчанию <tt>%2</tt>;</li>"
             "<li><b>Выбрать дату...</b> (Alt+Down, в полях дат): календарь;</li>"
             "<li><b>Справка</b> (F1): эта справка.</li></ul>"
             "<p>Подсказка поля с результатом показывает цифры за ним: дни до погашения, цену на "
             "100 "
             "номинала, доходность обоими способами и ставки денежного рынка. Результат, который "
             "правила расчёта допускают, но который вряд ли имеет смысл (дата погашения не позже "
             "сегодняшней, дисконт вне интервала (0, 100), отрицательная доходность, разрядность "
             "вне "
             "0..18), остаётся в поле, а в конце поля появляется значок предупреждения; "
             "предупреждения "
             "стоят в подсказке первыми. Их же выводит <tt>discalc-cli</tt>.</p>"))
          .arg(QString::fromLatin1(kHistoryFile.path),
               QString::fromLatin1(kHistoryFile.by_default));
  QString conventions;
  for (const MarketConvention& convention : kMarketConventions) {
    conventions += QStringLiteral("<li>") +
                   QuoteWindow::ConventionLine(convention).toHtmlEscaped() +
                   QStringLiteral("</li>");
  }
  html += Tr(QT_TRANSLATE_NOOP(
                 "HelpWindow",
                 "<h3>Котировка</h3>"
                 "<p><b>Котировка...</b> (Ctrl+Shift+M, или в контекстном меню окна и полей "
                 "дисконта и доходности) открывает окно, где бумага вводится так, как её "
                 "котирует рынок. Выберите конвенцию (те же, что у <tt>discalc-cli "
                 "--convention</tt>) и введите ставку r в % годовых:</p><ul>%1</ul>"
                 "<p>Окно сразу показывает цену P на 100 номинала, дисконт D = 100 − P для поля "
                 "«Дисконт», ставку, которую рынок называет первой (для us-bill — "
                 "инвестиционную доходность), и цифры подсказки результата. T — дни между "
                 "датами полей «Сегодня» и «Дата», за которыми окно следит. Ставка или дата, "
                 "которые не дают цены, показываются в самом окне с тем же сообщением, что у "
                 "<tt>discalc-cli</tt>.</p>"
                 "<p><b>Применить</b> вписывает D в поле «Дисконт», как при наборе, с "
                 "десятичным разделителем, который действует сейчас; режим и остальные поля "
                 "остаются как были, считает по-прежнему «Расчитать». Escape в поле «Дисконт» "
                 "возвращает текст, который был в нём до этого, второй Escape — выход.</p>"))
              .arg(conventions);
  html += Tr(QT_TRANSLATE_NOOP(
      "HelpWindow",
      "<h3>discalc-cli</h3>"
      "<p>Тот же расчёт для сценариев и пакетной обработки, в терминале:</p>"
      "<pre>discalc-cli --today 2025-01-01 --maturity 2025-04-02 \\\n    --discount 5\n"
      "  21.110</pre>"
      "<p><tt>discalc-cli --help</tt>, <tt>man discalc-cli</tt> и <tt>man discalc</tt> "
      "описывают всё подробно.</p>"));
  return html;
}

QString AboutText() {
  return Tr(QT_TRANSLATE_NOOP("HelpWindow",
                              "<h3>Годовая доходность и дисконт</h3>"
                              "<p>discalc %1</p>"
                              "<p>© 2026 разработчики discalc<br>"
                              "Лицензия MIT (SPDX: MIT): свободная программа, её можно "
                              "использовать, изменять и распространять.</p>"
                              "<p>Qt %2 (собрана с Qt %3)</p>"))
      .arg(QString::fromLatin1(DiscalcVersion()), QString::fromLatin1(qVersion()),
           QStringLiteral(QT_VERSION_STR));
}

HelpWindow::HelpWindow(const platform::Registry& registry, QWidget* form)
    : QWidget(form, Qt::Window), registry_(registry), form_(form) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(Tr(QT_TRANSLATE_NOOP("HelpWindow", "Справка: Годовая доходность и дисконт")));
  // Beside the calculator, which keeps the focus: F1 changes nothing there.
  setAttribute(Qt::WA_ShowWithoutActivating);

  text_ = new QTextBrowser(this);
  text_->setObjectName(QStringLiteral("HelpText"));
  text_->setOpenLinks(false);
  about_ = new QPushButton(Tr(QT_TRANSLATE_NOOP("HelpWindow", "О программе")), this);
  about_->setObjectName(QStringLiteral("HelpAbout"));
  close_ = new QPushButton(Tr(QT_TRANSLATE_NOOP("HelpWindow", "Закрыть")), this);
  close_->setObjectName(QStringLiteral("HelpClose"));
  connect(about_, &QPushButton::clicked, this, &HelpWindow::ShowAbout);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(about_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);

  // About 80 characters wide and 32 lines high in the window's font, at every density.
  const QFontMetrics metrics(font());
  resize(metrics.averageCharWidth() * 80, metrics.lineSpacing() * 32);
}

void HelpWindow::ShowBeside(bool stay_on_top) {
  text_->setHtml(HelpHtml(registry_));
  SetStayOnTop(stay_on_top);
  if (!isVisible()) PlaceBeside();
  show();
  raise();
}

void HelpWindow::Refresh() {
  QScrollBar* bar = text_->verticalScrollBar();
  const int place = bar->value();
  text_->setHtml(HelpHtml(registry_));
  bar->setValue(place);
}

void HelpWindow::SetStayOnTop(bool stay_on_top) {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == stay_on_top) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, stay_on_top);
  if (shown) show();  // changing the flags hides a window
}

void HelpWindow::ShowAbout() {
  QMessageBox box(QMessageBox::Information,
                  Tr(QT_TRANSLATE_NOOP("HelpWindow", "О программе discalc")), AboutText(),
                  QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextFormat(Qt::RichText);
  box.exec();
}

void HelpWindow::PlaceBeside() {
  const QRect form = form_->frameGeometry();
  const QScreen* screen = form_->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
  // The frame, before the window has one of its own: as wide as the form's.
  const QSize frame = form.size() - form_->size();
  QSize size = this->size() + frame;
  constexpr int kGap = 8;
  const int right_room = room.right() - form.right() - kGap;
  const int left_room = form.left() - kGap - room.left();
  // On the right of the form, else on its left; where neither side has room for the whole
  // width, narrower on the wider side if that leaves room for lines of some 45 characters.
  const int narrowest = fontMetrics().averageCharWidth() * 45 + frame.width();
  bool on_right = true;
  if (size.width() > right_room) {
    if (size.width() <= left_room) {
      on_right = false;
    } else if (std::max(right_room, left_room) >= narrowest) {
      on_right = right_room >= left_room;
      size.setWidth(std::max(right_room, left_room));
      resize(size - frame);
    }
  }
  int x = on_right ? form.right() + 1 + kGap : form.left() - kGap - size.width();
  x = std::max(room.left(), std::min(x, room.right() + 1 - size.width()));
  const int y = std::max(room.top(), std::min(form.top(), room.bottom() + 1 - size.height()));
  move(x, y);
}

QAction* MakeHelpAction(TForm1& form) {
  auto* action =
      new QAction(Tr(QT_TRANSLATE_NOOP("HelpWindow", "Справка")) + QStringLiteral("\tF1"), &form);
  action->setObjectName(QStringLiteral("HelpAction"));
  QObject::connect(action, &QAction::triggered, &form,
                   [&form] { Dispatch(&form, [&form] { form.ShowHelp(); }); });
  return action;
}

}  // namespace discalc::form
