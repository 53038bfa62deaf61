// SPDX-License-Identifier: MIT

#include "cli/number_output.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "convert/uint128.h"

namespace discalc::cli {
namespace {

using Wide = Uint128;

constexpr std::uint64_t kPowersOfTen[] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
    10000000000000000000u,
};

Wide PowerOfTen(int k) {  // k in [0, 38]
  return k < 20 ? Wide{kPowersOfTen[k]} : Wide{kPowersOfTen[19]} * kPowersOfTen[k - 19];
}

constexpr int kWidth = 18;  // the most digits of a candidate
// The room for a text: its at most 24 characters, and up to 40 written in making it.
constexpr std::size_t kRoom = 48;

// x / 10^k for k in [0, 19], each by a constant divisor, which becomes a multiplication: a
// division by a divisor known only at run time takes many times as long.
[[gnu::always_inline]] inline std::uint64_t DivideByPowerOfTen(std::uint64_t x, int k) {
  switch (k) {
    case 1: return x / kPowersOfTen[1];
    case 2: return x / kPowersOfTen[2];
    case 3: return x / kPowersOfTen[3];
    case 4: return x / kPowersOfTen[4];
    case 5: return x / kPowersOfTen[5];
    case 6: return x / kPowersOfTen[6];
    case 7: return x / kPowersOfTen[7];
    case 8: return x / kPowersOfTen[8];
    case 9: return x / kPowersOfTen[9];
    case 10: return x / kPowersOfTen[10];
    case 11: return x / kPowersOfTen[11];
    case 12: return x / kPowersOfTen[12];
    case 13: return x / kPowersOfTen[13];
    case 14: return x / kPowersOfTen[14];
    case 15: return x / kPowersOfTen[15];
    case 16: return x / kPowersOfTen[16];
    case 17: return x / kPowersOfTen[17];
    case 18: return x / kPowersOfTen[18];
    case 19: return x / kPowersOfTen[19];
    default: return x;
  }
}

// The number of digits of `value` (at least 1) less one: 10^k <= value < 10^(k + 1).
int FloorLog10(std::uint64_t value) {
  const int guess = (static_cast<int>(std::bit_width(value)) * 1233) >> 12;  // k or k + 1
  return guess - (value < kPowersOfTen[guess] ? 1 : 0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^-3 to 10^16, to find the place of a value's leading digit.
constexpr double kDecimalSteps[] = {1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                    1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// The zeros that `n` (not 0) ends in, dropped and counted: eight, four, two and one at a time.
int DropZeros(std::uint64_t& n) {
  int zeros = 0;
  while (n % 100000000 == 0) {
    n /= 100000000;
    zeros += 8;
  }
  if (n % 10000 == 0) {
    n /= 10000;
    zeros += 4;
  }
  if (n % 100 == 0) {
    n /= 100;
    zeros += 2;
  }
  if (n % 10 == 0) {
    n /= 10;
    ++zeros;
  }
  return zeros;
}

// The four digits of `value` (below 10^4, zeros in front) at `at`, two at a time.
void WriteFourDigits(char* at, std::uint32_t value) {
  const std::uint32_t pair = value / 100;
  std::memcpy(at, &kDigitPairs[2 * pair], 2);
  std::memcpy(at + 2, &kDigitPairs[2 * (value - pair * 100)], 2);
}

// The eight digits of `value` (below 10^8, zeros in front) at `at`.
void WriteEightDigits(char* at, std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  WriteFourDigits(at, high);
  WriteFourDigits(at + 4, value - high * 10000);
}

// The text of -n * 10^q (`negative`) or n * 10^q, n of at most 18 digits, as std::to_chars
// writes the shortest digits: fixed unless the scientific form has fewer characters. `out` has
// room for kRoom characters.
char* WriteShortest(char* out, bool negative, std::uint64_t n, int q) {
  // n's digits, at most 18, right-aligned before `end`, with room after them for the copies.
  char text[kWidth + 2 + kWidth] = {};
  char* const end = text + kWidth + 2;
  if (n < kPowersOfTen[8]) {
    WriteEightDigits(end - 8, static_cast<std::uint32_t>(n));
  } else {
    const std::uint64_t high = n / kPowersOfTen[8];
    WriteEightDigits(end - 8, static_cast<std::uint32_t>(n - high * kPowersOfTen[8]));
    if (high < kPowersOfTen[8]) {
      WriteEightDigits(end - 16, static_cast<std::uint32_t>(high));
    } else {
      const std::uint64_t top = high / kPowersOfTen[8];  // below 100
      WriteEightDigits(end - 16, static_cast<std::uint32_t>(high - top * kPowersOfTen[8]));
      std::memcpy(end - 18, &kDigitPairs[2 * top], 2);
    }
  }
  const char* const first = end - (FloorLog10(n) + 1);
  const int digits = static_cast<int>(end - first);
  // Fixed: the digits and q zeros, or a point among the digits, or "0.", zeros and the digits.
  const int fixed_length = q >= 0 ? digits + q : (digits > -q ? digits + 1 : 2 - q);
  const int exponent = q + digits - 1;  // in [-5, 16]
  const int scientific_length = digits + (digits > 1 ? 1 : 0) + 4;
  char* at = out;
  if (negative) *at++ = '-';
  // Always kWidth characters, a copy of fixed size made in place; those past `count` are
  // overwritten by what follows or are past the end.
  const auto copy = [&at](const char* from, int count) {
    std::memcpy(at, from, kWidth);
    at += count;
  };
  if (fixed_length <= scientific_length) {
    if (q >= 0) {
      copy(first, digits);
      for (int i = 0; i < q; ++i) *at++ = '0';
    } else if (digits > -q) {
      copy(first, digits + q);
      *at++ = '.';
      copy(first + digits + q, -q);
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int i = 0; i < -q - digits; ++i) *at++ = '0';
      copy(first, digits);
    }
    return at;
  }
  *at++ = first[0];
  if (digits > 1) {
    *at++ = '.';
    copy(first + 1, digits - 1);
  }
  *at++ = 'e';
  *at++ = exponent < 0 ? '-' : '+';
  const int magnitude_of_exponent = exponent < 0 ? -exponent : exponent;
  *at++ = static_cast<char>('0' + magnitude_of_exponent / 10);
  *at++ = static_cast<char>('0' + magnitude_of_exponent % 10);
  return at;
}

// The shortest text of `value` as std::to_chars writes it, for 2^-10 <= |value| < 2^53 and,
// but for an integer, not a power of two: the fewest digits n * 10^q whose double is `value`,
// the nearest of them, in the fixed form unless the scientific one has fewer characters. nullptr
// where it leaves the value to std::to_chars: a bound of the value's rounding interval met
// exactly (whether it belongs to the interval depends on the last bit), or the value halfway
// between two candidates. `out` has room for kRoom characters.
char* FastShortest(char* out, double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // |value| = m 2^(biased - 1075); biased exponents 1013 to 1075 are 2^-10 <= |value| < 2^53.
  if (biased < 1013 || biased > 1075) return nullptr;
  const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
  // |value| = 2m / 2^t, t in [1, 63]; its rounding interval ((2m - 1) / 2^t, (2m + 1) / 2^t).
  const int t = 1076 - biased;
  // An integer (|value| >= 1 and no bit below the point): its rounding interval reaches half a
  // unit at most either way, so every other number of as few digits, a multiple of a power of
  // ten at least as high as the value's own, lies outside it. Its digits without their zeros.
  if (biased >= 1023 && (m & ((std::uint64_t{1} << (t - 1)) - 1)) == 0) {
    std::uint64_t n = m >> (t - 1);
    const int q = DropZeros(n);
    return WriteShortest(out, value < 0, n, q);
  }
  // A power of two has a narrower interval below it than above.
  if (fraction == 0) return nullptr;
  // 10^lead <= |value| < 10^(lead + 1), lead in [-4, 15]: exact, the doubles of 10^-3, 10^-2
  // and 10^-1 lying above those powers and the others being them. It starts from the binary
  // exponent times log10(2) (1233 / 4096), and the steps move it to where it belongs.
  const double magnitude = std::fabs(value);
  int lead = std::clamp(((biased - 1023) * 1233) >> 12, -4, 15);
  while (lead > -4 && magnitude < kDecimalSteps[lead + 3]) --lead;
  while (lead < 15 && magnitude >= kDecimalSteps[lead + 4]) ++lead;
  // Seventeen significant digits always hold a double: at q = lead - 16 (in [-20, -1]) the
  // interval, scaled by 10^-q, holds the integers low to high, each below 10^17 + 1.
  const int q17 = lead - 16;
  const Wide scale = PowerOfTen(-q17);
  const Wide mask = (Wide{1} << t) - 1;
  const Wide scaled = Wide{2 * m} * scale;  // (2m + 1) 10^20 < 2^121
  const Wide lower = scaled - scale;
  const Wide upper = scaled + scale;
  if ((lower & mask) == 0 || (upper & mask) == 0) return nullptr;
  const std::uint64_t low = static_cast<std::uint64_t>(lower >> t) + 1;
  const std::uint64_t high = static_cast<std::uint64_t>(upper >> t);
  if (low > high) return nullptr;
  // The most zeros j that a candidate can end in: the largest j for which a multiple of 10^j lies
  // in [low, high], that is for which low - 1 and high still differ once their last j digits are
  // dropped. The w = high - low + 1 integers there hold a multiple of every 10^j up to w; of
  // 10^(k + 1), with k the last such j, at most one, M, and then of a higher power exactly when
  // it divides M.
  const std::uint64_t a = low - 1;
  const std::uint64_t b = high;
  int j = FloorLog10(b - a);
  // The last multiple of 10^(j + 1) up to high, high less its rest, lies in [low, high] when the
  // rest is below w.
  std::uint64_t multiple = DivideByPowerOfTen(b, j + 1);  // M / 10^(j + 1)
  if (b - multiple * kPowersOfTen[j + 1] < b - a) j += 1 + DropZeros(multiple);
  // The value's own digits with the last j dropped, rounded to the nearest: the rest against
  // half of 10^j, -1 below, 0 equal, 1 above; for j = 0 the fraction alone.
  const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> t);
  const Wide fraction_left = scaled & mask;
  const std::uint64_t power = kPowersOfTen[j];
  std::uint64_t n = DivideByPowerOfTen(whole, j);
  const std::uint64_t dropped = whole - n * power;
  int direction = 0;
  if (j == 0) {
    const Wide half = Wide{1} << (t - 1);
    direction = fraction_left > half ? 1 : (fraction_left < half ? -1 : 0);
  } else {
    const std::uint64_t half = power / 2;
    direction = dropped > half ? 1 : (dropped < half ? -1 : (fraction_left != 0 ? 1 : 0));
  }
  if (direction == 0) return nullptr;
  if (direction > 0) ++n;
  if (n * power < low || n * power > high) return nullptr;
  return WriteShortest(out, value < 0, n, q17 + j);
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) return;
  // The texts of the numbers written last on this thread, each in the slot its bits hash to: a
  // batch's rows repeat their days, prices and rates (one bill under several modes and
  // reckonings has the same figures), and the same bits always have the same text.
  struct Slot {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;  // 0: empty
    char text[31];
  };
  thread_local Slot recent[64];
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  Slot& slot = recent[(bits * 0x9E3779B97F4A7C15u) >> 58];
  if (slot.length != 0 && slot.bits == bits) {
    out.append(slot.text, slot.length);
    return;
  }
  char buffer[kRoom];
  char* end = FastShortest(buffer, value);
  if (end == nullptr) end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  const std::size_t length = static_cast<std::size_t>(end - buffer);  // at most 24
  slot.bits = bits;
  slot.length = static_cast<std::uint8_t>(length);
  // A copy of fixed size, made in place; the slot's length tells how much of it counts.
  static_assert(sizeof slot.text >= 24);
  std::memcpy(slot.text, buffer, 24);
  out.append(buffer, length);
}

std::string NumberText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  char buffer[400];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, end.ptr);
}

}  // namespace discalc::cli
