// SPDX-License-Identifier: MIT
// A bill quoted as its market quotes it (money_market.h), turned into the calculator's own
// discount: what discalc-cli --convention and the window's market quote both run, so that the
// two always give the same digits.
//
//   QuoteBill(us-bill, 4.22, "4.22", 28) == {price 99.6717777..., discount 0.3282222...}: the
//   discount D = 4.22 * 28 / 360 from the quote itself (DiscountFromQuote), P = 100 - D
//   ShortestText(0.3282222222222231) == "0.3282222222222231", the text the discount field gets
//
// Failures, each a QuoteError naming the input it is about:
//   rate      a text that does not convert ("'x' is not a valid floating point value"), a
//             negative rate in a market that has none ("us-bill quotes no negative rates"), a
//             rate that leaves no price ("a discount rate of 400 for 90 days leaves no price";
//             a rate beyond a double's range named by its text, "... of 1e400 for ...")
//   maturity  a maturity not after today ("the rate gives no price for 0 days")
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "calc/figures.h"
#include "calc/money_market.h"
#include "convert/failures.h"

namespace discalc {

// What a quote's failure is about.
enum class QuoteInput { kRate, kMaturity };

class QuoteError : public EConvertError {
 public:
  QuoteError(QuoteInput input, std::string message)
      : EConvertError(std::move(message)), input_(input) {}
  QuoteInput Input() const noexcept { return input_; }

 private:
  QuoteInput input_;
};

struct QuotedBill {
  const MarketConvention* convention;
  double rate;      // the quoted rate, percent
  double days;      // T
  double price;     // per 100 of face value
  double discount;  // D, from the quote, into the discount field; P = 100 - D
};

// The shortest text that reads back as `value`, "." as decimal point; "" for NaN or an infinity.
std::string ShortestText(double value);

// The rate as the discount field is read: its first "." or "," taken as the decimal separator in
// force. Refuses a negative rate under a convention whose market has none.
double ReadQuotedRate(const MarketConvention& convention, std::string text);

// The discount and the price under `convention` for `rate`, typed as `rate_text`, over `days`
// days. Under the calculator's own convention the rate is the discount itself.
QuotedBill QuoteBill(const MarketConvention& convention, double rate, std::string_view rate_text,
                     double days);

// The rate the convention's market reads first, from the figures of the bill's discount: the
// investment rate of a Treasury bill, else the market's own quote (the discount rate on 360
// days, the money-market yield on 360, the yield on the price on 365); the calculator's yield on
// the funds invested under its own convention.
double ConventionRate(const MarketConvention& convention, const Figures& figures);

}  // namespace discalc
