// SPDX-License-Identifier: MIT

#include "cli/command_line.h"

#include <optional>
#include <utility>

#include "cli/message_text.h"

namespace discalc::cli {
namespace {

constexpr std::string_view kSynopsis =
    "Usage: discalc-cli [--today TEXT] [--maturity TEXT] [--discount TEXT] [--yield TEXT]\n"
    "                   [--decimals TEXT] [--mode yield|discount|date|none]\n"
    "                   [--reckoning invested|face] [--date-format FORMAT]\n"
    "                   [--date-separator C] [--decimal-separator C] [--basis 365|360]\n"
    "                   [--explain] [--format text|json|csv] [--json] [--batch FILE|-]\n"
    "                   [--convention NAME --rate RATE] [--strict] [--cells fields|plain]\n"
    "                   [--delimiter ,|;|tab] [--jobs N]\n"
    "       discalc-cli -h|--help|--version\n"
    "\n"
    "Runs the calculator's Calculate command on the given field texts and prints the text of the\n"
    "field that the mode wrote.\n"
    "\n";

constexpr std::string_view kAfterTheOptions =
    "\n"
    "A value is given as --option=VALUE or --option VALUE; write --option=VALUE for a value that\n"
    "starts with \"--\".\n"
    "\n"
    "Exit status: 0 on success, 1 when the calculation fails (the error goes to standard error,\n"
    "or into the JSON object) or any row of a batch fails, 2 for a mistake on the command line\n"
    "or a batch that cannot be opened or whose header is refused, 3 when a batch's input cannot\n"
    "be read to its end (the rows before are written; standard error says after which line), 4\n"
    "when the output cannot be written.\n";

std::string BuildUsageText() {
  std::string text(kSynopsis);
  for (const Option& option : OptionTable()) text += option.help;
  text += kAfterTheOptions;
  return text;
}

// A next argument that would be read as an option rather than as a value.
bool LooksLikeOption(std::string_view arg) { return arg.starts_with("--") || arg == "-h"; }

// The mistake of an argument that does not start with "--".
std::string NotAnOption(std::string_view arg) {
  return arg.starts_with("-") && arg.size() > 1 ? "unknown option " + Quoted(arg)
                                                : "unexpected argument " + Quoted(arg);
}

// The value of the option `name`, which args[i] gives: after its "=" (at `equals`), or the next
// argument, which `i` then moves on to. Returns "" or the mistake.
std::string TakeValue(std::span<const std::string_view> args, std::size_t& i, std::size_t equals,
                      std::string_view name, std::string_view& value) {
  if (equals != std::string_view::npos) {
    value = args[i].substr(equals + 1);
    return {};
  }
  if (i + 1 == args.size()) return "option " + Quoted(name) + " needs a value";
  const std::string_view next = args[i + 1];
  if (LooksLikeOption(next)) {
    return "option " + Quoted(name) + " needs a value, not the option " + Quoted(next) +
           " (write " + std::string(name) + "=" + std::string(next) +
           " for a text that starts with \"-\")";
  }
  value = args[++i];
  return {};
}

// The mistake of options that do not go together, or "".
std::string CombinationMistake(const CliOptions& options) {
  // A batch's rows may give the convention, the rate, the discount and the mode of their own, and
  // each row meets the check itself; a rate for every row still needs a market.
  if (std::optional<OptionMismatch> mismatch = CalculationMismatch(options)) {
    if (!options.batch || mismatch->option == "--rate") return std::move(mismatch->message);
  }
  if (options.explain && (options.json || options.format != OutputFormat::kText)) {
    return "option '--explain' describes the text form; it does not go with --json or "
           "--format json or csv";
  }
  if (options.batch && options.explain) return "option '--explain' does not go with --batch";
  if (options.batch && options.format_given && options.format == OutputFormat::kText) {
    return "option '--batch' writes csv or json, not --format text";
  }
  return {};
}

}  // namespace

std::string_view UsageText() noexcept {
  static const std::string text = BuildUsageText();
  return text;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine result;
  const auto ends = [&result](CommandLine::Outcome outcome, std::string mistake = {}) {
    result.outcome = outcome;
    result.mistake = std::move(mistake);
    return result;
  };

  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended) return ends(CommandLine::kMistake, "unexpected argument " + Quoted(arg));
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h") return ends(CommandLine::kHelp);
    if (!arg.starts_with("--")) return ends(CommandLine::kMistake, NotAnOption(arg));

    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) return ends(CommandLine::kMistake, "unknown option " + Quoted(name));
    std::string_view value;
    std::string mistake;
    if (option->takes == Takes::kValue) {
      mistake = TakeValue(args, i, equals, name, value);
    } else if (equals != std::string_view::npos) {
      mistake = "option " + Quoted(name) + " takes no value";
    }
    if (mistake.empty() && option->set == nullptr) {
      return ends(name == "--help" ? CommandLine::kHelp : CommandLine::kVersion);
    }
    if (mistake.empty()) mistake = option->set(value, result.options);
    if (!mistake.empty()) return ends(CommandLine::kMistake, std::move(mistake));
  }

  if (result.options.json) result.options.format_given = false;
  std::string mistake = CombinationMistake(result.options);
  if (!mistake.empty()) return ends(CommandLine::kMistake, std::move(mistake));
  return result;
}

}  // namespace discalc::cli
