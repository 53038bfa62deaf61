// SPDX-License-Identifier: MIT

#include "convert/number_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "convert/powers_of_ten.h"
#include "convert/uint128.h"

namespace discalc {
namespace {

constexpr std::uint16_t kExponentMask = ExtendedBits::kExponentMask;
constexpr int kExponentBias = ExtendedBits::kBias;
constexpr std::uint64_t kIntegerBit = ExtendedBits::kIntegerBit;

// An integer below 2^64 as the extended value that holds it exactly.
Extended FromInteger(std::uint64_t n) noexcept {
  if (n == 0) return 0;
  const int shift = std::countl_zero(n);
  return FromBits(n << shift, static_cast<std::uint16_t>(kExponentBias + 63 - shift));
}

// The base-2 exponent e of a finite nonzero x (2^e <= |x| < 2^(e+1)); subnormals included.
int Base2Exponent(const ExtendedBits& bits) noexcept {
  const int field = bits.ExponentField();
  if (field != 0) return field - kExponentBias;
  // Exponent field 0: x = significand * 2^(-16382 - 63).
  return (63 - std::countl_zero(bits.significand)) - (kExponentBias - 1) - 63;
}

bool IsDigit(unsigned char c) noexcept { return static_cast<unsigned>(c - '0') <= 9; }

// ParseIntegerText

int HexDigitValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ParseFloatText

// Builds v := v * 10 + digit with each of the two operations rounded to extended (64 bits, to
// nearest, ties to even), as the x87 unit rounds them. Three stages give the same bits and flags:
//  - while v stays below 2^64 every step is exact, and v is an integer;
//  - from there on v = significand * 2^exponent, and each operation is rounded in integer
//    arithmetic exactly as the x87 unit rounds it (one x87 operation costs more than a digit
//    here);
//  - near the top of the extended range, where a step can overflow, the x87 operations
//    themselves take over, with their overflow flag.
class DigitAccumulator {
 public:
  // Takes the digits starting at `p`; returns the first character that is no digit. Returns
  // nullptr when v has overflowed the extended range: the text has failed then, whatever follows.
  const unsigned char* Take(const unsigned char* p, const unsigned char* end) noexcept {
    if (stage_ == Stage::kExact) {
      for (; p != end && IsDigit(*p); ++p) {
        if (exact_ > kExactLimit) {
          // exact_ in [2^60, 2^64): significand with its top bit set, exponent in [-3, 0].
          const int shift = std::countl_zero(exact_);
          significand_ = exact_ << shift;
          exponent_ = -shift;
          stage_ = Stage::kRounded;
          break;
        }
        // exact_ <= 1844674407370955160, so exact_ * 10 + 9 <= 2^64 - 1.
        exact_ = exact_ * 10 + static_cast<unsigned>(*p - '0');
      }
      if (stage_ == Stage::kExact) return p;
    }
    if (stage_ == Stage::kRounded) {
      // Locals, which the compiler keeps in registers across the loop.
      Rounded v{significand_, exponent_, false};
      for (; p != end && IsDigit(*p); ++p) {
        if (v.exponent > kRoundedLimit) {
          value_ =
              FromBits(v.significand, static_cast<std::uint16_t>(v.exponent + 63 + kExponentBias));
          stage_ = Stage::kX87;
          break;
        }
        RoundedStep(v, static_cast<unsigned>(*p - '0'));
      }
      significand_ = v.significand;
      exponent_ = v.exponent;
      if (v.inexact) flags_ = static_cast<std::uint16_t>(flags_ | ext::kInexact);
      if (stage_ == Stage::kRounded) return p;
    }
    for (; p != end && IsDigit(*p); ++p) {
      value_ = ext::quiet::Mul(value_, kTen, flags_);
      value_ = ext::quiet::Add(value_, kDigits[*p - '0'], flags_);
      if (flags_ & ext::kOverflow) return nullptr;
    }
    return p;
  }

  Extended Value() const noexcept {
    switch (stage_) {
      case Stage::kExact: return FromInteger(exact_);
      case Stage::kRounded:
        return FromBits(significand_, static_cast<std::uint16_t>(exponent_ + 63 + kExponentBias));
      case Stage::kX87: break;
    }
    return value_;
  }
  std::uint16_t& Flags() noexcept { return flags_; }

 private:
  enum class Stage { kExact, kRounded, kX87 };

