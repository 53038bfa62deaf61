// SPDX-License-Identifier: MIT

#include "cli/help_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_codes.h"
#include "cli_fixture.h"

namespace discalc::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST_F(CliTest, VersionAndHelpSettings) {
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, kExitSuccess);
  EXPECT_THAT(version.out, StartsWith("discalc-cli "));

  const Result help = Run({"--date-format", "yyyy-MM-dd", "--date-separator", "-", "--help"});
  EXPECT_THAT(help.out,
              HasSubstr("  short date format  'yyyy-MM-dd', from the option "
                        "--date-format\n"
                        "  date separator     '-', from the option --date-separator\n"
                        "  decimal separator  ',', from the regional settings in force\n"));
  EXPECT_THAT(help.out,
              HasSubstr("  discalc-cli --today 25-01-01 --maturity 25-04-02 --discount 5,25\n"));
  // Every exit status that the program gives is told, the input's and the output's faults too.
  EXPECT_THAT(help.out, HasSubstr("3 when a batch's input cannot\nbe read to its end"));
  EXPECT_THAT(help.out, HasSubstr("4\nwhen the output cannot be written."));
}

}  // namespace
}  // namespace discalc::cli
