// SPDX-License-Identifier: MIT

#include "calc/startup_texts.h"

#include "convert/date_text.h"
#include "convert/date_value.h"
#include "convert/extended.h"
#include "convert/usable_settings.h"

namespace discalc {

StartupTexts FirstActivationTexts() {
  const DateValue today = CurrentDate();
  const DateValue tomorrow = ext::ToDouble(ext::Add(today, 1));
  return {FieldDateText(today), FieldDateText(tomorrow), std::string(kStartupDecimals)};
}

}  // namespace discalc
