// SPDX-License-Identifier: MIT
// discalc-cli's logic over any command line, regional settings and user registry.
//
// Input, line by line: the first line holds the locale's decimal separator, the date separator,
// how the registry is given ("f" a user registry file, "v" a decimal separator value, anything
// else neither), then the short date format. For "f" the second line is the file's length in
// bytes and that many bytes follow: the file, applied over the key of the regional settings,
// empty at first. For "v" the second line is the text of "sDecimal". Every further line is one
// argument, up to a line "<<", after which the rest of the input is standard input (for
// "--batch -"). The clock stands at 9 June 2025, so that the default dates are fixed. A batch from
// a named file is not run: the fuzzer's arguments must not name the machine's files.
//
// Checked: the exit status is 0, 1 or 2. A mistake on the command line (2) prints nothing to
// standard output and "discalc-cli: <mistake>" and "Try 'discalc-cli --help'." to standard
// error; --help (0) prints the help text, which starts with the usage text, and --version the
// version line. With --json or --format json a run prints exactly one line, valid UTF-8 and one
// JSON object ending in "error": null after a success and with the failure's class, message and
// box text after a failure. With --format csv it prints the header first. Otherwise a success
// prints at most one line (--explain: at least one) and a failure exactly one line to standard
// error, starting "discalc-cli: ". Whatever the form, a run that succeeds writes nothing to
// standard error but its warnings, each a line "discalc-cli: warning: ...". A batch prints the CSV
// header first (or JSON lines, each one object) and exits 1 exactly when it says on standard error
// that rows failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "cli/settings_origins.h"
#include "convert/regional_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/user_registry_file.h"

namespace {

std::size_t Lines(std::string_view text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace discalc;
  using fuzz::Check;
  fuzz::FuzzInput in(data, size);
  const std::string first = in.Line();
  RegionalSettings settings;
  settings.decimal_separator = first.size() > 0 ? first[0] : ',';
  settings.date_separator = first.size() > 1 ? first[1] : '.';
  const char registry_kind = first.size() > 2 ? first[2] : 'v';
  settings.short_date_format = first.size() > 3 ? first.substr(3) : "dd.MM.yy";
  const ScopedSettings scoped_settings(settings);
  const platform::FixedClock clock({2025, 6, 9, 12, 0, 0, 0});
  const platform::ScopedClock scoped_clock(clock);

  platform::MemoryRegistry registry;
  registry.CreateKey(platform::kInternationalKey);
  if (registry_kind == 'f') {
    const std::size_t length = std::strtoul(in.Line().c_str(), nullptr, 10);
    std::string file;
    while (!in.Done() && file.size() < length) file.push_back(in.Char());
    std::ostringstream complaints;
    const fuzz::Outcome applied = fuzz::Call("ApplyRegistryFile", [&] {
      platform::ApplyRegistryFile(file, "user.reg", registry, complaints, "UTF-8");
    });
    // A malformed file is reported line by line, never refused as a whole.
    Check(!applied.failed, "ApplyRegistryFile failed", applied.class_name + ": " + applied.message);
    std::istringstream complaint_lines(complaints.str());
    for (std::string line; std::getline(complaint_lines, line);) {
      Check(line.starts_with("user.reg:"), "a complaint that does not name the file", line);
    }
  } else if (registry_kind == 'v') {
    registry.SetValue(platform::kInternationalKey, "sDecimal",
                      platform::RegValue::String(in.Line()));
  }
  std::vector<std::string> storage;
  while (!in.Done() && storage.size() < 64) {
    std::string line = in.Line();
    if (line == "<<") break;
    storage.push_back(std::move(line));
  }
  const std::vector<std::string_view> args(storage.begin(), storage.end());
  std::istringstream standard_input(in.Rest());

  cli::CommandLine command_line;
  const fuzz::Outcome parsed =
      fuzz::Call("ParseCommandLine", [&] { command_line = cli::ParseCommandLine(args); });
  // Every command line parses to one of the outcomes; a mistake is an outcome, not a failure.
  Check(!parsed.failed, "ParseCommandLine failed", parsed.class_name + ": " + parsed.message);
  Check((command_line.outcome == cli::CommandLine::kMistake) != command_line.mistake.empty(),
        "a mistake without its text, or a text without the mistake", command_line.mistake);
  if (command_line.outcome == cli::CommandLine::kRun && command_line.options.batch &&
      *command_line.options.batch != "-") {
    return 0;
  }

  std::ostringstream out;
  std::ostringstream err;
  int status = -1;
  fuzz::Call("RunCli", [&] {
    status = cli::RunCli(args, registry, cli::SettingsOrigins{}, standard_input, out, err);
  });
  const std::string out_text = out.str();
  const std::string err_text = err.str();
  const std::string detail =
      "status " + std::to_string(status) + ", out: " + out_text + ", err: " + err_text;
  // For whoever writes seeds: what each input does.
  if (std::getenv("DISCALC_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "  %s\n", detail.c_str());
  Check(status == cli::kExitSuccess || status == cli::kExitFailure || status == cli::kExitUsage,
        "an exit status other than 0, 1 or 2", detail);

  const std::string_view usage = cli::UsageText();
  switch (command_line.outcome) {
    case cli::CommandLine::kMistake:
      Check(status == cli::kExitUsage && out_text.empty() && !command_line.mistake.empty() &&
                command_line.mistake.find('\n') == std::string::npos &&
                err_text == "discalc-cli: " + command_line.mistake + "\n" +
                                std::string(cli::kTryHelp) + "\n",
            "a mistake on the command line not reported in one line and the hint", detail);
      return 0;
    case cli::CommandLine::kHelp:
      Check(status == cli::kExitSuccess && std::string_view(out_text).starts_with(usage) &&
                err_text.empty(),
            "--help did not print the help text alone", detail);
      return 0;
    case cli::CommandLine::kVersion:
      Check(status == cli::kExitSuccess && out_text == std::string(cli::VersionLine()) + "\n" &&
                err_text.empty(),
            "--version did not print the version line alone", detail);
      return 0;
    case cli::CommandLine::kRun: break;
  }
  const cli::CliOptions& options = command_line.options;
  const bool json = options.json || options.format == cli::OutputFormat::kJson;
  // The header with the delimiter given, or for a batch the one its input's header line uses.
  const char delimiter = options.delimiter.value_or(',');
  const auto header_with = [&options](char with) {
    return cli::CsvHeader(options.cells, cli::CsvFormFor(with)) + "\n";
  };
  const std::string header = header_with(delimiter);
  // Nothing but warning lines.
  const auto only_warnings = [](std::string_view text) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos || !text.starts_with("discalc-cli: warning: --")) {
        return false;
      }
      text.remove_prefix(end + 1);
    }
    return true;
  };

