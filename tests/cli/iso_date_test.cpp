// SPDX-License-Identifier: MIT

#include "cli/iso_date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_codes.h"
#include "cli_fixture.h"
#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/failures.h"
#include "convert/regional_settings.h"

namespace discalc::cli {
namespace {

using ::testing::StartsWith;

TEST_F(CliTest, IsoDatesBecomeFieldTexts) {
  struct Row {
    std::string_view format;
    char separator;
    std::string_view iso;
    std::string field;
  };
  const Row rows[] = {
      {"dd.MM.yy", '.', "2025-04-02", "02.04.25"}, {"dd.MM.yyyy", '.', "2025-04-02", "02.04.25"},
      {"M/d/yy", '/', "2025-04-02", "04/02/25"},   {"yyyy-MM-dd", '-', "2025-12-31", "25-12-31"},
      {"d.M.yyyy", '.', "2000-01-09", "09.01.00"},  // the first year of the century
      {"dd.MM.yy", '.', "2099-12-31", "31.12.99"},  // and its last day
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.format) + " " + std::string(row.iso));
    RegionalSettings settings = Settings();
    settings.short_date_format = row.format;
    settings.date_separator = row.separator;
    const ScopedSettings scoped(settings);
    EXPECT_EQ(IsoDateFieldText("--today", row.iso), row.field);
  }

  struct Bad {
    std::string_view iso;
    std::string message;
  };
  const Bad bad[] = {
      {"2025-13-01", "'2025-13-01' is not a valid date"},
      {"2025-00-10", "'2025-00-10' is not a valid date"},
      {"2100-01-01",
       "'2100-01-01' lies outside 2000 to 2099, the years that the date field's two-digit year "
       "stands for"},
      {"1999-12-31",
       "'1999-12-31' lies outside 2000 to 2099, the years that the date field's two-digit year "
       "stands for"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.iso);
    EXPECT_THAT([&] { IsoDateFieldText("--maturity", row.iso); },
                testing::Fails<EConvertError>(row.message));
  }

  // A separator that is a digit cannot stand between the field's numbers.
  RegionalSettings settings = Settings();
  settings.date_separator = '1';
  const ScopedSettings scoped(settings);
  EXPECT_THAT([] { IsoDateFieldText("--today", "2025-04-02"); },
              testing::Fails<EConvertError>("'2025-04-02' cannot be written in the date format "
                                            "'dd.MM.yy' with the date separator '1'"));

  // Only the exact form is ISO: other texts go into the field as they stand.
  for (const std::string_view text : {"2025-4-02", "2025-04-02 ", "20250402", "2025/04/02"}) {
    EXPECT_FALSE(IsIsoDate(text)) << text;
  }
}

// SetIsoDate gives the date without reading the field back: under every separator, the field it
// fills shows IsoDateFieldText's text (or is left alone where that refuses the date), and a date
// it gives is the one that the field's text reads as.
TEST_F(CliTest, SetIsoDateGivesTheDateTheFieldReadsAs) {
  const std::string_view formats[] = {"dd.MM.yy",    "M/d/yyyy", "yyyy-MM-dd",
                                      "gg dd.MM.yy", "",         "ddd d MMMM yyyy"};
  const std::string_view dates[] = {"2025-04-02", "2000-01-01", "2099-12-31",
                                    "2024-02-29", "2010-10-10", "2011-11-11"};
  for (const std::string_view format : formats) {
    for (int byte = 0; byte < 256; ++byte) {
      const char separator = static_cast<char>(byte);
      RegionalSettings settings = Settings();
      settings.short_date_format = format;
      settings.date_separator = separator;
      const ScopedSettings scoped(settings);
      for (const std::string_view iso : dates) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(byte) + " " + std::string(iso));
        std::string text;
        std::string refusal;
        try {
          text = IsoDateFieldText("--today", iso);
        } catch (const EConvertError& failure) {
          refusal = failure.Message();
        }
        DateField field;
        std::optional<DateValue> date;
        try {
          date = SetIsoDate(field, "--today", iso, 2025);
          EXPECT_EQ(field.Text(), text);
        } catch (const EConvertError& failure) {
          EXPECT_EQ(failure.Message(), refusal);
          EXPECT_EQ(field.Text(), DateField().Text());
          continue;
        }
        EXPECT_EQ(refusal, "");
        // Only a digit or a blank leaves the date to be read.
        EXPECT_EQ(date.has_value(), byte != ' ' && (byte < '0' || byte > '9'));
        if (!date) continue;
        DateValue read = 0;
        ASSERT_TRUE(TryParseDateText(field.Text(), settings, 2025, read));
        EXPECT_EQ(*date, read);
      }
    }
  }
}

