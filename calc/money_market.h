// SPDX-License-Identifier: MIT
// The money markets' quotes of a discount security, beside the calculator's own discount and
// yield: each market's relation between its quoted rate and the price, and the US Treasury's
// investment rate. Ordinary double arithmetic, for comparison beside the exact Calculate command;
// nothing here feeds the calculator's own result.
//
// A bill is bought at the price P per 100 of face value and redeemed at 100 after t days. The
// quotes, in percent (q is the quoted rate, B the days of the market's year):
//
//   quote                     markets                         P from q                q from P
//   discount rate, B = 360    us-bill, cp                     100 (1 - q t / 36000)   (100 - P) /
//   100 * 360 / t * 100 money-market yield, 360   cd, euro-bill (BTF, Bubills)    100 / (1 + q t /
//   36000) (100 - P) / P * 360 / t * 100 yield, B = 365            uk-bill, ca-bill 100 / (1 + q t
//   / 36500) (100 - P) / P * 365 / t * 100
//
// The calculator's own quantities are the discount D = 100 - P (percent of face value, not a rate)
// and its yields on the face value (D * 365 / t) and on the money invested (D / P * 365 / t * 100).
//
// The investment rate of a Treasury bill (31 CFR part 356, appendix B, "Formulas for conversion
// of prices to investment rates for Treasury bills"), with r = t the days to maturity and y the
// days of the year that follows the issue date (YearAfterIssue, 365 or 366):
//   short form, r <= y / 2:   i = (100 - P) / P * y / r, computed from the discount rate
//                             d = (100 - P) / 100 * 360 / r as i = y d / (360 - d r), the same
//                             value in the form the US Treasury's tables have always printed;
//   long form, r > y / 2:     the root of (r / 2y - 0.25) i^2 + (r / y) i + (P - 100) / P = 0,
//                             a i^2 + b i + c = 0, taken as i = 2c / (-b - sqrt(b^2 - 4ac)): the
//                             same root as the appendix's (-b + sqrt(b^2 - 4ac)) / 2a without its
//                             cancellation (b^2 - 4ac is a sum of two positive terms whenever
//                             P < 100). At r = y / 2, a = 0 and the root is -c / b, the short
//                             form's value: the rate is continuous at the half-year.
//
// Published cases (the auction results, in the tests): the 4-week bill issued 2023-03-21, at a
// 4.220 % discount rate, price 99.671778, investment rate 4.304 % with y = 366 (29 February 2024
// lies in the year after the issue; 4.293 % with 365); the 52-week bill issued 2011-09-22 at
// 0.090 %, price 99.909000, long form with y = 366, 0.092 %.
//
// Figures without meaning are NaN: a term t of 0 or less, a price of 0 or less where the price
// divides, a quote that makes the price 0 or less, an infinite or NaN input.
#pragma once

#include <string_view>

#include "convert/date_value.h"

