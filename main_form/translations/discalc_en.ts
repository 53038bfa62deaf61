<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Form1</name>
    <message>
        <source>Годовая доходность и дисконт</source>
        <translation>Annual Yield and Discount</translation>
    </message>
    <message>
        <source>Дисконт</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>Сегодня</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Maturity</translation>
    </message>
    <message>
        <source>Доходность</source>
        <translation>Yield</translation>
    </message>
    <message>
        <source>© 2026 разработчики discalc</source>
        <translation>© 2026 the discalc developers</translation>
    </message>
    <message>
        <source>Разрядность</source>
        <translation>Decimals</translation>
    </message>
    <message>
        <source>Режим</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Расчитать</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>С учетом вложенных средств</source>
        <translation>On the money invested</translation>
    </message>
    <message>
        <source>Годовая доходность</source>
        <translation>Annual yield</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>«%1»</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Годовая доходность и дисконт&lt;/h2&gt;&lt;p&gt;Калькулятор краткосрочных дисконтных ценных бумаг: их покупают ниже номинала и погашают по номиналу в дату погашения. Из трёх величин (дисконт, годовая доходность, дата погашения) введите две и сегодняшнюю дату, выберите в группе «Режим» искомую и нажмите Enter или «Расчитать»: третья величина будет записана в своё поле.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Annual Yield and Discount&lt;/h2&gt;&lt;p&gt;A calculator for short-term discount securities: papers bought below their face value and redeemed at face value on a maturity date. Of the three quantities (the discount, the annual yield and the maturity date) enter two and today&apos;s date, choose in the group “Mode” the one wanted, and press Enter or “Calculate”: the third is computed and written into its field.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Режимы&lt;/h3&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Годовая доходность&lt;/b&gt;: доходность по дисконту и дате погашения.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Дисконт&lt;/b&gt;: дисконт по доходности и дате погашения.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Дата&lt;/b&gt;: дата погашения по дисконту и доходности.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Текст, который не читается как число или дата, и арифметическая ошибка, например деление на ноль, сообщаются в окне ошибки; уже записанные поля остаются как есть.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Modes&lt;/h3&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Annual yield&lt;/b&gt;: the yield, from the discount and the maturity date.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Discount&lt;/b&gt;: the discount, from the yield and the maturity date.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Maturity&lt;/b&gt;: the maturity date, from the discount and the yield.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;A text that does not convert, or an arithmetic fault such as a division by zero, is reported in an error box; the fields already written stay as they are.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Два способа расчёта&lt;/h3&gt;&lt;p&gt;Флажок «С учетом вложенных средств» установлен (так по умолчанию): доходность считается на деньги, вложенные на самом деле, цену 100 − D на 100 номинала:&lt;br&gt;&lt;b&gt;D / (100 − D) × 36500 = Y × T&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Флажок снят: дисконт распределяется на год от номинала:&lt;br&gt;&lt;b&gt;D × 365 = Y × T&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Пример: сегодня 1 января 2025 года, погашение 2 апреля 2025 года, T = 91 день, дисконт 5. С учётом вложенных средств Y = 5 / 95 × 36500 / 91 = 21.110; от номинала Y = 5 × 365 / 91 = 20.055. Все вычисления выполняются в 80-битном расширенном формате x87.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;The two reckonings&lt;/h3&gt;&lt;p&gt;With “On the money invested” checked (the default) the yield is reckoned on the money actually invested, the price of 100 − D per 100 of face value:&lt;br&gt;&lt;b&gt;D / (100 − D) × 36500 = Y × T&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Unchecked, the discount is spread over the year on the face value:&lt;br&gt;&lt;b&gt;D × 365 = Y × T&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Here D is the discount, Y the annual yield and T the days from today to maturity. For example, today 1 January 2025, maturity 2 April 2025, T = 91 days, discount 5: on the money invested Y = 5 / 95 × 36500 / 91 = 21.110; on the face value Y = 5 × 365 / 91 = 20.055. All arithmetic runs in the x87 80-bit extended format.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Файл пользовательского реестра &lt;tt&gt;%1&lt;/tt&gt; (папка — &lt;tt&gt;$XDG_CONFIG_HOME&lt;/tt&gt;, по умолчанию &lt;tt&gt;~/.config&lt;/tt&gt;) — файл экспорта реестра Windows, который программа только читает. Его значения под ключом &lt;tt&gt;[HKEY_CURRENT_USER\Control Panel\International]&lt;/tt&gt; заменяют значения региональных настроек: «sDecimal» (десятичный разделитель), «sShortDate» (краткий формат даты) и «sDate» (разделитель даты). Например:&lt;/p&gt;</source>
        <translation>&lt;p&gt;The user registry file &lt;tt&gt;%1&lt;/tt&gt; (in &lt;tt&gt;$XDG_CONFIG_HOME&lt;/tt&gt;, by default &lt;tt&gt;~/.config&lt;/tt&gt;) is a Windows registry export file that the program only reads. Under the key &lt;tt&gt;[HKEY_CURRENT_USER\Control Panel\International]&lt;/tt&gt; its values override the locale&apos;s items: “sDecimal” (the decimal separator), “sShortDate” (the short date format) and “sDate” (the date separator). For example:&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Годовая доходность и дисконт&lt;/h3&gt;&lt;p&gt;discalc %1&lt;/p&gt;&lt;p&gt;© 2026 разработчики discalc&lt;br&gt;Лицензия MIT (SPDX: MIT): свободная программа, её можно использовать, изменять и распространять.&lt;/p&gt;&lt;p&gt;Qt %2 (собрана с Qt %3)&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Annual Yield and Discount&lt;/h3&gt;&lt;p&gt;discalc %1&lt;/p&gt;&lt;p&gt;© 2026 the discalc developers&lt;br&gt;Licence: MIT (SPDX: MIT): free software, to be used, changed and passed on by anyone.&lt;/p&gt;&lt;p&gt;Qt %2 (built with Qt %3)&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Справка: Годовая доходность и дисконт</source>
        <translation>Help: Annual Yield and Discount</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>О программе discalc</source>
        <translation>About discalc</translation>
    </message>
    <message>
        <source>файл пользовательского реестра</source>
        <translation>the user registry file</translation>
    </message>
    <message>
        <source>региональные настройки (%1)</source>
        <translation>the locale (%1)</translation>
    </message>
    <message>
        <source>&lt;h3&gt;discalc-cli&lt;/h3&gt;&lt;p&gt;Тот же расчёт для сценариев и пакетной обработки, в терминале:&lt;/p&gt;&lt;pre&gt;discalc-cli --today 2025-01-01 --maturity 2025-04-02 \
    --discount 5
  21.110&lt;/pre&gt;&lt;p&gt;&lt;tt&gt;discalc-cli --help&lt;/tt&gt;, &lt;tt&gt;man discalc-cli&lt;/tt&gt; и &lt;tt&gt;man discalc&lt;/tt&gt; описывают всё подробно.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;discalc-cli&lt;/h3&gt;&lt;p&gt;The same calculation for scripts and batch work, in a terminal:&lt;/p&gt;&lt;pre&gt;discalc-cli --today 2025-01-01 --maturity 2025-04-02 \
    --discount 5
  21.110&lt;/pre&gt;&lt;p&gt;&lt;tt&gt;discalc-cli --help&lt;/tt&gt;, &lt;tt&gt;man discalc-cli&lt;/tt&gt; and &lt;tt&gt;man discalc&lt;/tt&gt; describe everything in full.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Поля&lt;/h3&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Дисконт&lt;/b&gt;: дисконт D, в процентах от номинала.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Сегодня&lt;/b&gt;: сегодняшняя дата.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Дата&lt;/b&gt;: дата погашения; от сегодняшней даты до неё T дней.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Доходность&lt;/b&gt;: годовая доходность Y, в процентах годовых.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Разрядность&lt;/b&gt;: число знаков после запятой в результатах.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Always on Top&lt;/b&gt;: установлен, и окно (с этой справкой) остаётся поверх всех других окон.&lt;/li&gt;&lt;li&gt;&lt;b&gt;С учетом вложенных средств&lt;/b&gt;: способ расчёта, см. ниже.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;При первом получении фокуса окно заполняет сегодняшнюю дату, завтрашнюю дату и три знака после запятой. Каждый успешный расчёт добавляется в историю вычислений (см. ниже); больше программа ничего не сохраняет.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Fields&lt;/h3&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Discount&lt;/b&gt;: the discount D, in percent of face value.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Today&lt;/b&gt;: today&apos;s date.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Maturity&lt;/b&gt;: the maturity date; from today to it are T days.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Yield&lt;/b&gt;: the annual yield Y, in percent a year.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Decimals&lt;/b&gt;: the number of decimal places of the results.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Always on Top&lt;/b&gt;: checked, the window (with this help) stays above all other windows.&lt;/li&gt;&lt;li&gt;&lt;b&gt;On the money invested&lt;/b&gt;: the reckoning, see below.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;When the window first receives the focus it fills in today&apos;s date, tomorrow&apos;s date and three decimal places. Each calculation that succeeds is added to the history of calculations (below); the program keeps nothing else.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Клавиши&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Keys&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Enter и Escape вместе с Shift, Ctrl или Alt ничего не делают.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Enter and Escape held with Shift, Ctrl or Alt do nothing.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>значение «sDecimal» не читается</source>
        <translation>the value “sDecimal” cannot be read</translation>
    </message>
    <message>
        <source>значения «sDecimal» нет</source>
        <translation>no value “sDecimal”</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Даты и числа&lt;/h3&gt;&lt;p&gt;Сейчас действуют:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;краткий формат даты %1, источник: %2;&lt;/li&gt;&lt;li&gt;разделитель даты %3, источник: %4;&lt;/li&gt;&lt;li&gt;десятичный разделитель %5, источник: %6.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Даты вводятся в поля с маской в кратком формате даты. В полях дисконта и доходности «.» или «,», введённые как десятичная точка, перед чтением заменяются разделителем калькулятора, значением «sDecimal» (без него «,»): сейчас %7, источник: %8; оно читается заново при каждом расчёте. Результаты пишутся с точкой.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Dates and numbers&lt;/h3&gt;&lt;p&gt;In force now:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;the short date format %1, from %2;&lt;/li&gt;&lt;li&gt;the date separator %3, from %4;&lt;/li&gt;&lt;li&gt;the decimal separator %5, from %6.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Dates are typed into masked fields in the short date format. In the discount and yield fields a “.” or “,” typed as the decimal point is replaced, before the numbers are read, by the calculator&apos;s own separator, the value “sDecimal” (“,” without it): now %7, from %8; it is read afresh at every calculation. Results are written with a point.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Меню, подсказки и история&lt;/h3&gt;&lt;p&gt;Контекстное меню окна и его полей (правая кнопка мыши) предлагает:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Копировать результат&lt;/b&gt; (Ctrl+Shift+C): последний результат без пробелов, с десятичным разделителем, который действует сейчас;&lt;/li&gt;&lt;li&gt;&lt;b&gt;История вычислений...&lt;/b&gt; (Ctrl+H): окно со всеми успешными расчётами; строки можно скопировать или сохранить в файл CSV для &lt;tt&gt;discalc-cli --batch&lt;/tt&gt;. История хранится в &lt;tt&gt;%1&lt;/tt&gt;, по умолчанию &lt;tt&gt;%2&lt;/tt&gt;;&lt;/li&gt;&lt;li&gt;&lt;b&gt;Выбрать дату...&lt;/b&gt; (Alt+Down, в полях дат): календарь;&lt;/li&gt;&lt;li&gt;&lt;b&gt;Справка&lt;/b&gt; (F1): эта справка.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Подсказка поля с результатом показывает цифры за ним: дни до погашения, цену на 100 номинала, доходность обоими способами и ставки денежного рынка. Результат, который правила расчёта допускают, но который вряд ли имеет смысл (дата погашения не позже сегодняшней, дисконт вне интервала (0, 100), отрицательная доходность, разрядность вне 0..18), остаётся в поле, а в конце поля появляется значок предупреждения; предупреждения стоят в подсказке первыми. Их же выводит &lt;tt&gt;discalc-cli&lt;/tt&gt;.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Menus, tooltips and the history&lt;/h3&gt;&lt;p&gt;The context menu of the window and of its fields (the right mouse button) offers:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;b&gt;Copy the Result&lt;/b&gt; (Ctrl+Shift+C): the last result without its padding, with the decimal separator in force now;&lt;/li&gt;&lt;li&gt;&lt;b&gt;History of Calculations...&lt;/b&gt; (Ctrl+H): a window with every calculation that succeeded; its rows can be copied or saved to a CSV file for &lt;tt&gt;discalc-cli --batch&lt;/tt&gt;. The history is kept in &lt;tt&gt;%1&lt;/tt&gt;, by default &lt;tt&gt;%2&lt;/tt&gt;;&lt;/li&gt;&lt;li&gt;&lt;b&gt;Choose a Date...&lt;/b&gt; (Alt+Down, in the date fields): a calendar;&lt;/li&gt;&lt;li&gt;&lt;b&gt;Help&lt;/b&gt; (F1): this help.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;The tooltip of a result field shows the figures behind it: the days to maturity, the price per 100 of face value, the yield in both reckonings and the money market&apos;s rates. A result that the calculator&apos;s rules allow but that makes little sense (a maturity not after today, a discount outside (0, 100), a negative yield, decimals outside 0..18) stays in its field, and a warning icon shows at the field&apos;s end; the warnings come first in its tooltip. &lt;tt&gt;discalc-cli&lt;/tt&gt; gives the same warnings.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>эта справка, из любого поля</source>
        <translation>this help, from every field</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>расчёт из любого поля, флажка и режима; выход, когда фокус на кнопке «Выход»</source>
        <translation>Calculate, from every field, check box and option; Exit when the focus is on “Exit”</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>к следующему или предыдущему полю, кнопке или флажку</source>
        <translation>the focus to the next or the previous field, button or check box</translation>
    </message>
    <message>
        <source>Стрелки</source>
        <translation>Arrow keys</translation>
    </message>
    <message>
        <source>курсор в поле; в группе «Режим» выбирают следующий или предыдущий режим</source>
        <translation>the caret in a field; among the modes of “Mode” they choose the next or the previous one</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>нажимает кнопку с фокусом, переключает флажок</source>
        <translation>clicks the focused button, toggles the focused check box</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C</source>
        <translation>Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>копирует последний результат без пробелов, с десятичным разделителем, который действует сейчас</source>
        <translation>copies the last result without its padding, with the decimal separator in force now</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>окно истории вычислений</source>
        <translation>the history of calculations</translation>
    </message>
    <message>
        <source>Alt+Down</source>
        <translation>Alt+Down</translation>
    </message>
    <message>
        <source>в поле даты: календарь, выбранный в нём день вводится в поле</source>
        <translation>in a date field: a calendar, whose chosen day is typed into the field</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Котировка&lt;/h3&gt;&lt;p&gt;&lt;b&gt;Котировка...&lt;/b&gt; (Ctrl+Shift+M, или в контекстном меню окна и полей дисконта и доходности) открывает окно, где бумага вводится так, как её котирует рынок. Выберите конвенцию (те же, что у &lt;tt&gt;discalc-cli --convention&lt;/tt&gt;) и введите ставку r в % годовых:&lt;/p&gt;&lt;ul&gt;%1&lt;/ul&gt;&lt;p&gt;Окно сразу показывает цену P на 100 номинала, дисконт D = 100 − P для поля «Дисконт», ставку, которую рынок называет первой (для us-bill — инвестиционную доходность), и цифры подсказки результата. T — дни между датами полей «Сегодня» и «Дата», за которыми окно следит. Ставка или дата, которые не дают цены, показываются в самом окне с тем же сообщением, что у &lt;tt&gt;discalc-cli&lt;/tt&gt;.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Применить&lt;/b&gt; вписывает D в поле «Дисконт», как при наборе, с десятичным разделителем, который действует сейчас; режим и остальные поля остаются как были, считает по-прежнему «Расчитать». Escape в поле «Дисконт» возвращает текст, который был в нём до этого, второй Escape — выход.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Market quote&lt;/h3&gt;&lt;p&gt;&lt;b&gt;Market quote...&lt;/b&gt; (Ctrl+Shift+M, or in the context menu of the window and of the discount and yield fields) opens a window in which a bill is typed as its market quotes it. Choose a convention (the same as &lt;tt&gt;discalc-cli --convention&lt;/tt&gt; takes) and type the rate r in % a year:&lt;/p&gt;&lt;ul&gt;%1&lt;/ul&gt;&lt;p&gt;The window shows at once the price P per 100 of face value, the discount D = 100 − P for the field “Discount”, the rate the market reads first (for us-bill the investment rate) and the figures of a result&apos;s tooltip. T is the days between the dates of the fields “Today” and “Maturity”, which the window follows. A rate or date that gives no price is shown in the window itself, with the message &lt;tt&gt;discalc-cli&lt;/tt&gt; gives.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Apply&lt;/b&gt; types D into the field “Discount” as typing would, with the decimal separator in force now; the mode and the other fields stay as they were, and “Calculate” calculates as ever. Escape in the field “Discount” puts back the text it had before; a second Escape exits.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>выход из любого поля, кроме только что изменённого поля даты: там первый Escape возвращает текст, который был в поле при входе, а второй выходит; так же в поле «Дисконт» после «Применить» в окне котировки</source>
        <translation>Exit, from every control, except in a date field that was just edited: there the first Escape puts back the text that the field had when it was entered, and a second Escape exits; the same in the field “Discount” after “Apply” in the market quote</translation>
    </message>
    <message>
        <source>Ctrl+Shift+M</source>
        <translation>Ctrl+Shift+M</translation>
    </message>
    <message>
        <source>окно котировки: бумага по ставке, которую котирует рынок</source>
        <translation>the market quote: a bill typed at the rate its market quotes</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>Cu&amp;t</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>discalc::form::FormExtras</name>
    <message>
        <source>Копировать результат</source>
        <translation>Copy the Result</translation>
    </message>
    <message>
        <source>История вычислений...</source>
        <translation>History of Calculations...</translation>
    </message>
    <message>
        <source>Выбрать дату...</source>
        <translation>Choose a Date...</translation>
    </message>
    <message>
        <source>Котировка...</source>
        <translation>Market quote...</translation>
    </message>
