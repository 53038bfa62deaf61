// SPDX-License-Identifier: MIT

#include "calc/calculate.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "calc/decimal_separator.h"
#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/extended.h"
#include "convert/number_text.h"
#include "convert/usable_settings.h"

namespace discalc {
namespace {

constexpr Extended kHundred = 100;
constexpr Extended kDaysPerYear = 365;
constexpr Extended kHundredDaysPerYear = 36500;
// The extended value nearest to one hundredth, 0xA3D70A3D70A3D70Ap-70 (the bits after the 64th
// begin 0011...: rounded down), unlike the double 0.01 widened to extended.
constexpr Extended kOneHundredth = FromBits(0xA3D70A3D70A3D70Au, 0x3FF8);

// An edit field's text is replaced whole, and only when it changes.
void SetEditText(std::string& field, std::string_view text) {
  if (field != text) field.assign(text);
}

// A discount or yield text as the double that the calculation keeps.
double ReadQuantity(const std::string& text) { return ext::ToDouble(ParseFloatText(text)); }

// n + 5 does not fit 32 bits for n near the top of its range; FormatFixed takes every width above
// 255 as 255, so the largest int32 gives the text that the true width would give.
std::int32_t ResultWidth(std::int32_t decimals) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{decimals} + 5, kMax));
}

// Mode 0: the annual yield from the discount and the days to maturity.
double AnnualYield(double discount, Extended days, bool invested) {
  if (!invested) {
    const Extended product = ext::Mul(discount, kDaysPerYear);
    return ext::ToDouble(ext::Div(product, days));
  }
  const Extended price = ext::Sub(kHundred, discount);
  const Extended ratio = ext::Div(discount, price);
  const Extended per_year = ext::Mul(ratio, kDaysPerYear);
  const Extended per_day = ext::Div(per_year, days);
  return ext::ToDouble(ext::Mul(per_day, kHundred));
}

// Mode 1: the discount from the annual yield and the days to maturity.
double Discount(double yield, Extended days, bool invested) {
  const Extended product = ext::Mul(days, yield);
  if (!invested) return ext::ToDouble(ext::Div(product, kDaysPerYear));
  const double a = ext::ToDouble(ext::Mul(product, kHundred));
  const Extended scaled = ext::Mul(kOneHundredth, a);
  const Extended divisor = ext::Add(scaled, kHundredDaysPerYear);
  return ext::ToDouble(ext::Div(a, divisor));
}

// Mode 2: the maturity date, with its fraction of a day, from the yield and the discount.
DateValue MaturityDate(double yield, double discount, DateValue today, bool invested) {
  Extended days;
  if (!invested) {
    const Extended product = ext::Mul(kDaysPerYear, discount);
    days = ext::Div(product, yield);
  } else {
    const Extended dividend = ext::Mul(kHundredDaysPerYear, discount);
    const Extended price = ext::Sub(kHundred, discount);
    const Extended divisor = ext::Mul(price, yield);
    days = ext::Div(dividend, divisor);
  }
  return ext::ToDouble(ext::Add(days, today));
}

// The command's steps, with `look_up_separator` for step 3.
template <class LookUp>
void CalculateWith(CalculatorFields& fields, const LookUp& look_up_separator) {
  // The command's operations leave the masked flags to the end of the command.
  const ext::FlagScope flag_scope;
  const DateValue today = ParseDateText(fields.MaskEdit2.Text());
  const std::int32_t decimals = ParseIntegerText(fields.Edit1);
  const std::int32_t width = ResultWidth(decimals);

  look_up_separator();
  // The text is read, normalised and written back; the rewrite keeps its length, so doing it in
  // place is the same as writing a new text.
  ReplaceDecimalSeparator(fields.MaskEdit1);
  ReplaceDecimalSeparator(fields.MaskEdit4);

  const bool invested = fields.CheckBox2State == cbChecked;
  switch (fields.RadioGroup1ItemIndex) {
    case kYieldMode: {
      const double discount = ReadQuantity(fields.MaskEdit1);
      const DateValue maturity = ParseDateText(fields.MaskEdit3.Text());
      const Extended days = ext::Sub(maturity, today);
      const double yield = AnnualYield(discount, days, invested);
      SetEditText(fields.MaskEdit4, FormatFixed(yield, width, decimals));
      break;
    }
    case kDiscountMode: {
      const double yield = ReadQuantity(fields.MaskEdit4);
      const DateValue maturity = ParseDateText(fields.MaskEdit3.Text());
      const Extended days = ext::Sub(maturity, today);
      const double discount = Discount(yield, days, invested);
      SetEditText(fields.MaskEdit1, FormatFixed(discount, width, decimals));
      break;
    }
    case kDateMode: {
      const double yield = ReadQuantity(fields.MaskEdit4);
      const double discount = ReadQuantity(fields.MaskEdit1);
      // In the numeric fallback when the field cannot hold the short date format's dates.
      fields.MaskEdit3.SetText(FieldDateText(MaturityDate(yield, discount, today, invested)));
      break;
    }
    default: break;
  }
}

}  // namespace

void Calculate(CalculatorFields& fields, const platform::Registry& registry) {
  CalculateWith(fields, [&registry] { LookUpDecimalSeparator(registry); });
}

void Calculate(CalculatorFields& fields, const LookedUpSeparator& separator) {
  CalculateWith(fields, [&separator] { ApplyDecimalSeparator(separator); });
}

}  // namespace discalc
