// SPDX-License-Identifier: MIT
// --convention NAME --rate RATE: a bill quoted as its market quotes it (calc/market_quote.h, which
// the window's market quote runs too), turned into the calculator's own discount before the
// Calculate command runs.
//
//   discalc-cli --convention us-bill --rate 4.22 --today 2023-03-21 --maturity 2023-04-18
//     T = 28 days, D = 4.22 * 28 / 360 = 0.3282222..., P = 100 - D = 99.6717777...,
//     the discount computed from the quote itself (DiscountFromQuote), written into the field as
//     the shortest text that reads back as D ("0.3282222222222222"), and the yield mode computes
//     the calculator's yield from it.
//
// The rate is read as the discount field is, its first "." or "," taken as the decimal separator
// in force. Failures, each an OptionError:
//   --rate      a text that does not convert ("'x' is not a valid floating point value"), a
//               negative rate in a market that has none ("us-bill quotes no negative rates"), a
//               rate that leaves no price ("a discount rate of 400 for 90 days leaves no price";
//               a rate beyond a double's range named by its text, "... of 1e400 for ...")
//   --maturity  a maturity not after today ("the rate gives no price for 0 days")
// A date that does not convert is left to the Calculate command, which names it as ever.
#pragma once

#include <optional>

#include "calc/market_quote.h"
#include "cli/options.h"

namespace discalc::cli {

// Under a market convention, sets fields.MaskEdit1 from options.rate and the fields' dates (filled
// before); nullopt without one, or when a date does not convert (MaskEdit1 is then "0", so that
// the Calculate command goes on to the date and names it).
std::optional<QuotedBill> QuoteIntoDiscount(const CliOptions& options, CalculatorFields& fields);

}  // namespace discalc::cli
