#include "convert/number_text.h"

#include "convert/failures.h"
#include "convert/regional_settings.h"

namespace discalc {

std::int32_t ParseIntegerText(std::string_view text) {
  RaiseConvertError("'%s' is not a valid integer value", text);
}

Extended ParseFloatText(std::string_view text) {
  return ParseFloatText(text, LocaleDecimalSeparator());
}

Extended ParseFloatText(std::string_view text, char /*decimal_separator*/) {
  RaiseConvertError("'%s' is not a valid floating point value", text);
}

std::string FormatFixed(Extended /*value*/, std::int32_t /*width*/, std::int32_t /*decimals*/) {
  return std::string();
}

}  // namespace discalc