</context>
<context>
    <name>discalc::form::HistoryWindow</name>
    <message>
        <source>Когда</source>
        <translation>When</translation>
    </message>
    <message>
        <source>Режим</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Расчёт</source>
        <translation>Reckoning</translation>
    </message>
    <message>
        <source>Сегодня</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Maturity</translation>
    </message>
    <message>
        <source>Дисконт</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>Доходность, %</source>
        <translation>Yield, %</translation>
    </message>
    <message>
        <source>Разрядность</source>
        <translation>Decimals</translation>
    </message>
    <message>
        <source>Дней</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Цена на 100</source>
        <translation>Price per 100</translation>
    </message>
    <message>
        <source>Доходность другого расчёта, %</source>
        <translation>Yield of the other reckoning, %</translation>
    </message>
    <message>
        <source>Дисконтная ставка 360, %</source>
        <translation>Discount rate 360, %</translation>
    </message>
    <message>
        <source>Денежный рынок 360, %</source>
        <translation>Money market 360, %</translation>
    </message>
    <message>
        <source>Инвестиционная доходность, %</source>
        <translation>Investment rate, %</translation>
    </message>
    <message>
        <source>на вложенные средства</source>
        <translation>on the money invested</translation>
    </message>
    <message>
        <source>на номинал</source>
        <translation>on the face value</translation>
    </message>
    <message>
        <source>История вычислений</source>
        <translation>History of Calculations</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Выбранные строки в буфер обмена, ячейки через табуляцию (Ctrl+C)</source>
        <translation>The selected rows to the clipboard, the cells separated by tabs (Ctrl+C)</translation>
    </message>
    <message>
        <source>Экспорт в CSV...</source>
        <translation>Export to CSV...</translation>
    </message>
    <message>
        <source>Файл для discalc-cli --batch</source>
        <translation>A file for discalc-cli --batch</translation>
    </message>
    <message>
        <source>Очистить...</source>
        <translation>Clear...</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Файл истории %1 повреждён или записан не этой программой. Он сохранён как %2, история начата заново.</source>
        <translation>The history file %1 is damaged or was not written by this program. It has been kept as %2, and the history starts afresh.</translation>
    </message>
    <message>
        <source>Файл истории %1 не читается (%2). Строки этого сеанса хранятся только в памяти.</source>
        <translation>The history file %1 cannot be read (%2). The rows of this session are kept in memory only.</translation>
    </message>
    <message>
        <source>Историю не удалось записать в %1 (%2). Строки этого сеанса хранятся только в памяти.</source>
        <translation>The history could not be written to %1 (%2). The rows of this session are kept in memory only.</translation>
    </message>
    <message>
        <source>Удалить все строки истории (%1)? Это нельзя отменить.</source>
        <translation>Delete all rows of the history (%1)? This cannot be undone.</translation>
    </message>
    <message>
        <source>Экспорт истории</source>
        <translation>Export the History</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>%1 could not be written: %2</translation>
    </message>
    <message>
        <source>Котировка</source>
        <translation>Convention</translation>
    </message>
    <message>
        <source>Ставка котировки, %</source>
        <translation>Quoted rate, %</translation>
    </message>
    <message>
        <source>Истории негде храниться (%1). Строки этого сеанса хранятся только в памяти.</source>
        <translation>The history has nowhere to be kept (%1). The rows of this session are kept in memory only.</translation>
    </message>
