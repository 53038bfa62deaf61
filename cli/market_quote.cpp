// SPDX-License-Identifier: MIT

#include "cli/market_quote.h"

#include <string>

#include "cli/number_output.h"
#include "cli/option_error.h"
#include "convert/date_text.h"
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

}  // namespace

std::optional<QuotedBill> QuoteIntoDiscount(const CliOptions& options, CalculatorFields& fields) {
  const MarketConvention* convention = options.convention;
  if (convention == nullptr || convention->quote == Quote::kCalculator) return std::nullopt;
  if (!options.rate) {
    throw OptionError("--rate",
                      "the " + std::string(convention->name) + " convention needs a rate");
  }
  double rate = 0;
  try {
    rate = ReadQuotedRate(*convention, *options.rate);
  } catch (const QuoteError& failure) {
    throw OptionError("--rate", failure.Message());
  }
  const std::optional<DateValue> today = FieldDate(fields.MaskEdit2);
  const std::optional<DateValue> maturity = FieldDate(fields.MaskEdit3);
  if (!today || !maturity) {
    fields.MaskEdit1 = "0";
    return std::nullopt;
  }
  try {
    const QuotedBill bill = QuoteBill(*convention, rate, *options.rate, *maturity - *today);
    fields.MaskEdit1 = NumberText(bill.discount);
    return bill;
  } catch (const QuoteError& failure) {
    throw OptionError(failure.Input() == QuoteInput::kRate ? "--rate" : "--maturity",
                      failure.Message());
  }
}

}  // namespace discalc::cli
