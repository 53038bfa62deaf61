// SPDX-License-Identifier: MIT

#include "platform/locale_items.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "support/test_support.h"

#ifndef DISCALC_TEST_LOCPATH
#error "DISCALC_TEST_LOCPATH names the folder of the generated test locales (tests/CMakeLists.txt)"
#endif

namespace discalc::platform {
namespace {

// Puts an environment variable back as it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(saved_ ? saved_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(const char* value) {
    if (value == nullptr) {
      unsetenv(name_);
    } else {
      setenv(name_, value, 1);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The generated locales of the build tree; a locale that is missing there fails the test loudly.
class LocaleTest : public ::testing::Test {
 protected:
  LocaleItems Load(const std::string& name) {
    std::optional<LocaleItems> items = ReadLocaleItems(name);
    if (!items) {
      ADD_FAILURE()
          << "the locale " << name << " cannot be loaded; it should have been generated into "
          << DISCALC_TEST_LOCPATH << " (see localedef.log there; localedef and the locale "
          << "sources come with Debian's \"locales\" package, which scripts/test installs)";
      return LocaleItems{};
    }
    return *items;
  }

  ScopedEnv locpath_{"LOCPATH", DISCALC_TEST_LOCPATH};
};

TEST(TranslateDateFormat, TurnsStrftimeConversionsIntoPictureTokens) {
  struct Row {
    const char* format;
    const char* separator;
    const char* picture;
  };
  const Row rows[] = {
      {"%d.%m.%Y", ".", "dd.MM.yyyy"},
      {"%m/%d/%y", "/", "MM/dd/yy"},
      {"%Y-%m-%d", "-", "yyyy-MM-dd"},
      {"%D", "/", "MM/dd/yy"},    // expanded as %m/%d/%y
      {"%F", "-", "yyyy-MM-dd"},  // expanded as %Y-%m-%d
      {"%e %b %Y", " ", "d MMM yyyy"},
      {"%a %h %A %B", " ", "ddd MMM dddd MMMM"},
      {"%-d.%-m.%Y", ".", "d.M.yyyy"},           // GNU "no padding"
      {"%_d.%_m.%Y", ".", "d.M.yyyy"},           // space padding has no token: unpadded
      {"%0d.%^b.%10Y", ".", "dd.MMM.yyyy"},      // other flags and widths are dropped
      {"%Ey.%Od", ".", "yy.dd"},                 // the E and O modifiers are dropped
      {"%Y年%m月%d日", "年", "yyyy年MM月dd日"},  // non-ASCII text is copied as it stands
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(TranslateDateFormat(row.format, row.separator), row.picture);
  }
}

TEST(TranslateDateFormat, QuotesTextThatThePictureWouldReadAsTokens) {
  struct Row {
    const char* format;
    const char* separator;
    const char* picture;
  };
  const Row rows[] = {
      {"%d de %B de %Y", " ", "dd \"de\" MMMM \"de\" yyyy"},
      {"%Y. %m. %d.", ".", "yyyy. MM. dd."},
      {"%d.%m/%Y", ".", "dd.MM\"/\"yyyy"},  // "/" would print the date separator "."
      {"%m/%d/%Y", "/", "MM/dd/yyyy"},      // and is the separator here
      {"%d:%m", ":", "dd\":\"MM"},          // ":" is the time separator of the picture
      {"it's %d", " ", "\"it\"\"'\"\"s\" dd"},
      {"say \"%d\"", " ", "\"say\" '\"'dd'\"'"},
      {"%j/%y", "/", "\"%j\"/yy"},  // no token for the day of the year: kept as text
      {"%C%y", "", "\"%C\"yy"},
      {"100%% %d%n%t", " ", "100% dd\n\t"},
      {"%d%", "", "dd%"},  // a "%" at the end stands for itself
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(TranslateDateFormat(row.format, row.separator), row.picture);
  }
}

TEST(DateSeparatorOf, TakesTheFirstCharacterBetweenTwoFields) {
  struct Row {
    const char* format;
    const char* separator;
  };
  const Row rows[] = {
      {"%d.%m.%Y", "."},
      {"%m/%d/%y", "/"},
      {"%Y-%m-%d", "-"},
      {"%D", "/"},
      {"%F", "-"},
      {"%d. %m. %Y", "."},  // the first character of ". "
      {"%Y. %m. %d.", "."},
      {"%d %m %Y", " "},       // blanks alone: the blank
      {"%Y年%m月%d日", "年"},  // a whole UTF-8 character
      {"(%d|%m|%Y)", "|"},     // text before the first field does not count
      {"%Y%m%d", ""},          // no text between fields
      {"%d", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(DateSeparatorOf(row.format), row.separator);
  }
}

TEST(DateTimeFormatDatePart, DropsTheTimeOfDayWithItsText) {
  struct Row {
    const char* date_time;
    const char* date;
    const char* part;
  };
  const Row rows[] = {
      {"%a %b %e %H:%M:%S %Y", "", "%a %b %e %Y"},  // C
      {"%a %d %b %Y %r %Z", "", "%a %d %b %Y"},     // en_US
      {"%a %d %b %Y %T", "", "%a %d %b %Y"},        // ru_RU
      {"%a %e %b %Y %H:%M:%S", "", "%a %e %b %Y"},  // sv_SE
      {"%H:%M %d.%m.%Y", "", "%d.%m.%Y"},
      {"%Y年%m月%d日 %H時%M分%S秒", "", "%Y年%m月%d日"},  // the unit after each time field goes too
      {"%x %X", "%d.%m.%Y", "%d.%m.%Y"},                  // %x stands for the date format
      {"%H:%M:%S", "", ""},                               // nothing of a date remains
      {"", "", ""},
      {"%d%% %H %Y", "", "%d%% %Y"},  // a literal "%" is written back as "%%"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.date_time);
    EXPECT_EQ(DateTimeFormatDatePart(row.date_time, row.date), row.part);
  }
}

struct LocaleRow {
  const char* name;
  const char* codeset;
  const char* decimal_point;
  const char* short_date_format;
  const char* date_separator;
  const char* long_date_format;
  const char* short_month_1;
  const char* short_month_5;
  const char* long_month_1;
  const char* long_month_5;
  const char* short_day_1;  // Sunday
  const char* long_day_1;
  const char* long_day_7;  // Saturday
};

TEST_F(LocaleTest, RealLocalesGiveTheirItemsInThePictureLanguage) {
  const LocaleRow rows[] = {
      {"C", "ANSI_X3.4-1968", ".", "MM/dd/yy", "/", "ddd MMM d yyyy", "Jan", "May", "January",
       "May", "Sun", "Sunday", "Saturday"},
      {"en_US.UTF-8", "UTF-8", ".", "MM/dd/yyyy", "/", "ddd dd MMM yyyy", "Jan", "May", "January",
       "May", "Sun", "Sunday", "Saturday"},
      // The long month names are the nominative ALTMON forms ("Январь", "Май"), not the genitive
      // "января", "мая" of MON; the short ones are ABMON as it stands ("мая").
      {"ru_RU.UTF-8", "UTF-8", ",", "dd.MM.yyyy", ".", "ddd dd MMM yyyy", "янв", "мая", "Январь",
       "Май", "Вс", "Воскресенье", "Суббота"},
      {"de_DE.UTF-8", "UTF-8", ",", "dd.MM.yyyy", ".", "ddd dd MMM yyyy", "Jan", "Mai", "Januar",
       "Mai", "So", "Sonntag", "Samstag"},
      {"sv_SE.UTF-8", "UTF-8", ",", "yyyy-MM-dd", "-", "ddd d MMM yyyy", "jan", "maj", "januari",
       "maj", "sön", "söndag", "lördag"},
  };
  for (const LocaleRow& row : rows) {
    SCOPED_TRACE(row.name);
    const LocaleItems items = Load(row.name);
    EXPECT_EQ(items.codeset, row.codeset);
    EXPECT_EQ(items.locale_codeset, row.codeset);
    EXPECT_EQ(items.unconverted, "");
    EXPECT_EQ(items.decimal_point, row.decimal_point);
    EXPECT_EQ(items.short_date_format, row.short_date_format);
    EXPECT_EQ(items.date_separator, row.date_separator);
    EXPECT_EQ(items.long_date_format, row.long_date_format);
    EXPECT_EQ(items.short_month_names[0], row.short_month_1);
    EXPECT_EQ(items.short_month_names[4], row.short_month_5);
    EXPECT_EQ(items.long_month_names[0], row.long_month_1);
    EXPECT_EQ(items.long_month_names[4], row.long_month_5);
    EXPECT_EQ(items.short_day_names[0], row.short_day_1);
    EXPECT_EQ(items.long_day_names[0], row.long_day_1);
    EXPECT_EQ(items.long_day_names[6], row.long_day_7);
  }
}

TEST_F(LocaleTest, RussianNamesAreCompleteAndInOrder) {
  const LocaleItems items = Load("ru_RU.UTF-8");
  const std::array<std::string, 12> months = {"Январь",   "Февраль", "Март",   "Апрель",
                                              "Май",      "Июнь",    "Июль",   "Август",
                                              "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const std::array<std::string, 7> days = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  EXPECT_EQ(items.long_month_names, months);
  EXPECT_EQ(items.short_day_names, days);
}

TEST_F(LocaleTest, AnUnknownLocaleIsNotRead) {
  // Names that no machine can have: the C library refuses a name with a "/" that is not its
  // first character, one longer than 255 characters and one that climbs out of its folder; and a
  // path into the generated locales' folder, which holds no such locale.
  const std::string names[] = {
      "no/such_locale",
      std::string(256, 'x'),
      "../ru_RU.UTF-8",
      std::string(DISCALC_TEST_LOCPATH) + "/absent.UTF-8",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadLocaleItems(name), std::nullopt);
  }
}

TEST_F(LocaleTest, TextsOfAnotherCodesetAreReadAsUtf8) {
  struct Row {
    const char* name;
    const char* utf8_name;  // the same locale in UTF-8
    const char* codeset;    // the locale's own
  };
  const Row rows[] = {
      {"ru_RU.KOI8-R", "ru_RU.UTF-8", "KOI8-R"},
      {"de_DE.ISO-8859-1", "de_DE.UTF-8", "ISO-8859-1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LocaleItems items = Load(row.name);
    EXPECT_EQ(items.codeset, "UTF-8");
    EXPECT_EQ(items.locale_codeset, row.codeset);
    EXPECT_EQ(items.unconverted, "");
    // Every text as the UTF-8 locale gives it: "Январь", "März", "Воскресенье".
    items.locale_codeset = "UTF-8";
    EXPECT_EQ(items, Load(row.utf8_name));
  }
  EXPECT_EQ(Load("ru_RU.KOI8-R").long_month_names[0], "Январь");
  EXPECT_EQ(Load("de_DE.ISO-8859-1").short_month_names[2], "Mär");
}

TEST_F(LocaleTest, TheEnvironmentsLocaleIsCachedUntilRenewed) {
  ScopedEnv lc_all("LC_ALL", "ru_RU.UTF-8");
  EXPECT_EQ(RenewEnvironmentLocaleItems()->decimal_point, ",");
  EXPECT_EQ(EnvironmentLocaleItems()->short_date_format, "dd.MM.yyyy");

  lc_all.Set("sv_SE.UTF-8");
  EXPECT_EQ(EnvironmentLocaleItems()->short_date_format, "dd.MM.yyyy")
      << "read again without renewal";
  EXPECT_EQ(RenewEnvironmentLocaleItems()->short_date_format, "yyyy-MM-dd");
  EXPECT_EQ(EnvironmentLocaleItems()->short_date_format, "yyyy-MM-dd");

  lc_all.Set(nullptr);
  RenewEnvironmentLocaleItems();
}

TEST_F(LocaleTest, EachCategoryOfTheEnvironmentCounts) {
  ScopedEnv lc_all("LC_ALL", nullptr);
  ScopedEnv lang("LANG", "en_US.UTF-8");
  ScopedEnv numeric("LC_NUMERIC", "de_DE.UTF-8");
  ScopedEnv time("LC_TIME", "ru_RU.UTF-8");
  const std::shared_ptr<const LocaleItems> items = RenewEnvironmentLocaleItems();
  EXPECT_EQ(items->decimal_point, ",");
  EXPECT_EQ(items->short_date_format, "dd.MM.yyyy");
  EXPECT_EQ(items->long_month_names[0], "Январь");
  EXPECT_EQ(items->codeset, "UTF-8");
  numeric.Set(nullptr);
  time.Set(nullptr);
  EXPECT_EQ(RenewEnvironmentLocaleItems()->decimal_point, ".");
}

TEST_F(LocaleTest, AnEnvironmentLocaleThatCannotBeLoadedGivesTheCLocale) {
  // As setlocale(LC_ALL, "") would fail and leave the process in "C".
  ScopedEnv lc_all("LC_ALL", "no/such_locale");  // a name no machine can have
  EXPECT_EQ(*RenewEnvironmentLocaleItems(), Load("C"));
  lc_all.Set(nullptr);
  RenewEnvironmentLocaleItems();
}

}  // namespace
}  // namespace discalc::platform
