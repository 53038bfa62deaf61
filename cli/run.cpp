// SPDX-License-Identifier: MIT

#include "cli/run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "calc/result_figures.h"
#include "calc/startup_texts.h"
#include "cli/iso_date.h"
#include "cli/option_error.h"
#include "convert/date_text.h"
#include "convert/extended.h"
#include "convert/number_text.h"
#include "platform/clock.h"

namespace discalc::cli {
namespace {

// The date of a field's text, as ParseDateText reads it under `settings` and `year`. The last few
// texts read are kept with the settings and the year they were read under: the rows of a batch
// mostly share their dates.
std::optional<DateValue> ReadDate(const DateField& field, const RegionalSettings& settings,
                                  int year) {
  struct Entry {
    std::string text;
    std::string format;
    char separator = 0;
    int year = 0;
    std::optional<DateValue> value;
  };
  thread_local std::array<Entry, 4> cache;
  thread_local std::size_t next = 0;
  const std::string text = field.Text(settings.date_separator);
  for (const Entry& entry : cache) {
    if (entry.year == year && entry.text == text && entry.separator == settings.date_separator &&
        entry.format == settings.short_date_format) {
      return entry.value;
    }
  }
  DateValue value = 0;
  Entry& entry = cache[next];
  next = (next + 1) % cache.size();
  entry.text = text;
  entry.format = settings.short_date_format;
  entry.separator = settings.date_separator;
  entry.year = year;
  entry.value = TryParseDateText(text, settings, year, value) ? std::optional(value) : std::nullopt;
  return entry.value;
}

// The same under the settings in force and the clock's year.
std::optional<DateValue> ReadDate(const DateField& field) {
  return ReadDate(field, CurrentSettings(), platform::ProgramClock().Now().year);
}

// The date of a field after a run: the one that its filling found while the field shows that
// text and `holds` (the settings and the year are those it was found under), else read.
std::optional<DateValue> FieldDate(const DateField& field, const FilledDate& filled, bool holds,
                                   const RegionalSettings& settings, int year) {
  if (holds && filled.known) {
    const std::string& shown = field.Shown();
    if (shown.size() == filled.shown.size() &&
        std::memcmp(shown.data(), filled.shown.data(), filled.shown.size()) == 0) {
      return filled.value;
    }
  }
  return ReadDate(field, settings, year);
}

std::optional<double> ReadInput(const std::string& text) {
  return ReadFieldNumber(text, LocaleDecimalSeparator());
}

// The year of the program's clock, read once, when it is first needed.
class ClockYear {
 public:
  ClockYear() = default;
  explicit ClockYear(int year) : year_(year) {}
  int operator()() {
    if (!year_) year_ = platform::ProgramClock().Now().year;
    return *year_;
  }

 private:
  std::optional<int> year_;
};

// The fresh date fields that ISO dates were fitted into on this thread, with the settings and
// the clock's year they were fitted under: a fresh field that takes the same date under the same
// settings is the same field, and the rows of a batch mostly have dates of a few years. A date
// that the field refused is not kept, nor are more than kMost dates.
class FittedIsoDates {
 public:
  struct Fitted {
    DateField field;
    FilledDate found;
  };

  // The field that `iso` (IsIsoDate) was fitted into under `settings` and `year`; nullptr when
  // it was not, or under other settings, whose fields are then forgotten.
  const Fitted* Find(std::string_view iso, const RegionalSettings& settings, int year) {
    if (year != year_ || settings.date_separator != separator_ ||
        settings.short_date_format != format_) {
      std::fill(slots_.begin(), slots_.end(), 0);
      kept_.clear();
      format_ = settings.short_date_format;
      separator_ = settings.date_separator;
      year_ = year;
    }
    const std::uint32_t key = Key(iso);
    for (std::size_t at = SlotOf(key);; at = (at + 1) % kSlots) {
      if (slots_[at] == 0) return nullptr;
      const Kept& kept = kept_[slots_[at] - 1];
      if (kept.key == key) return &kept.fitted;
    }
  }
  // Keeps what `iso` gave, after Find found nothing for it under the same settings and year.
  void Keep(std::string_view iso, const DateField& field, const FilledDate& found) {
    if (kept_.size() == kMost) return;
    const std::uint32_t key = Key(iso);
    std::size_t at = SlotOf(key);
    while (slots_[at] != 0) at = (at + 1) % kSlots;
    kept_.push_back({key, {field, found}});
    slots_[at] = static_cast<std::uint32_t>(kept_.size());
  }

