// SPDX-License-Identifier: MIT
// One calculation of discalc-cli: the fields filled from the options as the window holds them
// after its first activation with the options typed in, the Calculate command run on them, and
// on a failure the option whose text the failure came from; then the values that the fields
// show, for the labelled forms of the output (report.h).
//
// The option of a failure is found by taking the command's steps again with the non-raising
// conversions: the first text among --today, --decimals and the mode's two inputs that does not
// convert is the one the calculator refused. An arithmetic fault names the input that makes it:
//   yield mode      maturity equal to today: --maturity; otherwise --discount (a discount of 100
//                   on the funds invested, or one so large that the yield overflows)
//   discount mode   --yield
//   date mode       a yield of 0: --yield; a discount of 100 on the funds invested, or above 100
//                   (a date beyond the calendar): --discount; otherwise --yield
// A failed read of the registry value names no option ("").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/calculate.h"
#include "calc/figures.h"
#include "cli/market_quote.h"
#include "cli/options.h"
#include "convert/date_value.h"
#include "platform/registry.h"

namespace discalc::cli {

// The fields as the window holds them after its first activation with `options` typed in: the
// date texts assigned into the date fields (the defaults today and tomorrow from one reading of
// the clock, calc/startup_texts.h), an ISO date turned into the field's text first (iso_date.h).
// Raises what FirstActivationTexts raises, and OptionError for an ISO date that the field cannot
// hold.
CalculatorFields FieldsFrom(const CliOptions& options);
// The same into `fields`: the number fields, the mode and the reckoning first, then today, then
// the maturity, so that a failure leaves what came before it filled in.
void FillFields(const CliOptions& options, CalculatorFields& fields);
// Its first part: the number fields, the mode and the reckoning.
void FillNumberFields(const CliOptions& options, CalculatorFields& fields);

// The dates that filling the date fields found their texts to stand for (ISO dates, iso_date.h),
// with the date format, the date separator and the clock's year they hold under. A date field
// whose Text() is the one kept reads as the date kept while those stay the same: ParseDateText
// depends on nothing else.
struct FilledDate {
  bool known = false;
  std::array<char, DateField::kCells> shown{};  // the field's cells, both separators included
  DateValue value = 0;
};
struct FilledDates {
  std::string format;
  char separator = 0;
  int year = 0;
  FilledDate today;
  FilledDate maturity;
};

struct RunOutcome {
  CalculatorFields fields;  // as the run left them
  bool failed = false;
  std::string option;                // the option the failure came from; "" for none
  std::string class_name;            // "EConvertError", ...
  std::string message;               // the failure's message, without the error box's "."
  std::optional<QuotedBill> quoted;  // under --convention: the rate and the price it gave
  FilledDates filled;                // what the run's filling of the fields found
};

// Fills the fields from `options` (ISO dates turned into field texts) and runs Calculate with
// `registry`, with the regional settings in force.
RunOutcome RunOnce(const CliOptions& options, const platform::Registry& registry);
// The same into `outcome`, whose fields are overwritten: a batch keeps one outcome for all rows.
void RunOnce(const CliOptions& options, const platform::Registry& registry, RunOutcome& outcome);
// The same with the decimal separator of a lookup made before: a batch reads it once.
void RunOnce(const CliOptions& options, const LookedUpSeparator& separator, RunOutcome& outcome);

// The option that the failure `failure` of Calculate on `fields` came from (see above).
std::string FailedOption(const CalculatorFields& fields, bool registry_failure);

// What the fields show after a run, read back with the calculator's conversions: the inputs
// with the decimal separator in force, the number that the mode wrote with "." (as FormatFixed
// writes it). Each is nullopt when its text does not convert. A date field that still shows the
// text its filling found the date of (outcome.filled) is not read again.
struct RunValues {
  std::optional<DateValue> today;
  std::optional<DateValue> maturity;
  std::optional<double> discount;
  std::optional<double> yield;
  std::optional<std::int32_t> decimals;
  std::optional<double> days;  // maturity - today
  // The date mode's term before the field took the whole day: 365 D / Y or 36500 D / ((100 - D) Y).
  std::optional<double> exact_days;
  // The comparison figures, after a successful run with a discount and a term; in the discount
  // mode the discount before rounding to the decimal places (calc/figures.h, DiscountFor).
  std::optional<Figures> figures;
};

RunValues ValuesOf(const RunOutcome& outcome, int basis);

}  // namespace discalc::cli
