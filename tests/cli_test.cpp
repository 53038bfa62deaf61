#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculate.h"
#include "cli/app.h"
#include "cli/command_line.h"
#include "cli/json_line.h"
#include "convert/failures.h"
#include "convert/regional_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using platform::MemoryRegistry;
using platform::RegValue;

constexpr std::string_view kKey = "Control Panel\\International";

CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(ParseCommandLine, DefaultsAreTheWindowsFirstState) {
  const CommandLine line = Parse({});
  ASSERT_EQ(line.outcome, CommandLine::kRun);
  EXPECT_FALSE(line.options.today);
  EXPECT_FALSE(line.options.maturity);
  EXPECT_EQ(line.options.discount, "");
  EXPECT_EQ(line.options.yield, "");
  EXPECT_EQ(line.options.decimals, "3");
  EXPECT_EQ(line.options.mode, 0);
  EXPECT_EQ(line.options.reckoning, cbChecked);
  EXPECT_FALSE(line.options.json);
}

TEST(ParseCommandLine, TakesEveryOption) {
  const CommandLine line =
      Parse({"--today", "01.01.25", "--maturity", "02.04.25", "--discount", "5", "--yield",
             "20", "--decimals", "$A", "--mode", "date", "--reckoning", "face", "--json"});
  ASSERT_EQ(line.outcome, CommandLine::kRun);
  EXPECT_EQ(line.options.today, "01.01.25");
  EXPECT_EQ(line.options.maturity, "02.04.25");
  EXPECT_EQ(line.options.discount, "5");
  EXPECT_EQ(line.options.yield, "20");
  EXPECT_EQ(line.options.decimals, "$A");
  EXPECT_EQ(line.options.mode, 2);
  EXPECT_EQ(line.options.reckoning, cbUnchecked);
  EXPECT_TRUE(line.options.json);
}

TEST(ParseCommandLine, ValuesAreTakenAsTheyStand) {
  // After "=" the value is the rest of the argument, whatever it holds; as the next argument it
  // may be empty or start with a single "-".
  const CommandLine line = Parse({"--discount=--json", "--yield", "", "--today", "-5",
                                  "--maturity=--help", "--decimals", " 3 "});
  ASSERT_EQ(line.outcome, CommandLine::kRun);
  EXPECT_EQ(line.options.discount, "--json");
  EXPECT_EQ(line.options.yield, "");
  EXPECT_EQ(line.options.today, "-5");
  EXPECT_EQ(line.options.maturity, "--help");
  EXPECT_EQ(line.options.decimals, " 3 ");
  EXPECT_FALSE(line.options.json);
}

TEST(ParseCommandLine, ModesAndReckonings) {
  struct Row {
    std::vector<std::string_view> args;
    int mode;
    CheckBoxState reckoning;
  };
  const Row rows[] = {
      {{"--mode", "yield"}, 0, cbChecked},
      {{"--mode", "discount"}, 1, cbChecked},
      {{"--mode", "date"}, 2, cbChecked},
      {{"--mode", "none"}, -1, cbChecked},
      {{"--reckoning", "face"}, 0, cbUnchecked},
      {{"--reckoning", "invested"}, 0, cbChecked},
      // The last of a repeated option counts.
      {{"--mode", "date", "--mode", "discount", "--reckoning", "face", "--reckoning", "invested"},
       1, cbChecked},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CommandLine line = ParseCommandLine(row.args);
    ASSERT_EQ(line.outcome, CommandLine::kRun);
    EXPECT_EQ(line.options.mode, row.mode);
    EXPECT_EQ(line.options.reckoning, row.reckoning);
  }
}

