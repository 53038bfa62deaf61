// The command line of discalc-cli:
//
//   discalc-cli [--today TEXT] [--maturity TEXT] [--discount TEXT] [--yield TEXT]
//               [--decimals TEXT] [--mode yield|discount|date|none] [--reckoning invested|face]
//               [--json]
//
// Each option that takes a value takes the next argument as it stands, whatever it holds ("",
// "-5", "--json"); an option given twice keeps its last value. The defaults are the window's
// fields after its first activation: today and tomorrow, "3" decimal places, the yield mode, the
// invested-funds reckoning, the discount and the yield empty.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/calculate.h"

namespace discalc::cli {

struct CliOptions {
  std::optional<std::string> today;     // assigned into the date field; unset: today
  std::optional<std::string> maturity;  // assigned into the date field; unset: tomorrow
  std::string discount;
  std::string yield;
  std::string decimals = "3";
  int mode = 0;  // the ItemIndex: 0 yield, 1 discount, 2 date, -1 none
  CheckBoxState reckoning = cbChecked;
  bool json = false;
};

struct CommandLine {
  enum Outcome { kRun, kHelp, kMistake };
  Outcome outcome = kRun;
  CliOptions options;  // for kRun
  std::string mistake;  // for kMistake: what was wrong, e.g. "unknown option '--x'"
};

// Reads the arguments after the program name. "--help" anywhere before a mistake asks for the
// usage text.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The usage text, ending in a line feed.
std::string_view UsageText() noexcept;

}  // namespace discalc::cli
