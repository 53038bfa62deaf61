// SPDX-License-Identifier: MIT

#include "cli/warnings.h"

#include <cstdio>

#include "calc/warnings.h"
#include "cli/number_output.h"
#include "convert/date_value.h"

namespace discalc::cli {
namespace {

std::string IsoText(DateValue value) {
  DecodedDate date;
  if (!TryDecodeDate(value, date)) return "?";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

std::vector<Warning> WarningsOf(const RunOutcome& outcome, const RunValues& values) {
  std::vector<Warning> warnings;
  if (outcome.failed) return warnings;
  WarningInputs inputs{values.today, values.maturity, values.discount, values.yield,
                       values.decimals};
  // A rate of 0 in such a market gives the discount 0, as a rate below it a discount below 0.
  inputs.negative_rates =
      outcome.quoted && outcome.quoted->convention->negative_rates && outcome.quoted->rate <= 0;
  for (const ResultWarning& warning : discalc::WarningsOf(inputs)) {
    switch (warning.kind) {
      case WarningKind::kMaturityNotAfterToday:
        warnings.push_back({"--maturity", IsoText(warning.maturity) + " is not after today, " +
                                              IsoText(warning.today)});
        break;
      case WarningKind::kDiscountOutside:
        warnings.push_back({"--discount", NumberText(warning.number) + " is outside (0, 100)"});
        break;
      case WarningKind::kNegativeYield:
        warnings.push_back({"--yield", NumberText(warning.number) + " is negative"});
        break;
      case WarningKind::kDecimalsOutside:
        warnings.push_back({"--decimals", std::to_string(warning.decimals) + " is outside 0..18"});
        break;
    }
  }
  return warnings;
}

bool FailOnWarnings(RunOutcome& outcome, int basis) {
  const std::vector<Warning> warnings = WarningsOf(outcome, ValuesOf(outcome, basis));
  if (warnings.empty()) return false;
  outcome.failed = true;
  outcome.option = warnings.front().option;
  outcome.class_name = "Warning";
  outcome.message = warnings.front().message;
  return true;
}

std::string WarningLines(const std::vector<Warning>& warnings) {
  std::string text;
  for (const Warning& warning : warnings) {
    text += "discalc-cli: warning: " + warning.option + ": " + warning.message + '\n';
  }
  return text;
}

std::string WarningCell(const std::vector<Warning>& warnings) {
  std::string cell;
  for (const Warning& warning : warnings) {
    if (!cell.empty()) cell += "; ";
    cell += warning.option + ": " + warning.message;
  }
  return cell;
}

}  // namespace discalc::cli
