// SPDX-License-Identifier: MIT

#include "cli/app.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/json_line.h"
#include "cli/message_text.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/run_settings.h"
#include "cli/warnings.h"

#ifndef DISCALC_VERSION
#define DISCALC_VERSION "unknown"
#endif

namespace discalc::cli {
namespace {

int PrintResult(const CliOptions& options, const RunOutcome& outcome, std::ostream& out,
                std::ostream& err) {
  const int status = outcome.failed ? kExitFailure : kExitSuccess;
  if (options.json) {
    out << JsonLine(outcome) << '\n';
    return status;
  }
  std::string text;
  switch (options.format) {
    case OutputFormat::kJson:
      AppendJsonObject(text, outcome, options.basis);
      out << text;
      return status;
    case OutputFormat::kCsv: {
      const CsvForm form = CsvFormFor(options.delimiter.value_or(','));
      text = CsvHeader(options.cells, form);
      text += '\n';
      AppendCsvRow(text, 1, outcome, options.basis, options.cells, form);
      out << text;
      return status;
    }
    case OutputFormat::kText: break;
  }
  if (outcome.failed) {
    err << ErrorLine(outcome);
    return status;
  }
  if (options.explain) {
    out << ExplainText(outcome, options.basis);
    return status;
  }
  const CalculatorFields& fields = outcome.fields;
  switch (fields.RadioGroup1ItemIndex) {
    case kYieldMode:
      // Under a market's convention the numbers say what they are, its own rates beside.
      if (outcome.quoted) {
        out << ConventionResultText(outcome, options.basis);
      } else {
        out << fields.MaskEdit4 << '\n';
      }
      break;
    case kDiscountMode: out << fields.MaskEdit1 << '\n'; break;
    case kDateMode: out << fields.MaskEdit3.Text() << '\n'; break;
    default: break;
  }
  return status;
}

int PrintOutcome(const CliOptions& options, RunOutcome outcome, std::ostream& out,
                 std::ostream& err) {
  // The warnings go to standard error after the output, or with --strict fail the run.
  std::string warnings;
  if (options.strict) {
    FailOnWarnings(outcome, options.basis);
  } else {
    warnings = WarningLines(WarningsOf(outcome, ValuesOf(outcome, options.basis)));
  }
  const int status = PrintResult(options, outcome, out, err);
  err << warnings;
  return status;
}

}  // namespace

std::string_view VersionLine() noexcept { return "discalc-cli " DISCALC_VERSION; }

int RunCli(std::span<const std::string_view> args, const platform::Registry& registry,
           const SettingsOrigins& origins, std::istream& in, std::ostream& out, std::ostream& err) {
  const CommandLine command_line = ParseCommandLine(args);
  const CliOptions& options = command_line.options;
  switch (command_line.outcome) {
    case CommandLine::kHelp: {
      const ScopedSettings settings(SettingsForRun(CurrentSettings(), options));
      out << HelpText(CurrentSettings(), origins, options);
      return kExitSuccess;
    }
    case CommandLine::kVersion: out << VersionLine() << '\n'; return kExitSuccess;
    case CommandLine::kMistake:
      err << "discalc-cli: " << command_line.mistake << '\n' << kTryHelp << '\n';
      return kExitUsage;
    case CommandLine::kRun: break;
  }

  const ScopedSettings settings(SettingsForRun(CurrentSettings(), options));
  std::unique_ptr<SeparatorRegistry> separator;
  if (options.decimal_separator) separator = SeparatorRegistry::Holding(*options.decimal_separator);
  const platform::Registry& in_force = separator ? *separator : registry;

  if (options.batch) {
    if (*options.batch == "-") return RunBatch(options, in_force, in, out, err);
    errno = 0;
    std::ifstream file(*options.batch, std::ios::binary);
    if (!file) {
      const int error = errno;
      err << "discalc-cli: --batch: cannot open " << Quoted(*options.batch)
          << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
      return kExitUsage;
    }
    return RunBatch(options, in_force, file, out, err);
  }
  return PrintOutcome(options, RunOnce(options, in_force), out, err);
}

int RunCli(std::span<const std::string_view> args, const platform::Registry& registry,
           std::ostream& out, std::ostream& err) {
  return RunCli(args, registry, SettingsOrigins{}, std::cin, out, err);
}

}  // namespace discalc::cli
