// discalc-cli: the Calculate command on field texts given on the command line (command_line.h),
// with the regional settings in force and the given registry.
//
//   discalc-cli --today 01.01.25 --maturity 02.04.25 --discount 5      prints "  21.110"
//
// Without --json the text of the field that the mode wrote goes to `out` on a line of its own
// (nothing for --mode none), exit status 0; a failure puts the error box's text on a line to
// `err`, exit status 1. With --json the one line of json_line.h goes to `out`, exit status 0 or 1.
// A mistake on the command line puts it and the usage text to `err`, exit status 2; --help the
// usage text to `out`, exit status 0.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "calc/calculate.h"
#include "cli/command_line.h"
#include "platform/registry.h"

namespace discalc::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The fields as the window holds them after its first activation with `options` typed in: the
// date texts assigned into the date fields (the defaults today and tomorrow from CurrentDate()).
// Raises what CurrentDate and FormatDateText raise.
CalculatorFields FieldsFrom(const CliOptions& options);

// Runs the program on the arguments after its name; returns the exit status.
int RunCli(std::span<const std::string_view> args, const platform::Registry& registry,
           std::ostream& out, std::ostream& err);

}  // namespace discalc::cli