  static constexpr std::uint64_t kExactLimit = (~std::uint64_t{0} - 9) / 10;
  // v below 2^(16000 + 64): ten more times that is still far below the largest extended value,
  // about 2^16384.
  static constexpr int kRoundedLimit = 16000;
  static constexpr Extended kTen = 10;
  static constexpr Extended kDigits[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

  // v = significand * 2^exponent, significand in [2^63, 2^64), exponent in [-3, 16000].
  struct Rounded {
    std::uint64_t significand;
    int exponent;
    bool inexact;
  };

  static void RoundedStep(Rounded& v, unsigned digit) noexcept {
    // v * 10: the significand times 10 has 67 or 68 bits.
    const Uint128 product = Uint128{v.significand} * 10;
    Round(v, static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product));
    if (digit == 0) return;
    if (v.exponent >= 5) {
      // A unit in the last place is 32 or more, so a digit stays below half of it: v is
      // unchanged, and the addition was inexact.
      v.inexact = true;
      return;
    }
    // exponent in [0, 4]: v + digit as an integer of at most 69 bits.
    std::uint64_t high = v.exponent == 0 ? 0 : v.significand >> (64 - v.exponent);
    const std::uint64_t low = (v.significand << v.exponent) + digit;
    if (low < digit) ++high;  // the carry of the addition
    v.exponent = 0;
    Round(v, high, low);
  }

  // Replaces v by (high * 2^64 + low) * 2^exponent, at least 2^63 and below 2^69, rounded to
  // 64 bits, ties to even.
  static void Round(Rounded& v, std::uint64_t high, std::uint64_t low) noexcept {
    if (high == 0) {
      v.significand = low;
      return;
    }
    const int shift = 64 - std::countl_zero(high);  // the bits beyond 64, in [1, 5]
    std::uint64_t top = (low >> shift) | (high << (64 - shift));
    const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    v.exponent += shift;
    if (rest != 0) v.inexact = true;
    if (rest > half || (rest == half && (top & 1) != 0)) {
      if (++top == 0) {  // carried out of the 64 bits
        top = kIntegerBit;
        ++v.exponent;
      }
    }
    v.significand = top;
  }