  if (options.batch) {
    Check(status != cli::kExitUsage || out_text.empty(), "a refused batch wrote rows", detail);
    if (status == cli::kExitUsage) return 0;
    const bool has_header = options.delimiter
                                ? std::string_view(out_text).starts_with(header)
                                : std::string_view(out_text).starts_with(header_with(',')) ||
                                      std::string_view(out_text).starts_with(header_with(';')) ||
                                      std::string_view(out_text).starts_with(header_with('\t'));
    Check(json || has_header, "a batch without its header", detail);
    Check((status == cli::kExitFailure) == (err_text.find("rows failed") != std::string::npos),
          "a batch whose exit status and report disagree", detail);
    if (json) {
      std::string_view rest = out_text;
      while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        Check(end != std::string_view::npos, "a JSON line without its line feed", detail);
        const std::string_view line = rest.substr(0, end);
        Check(fuzz::IsValidUtf8(line) && fuzz::IsJsonValue(line) && line.starts_with('{'),
              "a batch line that is no JSON object", detail);
        rest.remove_prefix(end + 1);
      }
    }
    return 0;
  }
  Check(status != cli::kExitUsage, "a valid command line refused", detail);

  if (json) {
    Check(status == cli::kExitSuccess ? only_warnings(err_text) : err_text.empty(),
          "--json wrote to standard error other than warnings", detail);
    Check(Lines(out_text) == 1 && out_text.back() == '\n', "--json wrote other than one line",
          detail);
    const std::string_view line = std::string_view(out_text).substr(0, out_text.size() - 1);
    Check(fuzz::IsValidUtf8(line), "a JSON line that is not valid UTF-8", detail);
    Check(fuzz::IsJsonValue(line) && line.starts_with('{') && line.ends_with('}'),
          "a JSON line that is no JSON object", detail);
    if (status == cli::kExitSuccess) {
      Check(line.ends_with("\"error\": null}"), "a success whose JSON line holds an error", detail);
    } else {
      // The calculator's failure kinds, or with --strict a warning.
      const bool known_class =
          line.find("\"class\": \"E") != std::string_view::npos ||
          (options.strict && line.find("\"class\": \"Warning\"") != std::string_view::npos);
      Check(line.find(options.json ? "\"error\": {\"class\": \"" : "\"error\": {\"option\": ") !=
                    std::string_view::npos &&
                known_class && line.find("\"message\": ") != std::string_view::npos &&
                line.find("\"box\": ") != std::string_view::npos,
            "a failure whose JSON line does not describe it", detail);
    }
  } else if (options.format == cli::OutputFormat::kCsv) {
    Check(only_warnings(err_text) &&
              std::string_view(out_text).starts_with(header + "1" + std::string(1, delimiter)),
          "a CSV run without its header and row", detail);
  } else if (status == cli::kExitSuccess && options.explain) {
    Check(only_warnings(err_text) && (std::string_view(out_text).starts_with("Fields:\n") ||
                                      std::string_view(out_text).starts_with("Convention: ")),
          "--explain that printed no fields", detail);
  } else if (status == cli::kExitSuccess) {
    // Under a market's convention the yield comes with the market's own rates, a line each.
    const bool quoted = options.convention != nullptr &&
                        options.convention->quote != Quote::kCalculator &&
                        options.mode == kYieldMode;
    Check(only_warnings(err_text) && Lines(out_text) <= (quoted ? 3u : 1u) &&
              (out_text.empty() || out_text.back() == '\n'),
          "a success that printed other than its result's lines", detail);
    Check(out_text.empty() == (options.mode < 0 || options.mode > 2),
          "a success that printed no result, or one for no mode", detail);
  } else {
    Check(out_text.empty() && Lines(err_text) == 1 && err_text.back() == '\n' &&
              err_text.starts_with("discalc-cli: "),
          "a failure not reported as one line on standard error", detail);
  }
  return 0;
}
