// SPDX-License-Identifier: MIT
// A bill's quote turned into the calculator's discount, as discalc-cli --convention and the
// window's market quote both run it: the rate read as the discount field is, the discount and
// price it gives, its failures with the input each is about, and the headline rate each market
// reads first.

#include "calc/market_quote.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "convert/regional_settings.h"
#include "support/day_month_year.h"

namespace discalc {
namespace {

const MarketConvention& Named(const char* name) { return *FindMarketConvention(name); }

// The messages name their numbers as std::to_chars's shortest text, as discalc-cli writes them;
// "" for a figure that has none.
TEST(ShortestText, IsTheShortestTextThatReadsBack) {
  struct Row {
    double value;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {91, "91"},         {-31, "-31"},      {0.1 + 0.2, "0.30000000000000004"},
      {4.22, "4.22"},     {1e300, "1e+300"}, {0, "0"},
      {5e-324, "5e-324"}, {nan, ""},         {inf, ""},
      {-inf, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ShortestText(row.value), row.text);
  }
}

TEST(ReadQuotedRate, ReadsAsTheDiscountFieldIsRead) {
  const ScopedSettings comma(testing::DayMonthYearSettings());  // decimal separator ","
  EXPECT_EQ(ReadQuotedRate(Named("cp"), "5,4"), 5.4);
  EXPECT_EQ(ReadQuotedRate(Named("cp"), "5.4"), 5.4);  // either separator
  EXPECT_EQ(ReadQuotedRate(Named("euro-bill"), "-0.6402"), -0.6402);
  struct Row {
    const char* convention;
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"cp", "x", "'x' is not a valid floating point value"},
      {"cp", "", "'' is not a valid floating point value"},
      {"cp", "1,000.5", "'1,000,5' is not a valid floating point value"},
      {"us-bill", "-0.1", "us-bill quotes no negative rates"},
      {"uk-bill", "-1e-300", "uk-bill quotes no negative rates"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      ReadQuotedRate(Named(row.convention), row.text);
      ADD_FAILURE() << "no failure";
    } catch (const QuoteError& failure) {
      EXPECT_EQ(failure.Input(), QuoteInput::kRate);
      EXPECT_EQ(failure.Message(), row.message);
    }
  }
}

TEST(QuoteBill, GivesTheDiscountFromTheQuoteAndThePriceFromIt) {
  struct Row {
    const char* convention;
    double rate;
    double days;
  };
  const Row rows[] = {
      {"us-bill", 4.22, 28},       {"cp", 5.4, 60},        {"cd", 5, 90},
      {"euro-bill", -0.6402, 203}, {"uk-bill", 5.05, 182}, {"ca-bill", 3.2, 28},
      {"calculator", 5, 91},       {"us-bill", 1e-12, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.convention);
    const MarketConvention& convention = Named(row.convention);
    const QuotedBill bill = QuoteBill(convention, row.rate, "", row.days);
    EXPECT_EQ(bill.convention, &convention);
    EXPECT_EQ(bill.rate, row.rate);
    EXPECT_EQ(bill.days, row.days);
    EXPECT_EQ(bill.discount,
              DiscountFromQuote(convention.quote, convention.basis, row.rate, row.days));
    EXPECT_EQ(bill.price, 100 - bill.discount);
  }
}

TEST(QuoteBill, NamesTheInputThatGivesNoPrice) {
  struct Row {
    const char* convention;
    double rate;
    const char* text;
    double days;
    QuoteInput input;
    const char* message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"cp", 400, "400", 91, QuoteInput::kRate,
       "a discount rate of 400 for 91 days leaves no price"},
      {"euro-bill", -36000, "-36000", 91, QuoteInput::kRate,
       "a yield of -36000 for 91 days leaves no price"},
      {"calculator", 100, "100", 91, QuoteInput::kRate,
       "a discount of 100 for 91 days leaves no price"},
      // Beyond a double's range: named by the text typed.
      {"us-bill", inf, "1e400", 91, QuoteInput::kRate,
       "a discount rate of 1e400 for 91 days leaves no price"},
      {"uk-bill", 5, "5", 0, QuoteInput::kMaturity, "the rate gives no price for 0 days"},
      {"uk-bill", 5, "5", -31, QuoteInput::kMaturity, "the rate gives no price for -31 days"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    try {
      QuoteBill(Named(row.convention), row.rate, row.text, row.days);
      ADD_FAILURE() << "no failure";
    } catch (const QuoteError& failure) {
      EXPECT_EQ(failure.Input(), row.input);
      EXPECT_EQ(failure.Message(), row.message);
    }
  }
}

// Each market's headline: the investment rate of a Treasury bill, else the market's own quote
// on its own basis; the calculator's invested yield under its own convention.
TEST(ConventionRate, IsTheRateEachMarketReadsFirst) {
  Figures figures{};
  figures.discount_rate = 1;
  figures.money_market_yield = 2;
  figures.bond_equivalent_yield = 3;
  figures.face_value_yield = 4;
  figures.invested_yield = 5;
  struct Row {
    const char* convention;
    double rate;
  };
  const Row rows[] = {
      {"us-bill", 3}, {"cp", 1},      {"cd", 2},         {"euro-bill", 2},
      {"uk-bill", 5}, {"ca-bill", 5}, {"calculator", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.convention);
    EXPECT_EQ(ConventionRate(Named(row.convention), figures), row.rate);
  }
}

}  // namespace
}  // namespace discalc