</context>
<context>
    <name>discalc::form::QuoteWindow</name>
    <message>
        <source>факт./%1</source>
        <translation>actual/%1</translation>
    </message>
    <message>
        <source>Инвестиционная доходность:</source>
        <translation>Investment rate:</translation>
    </message>
    <message>
        <source>Доходность на вложенные средства:</source>
        <translation>Yield on the money invested:</translation>
    </message>
    <message>
        <source>Дисконтная ставка (%1):</source>
        <translation>Discount rate (%1):</translation>
    </message>
    <message>
        <source>Доходность денежного рынка (%1):</source>
        <translation>Money-market yield (%1):</translation>
    </message>
    <message>
        <source>Доходность на вложенные средства (%1):</source>
        <translation>Yield on the money invested (%1):</translation>
    </message>
    <message>
        <source>Котировка</source>
        <translation>Market Quote</translation>
    </message>
    <message>
        <source>Ставка, % годовых</source>
        <translation>Rate, % a year</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Конвенция:</source>
        <translation>&amp;Convention:</translation>
    </message>
    <message>
        <source>&amp;Ставка, % годовых:</source>
        <translation>&amp;Rate, % a year:</translation>
    </message>
    <message>
        <source>Цена на 100 номинала:</source>
        <translation>Price per 100 of face value:</translation>
    </message>
    <message>
        <source>Дисконт D:</source>
        <translation>Discount D:</translation>
    </message>
    <message>
        <source>%1: дисконт D в % от номинала, P = 100 − D, %2</source>
        <translation>%1: the discount D in % of face value, P = 100 − D, %2</translation>
    </message>
    <message>
        <source>%1: дисконтная ставка, P = 100 (1 − r T / %2), %3</source>
        <translation>%1: discount rate, P = 100 (1 − r T / %2), %3</translation>
    </message>
    <message>
        <source>%1: доходность к цене, P = 100 / (1 + r T / %2), %3</source>
        <translation>%1: yield on the price, P = 100 / (1 + r T / %2), %3</translation>
    </message>
    <message>
        <source>Сегодня %1, погашение %2</source>
        <translation>Today %1, maturity %2</translation>
    </message>
    <message>
        <source>, дней %1</source>
        <translation>, days: %1</translation>
    </message>
