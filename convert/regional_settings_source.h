// SPDX-License-Identifier: MIT
// Where the regional settings come from on Linux: the user's locale, overridden by the values of
// the key "Control Panel\International" in the user's registry (the user registry file), as the
// user's own choices override the locale's on the original platform.
//
//   locale ru_RU.UTF-8, no file:        decimal ',', "dd.MM.yyyy", date separator '.'
//   the same with "sShortDate"="dd.MM.yy" and "sDate"="-" in the file:   "dd.MM.yy", '-'
//
// An item is taken from the registry when its value exists, can be read and is a string (REG_SZ
// or REG_EXPAND_SZ, its text up to the first NUL); a value of another type, or whose data cannot
// be read, is ignored and the locale's item is used. The separators are one character: a text of
// another length (several bytes of a multi-byte character, or none) gives the default, "." for the
// decimal separator and "/" for the date separator; so does a character that cannot work as a
// separator (a digit, a blank, ...: usable_settings.h), the decimal separator first falling back
// to the locale's. A short date format whose dates the date field cannot hold ("yyyy.MM.dd.",
// "yyyy年MM月dd日") gives the numeric format in the same order ("yyyy/MM/dd"). A date format longer
// than 255 characters gives its default too ("m/d/yy", "mmmm d, yyyy"). A month or day name that
// the locale gives as empty text takes the English name, and so does one that could not be
// converted into UTF-8 from the locale's codeset (platform/locale_items.h), told in the notes.
#pragma once

#include "convert/regional_settings.h"
#include "platform/locale_items.h"
#include "platform/registry.h"

namespace discalc {

// The settings that `locale` and `registry` give together, made usable (usable_settings.h): a
// separator that cannot work and a short date format whose dates the field cannot hold are
// replaced, each replacement told in `notes`, one line each. Loading and renewing show the notes
// on standard error, each once.
RegionalSettings SettingsFrom(const platform::LocaleItems& locale,
                              const platform::Registry& registry, std::string* notes = nullptr);

// Start-up: the locale of the environment and the user registry file -> ReplaceSettings(...).
void LoadRegionalSettings();
// After a change of the user's settings: the locale of the environment is read again, and every
// item is taken again except the month and day names, which keep their start-up values.
void RenewRegionalSettings();
// The same with the user's registry given: the window's, which keeps the last good reading of
// the file (platform::UserRegistry::KeepLastGood).
void LoadRegionalSettings(const platform::Registry& user_registry);
void RenewRegionalSettings(const platform::Registry& user_registry);

}  // namespace discalc
