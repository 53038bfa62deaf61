// SPDX-License-Identifier: MIT
// Each market's discount from its quote against the exact rational value (GMP): within 4 ulps for
// every rate from 1e-15 % to 50 % and every term, the digits of a small rate kept.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calc/money_market.h"

namespace discalc {
namespace {

// An exact rational number, a double read exactly.
class Rational {
 public:
  Rational() { mpq_init(value_); }
  explicit Rational(double x) : Rational() { mpq_set_d(value_, x); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
  ~Rational() { mpq_clear(value_); }
  mpq_ptr get() { return value_; }
  mpq_srcptr get() const { return value_; }

 private:
  mpq_t value_;
};

// The exact discount of the quote: r t / B, or 100 r t / (100 B + r t).
void ExactDiscount(Quote quote, int basis, double rate, double days, Rational& out) {
  Rational rate_days(rate);
  const Rational t(days);
  mpq_mul(rate_days.get(), rate_days.get(), t.get());
  if (quote == Quote::kDiscountRate) {
    const Rational b(basis);
    mpq_div(out.get(), rate_days.get(), b.get());
    return;
  }
  Rational denominator(100.0 * basis);
  mpq_add(denominator.get(), denominator.get(), rate_days.get());
  const Rational hundred(100);
  mpq_mul(out.get(), rate_days.get(), hundred.get());
  mpq_div(out.get(), out.get(), denominator.get());
}

// |computed - exact| in units of the last place of `computed`.
double UlpsOff(double computed, const Rational& exact) {
  Rational error(computed);
  mpq_sub(error.get(), error.get(), exact.get());
  mpq_abs(error.get(), error.get());
  int exponent = 0;
  std::frexp(computed, &exponent);
  const Rational ulp(std::ldexp(1.0, exponent - 53));
  mpq_div(error.get(), error.get(), ulp.get());
  return mpq_get_d(error.get());
}

TEST(DiscountFromQuote, IsWithinFourUlpsOfTheExactValueForEveryRate) {
  struct Market {
    Quote quote;
    int basis;
  };
  const Market markets[] = {{Quote::kDiscountRate, 360},
                            {Quote::kMoneyMarketYield, 360},
                            {Quote::kMoneyMarketYield, 365}};
  const double terms[] = {1, 7, 28, 91, 182, 364, 3653};
  // From 1e-15 to 50 in steps of a factor 1.37, whose digits are no round number, and the rates
  // the markets print.
  std::vector<double> rates;
  for (double rate = 1e-15; rate <= 50; rate *= 1.37) rates.push_back(rate);
  for (const double rate : {1e-12, 1e-9, 0.09, 0.6402, 3.2, 4.22, 5.05, 50.0}) {
    rates.push_back(rate);
  }
  double worst = 0;
  for (const Market& market : markets) {
    for (const double days : terms) {
      for (const double rate : rates) {
        const double discount = DiscountFromQuote(market.quote, market.basis, rate, days);
        Rational exact;
        ExactDiscount(market.quote, market.basis, rate, days, exact);
        if (mpq_get_d(exact.get()) >= 100) {
          EXPECT_TRUE(std::isnan(discount)) << rate << " over " << days;
          continue;
        }
        const double ulps = UlpsOff(discount, exact);
        EXPECT_LE(ulps, 4) << "basis " << market.basis << ", rate " << rate << ", " << days
                           << " days: " << discount;
        worst = std::max(worst, ulps);
      }
    }
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

// The cases that lost their digits when the discount was 100 - P: a rate of 1e-9 over a day,
// and 1e-12, whose discount was 0.
TEST(DiscountFromQuote, KeepsTheDigitsOfASmallRate) {
  EXPECT_DOUBLE_EQ(DiscountFromQuote(Quote::kDiscountRate, 360, 1e-9, 1), 1e-9 / 360);
  EXPECT_GT(DiscountFromQuote(Quote::kDiscountRate, 360, 1e-12, 1), 0);
  EXPECT_DOUBLE_EQ(DiscountFromQuote(Quote::kMoneyMarketYield, 360, 1e-12, 1), 1e-12 / 360);
  // The discount rate back from the discount: D * 360 / T.
  EXPECT_DOUBLE_EQ(DiscountFromQuote(Quote::kDiscountRate, 360, 4.22, 91) * 360 / 91, 4.22);
  // The investment rate of a tiny discount, which the price 100 - D no longer tells from 0.
  const double discount = DiscountFromQuote(Quote::kDiscountRate, 360, 1e-12, 1);
  EXPECT_DOUBLE_EQ(InvestmentRateOfDiscount(discount, 1, EncodeDate(2025, 1, 1)).rate,
                   1e-12 * 365 / 360);
  EXPECT_EQ(InvestmentRateOf(100 - discount, 1, EncodeDate(2025, 1, 1)).rate, 0);
}

// The quote read back from the discount gives the rate that was quoted, to a few ulps, for a
// discount rate and a yield, large and small rates alike.
TEST(DiscountFromQuote, TheQuoteOfItsDiscountIsTheRate) {
  for (const Quote quote : {Quote::kDiscountRate, Quote::kMoneyMarketYield}) {
    for (const int basis : {360, 365}) {
      for (const double rate : {1e-12, 0.25, 4.22, 50.0}) {
        for (const double days : {1.0, 28.0, 364.0}) {
          SCOPED_TRACE(testing::Message() << "quote " << static_cast<int>(quote) << ", basis "
                                          << basis << ", rate " << rate << ", " << days << " days");
          const double discount = DiscountFromQuote(quote, basis, rate, days);
          EXPECT_NEAR(QuoteFromDiscount(quote, basis, discount, days), rate, rate * 1e-15);
        }
      }
    }
  }
  EXPECT_EQ(QuoteFromDiscount(Quote::kCalculator, 365, 0.75, 28), 0.75);
}

// Where the price loses nothing, the rate of the discount is the rate of the price to the bit,
// the sign of a zero included: a zero discount (of either sign) over the short and the long form.
TEST(DiscountFromQuote, TheInvestmentRateOfAZeroDiscountIsThePrices) {
  const DateValue issue = EncodeDate(2025, 1, 1);
  for (const double discount : {0.0, -0.0}) {
    for (const double days : {91.0, 364.0}) {
      SCOPED_TRACE(testing::Message() << "discount " << discount << ", " << days << " days");
      const InvestmentRate of_discount = InvestmentRateOfDiscount(discount, days, issue);
      const InvestmentRate of_price = InvestmentRateOf(100 - discount, days, issue);
      EXPECT_EQ(of_discount.rate, of_price.rate);
      EXPECT_EQ(std::signbit(of_discount.rate), std::signbit(of_price.rate));
      EXPECT_EQ(of_discount.long_form, of_price.long_form);
      // As the batch has always written them: 0 on the short form, -0 on the long.
      EXPECT_EQ(std::signbit(of_discount.rate), of_discount.long_form);
    }
  }
}

TEST(DiscountFromQuote, NoDiscountWhereTheQuoteLeavesNoPrice) {
  struct Row {
    Quote quote;
    double rate;
    double days;
  };
  const Row rows[] = {
      {Quote::kDiscountRate, 400, 90},         // P = 0
      {Quote::kDiscountRate, 5, 0},            // no term
      {Quote::kDiscountRate, INFINITY, 90},    // a rate beyond a double
      {Quote::kDiscountRate, NAN, 90},         //
      {Quote::kDiscountRate, 1.7e308, 90},     // r t overflows
      {Quote::kMoneyMarketYield, -400, 90},    // 1 + r t / 36000 < 0
      {Quote::kMoneyMarketYield, -40000, 90},  //
      {Quote::kMoneyMarketYield, 1e308, 90},   // 100 r t overflows
      {Quote::kCalculator, 100, 90},           // P = 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rate);
    EXPECT_TRUE(std::isnan(DiscountFromQuote(row.quote, 360, row.rate, row.days)));
  }
  // Negative rates give a discount below 0, and the calculator's own quote is the discount.
  EXPECT_LT(DiscountFromQuote(Quote::kMoneyMarketYield, 360, -0.6402, 203), 0);
  EXPECT_EQ(DiscountFromQuote(Quote::kCalculator, 365, 5, 91), 5);
}

}  // namespace
}  // namespace discalc