  Stage stage_ = Stage::kExact;
  std::uint64_t exact_ = 0;
  std::uint64_t significand_ = 0;
  int exponent_ = 0;
  Extended value_ = 0;
  std::uint16_t flags_ = 0;
};

// FormatFixed

constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 216;
constexpr int kMaxFixedExponent = 35;  // beyond it, the fixed text would need more than 37 digits
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 18 decimal digits of n < 10^18, with leading zeros.
void Write18Digits(std::uint64_t n, char* out) noexcept {
  for (int i = 16; i >= 0; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
}

// a = m * 10^E with 1 <= m < 16 (m = 0 and E = 0 for a zero): the exponent estimate k =
// floor(e * 19728 / 65536) lies slightly below e * log10(2), and each pass divides by 10^k until
// k is 0, that is until e is in [0, 3].
struct Normalised {
  Extended m;
  int exponent;
};

Normalised Normalise(Extended a) noexcept {
  Normalised result{a, 0};
  ExtendedBits bits = BitsOf(a);
  if (bits.significand == 0) return result;
  std::uint16_t flags = 0;  // inexact and denormal only: nothing to report
  // A finite value settles within two passes (a sweep over the whole extended range, subnormals
  // included, finds no third); the bound only guards against a value that is no finite number,
  // such as an unnormal encoding, which the x87 unit turns into a NaN.
  for (int pass = 0; pass < 8; ++pass) {
    // e in [-16445, 16383], so e * 19728 fits in int32 and k in [-4951, 4931].
    const int e = Base2Exponent(bits);
    const int k = (e * 19728) >> 16;  // an arithmetic shift: floor for negative e too
    if (k == 0) break;
    result.exponent += k;
    result.m = ScaleByPowerOfTen(result.m, -k, flags);
    bits = BitsOf(result.m);
  }
  return result;
}

// A nonnegative extended value below 2^62 rounded to an integer, to nearest with ties to even, as
// the x87 unit rounds to an integral value (frndint): the bits below the units place decide.
std::uint64_t RoundedToInteger(const ExtendedBits& bits) noexcept {
  if (bits.significand == 0) return 0;
  const int e = Base2Exponent(bits);
  if (e < -1) return 0;                                // below 0.5
  if (e == -1) return bits.significand > kIntegerBit;  // 0.5 exactly goes to the even 0
  const int shift = 63 - e;                            // e in [0, 61], so shift in [2, 63]
  std::uint64_t n = bits.significand >> shift;
  const std::uint64_t rest = bits.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (n & 1) != 0)) ++n;
  return n;
}

// S[0] and the 18 digits S[1..18] of t = m * 10^17, rounded to extended and then to an integer
// (nearest, ties to even). m < 16, so t < 1.6e18 and S[0] is "0" or "1".
void WriteDigitString(Extended m, char* s) noexcept {
  std::uint16_t flags = 0;  // inexact only: nothing to report
  std::uint64_t n = RoundedToInteger(BitsOf(ScaleByPowerOfTen(m, 17, flags)));
  s[0] = '0';
  if (n >= kTenTo18) {
    n -= kTenTo18;
    s[0] = '1';
  }
  Write18Digits(n, s + 1);
}

// Right-aligns `body` to `width` with spaces in front; a longer body stays whole.
std::string RightAligned(const char* body, int length, int width) {
  if (length >= width) return std::string(body, static_cast<std::size_t>(length));
  char text[kMaxWidth];
  const int pad = width - length;  // width <= 255
  std::memset(text, ' ', static_cast<std::size_t>(pad));
  std::memcpy(text + pad, body, static_cast<std::size_t>(length));
  return std::string(text, static_cast<std::size_t>(width));
}

std::string Scientific(Normalised n, bool negative, int width) {
  // width may be far below zero; in 64 bits width - 8 cannot wrap.
  const int digits = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{width} - 8, 2, 18));
  char s[20];
  WriteDigitString(n.m, s);
  char* g = s + 1;
  int g_length = 18;
  int exponent = n.exponent;
  if (s[0] == '1') {
    g = s;
    g_length = 19;
    ++exponent;
  }
  if (digits < g_length && g[digits] >= '5') {
    int i = digits - 1;
    while (i >= 0 && g[i] == '9') g[i--] = '0';
    if (i >= 0) {
      ++g[i];
    } else {
      g[0] = '1';  // 9.99... rounded up to 10.00...: the digits after it are zeros already
      ++exponent;
    }
  }

  // Sign or blank, the first digit, ".", digits - 1 digits, "E", the exponent's sign and its
  // magnitude (at most 4952) in four digits: digits + 8 characters.
  char body[18 + 8];
  char* out = body;
  *out++ = negative ? '-' : ' ';
  *out++ = g[0];
  *out++ = '.';
  std::memcpy(out, g + 1, static_cast<std::size_t>(digits - 1));
  out += digits - 1;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  std::memcpy(out, kDigitPairs + 2 * (magnitude / 100), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (magnitude % 100), 2);
  out += 4;
  return RightAligned(body, static_cast<int>(out - body), width);
}

std::string NonFinite(const ExtendedBits& bits, int width) {
  // An infinity has the integer bit alone; every other pattern here (a NaN, or an encoding the
  // x87 unit refuses as an operand) is written as a NaN.
  if (bits.significand == kIntegerBit && bits.ExponentField() == kExponentMask) {
    return bits.Negative() ? RightAligned("-INF", 4, width) : RightAligned("INF", 3, width);
  }
  return RightAligned("NAN", 3, width);
}

}  // namespace

bool TryParseIntegerText(std::string_view text, std::int32_t& result) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  if (p == end) return false;

  if (*p == '$') {
    if (++p == end) return false;
    std::uint32_t value = 0;
    do {
      const int digit = HexDigitValue(*p);
      // value <= 0FFFFFFF hexadecimal, so value * 16 + 15 fits in 32 bits.
      if (digit < 0 || value > 0x0FFFFFFFu) return false;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    } while (++p != end);
    result = static_cast<std::int32_t>(value);  // the 32-bit pattern: "$FFFFFFFF" is -1
    return true;
  }

  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') {
    if (++p == end) return false;
  }
  std::uint32_t magnitude = 0;
  do {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // magnitude <= 214748364, so magnitude * 10 + 9 <= 2147483649 fits in 32 bits.
    if (digit > 9 || magnitude > 214748364u) return false;
    magnitude = magnitude * 10 + digit;
  } while (++p != end);
  if (magnitude > 2147483647u) return false;  // "-2147483648" included
  const auto value = static_cast<std::int32_t>(magnitude);
  result = negative ? -value : value;
  return true;
}

