#include "cli/app.h"

#include <ostream>
#include <string>

#include "cli/json_line.h"
#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/error_text.h"
#include "convert/extended.h"

namespace discalc::cli {
namespace {

// The text of the field that the mode writes; nullptr for no mode.
const std::string* OutputText(const CalculatorFields& fields, std::string& date_text) {
  switch (fields.RadioGroup1ItemIndex) {
    case 0: return &fields.MaskEdit4;
    case 1: return &fields.MaskEdit1;
    case 2:
      date_text = fields.MaskEdit3.Text();
      return &date_text;
    default: return nullptr;
  }
}

}  // namespace

CalculatorFields FieldsFrom(const CliOptions& options) {
  CalculatorFields fields;
  // As the window's first activation fills them: today, then tomorrow (today plus one day in
  // extended precision, rounded to double).
  if (options.today) {
    fields.MaskEdit2.SetText(*options.today);
  } else {
    fields.MaskEdit2.SetText(FormatDateText(CurrentDate()));
  }
  if (options.maturity) {
    fields.MaskEdit3.SetText(*options.maturity);
  } else {
    fields.MaskEdit3.SetText(FormatDateText(ext::ToDouble(ext::Add(CurrentDate(), 1.0L))));
  }
  fields.Edit1 = options.decimals;
  fields.MaskEdit1 = options.discount;
  fields.MaskEdit4 = options.yield;
  fields.RadioGroup1ItemIndex = options.mode;
  fields.CheckBox2State = options.reckoning;
  return fields;
}

int RunCli(std::span<const std::string_view> args, const platform::Registry& registry,
           std::ostream& out, std::ostream& err) {
  const CommandLine command_line = ParseCommandLine(args);
  switch (command_line.outcome) {
    case CommandLine::kHelp:
      out << UsageText();
      return kExitSuccess;
    case CommandLine::kMistake:
      err << "discalc-cli: " << command_line.mistake << '\n' << UsageText();
      return kExitUsage;
    case CommandLine::kRun:
      break;
  }

  const CliOptions& options = command_line.options;
  CalculatorFields fields;
  try {
    fields = FieldsFrom(options);
    Calculate(fields, registry);
  } catch (const Exception& failure) {
    if (options.json) {
      out << JsonLine(fields, &failure) << '\n';
    } else {
      err << ErrorBoxText(failure.Message()) << '\n';
    }
    return kExitFailure;
  }

  if (options.json) {
    out << JsonLine(fields, nullptr) << '\n';
  } else {
    std::string date_text;
    if (const std::string* text = OutputText(fields, date_text)) out << *text << '\n';
  }
  return kExitSuccess;
}

}  // namespace discalc::cli
