// SPDX-License-Identifier: MIT

#include "calc/money_market.h"

#include <cmath>
#include <limits>

#include "platform/ascii.h"

namespace discalc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int YearAfter(DateValue issue) noexcept;

// A price only has a meaning above 0.
double Priced(double price) noexcept { return price > 0 && std::isfinite(price) ? price : kNaN; }

}  // namespace

const MarketConvention* FindMarketConvention(std::string_view name) noexcept {
  for (const MarketConvention& convention : kMarketConventions) {
    if (platform::EqualsIgnoringAsciiCase(convention.name, name)) return &convention;
  }
  return nullptr;
}

double PriceFromQuote(Quote quote, int basis, double rate, double days) noexcept {
  if (!(days > 0) || !std::isfinite(rate)) return kNaN;
  switch (quote) {
    case Quote::kCalculator: return Priced(100 - rate);
    case Quote::kDiscountRate: return Priced(100 * (1 - rate * days / (100.0 * basis)));
    case Quote::kMoneyMarketYield: return Priced(100 / (1 + rate * days / (100.0 * basis)));
  }
  return kNaN;
}

double DiscountFromQuote(Quote quote, int basis, double rate, double days) noexcept {
  if (!(days > 0) || !std::isfinite(days) || !std::isfinite(rate)) return kNaN;
  double discount = kNaN;
  switch (quote) {
    case Quote::kCalculator: discount = rate; break;
    case Quote::kDiscountRate: discount = rate * days / basis; break;
    case Quote::kMoneyMarketYield: {
      // r t and 100 B + r t, a sum of two positive terms for a positive rate: no cancellation.
      const double rate_days = rate * days;
      const double denominator = 100.0 * basis + rate_days;
      if (!(denominator > 0)) return kNaN;
      discount = 100 * rate_days / denominator;
      break;
    }
  }
  return discount < 100 && std::isfinite(discount) ? discount : kNaN;
}

double QuoteFromDiscount(Quote quote, int basis, double discount, double days) noexcept {
  switch (quote) {
    case Quote::kCalculator: return discount;
    case Quote::kDiscountRate: return discount * basis / days;
    case Quote::kMoneyMarketYield: return discount / (100 - discount) * basis / days * 100;
  }
  return kNaN;
}

double QuoteFromPrice(Quote quote, int basis, double price, double days) noexcept {
  if (!(days > 0) || !(price > 0) || !std::isfinite(price)) return kNaN;
  switch (quote) {
    case Quote::kCalculator: return 100 - price;
    case Quote::kDiscountRate: return (100 - price) / 100 * basis / days * 100;
    case Quote::kMoneyMarketYield: return (100 - price) / price * basis / days * 100;
  }
  return kNaN;
}

int YearAfterIssue(DateValue issue) noexcept {
  // The rows of a batch mostly share their issue date: the last answer is kept, one per thread.
  thread_local DateValue last_issue = std::numeric_limits<double>::quiet_NaN();
  thread_local int last_year = 365;
  if (issue == last_issue) return last_year;
  last_year = YearAfter(issue);
  last_issue = issue;
  return last_year;
}

namespace {

int YearAfter(DateValue issue) noexcept {
  DecodedDate date;
  if (!TryDecodeDate(issue, date) || date.day_number <= 0 || date.year >= kMaxEncodableYear) {
    return 365;
  }
  // The anniversary of 29 February is the last day of the next February.
  const int day = date.month == 2 && date.day == 29 ? 28 : date.day;
  DateValue anniversary = 0;
  if (!TryEncodeDate(date.year + 1, date.month, day, anniversary)) return 365;
  // Both are whole days within 0001..9999, so the difference is exact.
  return anniversary - std::floor(issue) == 366 ? 366 : 365;
}

}  // namespace

InvestmentRate InvestmentRateOf(double price, double days, DateValue issue) noexcept {
  return InvestmentRateOfDiscount(std::isfinite(price) ? 100 - price : kNaN, days, issue);
}

InvestmentRate InvestmentRateOfDiscount(double discount, double days, DateValue issue) noexcept {
  // A zero discount of either sign as 100 - P gives it, +0, so that its rate keeps the sign the
  // price's form has always written.
  if (discount == 0) discount = 0.0;
  InvestmentRate result;
  result.year = YearAfterIssue(issue);
  const double price = 100 - discount;
  if (!(price > 0) || !std::isfinite(discount) || !(days > 0) || !std::isfinite(days)) {
    result.rate = kNaN;
    return result;
  }
  const double y = result.year;
  if (2 * days <= y) {
    // The discount rate as a fraction, then y d / (360 - d r): the Treasury's short form.
    const double d = discount * 360 / days / 100;
    result.rate = y * d / (360 - d * days) * 100;
    return result;
  }
  result.long_form = true;
  const double a = days / (2 * y) - 0.25;  // > 0 for r > y / 2
  const double b = days / y;               // in (0.5, 27] for a term of up to 10000 days
  // < 0 for a price below par; +0, as (P - 100) / P, for a zero discount.
  const double c = discount == 0 ? 0.0 : -discount / price;
  const double discriminant = b * b - 4 * a * c;
  if (!(discriminant >= 0)) {
    result.rate = kNaN;  // a price so far above par that no rate gives it
    return result;
  }
  // -b - sqrt(...) < 0 always, so the quotient never cancels.
  result.rate = 2 * c / (-b - std::sqrt(discriminant)) * 100;
  return result;
}

MarketFigures MarketFiguresOf(double price, double days, DateValue issue) noexcept {
  MarketFigures figures;
  figures.price = price;
  figures.discount = 100 - price;
  figures.discount_rate = QuoteFromPrice(Quote::kDiscountRate, 360, price, days);
  figures.money_market_yield = QuoteFromPrice(Quote::kMoneyMarketYield, 360, price, days);
  figures.yield_365 = QuoteFromPrice(Quote::kMoneyMarketYield, 365, price, days);
  figures.face_value_yield = days > 0 ? figures.discount * 365 / days : kNaN;
  figures.investment = InvestmentRateOfDiscount(figures.discount, days, issue);
  return figures;
}

}  // namespace discalc