bool TryParseFloatText(std::string_view text, char decimal_separator, Extended& result) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const auto separator = static_cast<unsigned char>(decimal_separator);

  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  DigitAccumulator v;
  const unsigned char* const mantissa_start = p;
  p = v.Take(p, end);
  if (p == nullptr) return false;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == separator) {
    const unsigned char* const fraction_start = ++p;
    p = v.Take(p, end);
    if (p == nullptr) return false;
    fraction_digits = p - fraction_start;
  }
  if (p == mantissa_start) return false;  // neither a digit nor the separator: "e5", "-"

  std::int64_t exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    // The digit that brings the exponent to 500 or more is its last one: at most 4999.
    for (; p != end && IsDigit(*p) && exponent < 500; ++p) exponent = exponent * 10 + (*p - '0');
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end) return false;  // "12,5%", "1e5000" (its last "0")

  // Any count of fraction digits above 4999 + 5119 gives a zero; the cap keeps a text of any
  // length from wrapping the subtraction. k in [-(2^20 + 4999), 4999].
  constexpr std::int64_t kFractionDigitsCap = std::int64_t{1} << 20;
  const std::int64_t k = exponent - std::min(fraction_digits, kFractionDigitsCap);
  const Extended scaled = ScaleByPowerOfTen(v.Value(), k, v.Flags());
  if (v.Flags() & (ext::kInvalid | ext::kOverflow)) return false;  // "1e4933"
  result = negative ? -scaled : scaled;  // a sign flip, exact: "-0" gives negative zero
  return true;
}

std::string FormatFixed(Extended value, std::int32_t width, std::int32_t decimals) {
  const int w = std::min<std::int32_t>(width, kMaxWidth);  // may stay far below zero
  const ExtendedBits bits = BitsOf(value);
  const int field = bits.ExponentField();
  // Infinities and NaNs (and the unnormal encodings, which the x87 unit treats as NaNs) cannot
  // be normalised: dividing an infinity by powers of ten never ends.
  if (field == kExponentMask || (field != 0 && (bits.significand & kIntegerBit) == 0)) {
    return NonFinite(bits, w);
  }
  const bool negative = bits.Negative();
  const Extended a = FromBits(bits.significand, static_cast<std::uint16_t>(field));

  if (decimals < 0) return Scientific(Normalise(a), negative, w);
  const int d = std::min<std::int32_t>(decimals, kMaxDecimals);

  // a < 10 compares as the bits do: 10 is 0xA000000000000000 with the exponent 2^3.
  const bool below_ten = field < kExponentBias + 3 ||
                         (field == kExponentBias + 3 && bits.significand < 0xA000000000000000u);
  Normalised n{a, 0};
  if (!below_ten) {
    n = Normalise(a);
    if (n.exponent > kMaxFixedExponent) return Scientific(n, negative, w);  // a >= 2^120
  }

  // The digit string S[0..count]: S[0] and the 18 digits of t, then zeros up to `count` digits
  // after S[0], or, for fewer than 18, rounded half up at S[count]. E <= 35 and d <= 216, so
  // count = E + 1 + d <= 252.
  const int count = n.exponent + 1 + d;
  char s[1 + 18 + kMaxWidth];
  WriteDigitString(n.m, s);
  if (count >= 18) {
    std::memset(s + 19, '0', static_cast<std::size_t>(count - 18));
  } else if (s[count + 1] >= '5') {
    // S[0] is "1" only with S[1] at most "5", so the carry stops at S[0] at the latest.
    int i = count;
    while (s[i] == '9') s[i--] = '0';
    ++s[i];
  }

  // The integer part ends at S[E+1] and starts at S[1], or at S[0] when that is "1"; the d
  // decimals follow it. At most 1 + 37 + 1 + 216 = 255 characters.
  const char* const integer_begin = s[0] == '1' ? s : s + 1;
  const char* const integer_end = s + n.exponent + 2;
  char body[kMaxWidth];
  char* out = body;
  if (negative) *out++ = '-';
  const auto integer_length = static_cast<std::size_t>(integer_end - integer_begin);
  std::memcpy(out, integer_begin, integer_length);
  out += integer_length;
  if (d > 0) {
    *out++ = '.';
    std::memcpy(out, integer_end, static_cast<std::size_t>(d));
    out += d;
  }
  return RightAligned(body, static_cast<int>(out - body), w);
}

}  // namespace discalc
