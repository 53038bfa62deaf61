// SPDX-License-Identifier: MIT

#include "calc/warnings.h"

#include <string>

#include "calc/result_figures.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"

namespace discalc {
std::vector<ResultWarning> WarningsOf(const WarningInputs& in) {
  std::vector<ResultWarning> warnings;
  if (in.today && in.maturity && *in.maturity - *in.today <= 0) {
    ResultWarning warning;
    warning.kind = WarningKind::kMaturityNotAfterToday;
    warning.today = *in.today;
    warning.maturity = *in.maturity;
    warnings.push_back(warning);
  }
  if (in.discount && !(*in.discount > 0 && *in.discount < 100) &&
      !(in.negative_rates && *in.discount <= 0)) {
    warnings.push_back({WarningKind::kDiscountOutside, *in.discount});
  }
  if (in.yield && *in.yield < 0 && !in.negative_rates) {
    warnings.push_back({WarningKind::kNegativeYield, *in.yield});
  }
  if (in.decimals && (*in.decimals < 0 || *in.decimals > 18)) {
    warnings.push_back({WarningKind::kDecimalsOutside, 0, *in.decimals});
  }
  return warnings;
}

WarningInputs WarningInputsOfResult(const CalculatorFields& fields) {
  const int mode = fields.RadioGroup1ItemIndex;
  const char separator = LocaleDecimalSeparator();
  const int year = platform::ProgramClock().Now().year;
  WarningInputs in;
  in.today = ReadFieldDate(fields.MaskEdit2, year);
  in.maturity = ReadFieldDate(fields.MaskEdit3, year);
  in.discount = ReadFieldNumber(fields.MaskEdit1, mode == kDiscountMode ? '.' : separator);
  in.yield = ReadFieldNumber(fields.MaskEdit4, mode == kYieldMode ? '.' : separator);
  std::int32_t decimals = 0;
  if (TryParseIntegerText(fields.Edit1, decimals)) in.decimals = decimals;
  return in;
}

}  // namespace discalc
