// SPDX-License-Identifier: MIT

#include "cli/settings_origins.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "convert/usable_settings.h"
#include "platform/registry.h"
#include "platform/user_registry_file.h"

namespace discalc::cli {
namespace {

// The text of a string value, as the regional settings take it; nullopt when it is missing,
// unreadable or of another type.
std::optional<std::string> StringValue(const platform::Registry& registry, std::string_view name) {
  const std::unique_ptr<platform::RegistryKey> key =
      registry.OpenKeyReadOnly(platform::kInternationalKey);
  if (key == nullptr) return std::nullopt;
  const std::optional<platform::RegValueData> data = key->QueryData(name);
  if (!data || (data->type != platform::kRegSz && data->type != platform::kRegExpandSz)) {
    return std::nullopt;
  }
  return data->bytes.substr(0, data->bytes.find('\0'));
}

// The environment variable that selects the locale's category, as the C library looks them up.
std::string LocaleVariable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(name) + "=" + value;
  }
  return "no LC_ALL, " + std::string(category) + " or LANG: C";
}

}  // namespace

SettingsOrigins FindSettingsOrigins(const platform::LocaleItems& locale,
                                    const std::string& registry_file_path) {
  // The values that the file itself gives, without the locale's defaults beneath them.
  const platform::MemoryRegistry file_values = platform::UserRegistryFileValues(registry_file_path);
  const std::string from_file = "the user registry file (" + registry_file_path + ")";
  const std::string from_time = "the locale (" + LocaleVariable("LC_TIME") + ")";
  const std::string from_numeric = "the locale (" + LocaleVariable("LC_NUMERIC") + ")";
  const std::string by_default = "the built-in default, the locale giving none";

  // A value counts where the settings take it: the file's only when it is in force (a format of
  // at most 255 characters, a separator of one usable character), else the locale's on the same
  // terms, else the default.
  const bool utf8 = IsUtf8Codeset(locale.codeset);
  const auto usable_date_separator = [utf8](const std::optional<std::string>& text) {
    return text && text->size() == 1 && IsUsableDateSeparator((*text)[0], utf8);
  };
  const auto usable_decimal = [utf8](const std::optional<std::string>& text) {
    return text && text->size() == 1 && IsUsableDecimalSeparator((*text)[0], utf8);
  };
  const std::optional<std::string> file_format = StringValue(file_values, "sShortDate");
  SettingsOrigins origins;
  origins.date_format =
      file_format && file_format->size() <= 255                                     ? from_file
      : !locale.short_date_format.empty() && locale.short_date_format.size() <= 255 ? from_time
                                                                                    : by_default;
  origins.date_separator = usable_date_separator(StringValue(file_values, "sDate")) ? from_file
                           : usable_date_separator(locale.date_separator)           ? from_time
                                                                                    : by_default;
  origins.decimal_separator = usable_decimal(StringValue(file_values, "sDecimal")) ? from_file
                              : usable_decimal(locale.decimal_point)               ? from_numeric
                                                                                   : by_default;
  return origins;
}

}  // namespace discalc::cli
