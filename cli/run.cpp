#include "cli/run.h"

#include <cmath>
#include <limits>

#include "cli/app.h"
#include "cli/run_settings.h"
#include "convert/date_text.h"
#include "convert/extended.h"
#include "convert/number_text.h"
#include "platform/clock.h"

namespace discalc::cli {
namespace {

std::optional<DateValue> ReadDate(const DateField& field) {
  DateValue value = 0;
  if (!TryParseDateText(field.Text(), CurrentSettings(), platform::ProgramClock().Now().year,
                        value)) {
    return std::nullopt;
  }
  return value;
}

// A discount or yield text as the calculator reads it: the double it keeps, nullopt when the text
// does not convert or the value overflows a double.
std::optional<double> ReadNumber(const std::string& text, char separator) {
  Extended value = 0;
  if (!TryParseFloatText(text, separator, value)) return std::nullopt;
  std::uint16_t flags = 0;
  const double rounded = ext::quiet::ToDouble(value, flags);
  if ((flags & ext::kUnmaskedFaults) != 0) return std::nullopt;
  return rounded;
}

std::optional<double> ReadInput(const std::string& text) {
  return ReadNumber(text, LocaleDecimalSeparator());
}

}  // namespace

const char* ModeName(int mode) noexcept {
  switch (mode) {
    case 0: return "yield";
    case 1: return "discount";
    case 2: return "date";
    default: return "none";
  }
}

const char* ReckoningName(CheckBoxState state) noexcept {
  return state == cbChecked ? "invested" : "face";
}

std::string FailedOption(const CalculatorFields& fields, bool registry_failure) {
  if (registry_failure) return "";
  const std::optional<DateValue> today = ReadDate(fields.MaskEdit2);
  if (!today) return "--today";
  std::int32_t decimals = 0;
  if (!TryParseIntegerText(fields.Edit1, decimals)) return "--decimals";
  const bool invested = fields.CheckBox2State == cbChecked;
  switch (fields.RadioGroup1ItemIndex) {
    case 0: {
      const std::optional<double> discount = ReadInput(fields.MaskEdit1);
      if (!discount) return "--discount";
      const std::optional<DateValue> maturity = ReadDate(fields.MaskEdit3);
      if (!maturity) return "--maturity";
      if (*maturity == *today) return "--maturity";
      return "--discount";
    }
    case 1: {
      if (!ReadInput(fields.MaskEdit4)) return "--yield";
      if (!ReadDate(fields.MaskEdit3)) return "--maturity";
      return "--yield";
    }
    case 2: {
      const std::optional<double> yield = ReadInput(fields.MaskEdit4);
      if (!yield) return "--yield";
      const std::optional<double> discount = ReadInput(fields.MaskEdit1);
      if (!discount) return "--discount";
      if (*yield == 0) return "--yield";
      if ((invested && *discount == 100) || std::fabs(*discount) > 100) return "--discount";
      return "--yield";
    }
    default:
      return "";
  }
}

void RunOnce(const CliOptions& options, const platform::Registry& registry, RunOutcome& outcome) {
  outcome.failed = false;
  outcome.option.clear();
  bool calculating = false;
  try {
    FillFields(options, outcome.fields);
    calculating = true;
    Calculate(outcome.fields, registry);
  } catch (const OptionError& failure) {
    outcome.failed = true;
    outcome.option = failure.Option();
    outcome.class_name = failure.ClassName();
    outcome.message = failure.Message();
  } catch (const Exception& failure) {
    outcome.failed = true;
    if (calculating) {
      outcome.option = FailedOption(
          outcome.fields, dynamic_cast<const ERegistryException*>(&failure) != nullptr);
    }
    outcome.class_name = failure.ClassName();
    outcome.message = failure.Message();
  }
}

RunOutcome RunOnce(const CliOptions& options, const platform::Registry& registry) {
  RunOutcome outcome;
  RunOnce(options, registry, outcome);
  return outcome;
}

RunValues ValuesOf(const RunOutcome& outcome, int basis) {
  const CalculatorFields& fields = outcome.fields;
  const int mode = fields.RadioGroup1ItemIndex;
  const bool wrote_number = !outcome.failed && (mode == 0 || mode == 1);
  RunValues values;
  values.today = ReadDate(fields.MaskEdit2);
  values.maturity = ReadDate(fields.MaskEdit3);
  values.discount = ReadNumber(fields.MaskEdit1, wrote_number && mode == 1 ? '.' : LocaleDecimalSeparator());
  values.yield = ReadNumber(fields.MaskEdit4, wrote_number && mode == 0 ? '.' : LocaleDecimalSeparator());
  std::int32_t decimals = 0;
  if (TryParseIntegerText(fields.Edit1, decimals)) values.decimals = decimals;
  if (values.today && values.maturity) values.days = *values.maturity - *values.today;
  if (outcome.failed || !values.days) return values;

  const bool invested = fields.CheckBox2State == cbChecked;
  std::optional<double> discount = values.discount;
  if (mode == 1) {
    const std::optional<double> yield = ReadInput(fields.MaskEdit4);
    discount = yield ? std::optional(DiscountFor(*yield, *values.days, invested)) : std::nullopt;
  } else if (mode == 2 && values.discount && values.yield) {
    const double d = *values.discount;
    const double y = *values.yield;
    values.exact_days = invested ? 36500 * d / ((100 - d) * y) : 365 * d / y;
  }
  if (discount) {
    values.figures = ComparisonFigures(*discount, *values.days, *values.today, basis);
  }
  return values;
}

}  // namespace discalc::cli