</context>
<context>
    <name>discalc::form::ResultTooltips</name>
    <message>
        <source>день, месяц, год</source>
        <translation>day, month, year</translation>
    </message>
    <message>
        <source>год, месяц, день</source>
        <translation>year, month, day</translation>
    </message>
    <message>
        <source>месяц, день, год</source>
        <translation>month, day, year</translation>
    </message>
    <message>
        <source>Дней до погашения: %1</source>
        <translation>Days to maturity: %1</translation>
    </message>
    <message>
        <source>Цена на 100 номинала: %1</source>
        <translation>Price per 100 of face value: %1</translation>
    </message>
    <message>
        <source>Доходность на номинал: %1 %</source>
        <translation>Yield on the face value: %1 %</translation>
    </message>
    <message>
        <source>Доходность на вложенные средства: %1 %</source>
        <translation>Yield on the money invested: %1 %</translation>
    </message>
    <message>
        <source>Дисконтная ставка (факт./360): %1 %</source>
        <translation>Discount rate (actual/360): %1 %</translation>
    </message>
    <message>
        <source>Доходность денежного рынка (факт./360): %1 %</source>
        <translation>Money market yield (actual/360): %1 %</translation>
    </message>
    <message>
        <source>Инвестиционная доходность: %1 %</source>
        <translation>Investment rate: %1 %</translation>
    </message>
    <message>
        <source>Формат даты: %1 (%2), сегодня %3</source>
        <translation>Date format: %1 (%2), today %3</translation>
    </message>
    <message>
        <source>Внимание: дата погашения %1 не позже сегодняшней, %2</source>
        <translation>Warning: the maturity %1 is not after today, %2</translation>
    </message>
    <message>
        <source>Внимание: дисконт %1 вне интервала (0, 100)</source>
        <translation>Warning: the discount %1 is outside (0, 100)</translation>
    </message>
    <message>
        <source>Внимание: доходность %1 отрицательна</source>
        <translation>Warning: the yield %1 is negative</translation>
    </message>
    <message>
        <source>Внимание: разрядность %1 вне 0..18</source>
        <translation>Warning: the decimal places %1 are outside 0..18</translation>
    </message>
    <message>
        <source>Две цифры на часть или одна и «%1»; год — две или четыре цифры</source>
        <translation>Two digits a part, or one and “%1”; the year in two or four digits</translation>
    </message>
</context>
</TS>
