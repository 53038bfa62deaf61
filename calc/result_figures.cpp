// SPDX-License-Identifier: MIT

#include "calc/result_figures.h"

#include <cmath>

#include "convert/date_text.h"
#include "convert/extended.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"

namespace discalc {
namespace {

std::optional<double> ReadInput(const std::string& text) {
  Extended value = 0;
  if (!TryParseFloatText(text, LocaleDecimalSeparator(), value)) return std::nullopt;
  const double rounded = ext::unchecked::ToDouble(value);
  if (!std::isfinite(rounded)) return std::nullopt;
  return rounded;
}

}  // namespace

std::optional<DateValue> ReadFieldDate(const DateField& field, int year) {
  DateValue value = 0;
  if (!TryParseDateText(field.Text(), CurrentSettings(), year, value)) return std::nullopt;
  return value;
}

std::optional<double> ReadFieldNumber(const std::string& text, char separator) {
  Extended value = 0;
  if (!TryParseFloatText(text, separator, value)) return std::nullopt;
  // From half an ulp above the largest double on, a (finite) value rounds to infinity, which the
  // calculator refuses as an overflow.
  const double rounded = ext::unchecked::ToDouble(value);
  if (std::isinf(rounded)) return std::nullopt;
  return rounded;
}

std::optional<ResultFigures> FiguresOfResult(const CalculatorFields& fields) {
  const int mode = fields.RadioGroup1ItemIndex;
  if (mode != kYieldMode && mode != kDiscountMode && mode != kDateMode) return std::nullopt;
  const int year = platform::ProgramClock().Now().year;
  const std::optional<DateValue> today = ReadFieldDate(fields.MaskEdit2, year);
  const std::optional<DateValue> maturity = ReadFieldDate(fields.MaskEdit3, year);
  if (!today || !maturity) return std::nullopt;
  return FiguresOfFields(fields, *today, *maturity, 365);
}

std::optional<ResultFigures> FiguresOfFields(const CalculatorFields& fields, DateValue today,
                                             DateValue maturity, int basis) {
  const int mode = fields.RadioGroup1ItemIndex;
  return FiguresOfInput(mode, fields.CheckBox2State == cbChecked, today, maturity,
                        ReadInput(mode == kDiscountMode ? fields.MaskEdit4 : fields.MaskEdit1),
                        basis);
}

std::optional<ResultFigures> FiguresOfInput(int mode, bool invested, DateValue today,
                                            DateValue maturity, std::optional<double> input,
                                            int basis) {
  if (!input) return std::nullopt;
  ResultFigures result;
  result.mode = mode;
  result.invested = invested;
  result.today = today;
  result.maturity = maturity;
  result.days = maturity - today;  // whole days of at most 9999 years: exact
  result.discount = mode == kDiscountMode ? DiscountFor(*input, result.days, invested) : *input;
  result.figures = ComparisonFigures(result.discount, result.days, today, basis);
  return result;
}

}  // namespace discalc