TEST(ParseCommandLine, Mistakes) {
  struct Row {
    std::vector<std::string_view> args;
    std::string mistake;
  };
  const Row rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-5"}, "unknown option '-5'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--json=1"}, "option '--json' takes no value"},
      {{"--explain="}, "option '--explain' takes no value"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--", "--json"}, "unexpected argument '--json'"},
      {{"01.01.25"}, "unexpected argument '01.01.25'"},
      {{""}, "unexpected argument ''"},
      {{"--today"}, "option '--today' needs a value"},
      {{"--json", "--decimals"}, "option '--decimals' needs a value"},
      {{"--mode"}, "option '--mode' needs a value"},
      {{"--reckoning"}, "option '--reckoning' needs a value"},
      {{"--mode", "Yield"}, "unknown mode 'Yield' (expected yield, discount, date or none)"},
      {{"--mode", ""}, "unknown mode '' (expected yield, discount, date or none)"},
      {{"--reckoning", "both"}, "unknown reckoning 'both' (expected invested or face)"},
      // The first mistake is the one reported; --help after it is not reached.
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      // Options are case-sensitive.
      {{"--JSON"}, "unknown option '--JSON'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CommandLine line = ParseCommandLine(row.args);
    EXPECT_EQ(line.outcome, CommandLine::kMistake);
    EXPECT_EQ(line.mistake, row.mistake);
  }
}

TEST(ParseCommandLine, Help) {
  EXPECT_EQ(Parse({"--help"}).outcome, CommandLine::kHelp);
  EXPECT_EQ(Parse({"--json", "--help", "--bogus"}).outcome, CommandLine::kHelp);
  EXPECT_THAT(std::string(UsageText()),
              StartsWith("Usage: discalc-cli [--today TEXT] [--maturity TEXT] [--discount TEXT]"));
}

TEST(AppendJsonString, EscapesAndReplaces) {
  struct Row {
    const char* name;
    std::string text;
    std::string json;
  };
  const Row rows[] = {
      {"plain", "  20.055", "\"  20.055\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other controls", std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"DEL and slash stay", "\x7f/", "\"\x7f/\""},
      {"valid UTF-8 is copied", "\xD0\x94 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "\"\xD0\x94 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\""},
      // Each byte outside a valid sequence becomes U+FFFD.
      {"cp1251 text", "\xC4\xE0\xF2\xE0", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"stray continuation", "a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"cut sequence at the end", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"cut sequence before ASCII", "\xE2\x82z", "\"\xEF\xBF\xBD\xEF\xBF\xBDz\""},
      {"overlong two bytes", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong three bytes", "\xE0\x9F\xBF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"bytes F5 to FF", "\xF5\xFF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out = "x";
    AppendJsonString(out, row.text);
    EXPECT_EQ(out, "x" + row.json);
  }
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() { registry_.SetValue(kKey, "sDecimal", RegValue::String(",")); }

  static RegionalSettings Settings() { return testing::DayMonthYearSettings(); }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  Result Run(std::vector<std::string_view> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, registry_, out, err);
    return {status, out.str(), err.str()};
  }

  ScopedSettings settings_{Settings()};
  platform::FixedClock clock_{{2025, 12, 31, 12, 0, 0, 0}};
  platform::ScopedClock scoped_clock_{clock_};
  MemoryRegistry registry_;
};

TEST_F(CliTest, FieldsFromTheDefaultsAreTodayAndTomorrow) {
  const CalculatorFields fields = FieldsFrom(CliOptions{});
  EXPECT_EQ(fields.MaskEdit2.Text(), "31.12.25");
  EXPECT_EQ(fields.MaskEdit3.Text(), "01.01.26");
  EXPECT_EQ(fields.Edit1, "3");
  EXPECT_EQ(fields.MaskEdit1, "");
  EXPECT_EQ(fields.MaskEdit4, "");
  EXPECT_EQ(fields.RadioGroup1ItemIndex, 0);
  EXPECT_EQ(fields.CheckBox2State, cbChecked);
}

TEST_F(CliTest, DateTextsAreFittedIntoTheDateFields) {
  CliOptions options;
  options.today = "1.6.2025";
  options.maturity = "";
  const CalculatorFields fields = FieldsFrom(options);
  EXPECT_EQ(fields.MaskEdit2.Text(), " 1. 6.25");
  EXPECT_EQ(fields.MaskEdit3.Text(), "  .  .  ");
}

TEST_F(CliTest, PrintsTheFieldTheModeWrote) {
  struct Row {
    std::vector<std::string_view> args;
    std::string out;
  };
  const Row rows[] = {
      {{"--discount", "5", "--maturity", "01.04.26"}, "  21.110\n"},
      {{"--yield", "20", "--maturity", "01.04.26", "--mode", "discount"}, "   4.749\n"},
      {{"--discount", "5", "--yield", "20", "--mode", "date", "--reckoning", "face"},
       "01.04.26\n"},
      {{"--discount", "x", "--mode", "none"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, kExitSuccess);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliTest, FailureGoesToStandardError) {
  const Result result = Run({"--decimals", "x"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "discalc-cli: --decimals: 'x' is not a valid integer value.\n");
}

TEST_F(CliTest, JsonLineAfterARun) {
  const Result result = Run({"--discount", "5.0", "--yield", "1.5", "--maturity", "01.04.26",
                             "--reckoning", "face", "--json"});
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.out,
            "{\"MaskEdit1\": \"5,0\", \"MaskEdit2\": \"31.12.25\", \"MaskEdit3\": \"01.04.26\", "
            "\"MaskEdit4\": \"  20.055\", \"Edit1\": \"3\", \"error\": null}\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(CliTest, JsonLineAfterAFailure) {
  const Result result = Run({"--discount", "\xC4\"\n", "--yield", "1.5", "--json"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out,
            "{\"MaskEdit1\": \"\xEF\xBF\xBD\\\"\\n\", \"MaskEdit2\": \"31.12.25\", "
            "\"MaskEdit3\": \"01.01.26\", \"MaskEdit4\": \"1,5\", \"Edit1\": \"3\", "
            "\"error\": {\"class\": \"EConvertError\", "
            "\"message\": \"'\xEF\xBF\xBD\\\"\\n' is not a valid floating point value\", "
            "\"box\": \"'\xEF\xBF\xBD\\\"\\n' is not a valid floating point value.\", "
            "\"option\": \"--discount\"}}\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(CliTest, JsonNamesTheFailureKind) {
  struct Row {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Row rows[] = {
      {{"--discount", "5", "--maturity", "31.12.25", "--json"},
       "\"error\": {\"class\": \"EZeroDivide\", \"message\": \"Floating point division by zero\", "
       "\"box\": \"Floating point division by zero.\", \"option\": \"--maturity\"}}\n"},
      {{"--discount", "1e400", "--json"},
       "\"error\": {\"class\": \"EOverflow\", \"message\": \"Floating point overflow\", "
       "\"box\": \"Floating point overflow.\", \"option\": \"--discount\"}}\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_THAT(result.out, HasSubstr(row.error));
  }

  registry_.SetValue(kKey, "sDecimal", RegValue::Dword(1));
  const Result result = Run({"--json"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_THAT(result.out, HasSubstr("\"error\": {\"class\": \"ERegistryException\", "
                                    "\"message\": \"Invalid data type for 'sDecimal'\", "
                                    "\"box\": \"Invalid data type for 'sDecimal'\", "
                                    "\"option\": null}}\n"));
}

TEST_F(CliTest, UsageAndHelp) {
  const Result mistake = Run({"--mode", "sideways"});
  EXPECT_EQ(mistake.status, kExitUsage);
  EXPECT_EQ(mistake.out, "");
  EXPECT_EQ(mistake.err,
            "discalc-cli: unknown mode 'sideways' (expected yield, discount, date or none)\n"
            "Try 'discalc-cli --help'.\n");

  for (const std::string_view option : {"--help", "-h"}) {
    const Result help = Run({option});
    EXPECT_EQ(help.status, kExitSuccess);
    EXPECT_THAT(help.out, StartsWith(std::string(UsageText())));
    EXPECT_EQ(help.err, "");
  }
}

TEST_F(CliTest, LongAndOddTextsGiveAClearError) {
  const std::string long_text(1 << 17, '7');
  const std::string bytes = [] {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    return all;
  }();
  struct Row {
    std::string_view option;
    const std::string* text;
    std::string_view mode;  // the mode that reads the option's field first
    std::string message;    // the start of the failure's message, as JSON
  };
  const Row rows[] = {
      // A date field keeps eight characters of any text.
      {"--today", &long_text, "none", "'77.  .  ' is not a valid date"},
      {"--maturity", &long_text, "yield", "'77.  .  ' is not a valid date"},
      {"--today", &bytes, "none", "',-.\xEF\xBF\xBD\xEF\xBF\xBD.  ' is not a valid date"},
      {"--discount", &long_text, "yield", "Format result longer than 4096 characters"},
      {"--yield", &long_text, "discount", "Format result longer than 4096 characters"},
      {"--decimals", &long_text, "none", "Format result longer than 4096 characters"},
      {"--discount", &bytes, "yield", "'\\u0001\\u0002"},
      {"--yield", &bytes, "date", "'\\u0001\\u0002"},
      {"--decimals", &bytes, "none", "'\\u0001\\u0002"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.option) + (row.text == &bytes ? " bytes" : " long"));
    const Result result =
        Run({"--discount", "5", row.option, *row.text, "--mode", row.mode, "--json"});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_THAT(result.out,
                HasSubstr("\"error\": {\"class\": \"EConvertError\", \"message\": \"" +
                          row.message));
  }
}

// The program itself, started with a user registry file in a temporary XDG_CONFIG_HOME.
class CliProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "discalc_cli_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "config" / "discalc");
    WriteRegistryFile(
        "\"sDecimal\"=\",\"\n"
        "\"sShortDate\"=\"dd.MM.yy\"\n"
        "\"sDate\"=\".\"\n");
  }

  void TearDown() override { std::filesystem::remove_all(dir_); }

  void WriteRegistryFile(std::string_view values) {
    std::ofstream file(dir_ / "config" / "discalc" / "user.reg", std::ios::binary);
    file << "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Control Panel\\International]\n"
         << values;
  }

  struct Result {
    int status = -1;
    std::string out;
    std::string err;
  };

  Result Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = DISCALC_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> arg_copies = args;
    for (std::string& arg : arg_copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::string env_config = "XDG_CONFIG_HOME=" + (dir_ / "config").string();
    std::string env_home = "HOME=" + dir_.string();
    std::string env_locale = "LC_ALL=C";
    char* envp[] = {env_config.data(), env_home.data(), env_locale.data(), nullptr};

    const std::string out_path = (dir_ / "out").string();
    const std::string err_path = (dir_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    Result result;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return result;
    int wait_status = 0;
    EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    EXPECT_TRUE(WIFEXITED(wait_status));
    result.status = WEXITSTATUS(wait_status);
    result.out = ReadFile(out_path);
    result.err = ReadFile(err_path);
    return result;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

TEST_F(CliProgramTest, WorkedExamplesAsJson) {
  struct Row {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<std::string> dates = {"--today", "01.01.25", "--maturity", "02.04.25"};
  const auto with_dates = [&dates](std::vector<std::string> args) {
    args.insert(args.begin(), dates.begin(), dates.end());
    args.push_back("--json");
    return args;
  };
  const auto line = [](std::string_view discount, std::string_view maturity,
                       std::string_view yield) {
    return "{\"MaskEdit1\": \"" + std::string(discount) + "\", \"MaskEdit2\": \"01.01.25\", " +
           "\"MaskEdit3\": \"" + std::string(maturity) + "\", \"MaskEdit4\": \"" +
           std::string(yield) + "\", \"Edit1\": \"3\", \"error\": null}\n";
  };
  const Row rows[] = {
      {with_dates({"--discount", "5", "--reckoning", "face"}), line("5", "02.04.25", "  20.055")},
      {with_dates({"--discount", "5"}), line("5", "02.04.25", "  21.110")},
      {with_dates({"--yield", "20", "--mode", "discount", "--reckoning", "face"}),
       line("   4.986", "02.04.25", "20")},
      {with_dates({"--yield", "20", "--mode", "discount"}), line("   4.749", "02.04.25", "20")},
      {with_dates({"--discount", "5", "--yield", "20", "--mode", "date", "--reckoning", "face"}),
       line("5", "02.04.25", "20")},
      {with_dates({"--discount", "5", "--yield", "20", "--mode", "date"}),
       line("5", "07.04.25", "20")},
      // The result texts read back, normalised to the decimal separator first.
      {with_dates({"--yield", "  20.055", "--mode", "discount", "--reckoning", "face"}),
       line("   5.000", "02.04.25", "  20,055")},
      {with_dates({"--yield", "  21.110", "--mode", "discount"}),
       line("   5.000", "02.04.25", "  21,110")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = Run(row.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, row.line);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliProgramTest, PlainOutputAndFailures) {
  Result result = Run({"--today", "01.01.25", "--maturity", "02.04.25", "--discount", "5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "  21.110\n");

  result = Run({"--mode", "none"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");

  result = Run({"--today", "32.01.25"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "discalc-cli: --today: '32.01.25' is not a valid date.\n");
}

TEST_F(CliProgramTest, ReadsTheRegistryFileAtEachRun) {
  // The file's "." is both the calculator's separator and the one that numbers are read with.
  WriteRegistryFile(
      "\"sDecimal\"=\".\"\n"
      "\"sShortDate\"=\"dd.MM.yy\"\n"
      "\"sDate\"=\".\"\n");
  Result result = Run({"--today", "01.01.25", "--maturity", "02.04.25", "--discount", "5,0",
                       "--reckoning", "face", "--json"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith("{\"MaskEdit1\": \"5.0\", "));
  EXPECT_THAT(result.out, HasSubstr("\"MaskEdit4\": \"  20.055\""));

  // A value of another type is left out of the regional settings, but stops the calculation.

  WriteRegistryFile("\"sDecimal\"=dword:0000002c\n");
  result = Run({"--json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("\"class\": \"ERegistryException\", "
                                    "\"message\": \"Invalid data type for 'sDecimal'\""));
}

TEST_F(CliProgramTest, UsageAndHelp) {
  Result result = Run({"--bogus"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "discalc-cli: unknown option '--bogus'\nTry 'discalc-cli --help'.\n");

  result = Run({"--discount"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "discalc-cli: option '--discount' needs a value\nTry 'discalc-cli --help'.\n");

  result = Run({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith(std::string(UsageText())));
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace discalc::cli
