// SPDX-License-Identifier: MIT
// What is odd about a run that the calculator's rules allow, as calc/warnings.h decides for the
// window too: each a line on standard error that leaves standard output and the exit status as
// they are, or with --strict an error (exit 1, the option named), or in a batch the row's
// warning cell.
//
//   --maturity  the maturity is not after today ("2025-01-01 is not after today, 2025-01-01")
//   --discount  the discount lies outside (0, 100) percent of face value ("150 is outside (0,
//   100)")
//   --yield     the yield is negative ("-20.055 is negative")
//   --decimals  the decimal places lie outside 0..18 ("-1 is outside 0..18")
//
// Each looks at the value the field shows after the run, whether the user typed it or the mode
// computed it. Under a market whose bills trade below zero (--convention euro-bill), a discount
// of 0 or below and a negative yield are what a rate of 0 or below gives, and no warning.
#pragma once

#include <string>
#include <vector>

#include "cli/run.h"

namespace discalc::cli {

struct Warning {
  std::string option;   // "--maturity"
  std::string message;  // "2025-01-01 is not after today, 2025-01-01"
};

// The warnings of a successful run, in the order of the table above; none for a failed run.
std::vector<Warning> WarningsOf(const RunOutcome& outcome, const RunValues& values);

// --strict: a successful run with a warning becomes a failure naming the first warning's option,
// of the class "Warning", with its message; true when it did.
bool FailOnWarnings(RunOutcome& outcome, int basis);

// "discalc-cli: warning: --maturity: 2025-01-01 is not after today, 2025-01-01\n" for each.
std::string WarningLines(const std::vector<Warning>& warnings);

// One cell for all of them: "--maturity: ...; --yield: ...", "" for none.
std::string WarningCell(const std::vector<Warning>& warnings);

}  // namespace discalc::cli
