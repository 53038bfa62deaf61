// SPDX-License-Identifier: MIT
// The command line of discalc-cli:
//
//   discalc-cli [--today TEXT] [--maturity TEXT] [--discount TEXT] [--yield TEXT]
//               [--decimals TEXT] [--mode yield|discount|date|none] [--reckoning invested|face]
//               [--date-format FORMAT] [--date-separator C] [--decimal-separator C]
//               [--basis 365|360] [--explain] [--format text|json|csv] [--json]
//               [--convention NAME --rate RATE] [--strict] [--cells fields|plain]
//               [--batch FILE|-] [--delimiter ,|;|tab] [--jobs N] [-h|--help] [--version] [--]
//
// The options are those of the option table (options.h), which sets their values. An option that
// takes a value takes it as "--option=value" (the value as it stands, whatever it holds: "", "-5",
// "--json") or as the next argument. A next argument that is missing, or that looks like an
// option itself ("--" and anything starting with it, or the short option "-h"), is a mistake
// naming the option; "-5" or "-" is a value. An option given twice keeps its last value. "--"
// ends the options; discalc-cli takes no other arguments, so anything after it is a mistake too.
// "-h" or "--help" anywhere before a mistake asks for the help text, "--version" for the version
// line. Last, the options must go together (CalculationMismatch, options.h): --rate needs a
// market's --convention, which takes the discount from it in the yield mode; --explain describes
// the text form alone and does not go with --batch, and a batch writes csv or json.
//
//   --mode=date --yield 20        kRun, mode kDateMode, yield "20"
//   --yield --json                kMistake, "option '--yield' needs a value, not the option
//                                 '--json' (write --yield=--json for a text that starts with "-")"
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace discalc::cli {

struct CommandLine {
  enum Outcome { kRun, kHelp, kVersion, kMistake };
  Outcome outcome = kRun;
  CliOptions options;   // for kRun, and for kHelp the settings given before --help
  std::string mistake;  // for kMistake: what was wrong, e.g. "unknown option '--x'"
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The usage text, ending in a line feed (the help text adds the settings in force to it): the
// synopsis above, then the help lines of the option table.
std::string_view UsageText() noexcept;

// The second line of every mistake's report.
inline constexpr std::string_view kTryHelp = "Try 'discalc-cli --help'.";

}  // namespace discalc::cli