namespace discalc {

// How a market quotes a bill.
enum class Quote {
  kCalculator,        // the calculator's own discount D, percent of face value, not a rate
  kDiscountRate,      // the bank discount rate on the face value
  kMoneyMarketYield,  // the simple yield on the price
};

struct MarketConvention {
  std::string_view name;         // "us-bill", as --convention takes it
  Quote quote;                   // what --rate means under it
  int basis;                     // the days of the market's year: 360 or 365
  bool negative_rates;           // whether the market has dealt at rates below zero
  bool investment_rate;          // whether the Treasury's investment rate belongs to its quote
  std::string_view description;  // one line for --help and --explain
};

// The conventions, the calculator's own ("calculator") first.
inline constexpr MarketConvention kMarketConventions[] = {
    {"calculator", Quote::kCalculator, 365, false, false,
     "the calculator's own discount, percent of face value"},
    {"us-bill", Quote::kDiscountRate, 360, false, true,
     "US Treasury bill: discount rate, actual/360, with the investment rate"},
    {"cp", Quote::kDiscountRate, 360, false, false, "commercial paper: discount rate, actual/360"},
    {"cd", Quote::kMoneyMarketYield, 360, false, false,
     "certificate of deposit: money-market yield, actual/360"},
    {"euro-bill", Quote::kMoneyMarketYield, 360, true, false,
     "euro-area bill (BTF, Bubill): money-market yield, actual/360, negative rates too"},
    {"uk-bill", Quote::kMoneyMarketYield, 365, false, false, "UK Treasury bill: yield, actual/365"},
    {"ca-bill", Quote::kMoneyMarketYield, 365, false, false,
     "Government of Canada treasury bill: yield, actual/365"},
};

// The convention of that name, compared without regard to ASCII case; nullptr for none.
const MarketConvention* FindMarketConvention(std::string_view name) noexcept;

// The price per 100 of face value for the quoted rate `rate` (percent) after `days` days, and the
// rate back from the price. kCalculator reads `rate` as the discount D: P = 100 - D.
//   PriceFromQuote(Quote::kDiscountRate, 360, 4.22, 28) == 99.67177777...  (published: 99.671778)
//   PriceFromQuote(Quote::kMoneyMarketYield, 365, 3.2, 28) == 99.75512...   (published: 99.75512)
double PriceFromQuote(Quote quote, int basis, double rate, double days) noexcept;
double QuoteFromPrice(Quote quote, int basis, double price, double days) noexcept;

// The discount D = 100 - P that the quoted rate gives, from the quote itself rather than from the
// price, so that it keeps its digits however small the rate (100 - P cancels them: a rate of 1e-9
// over a day would leave 2.7711e-12 of 2.7778e-12, and 1e-12 nothing):
//   discount rate   D = r t / B                    (1 ulp at most)
//   yield           D = 100 r t / (100 B + r t)    (2 ulps at most)
//   kCalculator     D = rate
// NaN where the quote leaves no price (P = 100 - D <= 0, or 100 B + r t <= 0), and for a term of
// 0 or less or an infinite or NaN rate.
//   DiscountFromQuote(Quote::kDiscountRate, 360, 4.22, 91) == 1.0667222...
double DiscountFromQuote(Quote quote, int basis, double rate, double days) noexcept;

// The quoted rate back from the discount D itself: D B / T for a discount rate, D / (100 - D) B /
// T 100 for a yield, D for kCalculator; the rate a market quotes for the discount the form holds.
//   QuoteFromDiscount(Quote::kDiscountRate, 360, 0.3282222222222222, 28) == 4.22
double QuoteFromDiscount(Quote quote, int basis, double discount, double days) noexcept;

// y: the days of the year that follows `issue`, from the issue date to its anniversary: 366 when
// a 29 February falls after the issue date and on or before the anniversary, 365 otherwise. The
// anniversary of 29 February is 28 February of the next year, as the Treasury ends a half-year
// that starts on the last day of a month on the last day of the sixth month: the year after
// 2024-02-29 holds no 29 February and y = 365, while after 2024-02-28 it holds 2024-02-29 and
// y = 366. A date that does not decode, or whose next year is beyond 9999, gives 365.
int YearAfterIssue(DateValue issue) noexcept;

struct InvestmentRate {
  double rate = 0;         // percent; NaN when it has no meaning
  int year = 365;          // y
  bool long_form = false;  // r > y / 2
};

// The Treasury's investment rate of a bill issued on `issue` at `price` with `days` to maturity.
//   InvestmentRateOf(99.671778, 28, 2023-03-21) == {4.30445..., 366, false}
InvestmentRate InvestmentRateOf(double price, double days, DateValue issue) noexcept;
// The same from the discount D = 100 - P, which keeps the digits of a small discount that the
// price has lost: InvestmentRateOf(P, ...) is InvestmentRateOfDiscount(100 - P, ...).
InvestmentRate InvestmentRateOfDiscount(double discount, double days, DateValue issue) noexcept;

// Every quote of one bill, from its price and term.
struct MarketFigures {
  double price;               // P, per 100 of face value
  double discount;            // D = 100 - P, the calculator's discount
  double discount_rate;       // actual/360
  double money_market_yield;  // actual/360
  double yield_365;           // the yield on the price, actual/365: the calculator's invested yield
  double face_value_yield;    // D * 365 / t, the calculator's face-value yield
  InvestmentRate investment;  // the Treasury's investment rate
};
MarketFigures MarketFiguresOf(double price, double days, DateValue issue) noexcept;

}  // namespace discalc
