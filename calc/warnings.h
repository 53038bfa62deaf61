// SPDX-License-Identifier: MIT
// What is odd about a calculation that the calculator's rules allow: the result stands, and the
// front ends say what looks wrong beside it (discalc-cli on standard error, the window at its
// result field). Each looks at the value a field shows after the run, whether the user typed it
// or the mode computed it, in this order:
//
//   kMaturityNotAfterToday  the maturity is not after today (days <= 0)
//   kDiscountOutside        the discount lies outside (0, 100) percent of face value
//   kNegativeYield          the yield is below 0
//   kDecimalsOutside        the decimal places lie outside 0..18 (the field shows only the
//                           number's tail beyond 18)
//
// Under a market whose bills trade below zero, quoted at a rate of 0 or below, a discount at or
// below 0 and a negative yield are what that rate gives, and no warning.
//
//   today 02.04.25, maturity 01.01.25, discount 5, the yield mode  ->  kMaturityNotAfterToday,
//   kNegativeYield (-21.11); discount 150  ->  kDiscountOutside, kNegativeYield
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "calc/calculate.h"
#include "convert/date_value.h"

namespace discalc {

enum class WarningKind {
  kMaturityNotAfterToday,
  kDiscountOutside,
  kNegativeYield,
  kDecimalsOutside
};

struct ResultWarning {
  WarningKind kind = WarningKind::kMaturityNotAfterToday;
  double number = 0;          // kDiscountOutside: the discount; kNegativeYield: the yield
  std::int32_t decimals = 0;  // kDecimalsOutside
  DateValue today = 0;        // kMaturityNotAfterToday: both dates
  DateValue maturity = 0;
};

// The values a calculation left, each nothing where its field does not read.
struct WarningInputs {
  std::optional<DateValue> today;
  std::optional<DateValue> maturity;
  std::optional<double> discount;
  std::optional<double> yield;
  std::optional<std::int32_t> decimals;
  bool negative_rates = false;  // quoted at a rate of 0 or below on a market that has them
};

// The warnings of a successful calculation, in the order of the table above.
std::vector<ResultWarning> WarningsOf(const WarningInputs& inputs);

// The values of the fields after a successful Calculate, read as the calculator reads them: the
// dates in the date format in force, the number the mode wrote with ".", every other number
// with the decimal separator in force; nothing of the decimals field that does not read.
WarningInputs WarningInputsOfResult(const CalculatorFields& fields);

}  // namespace discalc
