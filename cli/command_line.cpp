#include "cli/command_line.h"

namespace discalc::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: discalc-cli [--today TEXT] [--maturity TEXT] [--discount TEXT] [--yield TEXT]\n"
    "                   [--decimals TEXT] [--mode yield|discount|date|none]\n"
    "                   [--reckoning invested|face] [--json]\n"
    "\n"
    "Runs the calculator's Calculate command on the given field texts and prints the text of the\n"
    "field that the mode wrote.\n"
    "\n"
    "  --today TEXT        today's date field (default: today)\n"
    "  --maturity TEXT     the maturity date field (default: tomorrow)\n"
    "  --discount TEXT     the discount field, in percent of face value (default: empty)\n"
    "  --yield TEXT        the annual yield field, in percent per year (default: empty)\n"
    "  --decimals TEXT     the number of decimal places (default: 3)\n"
    "  --mode MODE         what to compute: yield, discount, date, or none (default: yield)\n"
    "  --reckoning WHICH   invested (on the funds invested) or face (on the face value)\n"
    "                      (default: invested)\n"
    "  --json              print every field's text and the error as one JSON object\n"
    "  --help              print this text\n"
    "\n"
    "Exit status: 0 on success, 1 when the calculation fails (the error goes to standard error,\n"
    "or into the JSON object), 2 for a mistake on the command line.\n";

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text);
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

std::string_view UsageText() noexcept { return kUsage; }

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine result;
  CliOptions& options = result.options;
  const auto mistake = [&result](std::string what) {
    result.outcome = CommandLine::kMistake;
    result.mistake = std::move(what);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view option = args[i];
    if (option == "--help") {
      result.outcome = CommandLine::kHelp;
      return result;
    }
    if (option == "--json") {
      options.json = true;
      continue;
    }

    std::optional<std::string>* optional_text = nullptr;
    std::string* text = nullptr;
    if (option == "--today") {
      optional_text = &options.today;
    } else if (option == "--maturity") {
      optional_text = &options.maturity;
    } else if (option == "--discount") {
      text = &options.discount;
    } else if (option == "--yield") {
      text = &options.yield;
    } else if (option == "--decimals") {
      text = &options.decimals;
    } else if (option != "--mode" && option != "--reckoning") {
      return mistake(option.starts_with("-") ? "unknown option " + Quoted(option)
                                             : "unexpected argument " + Quoted(option));
    }

    if (i + 1 == args.size()) return mistake("option " + Quoted(option) + " needs a value");
    const std::string_view value = args[++i];

    if (optional_text != nullptr) {
      optional_text->emplace(value);
    } else if (text != nullptr) {
      text->assign(value);
    } else if (option == "--mode") {
      if (value == "yield") {
        options.mode = 0;
      } else if (value == "discount") {
        options.mode = 1;
      } else if (value == "date") {
        options.mode = 2;
      } else if (value == "none") {
        options.mode = -1;
      } else {
        return mistake("unknown mode " + Quoted(value) +
                       " (expected yield, discount, date or none)");
      }
    } else if (value == "invested") {
      options.reckoning = cbChecked;
    } else if (value == "face") {
      options.reckoning = cbUnchecked;
    } else {
      return mistake("unknown reckoning " + Quoted(value) + " (expected invested or face)");
    }
  }
  return result;
}

}  // namespace discalc::cli
