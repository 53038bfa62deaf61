// SPDX-License-Identifier: MIT

#include "cli/warnings.h"

#include <cstdio>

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
  // A rate of 0 in such a market gives the discount 0, as a rate below it a discount below 0.
  const bool negative_rates =
      outcome.quoted && outcome.quoted->convention->negative_rates && outcome.quoted->rate <= 0;
  if (values.days && *values.days <= 0 && values.today && values.maturity) {
    warnings.push_back({"--maturity", IsoText(*values.maturity) + " is not after today, " +
                                          IsoText(*values.today)});
  }
  if (values.discount && !(*values.discount > 0 && *values.discount < 100) &&
      !(negative_rates && *values.discount <= 0)) {
    warnings.push_back({"--discount", NumberText(*values.discount) + " is outside (0, 100)"});
  }
  if (values.yield && *values.yield < 0 && !negative_rates) {
    warnings.push_back({"--yield", NumberText(*values.yield) + " is negative"});
  }
  if (values.decimals && (*values.decimals < 0 || *values.decimals > 18)) {
    warnings.push_back({"--decimals", std::to_string(*values.decimals) + " is outside 0..18"});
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
