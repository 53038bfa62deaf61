// SPDX-License-Identifier: MIT
// What the window's help (help_window.h), its usage (command_line.h, discalc --help) and its
// manual page (packaging/man/discalc.1) all state about it: its keys, the files it reads and
// writes, and the environment variables it follows. The help's table of keys and its file names
// are made from these tables; a test holds the manual page, the usage and the window's own
// shortcuts to them.
#pragma once

#include <QtGlobal>

namespace discalc::form {

// A key of the window and what it does there. Both texts are the help's (context "HelpWindow"),
// translated with it; `keys` names one key, or several separated by ", ", as the English help and
// the manual page name them once translated.
struct WindowKey {
  const char* keys;
  const char* meaning;
};

inline constexpr WindowKey kWindowKeys[] = {
    {QT_TRANSLATE_NOOP("HelpWindow", "F1"),
     QT_TRANSLATE_NOOP("HelpWindow", "эта справка, из любого поля")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Enter"),
     QT_TRANSLATE_NOOP("HelpWindow",
                       "расчёт из любого поля, флажка и режима; выход, когда фокус на кнопке "
                       "«Выход»")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Escape"),
     QT_TRANSLATE_NOOP("HelpWindow",
                       "выход из любого поля, кроме только что изменённого поля даты: там первый "
                       "Escape возвращает текст, который был в поле при входе, а второй выходит; "
                       "так же в поле «Дисконт» после «Применить» в окне котировки")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Tab, Shift+Tab"),
     QT_TRANSLATE_NOOP("HelpWindow", "к следующему или предыдущему полю, кнопке или флажку")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Стрелки"),
     QT_TRANSLATE_NOOP("HelpWindow",
                       "курсор в поле; в группе «Режим» выбирают следующий или предыдущий режим")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Пробел"),
     QT_TRANSLATE_NOOP("HelpWindow", "нажимает кнопку с фокусом, переключает флажок")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Ctrl+Shift+C"),
     QT_TRANSLATE_NOOP("HelpWindow",
                       "копирует последний результат без пробелов, с десятичным разделителем, "
                       "который действует сейчас")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Ctrl+H"),
     QT_TRANSLATE_NOOP("HelpWindow", "окно истории вычислений")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Ctrl+Shift+M"),
     QT_TRANSLATE_NOOP("HelpWindow", "окно котировки: бумага по ставке, которую котирует рынок")},
    {QT_TRANSLATE_NOOP("HelpWindow", "Alt+Down"),
     QT_TRANSLATE_NOOP("HelpWindow",
                       "в поле даты: календарь, выбранный в нём день вводится в поле")},
};

// A file of the window: where it lies, with the variable that chooses its folder, and where that
// is by default.
struct WindowFile {
  const char* path;
  const char* by_default;
};

// Read at every calculation, never written.
inline constexpr WindowFile kUserRegistryFile = {"$XDG_CONFIG_HOME/discalc/user.reg",
                                                 "~/.config/discalc/user.reg"};
// Each calculation that succeeds is added to it; the only thing the window keeps.
inline constexpr WindowFile kHistoryFile = {"$XDG_STATE_HOME/discalc/history.csv",
                                            "~/.local/state/discalc/history.csv"};

// The environment the window follows: its language, its regional settings, its files' folders.
inline constexpr const char* kWindowVariables[] = {
    "LANGUAGE", "LC_ALL",     "LC_MESSAGES",     "LANG",
    "LC_TIME",  "LC_NUMERIC", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
};

}  // namespace discalc::form
