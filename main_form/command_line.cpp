// SPDX-License-Identifier: MIT

#include "main_form/command_line.h"

#include <QtGlobal>
#include <array>
#include <string_view>
#include <utility>

#include "main_form/window_facts.h"

#ifndef DISCALC_VERSION
#define DISCALC_VERSION "unknown"
#endif

namespace discalc::form {

namespace {

// Qt's own command-line options (QGuiApplication, QApplication and the X11 platform plugin), by
// their one-dash names; Qt takes them with two dashes as well. A value follows as the next
// argument, or after "=" for the three that Qt reads so.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-geometry",
    "-qwindowtitle",    "-title",
    "-qwindowicon",     "-icon",
    "-display",         "-name",
    "-session",         "-style",
    "-stylesheet",      "-visual",
};
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"-style", "-stylesheet",
                                                                  "-qmljsdebugger"};
constexpr std::array<std::string_view, 6> kQtFlags = {
    "-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability",
};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view known : names) {
    if (known == name) return true;
  }
  return false;
}

}  // namespace

const char* DiscalcVersion() { return DISCALC_VERSION; }

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h" || argument == "-help") {
      result.action = CommandLineAction::kHelp;
      return result;
    }
    if (argument == "--version" || argument == "-version") {
      result.action = CommandLineAction::kVersion;
      return result;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      const std::string_view name = argument.substr(argument.starts_with("--") ? 1 : 0);
      if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        if (Contains(kQtOptionsWithEquals, name.substr(0, equals))) continue;
      } else if (Contains(kQtOptionsWithValue, name)) {
        if (i + 1 == arguments.size()) {
          result.action = CommandLineAction::kMistake;
          result.mistake = "discalc: the option '" + std::string(argument) +
                           "' needs a value; 'discalc --help' lists the options";
          return result;
        }
        ++i;  // the value, whatever it looks like, is Qt's
        continue;
      } else if (Contains(kQtFlags, name)) {
        continue;
      }
      result.action = CommandLineAction::kMistake;
      result.mistake = "discalc: unknown option '" + std::string(argument) +
                       "'; 'discalc --help' lists the options";
      return result;
    }
    result.action = CommandLineAction::kMistake;
    result.mistake = "discalc: unexpected argument '" + std::string(argument) +
                     "': the window opens no file; 'discalc --help' lists the options";
    return result;
  }
  return result;
}

std::string UsageText() {
  std::string text =
      "Usage: discalc [Qt options]\n"
      "       discalc -h|--help|--version\n"
      "\n"
      "The window of the calculator for short-term discount securities: of the discount,\n"
      "the annual yield and the maturity date, type two and today's date, choose the one\n"
      "wanted, and press Enter. F1 in the window opens its help; man discalc describes it,\n"
      "and discalc-cli runs the same calculation for scripts.\n"
      "\n"
      "Options:\n"
      "  -h, --help          print this help and exit\n"
      "  --version           print the version, the licence and the Qt version and exit\n"
      "\n"
      "Qt's own options go on to Qt, among them:\n"
      "  -platform NAME      the Qt platform plugin (xcb, wayland, offscreen, ...)\n"
      "  -display DISPLAY    the X display (with the xcb platform)\n"
      "  -style NAME         the widget style (Fusion, Windows)\n"
      "  -reverse            right-to-left layout\n"
      "\n"
      "Keys in the window, besides the form's Enter, Escape, Tab, Shift+Tab and arrow keys:\n"
      "  F1                the help\n"
      "  Ctrl+Shift+C      copy the last result\n"
      "  Ctrl+H            the history of calculations\n"
      "  Ctrl+Shift+M      the market quote\n"
      "  Alt+Down          a calendar, in a date field\n"
      "\n"
      "The interface is in English when the first of the user's interface languages\n"
      "(LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is English, in Russian otherwise. Dates and\n"
      "numbers follow the locale (LC_TIME, LC_NUMERIC) where the user registry file does\n"
      "not override them.\n"
      "\n"
      "Files:\n";
  for (const auto& [file, what] :
       {std::pair{kUserRegistryFile, "the user registry file, only read"},
        std::pair{kHistoryFile, "the history of calculations"}}) {
    text += std::string("  ") + file.path + "\n      " + what + " (by default " + file.by_default +
            ")\n";
  }
  text +=
      "\n"
      "Exit status: 0 when the window was closed, 1 when it could not be shown or built,\n"
      "2 for a mistake on the command line.\n";
  return text;
}

std::string VersionText() {
  return std::string("discalc ") + DISCALC_VERSION +
         "\n"
         "Copyright (c) 2026 the discalc developers\n"
         "Licence: MIT (its text: /usr/share/doc/discalc/copyright, or LICENSE in the sources)\n"
         "Qt " +
         qVersion() + " (built with Qt " QT_VERSION_STR ")\n";
}

}  // namespace discalc::form
