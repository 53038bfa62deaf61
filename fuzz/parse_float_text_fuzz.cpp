// SPDX-License-Identifier: MIT
// ParseFloatText over any text and any decimal separator.
//
// Input: the first byte is the decimal separator ("." and "," as the locales give them, or any
// other byte); the rest is the text.
//
// A plain reading of the rules decides whether the text is valid, and the C library's correctly
// rounded strtold gives the value it stands for. A valid text must convert, to that value within
// the rounding that the digit-by-digit accumulation and the powers-of-ten scaling allow, with
// the sign of the text (also for zero); it may fail only when its value lies beyond the extended
// range. An invalid text must raise EConvertError with the text in its message.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "convert/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Reading {
  bool valid = false;
  bool negative = false;
  std::string digits;      // the significant digits, integer and fraction, leading zeros dropped
  std::int64_t scale = 0;  // the value is digits * 10^scale
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Reading Read(std::string_view text, char separator) {
  Reading r;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) r.negative = text[i++] == '-';
  const std::size_t mantissa_start = i;
  std::string digits;
  while (i < n && IsDigit(text[i])) digits.push_back(text[i++]);
  std::int64_t fraction_digits = 0;
  if (i < n && text[i] == separator) {
    ++i;
    while (i < n && IsDigit(text[i])) {
      digits.push_back(text[i++]);
      ++fraction_digits;
    }
  }
  if (i == mantissa_start) return r;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    while (i < n && IsDigit(text[i]) && exponent < 500)
      exponent = exponent * 10 + (text[i++] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return r;
  r.valid = true;
  r.digits = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  r.scale = exponent - fraction_digits;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace discalc;
  fuzz::FuzzInput in(data, size);
  const char separator = in.Char();
  const std::string text = in.Rest();

  Extended value = 0;
  const fuzz::Outcome outcome =
      fuzz::Call("ParseFloatText", [&] { value = ParseFloatText(text, separator); });
  const Reading reading = Read(text, separator);
  if (!reading.valid) {
    fuzz::CheckFailure(outcome, "EConvertError",
                       fuzz::ExpectedMessage("'%s' is not a valid floating point value", text));
    return 0;
  }
  if (outcome.failed) {
    fuzz::CheckFailure(outcome, "EConvertError",
                       fuzz::ExpectedMessage("'%s' is not a valid floating point value", text));
  }

  // More digits than the extended range can hold overflow while they are being accumulated,
  // whatever the exponent then does; such a text may convert or fail.
  const auto digit_count = static_cast<std::int64_t>(reading.digits.size());
  if (digit_count > 4900) return 0;

  if (!outcome.failed) {
    fuzz::Check(discalc::ext::SignBit(value) == reading.negative, "the sign of the text lost",
                text);
  }
  if (reading.digits.empty() || reading.scale <= -5120) {
    // Zero digits, or a scale so small that the value is zero at once.
    fuzz::Check(!outcome.failed, "a zero text refused", text);
    fuzz::Check(discalc::ext::ToLongDouble(value) == 0, "a zero text read as nonzero", text);
    return 0;
  }

  // The decimal exponent of the leading digit: the value lies in [10^lead, 10^(lead + 1)).
  const std::int64_t lead = digit_count - 1 + reading.scale;
  const std::string canonical = reading.digits + "e" + std::to_string(reading.scale);
  errno = 0;
  const long double exact = std::strtold(canonical.c_str(), nullptr);
  // Two roundings per accumulated digit, two per scaling step and one per factor, each at most
  // half a unit of the 64-bit significand.
  const long double tolerance =
      static_cast<long double>(2 * digit_count + 16) * std::ldexp(1.0L, -64);
  constexpr long double kMax = std::numeric_limits<long double>::max();

  if (std::isinf(exact) || exact > kMax * (1 - tolerance)) {
    if (lead >= 4933)
      fuzz::Check(outcome.failed, "a value beyond the extended range accepted", text);
  } else if (lead <= 4931) {
    fuzz::Check(!outcome.failed, "a valid text refused", text);
    const long double magnitude = std::fabs(discalc::ext::ToLongDouble(value));
    if (exact >= 1e-4920L) {
      const long double error = std::fabs(magnitude - exact) / exact;
      fuzz::Check(error <= tolerance, "a text read as a value too far from its own", text);
    } else {
      // Subnormal or below: precision thins out, but the value stays tiny.
      fuzz::Check(magnitude < 1e-4900L, "a tiny value read as a large one", text);
    }
  }
  return 0;
}
