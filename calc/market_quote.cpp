// SPDX-License-Identifier: MIT

#include "calc/market_quote.h"

#include <charconv>
#include <cmath>

#include "calc/decimal_separator.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"

namespace discalc {
namespace {

const char* QuoteName(Quote quote) {
  switch (quote) {
    case Quote::kCalculator: return "discount";
    case Quote::kDiscountRate: return "discount rate";
    case Quote::kMoneyMarketYield: return "yield";
  }
  return "";
}

}  // namespace

std::string ShortestText(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[32];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

double ReadQuotedRate(const MarketConvention& convention, std::string text) {
  const char separator = LocaleDecimalSeparator();
  ReplaceDecimalSeparator(text, std::string_view(&separator, 1));
  double rate = 0;
  try {
    rate = static_cast<double>(ParseFloatText(text, separator));
  } catch (const EConvertError& failure) {
    throw QuoteError(QuoteInput::kRate, failure.Message());
  }
  if (rate < 0 && !convention.negative_rates) {
    throw QuoteError(QuoteInput::kRate, std::string(convention.name) + " quotes no negative rates");
  }
  return rate;
}

QuotedBill QuoteBill(const MarketConvention& convention, double rate, std::string_view rate_text,
                     double days) {
  if (!(days > 0)) {
    throw QuoteError(QuoteInput::kMaturity,
                     "the rate gives no price for " + ShortestText(days) + " days");
  }
  // The discount from the quote itself, which keeps the digits of a small rate; the price from it.
  const double discount = DiscountFromQuote(convention.quote, convention.basis, rate, days);
  if (std::isnan(discount)) {
    // A rate beyond a double's range is named by its text, which has no shortest number.
    throw QuoteError(QuoteInput::kRate,
                     std::string("a ") + QuoteName(convention.quote) + " of " +
                         (std::isfinite(rate) ? ShortestText(rate) : std::string(rate_text)) +
                         " for " + ShortestText(days) + " days leaves no price");
  }
  return QuotedBill{&convention, rate, days, 100 - discount, discount};
}

double ConventionRate(const MarketConvention& convention, const Figures& figures) {
  if (convention.investment_rate) return figures.bond_equivalent_yield;
  switch (convention.quote) {
    case Quote::kCalculator: return figures.invested_yield;
    case Quote::kDiscountRate: return figures.discount_rate;
    case Quote::kMoneyMarketYield:
      return convention.basis == 360 ? figures.money_market_yield : figures.invested_yield;
  }
  return figures.invested_yield;
}

}  // namespace discalc
