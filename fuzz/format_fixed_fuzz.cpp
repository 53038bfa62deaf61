// SPDX-License-Identifier: MIT
// FormatFixed over every value, width and number of decimals.
//
// Input: a control byte, then the value's bits, then the width and the decimals.
//   control bit 0   the value is a 10-byte extended pattern (its integer bit set to match its
//                   exponent, so that it is a value the x87 unit takes) instead of an 8-byte double
//   control bit 1   width and decimals are one signed byte each, instead of 32 bits each
//   control bit 2   the width is decimals + 5, as the Calculate command asks for it
//
// Checked: at most 255 characters; spaces in front of the body up to the width (at most 255),
// never cutting the body; the body's layout (fixed: sign, integer digits without leading zeros,
// "." and exactly min(decimals, 216) decimals; scientific for negative decimals or a magnitude of
// 2^120 or more: sign or blank, max(2, min(18, width - 8)) digits, "E", sign, four digits);
// the sign whenever the sign bit is set; and the value shown, within half a unit of the last
// digit shown plus the precision of the digit string (17 decimals below 10, 18 digits after the
// lead above).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using discalc::Extended;
using discalc::fuzz::Check;

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Extended ValueFrom(discalc::fuzz::FuzzInput& in, bool extended) {
  if (!extended) return in.Bits<double>();
  std::uint64_t significand = in.Bits<std::uint64_t>();
  const auto sign_exponent = in.Bits<std::uint16_t>();
  // An exponent field of 0 is a zero or subnormal (integer bit clear); any other one needs the
  // integer bit, or the unit would refuse the pattern as an unnormal.
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  if ((sign_exponent & 0x7FFF) == 0) {
    significand &= ~kIntegerBit;
  } else {
    significand |= kIntegerBit;
  }
  return discalc::FromBits(significand, sign_exponent);
}

void CheckScientific(const std::string& text, std::string_view body, long double a, bool negative,
                     std::size_t digits) {
  Check(body.size() == digits + 8, "scientific text of the wrong length", text);
  Check(body[0] == (negative ? '-' : ' '), "scientific text with the wrong sign", text);
  Check(body[2] == '.' && body[digits + 2] == 'E', "scientific text out of shape", text);
  Check(body[digits + 3] == '+' || body[digits + 3] == '-', "scientific exponent without sign",
        text);
  std::string mantissa(1, body[1]);
  mantissa.append(body.substr(3, digits - 1));
  Check(AllDigits(mantissa) && AllDigits(body.substr(digits + 4)),
        "scientific text with a non-digit", text);
  const int exponent =
      std::atoi(std::string(body.substr(digits + 4)).c_str()) * (body[digits + 3] == '-' ? -1 : 1);
  if (a == 0) {
    Check(mantissa.find_first_not_of('0') == std::string::npos && exponent == 0,
          "zero in scientific notation not as 0.0...E+0000", text);
    return;
  }
  Check(body[1] != '0', "scientific text with a leading zero", text);

  // Compare the mantissas: the exact value's, from the C library's exact printf, in [1, 10),
  // and the text's, moved by the difference of the exponents (at most one, after a carry).
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.30Le", a);
  const char* e = std::strchr(exact, 'e');
  const int exact_exponent = std::atoi(e + 1);
  const long double exact_mantissa =
      std::strtold(std::string(exact, static_cast<std::size_t>(e - exact)).c_str(), nullptr);
  const int shift = exponent - exact_exponent;
  Check(shift == 0 || shift == 1, "scientific exponent off", text);
  const long double shown =
      std::strtold(mantissa.c_str(), nullptr) *
      std::pow(10.0L, static_cast<long double>(shift) - static_cast<long double>(digits - 1));
  const long double unit =
      std::pow(10.0L, static_cast<long double>(shift) - static_cast<long double>(digits - 1));
  const long double tolerance = unit / 2 + exact_mantissa * 1e-17L;
  Check(std::fabs(shown - exact_mantissa) <= tolerance, "scientific text shows another value",
        text);
}

void CheckFixed(const std::string& text, std::string_view body, long double a, bool negative,
                int d) {
  std::string_view digits = body;
  if (negative) {
    Check(!digits.empty() && digits[0] == '-', "a negative value written without its sign", text);
    digits.remove_prefix(1);
  }
  std::string_view integer = digits;
  if (d > 0) {
    const std::size_t point = digits.find('.');
    Check(point != std::string_view::npos, "no decimal point", text);
    integer = digits.substr(0, point);
    const std::string_view fraction = digits.substr(point + 1);
    Check(fraction.size() == static_cast<std::size_t>(d) && AllDigits(fraction),
          "not the number of decimals asked for", text);
  }
  Check(AllDigits(integer), "an integer part that is not all digits", text);
  Check(integer.size() == 1 || integer[0] != '0', "an integer part with a leading zero", text);
  Check(integer.size() <= 37, "an integer part longer than 37 digits", text);

  const long double shown = std::strtold(std::string(digits).c_str(), nullptr);
  const long double tolerance =
      std::pow(10.0L, static_cast<long double>(-d)) / 2 + a * 1e-17L + 0.5e-17L;
  Check(std::fabs(shown - a) <= tolerance, "the text shows another value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace discalc;
  fuzz::FuzzInput in(data, size);
  const std::uint8_t control = in.Byte();
  const Extended value = ValueFrom(in, (control & 1) != 0);
  std::int32_t width;
  std::int32_t decimals;
  if (control & 2) {
    width = static_cast<std::int8_t>(in.Byte());
    decimals = static_cast<std::int8_t>(in.Byte());
  } else {
    width = in.Bits<std::int32_t>();
    decimals = in.Bits<std::int32_t>();
  }
  if (control & 4) {
    width =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{decimals} + 5, INT32_MAX));
  }

  std::string text;
  fuzz::Call("FormatFixed", [&] { text = FormatFixed(value, width, decimals); });
  Check(text.size() <= 255, "a text longer than 255 characters", text);

  const std::size_t w = static_cast<std::size_t>(std::clamp(width, 0, 255));
  const bool negative = ext::SignBit(value);
  if (!ext::IsFinite(value)) {
    const std::string_view expected = ext::IsNan(value) ? "NAN" : negative ? "-INF" : "INF";
    Check(text.size() == std::max(w, expected.size()) && text.ends_with(expected) &&
              text.find_first_not_of(' ') == text.size() - expected.size(),
          "an infinity or NaN not written as such", text);
    return 0;
  }

  // The checks estimate with the machine's long double, which holds every extended value on x86
  // and where it is IEEE quad.
  const long double a = std::fabs(ext::ToLongDouble(value));
  const bool scientific = decimals < 0 || a >= 0x1p120L;
  const int digits = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{width} - 8, 2, 18));
  // A scientific body starts with a blank when the value has no sign; a fixed one never does.
  std::size_t body_length = static_cast<std::size_t>(digits) + 8;
  if (!scientific) {
    const std::size_t body_start = text.find_first_not_of(' ');
    Check(body_start != std::string::npos, "a text of blanks only", text);
    body_length = text.size() - body_start;
  }
  Check(text.size() == std::max(w, body_length), "a text not padded to the width", text);
  const std::string_view body = std::string_view(text).substr(text.size() - body_length);
  Check(text.find_first_not_of(' ') >= text.size() - body_length,
        "something else than blanks in front of the body", text);

  if (scientific) {
    CheckScientific(text, body, a, negative, static_cast<std::size_t>(digits));
  } else {
    CheckFixed(text, body, a, negative, std::min(decimals, 216));
  }
  return 0;
}