// The texts kept for a batch's rows follow the settings and the clock's century: the same date
// turned again after a change is turned under the new ones.
TEST_F(CliTest, IsoDatesTurnedAgainFollowTheSettingsAndTheCentury) {
  EXPECT_EQ(IsoDateFieldText("--today", "2025-04-02"), "02.04.25");
  EXPECT_EQ(IsoDateFieldText("--maturity", "2025-04-02"), "02.04.25");
  {
    RegionalSettings settings = Settings();
    settings.short_date_format = "M/d/yy";
    settings.date_separator = '/';
    const ScopedSettings scoped(settings);
    EXPECT_EQ(IsoDateFieldText("--today", "2025-04-02"), "04/02/25");
    settings.date_separator = '-';
    const ScopedSettings dashes(settings);
    EXPECT_EQ(IsoDateFieldText("--today", "2025-04-02"), "04-02-25");
  }
  EXPECT_EQ(IsoDateFieldText("--today", "2025-04-02"), "02.04.25");
  const platform::FixedClock next_century({2101, 1, 1, 12, 0, 0, 0});
  const platform::ScopedClock scoped_clock(next_century);
  EXPECT_THAT([] { IsoDateFieldText("--maturity", "2025-04-02"); },
              testing::Fails<EConvertError>("'2025-04-02' lies outside 2100 to 2199, the years "
                                            "that the date field's two-digit year stands for"));
}

// The date fields kept for rows that repeat their dates follow the settings: the same dates run
// again under another format fill the fields in that format, and a field text that reads one way
// under one format reads another way under the next.
TEST_F(CliTest, RepeatedDatesFollowTheSettings) {
  const std::vector<std::string_view> iso = {"--today",    "2025-01-01", "--maturity", "2025-04-02",
                                             "--discount", "5",          "--format",   "json"};
  for (int run = 0; run < 3; ++run) {
    EXPECT_THAT(Run(iso).out, ::testing::HasSubstr("\"MaskEdit2\": \"01.01.25\", \"MaskEdit3\": "
                                                   "\"02.04.25\""));
  }
  std::vector<std::string_view> us = iso;
  us.insert(us.end(), {"--date-format", "M/d/yy", "--date-separator", "/"});
  EXPECT_THAT(Run(us).out,
              ::testing::HasSubstr("\"MaskEdit2\": \"01/01/25\", \"MaskEdit3\": \"04/02/25\""));
  const std::vector<std::string_view> texts = {"--today",  "01.02.25",   "--maturity",
                                               "01.03.25", "--discount", "5"};
  EXPECT_EQ(Run(texts).out, "  68.609\n");  // 1 February to 1 March: 28 days
  EXPECT_EQ(Run(texts).out, "  68.609\n");
  std::vector<std::string_view> month_first = texts;
  month_first.insert(month_first.end(), {"--date-format", "MM.dd.yy"});
  EXPECT_EQ(Run(month_first).out, "1921.053\n");  // 2 January to 3 January: 1 day
}

TEST_F(CliTest, IsoDatesRunTheWorkedExample) {
  const Result result =
      Run({"--today", "2025-01-01", "--maturity=2025-04-02", "--discount", "5", "--json"});
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_THAT(result.out, StartsWith("{\"MaskEdit1\": \"5\", \"MaskEdit2\": \"01.01.25\", "
                                     "\"MaskEdit3\": \"02.04.25\", \"MaskEdit4\": \"  21.110\""));
}

}  // namespace
}  // namespace discalc::cli
