// SPDX-License-Identifier: MIT

#include "cli/market_quote.h"

#include <cmath>
#include <string>

#include "calc/decimal_separator.h"
#include "cli/number_output.h"
#include "cli/option_error.h"
#include "convert/date_text.h"
#include "convert/failures.h"
#include "convert/number_text.h"
#include "platform/clock.h"

namespace discalc::cli {
namespace {

std::optional<DateValue> FieldDate(const DateField& field) {
  DateValue value = 0;
  if (!TryParseDateText(field.Text(), CurrentSettings(), platform::ProgramClock().Now().year,
                        value)) {
    return std::nullopt;
  }
  return value;
}

double ReadRate(std::string text) {
  const char separator = LocaleDecimalSeparator();
  ReplaceDecimalSeparator(text, std::string_view(&separator, 1));
  try {
    return static_cast<double>(ParseFloatText(text, separator));
  } catch (const EConvertError& failure) {
    throw OptionError("--rate", failure.Message());
  }
}

const char* QuoteName(Quote quote) {
  switch (quote) {
    case Quote::kCalculator: return "discount";
    case Quote::kDiscountRate: return "discount rate";
    case Quote::kMoneyMarketYield: return "yield";
  }
  return "";
}

}  // namespace

std::optional<QuotedBill> QuoteIntoDiscount(const CliOptions& options, CalculatorFields& fields) {
  const MarketConvention* convention = options.convention;
  if (convention == nullptr || convention->quote == Quote::kCalculator) return std::nullopt;
  if (!options.rate) {
    throw OptionError("--rate",
                      "the " + std::string(convention->name) + " convention needs a rate");
  }
  const double rate = ReadRate(*options.rate);
  if (rate < 0 && !convention->negative_rates) {
    throw OptionError("--rate", std::string(convention->name) + " quotes no negative rates");
  }
  const std::optional<DateValue> today = FieldDate(fields.MaskEdit2);
  const std::optional<DateValue> maturity = FieldDate(fields.MaskEdit3);
  if (!today || !maturity) {
    fields.MaskEdit1 = "0";
    return std::nullopt;
  }
  const double days = *maturity - *today;
  if (!(days > 0)) {
    throw OptionError("--maturity", "the rate gives no price for " + NumberText(days) + " days");
  }
  // The discount from the quote itself, which keeps the digits of a small rate; the price from it.
  const double discount = DiscountFromQuote(convention->quote, convention->basis, rate, days);
  if (std::isnan(discount)) {
    // A rate beyond a double's range is named by its text, which has no shortest number.
    throw OptionError("--rate", std::string("a ") + QuoteName(convention->quote) + " of " +
                                    (std::isfinite(rate) ? NumberText(rate) : *options.rate) +
                                    " for " + NumberText(days) + " days leaves no price");
  }
  const double price = 100 - discount;
  fields.MaskEdit1 = NumberText(discount);
  return QuotedBill{convention, rate, days, price, discount};
}

}  // namespace discalc::cli