 private:
  static constexpr std::size_t kMost = 4096;        // eleven years of dates
  static constexpr std::size_t kSlots = 2 * kMost;  // at most half of them taken

  struct Kept {
    std::uint32_t key;  // Key(iso)
    Fitted fitted;
  };

  // YYYYMMDD as a number.
  static std::uint32_t Key(std::string_view iso) {
    const auto digit = [iso](std::size_t at) { return static_cast<std::uint32_t>(iso[at] - '0'); };
    return ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 100000 + digit(3) * 10000 +
           (digit(5) * 10 + digit(6)) * 100 + digit(8) * 10 + digit(9);
  }
  static std::size_t SlotOf(std::uint32_t key) { return (key * 2654435761u >> 19) % kSlots; }

  std::string format_;
  char separator_ = 0;
  int year_ = 0;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(kSlots);  // index + 1, 0 free
  std::vector<Kept> kept_;
};

// Assigns the option's text into the date field, an ISO date turned into the field's text first;
// the date that an ISO date's text stands for goes into `found`, with the settings and the year
// into `filled`. With `fitted`, the field is a fresh one, and the fields of ISO dates are kept
// there.
void SetDateField(DateField& field, std::string_view option, const std::string& text,
                  ClockYear& year, FilledDates& filled, FilledDate& found, FittedIsoDates* fitted) {
  found.known = false;
  if (!IsIsoDate(text)) {
    field.SetText(text);
    return;
  }
  const RegionalSettings& settings = CurrentSettings();
  const auto keep_settings = [&] {
    filled.format = settings.short_date_format;
    filled.separator = settings.date_separator;
    filled.year = year();
  };
  if (fitted != nullptr) {
    if (const FittedIsoDates::Fitted* before = fitted->Find(text, settings, year())) {
      field = before->field;
      found = before->found;
      if (found.known) keep_settings();
      return;
    }
  }
  const std::optional<DateValue> date = SetIsoDate(field, option, text, year());
  const std::string& shown = field.Shown();
  if (date && shown.size() == found.shown.size()) {
    keep_settings();
    std::memcpy(found.shown.data(), shown.data(), found.shown.size());
    found.value = *date;
    found.known = true;
  }
  if (fitted != nullptr) fitted->Keep(text, field, found);
}

// FillFields, with the dates that the ISO dates stand for into `filled`; with `fitted`, into the
// fields of a fresh window (CalculatorFields()).
void FillFieldsFinding(const CliOptions& options, CalculatorFields& fields, ClockYear& year,
                       FilledDates& filled, FittedIsoDates* fitted) {
  FillNumberFields(options, fields);
  filled.today.known = false;
  filled.maturity.known = false;
  // A date left to its default is the window's first activation's: today, then tomorrow, from
  // one reading of the clock, taken when the first of them is needed.
  std::optional<StartupTexts> startup;
  const auto defaults = [&startup]() -> const StartupTexts& {
    if (!startup) startup = FirstActivationTexts();
    return *startup;
  };
  if (options.today) {
    SetDateField(fields.MaskEdit2, "--today", *options.today, year, filled, filled.today, fitted);
  } else {
    fields.MaskEdit2.SetText(defaults().today);
  }
  if (options.maturity) {
    SetDateField(fields.MaskEdit3, "--maturity", *options.maturity, year, filled, filled.maturity,
                 fitted);
  } else {
    fields.MaskEdit3.SetText(defaults().tomorrow);
  }
}

}  // namespace

void FillNumberFields(const CliOptions& options, CalculatorFields& fields) {
  fields.Edit1 = options.decimals;
  fields.MaskEdit1 = options.discount;
  fields.MaskEdit4 = options.yield;
  fields.RadioGroup1ItemIndex = options.mode;
  fields.CheckBox2State = options.reckoning;
}

void FillFields(const CliOptions& options, CalculatorFields& fields) {
  ClockYear year;
  FilledDates filled;
  FillFieldsFinding(options, fields, year, filled, nullptr);
}

CalculatorFields FieldsFrom(const CliOptions& options) {
  CalculatorFields fields;
  FillFields(options, fields);
  return fields;
}

std::string FailedOption(const CalculatorFields& fields, bool registry_failure) {
  if (registry_failure) return "";
  const std::optional<DateValue> today = ReadDate(fields.MaskEdit2);
  if (!today) return "--today";
  std::int32_t decimals = 0;
  if (!TryParseIntegerText(fields.Edit1, decimals)) return "--decimals";
  const bool invested = fields.CheckBox2State == cbChecked;
  switch (fields.RadioGroup1ItemIndex) {
    case kYieldMode: {
      const std::optional<double> discount = ReadInput(fields.MaskEdit1);
      if (!discount) return "--discount";
      const std::optional<DateValue> maturity = ReadDate(fields.MaskEdit3);
      if (!maturity) return "--maturity";
      if (*maturity == *today) return "--maturity";
      return "--discount";
    }
    case kDiscountMode: {
      if (!ReadInput(fields.MaskEdit4)) return "--yield";
      if (!ReadDate(fields.MaskEdit3)) return "--maturity";
      return "--yield";
    }
    case kDateMode: {
      const std::optional<double> yield = ReadInput(fields.MaskEdit4);
      if (!yield) return "--yield";
      const std::optional<double> discount = ReadInput(fields.MaskEdit1);
      if (!discount) return "--discount";
      if (*yield == 0) return "--yield";
      if ((invested && *discount == 100) || std::fabs(*discount) > 100) return "--discount";
      return "--yield";
    }
    default: return "";
  }
}

namespace {

// FillFields on the fields of a fresh window (CalculatorFields()). The two date fields that the
// dates given last on this thread left are kept with the settings and the year they were filled
// under: the rows of a batch mostly share their dates, and a fresh field that takes the same text
// under the same settings is the same field. A date that is refused is not kept.
void FillFreshFields(const CliOptions& options, CalculatorFields& fields, FilledDates& filled) {
  struct Kept {
    bool valid = false;
    std::string today;
    std::string maturity;
    std::string format;
    char separator = 0;
    int year = 0;
    DateField today_field;
    DateField maturity_field;
    FilledDate today_date;
    FilledDate maturity_date;
  };
  thread_local Kept kept;
  thread_local FittedIsoDates fitted;
  if (!options.today || !options.maturity) {
    ClockYear year;
    FillFieldsFinding(options, fields, year, filled, &fitted);
    return;
  }
  const RegionalSettings& settings = CurrentSettings();
  const int year = platform::ProgramClock().Now().year;
  if (kept.valid && kept.year == year && kept.separator == settings.date_separator &&
      kept.today == *options.today && kept.maturity == *options.maturity &&
      kept.format == settings.short_date_format) {
    FillNumberFields(options, fields);
    fields.MaskEdit2 = kept.today_field;
    fields.MaskEdit3 = kept.maturity_field;
    filled.today = kept.today_date;
    filled.maturity = kept.maturity_date;
    if (filled.today.known || filled.maturity.known) {
      filled.format = settings.short_date_format;
      filled.separator = settings.date_separator;
      filled.year = year;
    }
    return;
  }
  // The fields are kept once the same dates come twice running, so that rows of dates all
  // different pay for the comparison alone.
  const bool again = kept.today == *options.today && kept.maturity == *options.maturity;
  kept.valid = false;
  ClockYear clock_year(year);
  FillFieldsFinding(options, fields, clock_year, filled, &fitted);
  if (!again) {
    kept.today = *options.today;
    kept.maturity = *options.maturity;
    return;
  }
  kept.format = settings.short_date_format;
  kept.separator = settings.date_separator;
  kept.year = year;
  kept.today_field = fields.MaskEdit2;
  kept.maturity_field = fields.MaskEdit3;
  kept.today_date = filled.today;
  kept.maturity_date = filled.maturity;
  kept.valid = true;
}

// The fields of a fresh window (CalculatorFields()), which depend on the date separator in force
// alone: made once for each thread and separator.
const CalculatorFields& FreshFields() {
  thread_local std::optional<CalculatorFields> fresh;
  thread_local char separator = 0;
  if (!fresh || separator != LocaleDateSeparator()) {
    separator = LocaleDateSeparator();
    fresh.emplace();
  }
  return *fresh;
}

// RunOnce with `separator` giving the registry's decimal separator to Calculate.
template <class Separator>
void RunOnceWith(const CliOptions& options, const Separator& separator, RunOutcome& outcome) {
  // A failure before the fields are filled leaves the rest as a fresh window has them, not as
  // the previous row of a batch left them.
  outcome.fields = FreshFields();
  outcome.failed = false;
  outcome.option.clear();
  bool calculating = false;
  try {
    outcome.quoted.reset();
    FillFreshFields(options, outcome.fields, outcome.filled);
    outcome.quoted = QuoteIntoDiscount(options, outcome.fields);
    calculating = true;
    Calculate(outcome.fields, separator);
  } catch (const OptionError& failure) {
    outcome.failed = true;
    outcome.option = failure.Option();
    outcome.class_name = failure.ClassName();
    outcome.message = failure.Message();
  } catch (const Exception& failure) {
    outcome.failed = true;
    if (calculating) {
      outcome.option = FailedOption(outcome.fields,
                                    dynamic_cast<const ERegistryException*>(&failure) != nullptr);
    }
    outcome.class_name = failure.ClassName();
    outcome.message = failure.Message();
  }
}

}  // namespace

void RunOnce(const CliOptions& options, const platform::Registry& registry, RunOutcome& outcome) {
  RunOnceWith(options, registry, outcome);
}

void RunOnce(const CliOptions& options, const LookedUpSeparator& separator, RunOutcome& outcome) {
  RunOnceWith(options, separator, outcome);
}

RunOutcome RunOnce(const CliOptions& options, const platform::Registry& registry) {
  RunOutcome outcome;
  RunOnce(options, registry, outcome);
  return outcome;
}

RunValues ValuesOf(const RunOutcome& outcome, int basis) {
  const CalculatorFields& fields = outcome.fields;
  const FilledDates& filled = outcome.filled;
  const int mode = fields.RadioGroup1ItemIndex;
  const bool wrote_number = !outcome.failed && (mode == kYieldMode || mode == kDiscountMode);
  RunValues values;
  const RegionalSettings& settings = CurrentSettings();
  const int year = platform::ProgramClock().Now().year;
  const bool holds = (filled.today.known || filled.maturity.known) && filled.year == year &&
                     filled.separator == settings.date_separator &&
                     filled.format == settings.short_date_format;
  values.today = FieldDate(fields.MaskEdit2, filled.today, holds, settings, year);
  values.maturity = FieldDate(fields.MaskEdit3, filled.maturity, holds, settings, year);
  values.discount = ReadFieldNumber(
      fields.MaskEdit1, wrote_number && mode == kDiscountMode ? '.' : settings.decimal_separator);
  values.yield = ReadFieldNumber(
      fields.MaskEdit4, wrote_number && mode == kYieldMode ? '.' : settings.decimal_separator);
  std::int32_t decimals = 0;
  if (TryParseIntegerText(fields.Edit1, decimals)) values.decimals = decimals;
  if (values.today && values.maturity) values.days = *values.maturity - *values.today;
  if (outcome.failed || !values.days) return values;

  const bool invested = fields.CheckBox2State == cbChecked;
  if (mode == kDateMode && values.discount && values.yield) {
    values.exact_days = DateModeTerm(*values.discount, *values.yield, invested);
  }
  // The window's tooltips take their figures from the same function. Its input is the one read
  // above: after a successful run only the field that the mode wrote is read with ".", and that
  // is never the input of the figures (the yield field in the discount mode, the discount field
  // in every other mode), which FiguresOfFields too reads with the separator in force.
  if (const std::optional<ResultFigures> result =
          FiguresOfInput(mode, invested, *values.today, *values.maturity,
                         mode == kDiscountMode ? values.yield : values.discount, basis)) {
    values.figures = result->figures;
  }
  return values;
}

}  // namespace discalc::cli
