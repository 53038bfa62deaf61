// SPDX-License-Identifier: MIT

#include "convert/regional_settings_source.h"

#include <errno.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "convert/usable_settings.h"
#include "platform/clock.h"
#include "platform/user_registry_file.h"

namespace discalc {
namespace {

// The longest date format that fits the 256-character buffer it is read into, NUL included.
constexpr std::size_t kMaxFormatLength = 255;

// The text of a string value, or nullopt when it is missing, unreadable or not a string.
std::optional<std::string> StringValue(const platform::RegistryKey* key, std::string_view name) {
  if (key == nullptr) return std::nullopt;
  const std::optional<platform::RegValueData> data = key->QueryData(name);
  if (!data || (data->type != platform::kRegSz && data->type != platform::kRegExpandSz)) {
    return std::nullopt;
  }
  const std::size_t nul = data->bytes.find('\0');
  return data->bytes.substr(0, nul);
}

// A separator of several bytes, which a field's one separator cell cannot hold, gives the
// fallback (with a note); none at all gives it silently.
char OneCharacter(const std::string& text, char fallback, const char* what, std::string* notes) {
  if (text.size() == 1) return text[0];
  if (!text.empty() && notes != nullptr) {
    if (!notes->empty()) notes->push_back('\n');
    notes->append("the ").append(what).append(" '").append(text).append(
        "' is more than one byte; '" + std::string(1, fallback) + "' is used");
  }
  return fallback;
}

// Notes already shown on standard error, so that a renewal repeats none of them.
void ShowNotes(const std::string& notes) {
  static std::set<std::string> shown;
  if (notes.empty() || shown.count(notes) != 0) return;
  if (shown.size() < 64) shown.insert(notes);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, notes.c_str());
  std::fflush(stderr);
}

// A date format: the registry's text when it has one (even empty, which the date conversions
// read as "c"), else the locale's unless it has none; too long a text gives the default.
std::string DateFormat(const std::optional<std::string>& from_registry,
                       const std::string& from_locale, const std::string& fallback) {
  const std::string& text = from_registry ? *from_registry : from_locale;
  if (!from_registry && text.empty()) return fallback;
  return text.size() <= kMaxFormatLength ? text : fallback;
}

template <std::size_t N>
void TakeNames(const std::array<std::string, N>& from, std::array<std::string, N>& into) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!from[i].empty() && from[i].size() <= kMaxFormatLength) into[i] = from[i];
  }
}

}  // namespace

RegionalSettings SettingsFrom(const platform::LocaleItems& locale,
                              const platform::Registry& registry, std::string* notes) {
  const std::unique_ptr<platform::RegistryKey> key =
      registry.OpenKeyReadOnly(platform::kInternationalKey);
  auto item = [&](std::string_view name, const std::string& from_locale) {
    return StringValue(key.get(), name).value_or(from_locale);
  };

  const RegionalSettings defaults;
  RegionalSettings settings;
  // A text of the locale that could not be converted is empty, and takes the default below.
  std::string told = locale.unconverted;
  std::string* told_to = notes != nullptr ? &told : nullptr;
  settings.decimal_separator =
      OneCharacter(item("sDecimal", locale.decimal_point), defaults.decimal_separator,
                   "decimal separator", told_to);
  settings.date_separator = OneCharacter(item("sDate", locale.date_separator),
                                         defaults.date_separator, "date separator", told_to);
  settings.short_date_format = DateFormat(StringValue(key.get(), "sShortDate"),
                                          locale.short_date_format, defaults.short_date_format);
  settings.long_date_format = DateFormat(StringValue(key.get(), "sLongDate"),
                                         locale.long_date_format, defaults.long_date_format);
  TakeNames(locale.short_month_names, settings.short_month_names);
  TakeNames(locale.long_month_names, settings.long_month_names);
  TakeNames(locale.short_day_names, settings.short_day_names);
  TakeNames(locale.long_day_names, settings.long_day_names);
  const bool utf8 = IsUtf8Codeset(locale.codeset);
  const char locale_decimal = locale.decimal_point.size() == 1 ? locale.decimal_point[0] : '.';
  settings = UsableSettings(std::move(settings), utf8, locale_decimal,
                            platform::ProgramClock().Now().year, told_to);
  if (notes != nullptr) *notes = std::move(told);
  return settings;
}

void LoadRegionalSettings(const platform::Registry& user_registry) {
  const std::shared_ptr<const platform::LocaleItems> locale =
      platform::RenewEnvironmentLocaleItems();
  std::string notes;
  ReplaceSettings(SettingsFrom(*locale, user_registry, &notes));
  ShowNotes(notes);
}

void RenewRegionalSettings(const platform::Registry& user_registry) {
  const std::shared_ptr<const platform::LocaleItems> locale =
      platform::RenewEnvironmentLocaleItems();
  std::string notes;
  RegionalSettings settings = SettingsFrom(*locale, user_registry, &notes);
  ShowNotes(notes);
  const RegionalSettings& current = CurrentSettings();
  settings.short_month_names = current.short_month_names;
  settings.long_month_names = current.long_month_names;
  settings.short_day_names = current.short_day_names;
  settings.long_day_names = current.long_day_names;
  ReplaceSettings(std::move(settings));
}

void LoadRegionalSettings() { LoadRegionalSettings(*platform::OpenUserRegistry()); }

void RenewRegionalSettings() { RenewRegionalSettings(*platform::OpenUserRegistry()); }

}  // namespace discalc
