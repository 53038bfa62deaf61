// SPDX-License-Identifier: MIT
// ISO dates on discalc-cli's --today and --maturity: "2025-04-02" is turned into the text that
// the date field holds under the settings in force, which the calculation then reads as the field
// does.
//
//   with "dd.MM.yy" and ".":  IsoDateFieldText("--maturity", "2025-04-02") == "02.04.25"
//   with "M/d/yyyy" and "/":  IsoDateFieldText("--maturity", "2025-04-02") == "04/02/25"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/date_field.h"
#include "convert/date_text.h"
#include "convert/date_value.h"

namespace discalc::cli {

// True for an ISO date text, four digits, "-", two digits, "-", two digits: "2025-04-02".
using discalc::IsIsoDate;

// The date field text of an ISO date under the settings in force: its day, month and two-digit
// year in the order that ParseDateText reads them, with the date separator ("02.04.25" for
// "dd.MM.yyyy" and "."), which ParseDateText reads back as that very date. Raises OptionError
// naming `option` for a date that does not exist ("'2025-02-30' is not a valid date"), for a year
// outside the current century of the program's clock, which the field's two-digit year cannot
// stand for, and for settings under which the text would not read back as the date.
std::string IsoDateFieldText(std::string_view option, std::string_view iso);

// IsoDateFieldText(option, iso) assigned into `field` (DateField::SetText), with `current_year`
// as the clock's year; raises as IsoDateFieldText does, leaving the field as it was. Returns the
// date when the field's Text() is then certain to read back as it under the settings in force and
// `current_year`, without reading it: under every date separator but a digit or a blank. Under
// those (which the usable settings never hold) the text is read back as IsoDateFieldText reads
// it, and nullopt is returned: the field's own fitting may then differ from the text.
std::optional<DateValue> SetIsoDate(DateField& field, std::string_view option, std::string_view iso,
                                    int current_year);

}  // namespace discalc::cli
