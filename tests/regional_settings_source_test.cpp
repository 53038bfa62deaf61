// SPDX-License-Identifier: MIT

#include "convert/regional_settings_source.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/locale_items.h"
#include "platform/registry.h"
#include "platform/user_registry_file.h"
#include "support/test_support.h"

#ifndef DISCALC_TEST_LOCPATH
#error "DISCALC_TEST_LOCPATH names the folder of the generated test locales (tests/CMakeLists.txt)"
#endif

namespace discalc {
namespace {

namespace fs = std::filesystem;
using platform::kInternationalKey;
using platform::LocaleItems;
using platform::MemoryRegistry;
using platform::RegValue;

void SetEnv(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

// Points LOCPATH at the generated locales and puts the environment and the settings back after.
class RegionalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LOCPATH", "LC_ALL", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    SetEnv("LOCPATH", DISCALC_TEST_LOCPATH);
    std::string pattern = (fs::temp_directory_path() / "discalc-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    SetEnv("XDG_CONFIG_HOME", root_.c_str());
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    for (const auto& [name, value] : saved_) SetEnv(name, value ? value->c_str() : nullptr);
    platform::RenewEnvironmentLocaleItems();
  }

  LocaleItems Locale(const std::string& name) {
    std::optional<LocaleItems> items = platform::ReadLocaleItems(name);
    if (!items) {
      ADD_FAILURE() << "the locale " << name
                    << " cannot be loaded; it should have been generated into "
                    << DISCALC_TEST_LOCPATH << " (see localedef.log there)";
      return LocaleItems{};
    }
    return *items;
  }

  // Selects the environment's locale, failing loudly when it was not generated.
  void UseLocale(const char* name) {
    Locale(name);
    SetEnv("LC_ALL", name);
  }

  void WriteFile(std::string_view lines) {
    const fs::path path = platform::UserRegistryFilePath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control "
           "Panel\\International]\n"
        << lines;
  }

  ScopedSettings restore_{CurrentSettings()};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::string root_;
};

TEST_F(RegionalSettingsTest, EachLocaleGivesItsSettings) {
  struct Row {
    const char* locale;
    char decimal;
    const char* short_format;
    char date_separator;
    const char* long_format;
    const char* long_month_1;
    const char* short_day_1;
  };
  const Row rows[] = {
      {"C", '.', "MM/dd/yy", '/', "ddd MMM d yyyy", "January", "Sun"},
      {"en_US.UTF-8", '.', "MM/dd/yyyy", '/', "ddd dd MMM yyyy", "January", "Sun"},
      {"ru_RU.UTF-8", ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy", "Январь", "Вс"},
      {"de_DE.UTF-8", ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy", "Januar", "So"},
      {"sv_SE.UTF-8", ',', "yyyy-MM-dd", '-', "ddd d MMM yyyy", "januari", "sön"},
      // The window works in UTF-8: a locale of another codeset gives its names in UTF-8 too.
      {"ru_RU.KOI8-R", ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy", "Январь", "Вс"},
      {"de_DE.ISO-8859-1", ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy", "Januar", "So"},
  };
  const MemoryRegistry no_key;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    std::string notes;
    const RegionalSettings settings = SettingsFrom(Locale(row.locale), no_key, &notes);
    EXPECT_EQ(notes, "");
    EXPECT_EQ(settings.decimal_separator, row.decimal);
    EXPECT_EQ(settings.short_date_format, row.short_format);
    EXPECT_EQ(settings.date_separator, row.date_separator);
    EXPECT_EQ(settings.long_date_format, row.long_format);
    EXPECT_EQ(settings.long_month_names[0], row.long_month_1);
    EXPECT_EQ(settings.short_day_names[0], row.short_day_1);
  }
}

TEST_F(RegionalSettingsTest, LocalesWhoseSeparatorsOrFormatsTheFieldsCannotHoldAreTold) {
  // Each of these once put broken bytes or unreadable dates into the fields: a separator of
  // several bytes or a blank gives way to the default, with one line that says so, and a short
  // date format that the field cannot hold is told of too (the dates written into the fields
  // then take the numeric format of the same order: usable_settings.h).
  struct Row {
    const char* locale;
    char decimal;
    char date_separator;
    const char* notes;
  };
  const Row rows[] = {
      {"lv_LV.UTF-8", ',', '.',
       "the short date format 'yyyy.MM.dd.' gives dates that the date field cannot hold; the "
       "dates the program writes into the fields are written as 'yyyy/MM/dd'"},
      {"ja_JP.UTF-8", '.', '/',
       "the date separator '年' is more than one byte; '/' is used\nthe short date format "
       "'yyyy年MM月dd日' gives dates that the date field cannot hold; the dates the program "
       "writes into the fields are written as 'yyyy/MM/dd'"},
      {"ps_AF.UTF-8", '.', '/',
       "the decimal separator '٫' is more than one byte; '.' is used\nthe date separator 'د' is "
       "more than one byte; '/' is used\nthe short date format 'د yyyy د MMMM d' gives dates "
       "that the date field cannot hold; the dates the program writes into the fields are "
       "written as 'yyyy/MM/dd'"},
      {"ar_SA.UTF-8", '.', '/',
       "the date separator ' ' cannot be used (a digit, a blank or a control character); '/' is "
       "used\nthe short date format 'dddd d MMMM yyyy' gives dates that the date field cannot "
       "hold; the dates the program writes into the fields are written as 'dd/MM/yyyy'"},
      {"ru_RU.UTF-8", ',', '.', ""},
  };
  const MemoryRegistry no_key;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    std::string notes;
    const RegionalSettings settings = SettingsFrom(Locale(row.locale), no_key, &notes);
    EXPECT_EQ(settings.decimal_separator, row.decimal);
    EXPECT_EQ(settings.date_separator, row.date_separator);
    EXPECT_EQ(notes, row.notes);
  }
  for (const char* name : {"ko_KR.UTF-8", "zh_CN.UTF-8", "my_MM.UTF-8"}) {
    SCOPED_TRACE(name);
    std::string notes;
    const RegionalSettings settings = SettingsFrom(Locale(name), no_key, &notes);
    EXPECT_EQ(settings.date_separator, '/');
    EXPECT_NE(notes, "");
  }
}

TEST_F(RegionalSettingsTest, SeparatorsThatCannotWorkGiveWayToTheLocalesOrTheDefault) {
  const LocaleItems russian = Locale("ru_RU.UTF-8");
  struct Row {
    const char* name;
    const char* value;
    char decimal;
    char date_separator;
  };
  const Row rows[] = {
      {"sDecimal", "5", ',', '.'},  // read as a digit: "5.5" would be 555
      {"sDecimal", "e", ',', '.'},
      {"sDecimal", "+", ',', '.'},
      {"sDecimal", "-", ',', '.'},
      {"sDecimal", " ", ',', '.'},
      {"sDecimal", "\t", ',', '.'},
      {"sDecimal", "\xD9", ',', '.'},  // one byte of a UTF-8 character
      {"sDate", "1", ',', '/'},
      {"sDate", " ", ',', '/'},
      {"sDate", "\x1B", ',', '/'},
      {"sDecimal", ";", ';', '.'},  // usable ones stay
      {"sDate", "-", ',', '-'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.value);
    MemoryRegistry registry;
    registry.SetValue(kInternationalKey, row.name, RegValue::String(row.value));
    std::string notes;
    const RegionalSettings settings = SettingsFrom(russian, registry, &notes);
    EXPECT_EQ(settings.decimal_separator, row.decimal);
    EXPECT_EQ(settings.date_separator, row.date_separator);
    EXPECT_EQ(notes.find("cannot be used") != std::string::npos,
              row.decimal != ';' && row.date_separator != '-');
  }
}

TEST_F(RegionalSettingsTest, StringValuesOfTheRegistryOverrideTheLocale) {
  const LocaleItems russian = Locale("ru_RU.UTF-8");
  RegValue unreadable = RegValue::String(".");
  unreadable.readable = false;
  struct Row {
    const char* label;
    const char* name;
    RegValue value;
    char decimal;
    const char* short_format;
    char date_separator;
    const char* long_format;
  };
  const std::string longest(255, 'd');
  const Row rows[] = {
      {"nothing set", "unrelated", RegValue::String("x"), ',', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"decimal", "sDecimal", RegValue::String("."), '.', "dd.MM.yyyy", '.', "ddd dd MMM yyyy"},
      {"decimal, name in another case", "SDECIMAL", RegValue::String("."), '.', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"decimal, expandable string", "sDecimal", RegValue::ExpandString("'"), '\'', "dd.MM.yyyy",
       '.', "ddd dd MMM yyyy"},
      {"short date", "sShortDate", RegValue::String("dd.MM.yy"), ',', "dd.MM.yy", '.',
       "ddd dd MMM yyyy"},
      {"date separator", "sDate", RegValue::String("-"), ',', "dd.MM.yyyy", '-', "ddd dd MMM yyyy"},
      {"long date", "sLongDate", RegValue::String("d MMMM yyyy"), ',', "dd.MM.yyyy", '.',
       "d MMMM yyyy"},
      // Not strings: ignored, the locale's item counts.
      {"dword", "sDecimal", RegValue::Dword('.'), ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy"},
      {"binary", "sDate", RegValue{platform::kRegBinary, "-", true}, ',', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"multi-string", "sShortDate",
       RegValue{platform::kRegMultiSz, std::string("yy\0\0", 4), true}, ',', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"unreadable string", "sDecimal", unreadable, ',', "dd.MM.yyyy", '.', "ddd dd MMM yyyy"},
      // One character or the default.
      {"decimal of two characters", "sDecimal", RegValue::String(".."), '.', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"decimal of two bytes", "sDecimal", RegValue::String("\xD9\xAB"), '.', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},  // U+066B, the Arabic decimal separator
      {"empty decimal", "sDecimal", RegValue::String(""), '.', "dd.MM.yyyy", '.',
       "ddd dd MMM yyyy"},
      {"date separator of three bytes", "sDate", RegValue::String("年"), ',', "dd.MM.yyyy", '/',
       "ddd dd MMM yyyy"},
      {"empty date separator", "sDate", RegValue::String(""), ',', "dd.MM.yyyy", '/',
       "ddd dd MMM yyyy"},
      // The text up to its first NUL.
      {"NUL inside", "sDecimal", RegValue{platform::kRegSz, std::string("'\0x", 3), true}, '\'',
       "dd.MM.yyyy", '.', "ddd dd MMM yyyy"},
      {"no NUL at all", "sDate", RegValue{platform::kRegSz, "-", true}, ',', "dd.MM.yyyy", '-',
       "ddd dd MMM yyyy"},
      {"NUL first", "sShortDate", RegValue{platform::kRegSz, std::string("\0dd", 3), true}, ',', "",
       '.', "ddd dd MMM yyyy"},
      // An empty format is a format (the date conversions write "c" for it); too long is none.
      {"empty short date", "sShortDate", RegValue::String(""), ',', "", '.', "ddd dd MMM yyyy"},
      {"longest short date", "sShortDate", RegValue::String(longest), ',', longest.c_str(), '.',
       "ddd dd MMM yyyy"},
      {"too long a short date", "sShortDate", RegValue::String(longest + "d"), ',', "m/d/yy", '.',
       "ddd dd MMM yyyy"},
      {"too long a long date", "sLongDate", RegValue::String(longest + "d"), ',', "dd.MM.yyyy", '.',
       "mmmm d, yyyy"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    MemoryRegistry registry;
    registry.SetValue(kInternationalKey, row.name, row.value);
    const RegionalSettings settings = SettingsFrom(russian, registry);
    EXPECT_EQ(settings.decimal_separator, row.decimal);
    EXPECT_EQ(settings.short_date_format, row.short_format);
    EXPECT_EQ(settings.date_separator, row.date_separator);
    EXPECT_EQ(settings.long_date_format, row.long_format);
    EXPECT_EQ(settings.long_month_names[0], "Январь") << "the registry holds no names";
  }
}

TEST_F(RegionalSettingsTest, ItemsTheLocaleLacksTakeTheDefaults) {
  // A locale that gives nothing at all gives the defaults throughout.
  const MemoryRegistry no_key;
  EXPECT_EQ(SettingsFrom(LocaleItems{}, no_key), RegionalSettings{});

  LocaleItems items = Locale("ru_RU.UTF-8");
  items.decimal_point = "\xD9\xAB";  // a two-byte separator does not fit one character
  items.date_separator = "年";
  items.long_month_names[4] = "";
  items.short_day_names[6] = "";
  const RegionalSettings settings = SettingsFrom(items, no_key);
  EXPECT_EQ(settings.decimal_separator, '.');
  EXPECT_EQ(settings.date_separator, '/');
  EXPECT_EQ(settings.long_month_names[3], "Апрель");
  EXPECT_EQ(settings.long_month_names[4], "May");
  EXPECT_EQ(settings.short_day_names[6], "Sat");

  // Texts of the locale that could not be converted into UTF-8 are empty: the defaults, told.
  items = Locale("ru_RU.UTF-8");
  items.long_month_names[0] = "";
  items.unconverted =
      "the locale's KOI8-R texts ALTMON_1 cannot be converted to UTF-8; the "
      "defaults are used in their place";
  std::string notes;
  EXPECT_EQ(SettingsFrom(items, no_key, &notes).long_month_names[0], "January");
  EXPECT_EQ(notes, items.unconverted);
}

TEST_F(RegionalSettingsTest, LoadingReadsTheEnvironmentsLocaleAndTheUserFile) {
  UseLocale("ru_RU.UTF-8");
  LoadRegionalSettings();
  EXPECT_EQ(LocaleDecimalSeparator(), ',');
  EXPECT_EQ(LocaleShortDateFormat(), "dd.MM.yyyy");
  EXPECT_EQ(LocaleDateSeparator(), '.');
  EXPECT_EQ(CurrentSettings().long_month_names[11], "Декабрь");

  WriteFile("\"sDecimal\"=\".\"\n\"sShortDate\"=\"dd.MM.yy\"\n");
  LoadRegionalSettings();
  EXPECT_EQ(LocaleDecimalSeparator(), '.');
  EXPECT_EQ(LocaleShortDateFormat(), "dd.MM.yy");
  EXPECT_EQ(LocaleDateSeparator(), '.');

  WriteFile("\"sDecimal\"=dword:0000002e\n\"sDate\"=hex(1):2d,00,00,00\n");
  LoadRegionalSettings();
  EXPECT_EQ(LocaleDecimalSeparator(), ',') << "a dword is no decimal separator";
  EXPECT_EQ(LocaleDateSeparator(), '-');

  WriteFile("\"sDecimal\"=-\n");  // the value deleted: the locale's item, not the default
  LoadRegionalSettings();
  EXPECT_EQ(LocaleDecimalSeparator(), ',');
}

TEST_F(RegionalSettingsTest, AKeyThatCannotBeOpenedLeavesTheLocalesItems) {
  UseLocale("sv_SE.UTF-8");
  fs::create_directories(platform::UserRegistryFilePath());  // a folder: the file cannot be read
  LoadRegionalSettings();
  EXPECT_EQ(LocaleDecimalSeparator(), ',');
  EXPECT_EQ(LocaleShortDateFormat(), "yyyy-MM-dd");
  EXPECT_EQ(LocaleDateSeparator(), '-');
  fs::remove(platform::UserRegistryFilePath());

  std::ofstream(platform::UserRegistryFilePath())
      << "Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\Control "
         "Panel\\International]\n";
  LoadRegionalSettings();
  EXPECT_EQ(LocaleShortDateFormat(), "yyyy-MM-dd");
}

TEST_F(RegionalSettingsTest, RenewalKeepsTheStartUpNamesAndRenewsTheRest) {
  UseLocale("ru_RU.UTF-8");
  LoadRegionalSettings();
  const RegionalSettings at_start_up = CurrentSettings();

  UseLocale("en_US.UTF-8");
  WriteFile("\"sDate\"=\"-\"\n\"sLongDate\"=\"dddd, MMMM d, yyyy\"\n");
  RenewRegionalSettings();
  const RegionalSettings& renewed = CurrentSettings();
  EXPECT_EQ(renewed.decimal_separator, '.');
  EXPECT_EQ(renewed.short_date_format, "MM/dd/yyyy");
  EXPECT_EQ(renewed.date_separator, '-');
  EXPECT_EQ(renewed.long_date_format, "dddd, MMMM d, yyyy");
  EXPECT_EQ(renewed.short_month_names, at_start_up.short_month_names);
  EXPECT_EQ(renewed.long_month_names, at_start_up.long_month_names);
  EXPECT_EQ(renewed.short_day_names, at_start_up.short_day_names);
  EXPECT_EQ(renewed.long_day_names, at_start_up.long_day_names);
  EXPECT_EQ(renewed.long_month_names[0], "Январь");

  // The calculator's registry reads follow the renewed locale too.
  fs::remove(platform::UserRegistryFilePath());
  const std::unique_ptr<platform::RegistryKey> key =
      platform::OpenUserRegistry()->OpenKeyReadOnly(kInternationalKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->QueryData("sDecimal")->bytes, std::string(".\0", 2));

  // A new start-up takes the names afresh.
  LoadRegionalSettings();
  EXPECT_EQ(CurrentSettings().long_month_names[0], "January");
}

}  // namespace
}  // namespace discalc
