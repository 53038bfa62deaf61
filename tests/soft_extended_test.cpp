// SPDX-License-Identifier: MIT
// The emulated extended format against the x87 unit itself: every operation on operands of every
// encoding, edge values crossed with each other and random ones, must give the same ten bytes
// and the same six flags.
//
// DISCALC_SOFT_EXTENDED_OPERANDS=N runs N random operand pairs per operation in place of the
// default, for a longer search.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/extended.h"
#include "convert/soft_extended.h"

namespace discalc {
namespace {

static_assert(!DISCALC_SOFT_EXTENDED, "the reference is the x87 unit");

using Bits = ExtendedBits;

constexpr std::uint64_t kJ = Bits::kIntegerBit;
constexpr std::uint16_t kS = Bits::kSignBit;

std::string Hex(const Bits& b) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  return text;
}

std::string Hex(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(b));
  return text;
}

std::string FlagText(std::uint16_t flags) {
  std::string text;
  const char* names[] = {"I", "D", "Z", "O", "U", "P"};
  for (int i = 0; i < 6; ++i) {
    if (flags & (1 << i)) text += names[i];
  }
  return text.empty() ? "-" : text;
}

// The operands that sit on the edges of the format and of the operations.
std::vector<Bits> EdgeOperands() {
  std::vector<Bits> edges;
  const auto both = [&edges](std::uint64_t significand, std::uint16_t field) {
    edges.push_back({significand, field});
    edges.push_back({significand, static_cast<std::uint16_t>(field | kS)});
  };
  both(0, 0);                                // zero
  both(1, 0);                                // the least denormal
  both(kJ - 1, 0);                           // the largest denormal
  both(0x4000000000000000u, 0);              // half the least normal
  both(kJ, 0);                               // a pseudo-denormal
  both(kJ | 1, 0);                           // another
  both(kJ, 1);                               // the least normal
  both(kJ | 1, 1);                           // just above it
  both(~std::uint64_t{0}, 1);                // just below twice it
  both(~std::uint64_t{0}, 0x7FFE);           // the largest finite value
  both(kJ, 0x7FFE);                          // 2^16383
  both(kJ, 0x7FFF);                          // infinity
  both(0xC000000000000000u, 0x7FFF);         // the quiet NaN without payload
  both(0xC000000000000001u, 0x7FFF);         // a quiet NaN
  both(0xFFFFFFFFFFFFFFFFu, 0x7FFF);         // the quiet NaN with the largest payload
  both(0x8000000000000001u, 0x7FFF);         // a signaling NaN
  both(0xBFFFFFFFFFFFFFFFu, 0x7FFF);         // the signaling NaN with the largest payload
  both(0, 0x7FFF);                           // a pseudo-infinity
  both(0x4000000000000000u, 0x7FFF);         // a pseudo-NaN
  both(0, 0x3FFF);                           // an unnormal zero
  both(0x4000000000000000u, 0x3FFF);         // an unnormal
  both(1, 0x0001);                           // an unnormal at the least exponent
  both(kJ, 0x3FFF);                          // 1
  both(0xC000000000000000u, 0x3FFF);         // 1.5
  both(kJ, 0x4000);                          // 2
  both(0xA000000000000000u, 0x4002);         // 10
  both(kJ | 1, 0x3FFF);                      // 1 + 2^-63
  both(~std::uint64_t{0}, 0x3FFE);           // 1 - 2^-64
  both(0xAAAAAAAAAAAAAAABu, 0x3FFD);         // about 1/3
  both(kJ | 0x400, 0x3FFF);                  // 1 + 2^-53: a tie for a double
  both(kJ | 0xC00, 0x3FFF);                  // 1 + 3 * 2^-53
  both(kJ, 0x3FFE);                          // 0.5: a tie for an integer
  both(0xC000000000000000u, 0x4000);         // 3
  both(0xA000000000000000u, 0x4000);         // 2.5
  both(kJ, 0x3FFF + 63);                     // 2^63: every value from here is integral
  both(~std::uint64_t{0}, 0x3FFF + 62);      // 2^63 - 0.5
  both(0xFFFFFFFFFFFFF800u, 0x3FFF + 1023);  // the largest double
  both(0xFFFFFFFFFFFFFC00u, 0x3FFF + 1023);  // half an ulp above it: a tie to infinity
  both(0xFFFFFFFFFFFFFBFFu, 0x3FFF + 1023);  // just below that tie
  both(kJ, 0x3FFF - 1022);                   // the least normal double
  both(kJ, 0x3FFF - 1074);                   // the least denormal double
  both(kJ, 0x3FFF - 1075);                   // half of it: a tie to zero
  both(kJ | 1, 0x3FFF - 1075);               // just above that tie
  both(0xFFFFFFFFFFFFF800u, 0x3FFF - 1023);  // just below the least normal double
  both(0xFFFFFFFFFFFFFC00u, 0x3FFF - 1023);  // rounds up to it
  return edges;
}

// A random 80-bit pattern: every encoding, with the exponents near the edges of the range and
// near the middle weighed up, and significands with long runs of ones or zeros (ties, carries).
class Patterns {
 public:
  explicit Patterns(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Word() { return random_(); }

  std::uint64_t Significand() {
    switch (random_() % 6) {
      case 0: return random_();
      case 1: return kJ | (random_() >> (random_() % 64));         // few low ones
      case 2: return ~std::uint64_t{0} << (random_() % 64);        // trailing zeros
      case 3: return kJ | (std::uint64_t{1} << (random_() % 63));  // one bit
      case 4: return (random_() | kJ) & ~(random_() & random_());  // sparse
      default: return random_() | kJ;
    }
  }

  std::uint16_t Field() {
    switch (random_() % 8) {
      case 0: return static_cast<std::uint16_t>(random_() % 0x8000);
      case 1: return static_cast<std::uint16_t>(random_() % 70);           // near the bottom
      case 2: return static_cast<std::uint16_t>(0x7FFF - random_() % 70);  // near the top
      case 3: return static_cast<std::uint16_t>(0x3FFF - 1100 + random_() % 2200);  // double range
      default: return static_cast<std::uint16_t>(0x3FFF - 80 + random_() % 160);    // ordinary
    }
  }

  Bits Any() {
    const std::uint16_t sign = (random_() & 1) != 0 ? kS : 0;
    return {Significand(), static_cast<std::uint16_t>(sign | Field())};
  }

  // A second operand near `a`: the same exponent, or one apart by up to 70 (cancellation,
  // alignment shifts), or placed so that the product or the quotient lies near 1, near the least
  // normal value (tininess after rounding) or near the largest value.
  Bits Near(const Bits& a) {
    Bits b = Any();
    const int field = a.ExponentField();
    const int jitter = static_cast<int>(random_() % 5) - 2;
    int moved = -1;
    switch (random_() % 8) {
      case 0: b.significand = a.significand ^ (random_() >> (random_() % 64)); [[fallthrough]];
      case 1: moved = field; break;
      case 2: moved = field + static_cast<int>(random_() % 141) - 70; break;
      case 3: moved = 2 * Bits::kBias - field + jitter; break;       // a * b near 1
      case 4: moved = Bits::kBias + 1 - field + jitter; break;       // a * b near 2^-16382
      case 5: moved = field + Bits::kBias - 1 + jitter; break;       // a / b near 2^-16382
      case 6: moved = Bits::kBias + 0x7FFE - field + jitter; break;  // a * b near the top
      default: break;
    }
    if (moved >= 0 && moved <= 0x7FFF) {
      b.sign_exponent = static_cast<std::uint16_t>((b.sign_exponent & kS) | moved);
    }
    if ((random_() & 3) == 0) b.significand = ~std::uint64_t{0} ^ (random_() % 16);  // carries
    return b;
  }

 private:
  std::mt19937_64 random_;
};

long double Native(const Bits& b) { return FromBits(b.significand, b.sign_exponent); }
SoftExtended Soft(const Bits& b) { return SoftExtended::FromBits(b.significand, b.sign_exponent); }

bool SameBits(const Bits& x, const Bits& y) {
  return x.significand == y.significand && x.sign_exponent == y.sign_exponent;
}

struct BinaryOp {
  const char* name;
  long double (*native)(long double, long double, std::uint16_t&) noexcept;
  SoftExtended (*soft)(SoftExtended, SoftExtended, std::uint16_t&) noexcept;
};

const BinaryOp kBinaryOps[] = {
    {"Add", ext::quiet::Add, soft::Add},
    {"Sub", ext::quiet::Sub, soft::Sub},
    {"Mul", ext::quiet::Mul, soft::Mul},
    {"Div", ext::quiet::Div, soft::Div},
};

// Collects the operands on which the two sides differ; a few are shown in full.
class Differences {
 public:
  explicit Differences(const char* name) : name_(name) {}
  ~Differences() {
    EXPECT_EQ(count_, 0) << name_ << ": " << count_ << " of " << checked_ << " differ" << shown_;
  }
  Differences(const Differences&) = delete;
  Differences& operator=(const Differences&) = delete;

  void Check(bool same, const std::string& what) {
    ++checked_;
    if (same) return;
    if (count_++ < 12) shown_ += "\n  " + what;
  }

 private:
  const char* name_;
  long checked_ = 0;
  long count_ = 0;
  std::string shown_;
};

void CompareBinary(const BinaryOp& op, const Bits& a, const Bits& b, Differences& differences) {
  std::uint16_t native_flags = 0;
  std::uint16_t soft_flags = 0;
  const Bits native = BitsOf(op.native(Native(a), Native(b), native_flags));
  const Bits emulated = op.soft(Soft(a), Soft(b), soft_flags).Bits();
  differences.Check(SameBits(native, emulated) && native_flags == soft_flags,
                    std::string(op.name) + "(" + Hex(a) + ", " + Hex(b) + "): x87 " + Hex(native) +
                        " " + FlagText(native_flags) + ", emulated " + Hex(emulated) + " " +
                        FlagText(soft_flags));
}

void CompareUnary(const Bits& a, Differences& rounding, Differences& to_double) {
  std::uint16_t native_flags = 0;
  std::uint16_t soft_flags = 0;
  const Bits native = BitsOf(ext::quiet::RoundToIntegral(Native(a), native_flags));
  const Bits emulated = soft::RoundToIntegral(Soft(a), soft_flags).Bits();
  rounding.Check(SameBits(native, emulated) && native_flags == soft_flags,
                 "RoundToIntegral(" + Hex(a) + "): x87 " + Hex(native) + " " +
                     FlagText(native_flags) + ", emulated " + Hex(emulated) + " " +
                     FlagText(soft_flags));
  native_flags = 0;
  soft_flags = 0;
  const double native_double = ext::quiet::ToDouble(Native(a), native_flags);
  const double soft_double = soft::ToDouble(Soft(a), soft_flags);
  to_double.Check(
      std::memcmp(&native_double, &soft_double, sizeof(double)) == 0 && native_flags == soft_flags,
      "ToDouble(" + Hex(a) + "): x87 " + Hex(native_double) + " " + FlagText(native_flags) +
          ", emulated " + Hex(soft_double) + " " + FlagText(soft_flags));
}

long RandomPairs() {
  if (const char* text = std::getenv("DISCALC_SOFT_EXTENDED_OPERANDS")) {
    return std::strtol(text, nullptr, 10);
  }
  return 200000;
}

TEST(SoftExtended, EdgeOperandsCrossedGiveTheX87sBitsAndFlags) {
  const std::vector<Bits> edges = EdgeOperands();
  for (const BinaryOp& op : kBinaryOps) {
    Differences differences(op.name);
    for (const Bits& a : edges) {
      for (const Bits& b : edges) CompareBinary(op, a, b, differences);
    }
  }
  Differences rounding("RoundToIntegral");
  Differences to_double("ToDouble");
  for (const Bits& a : edges) CompareUnary(a, rounding, to_double);
}

TEST(SoftExtended, RandomOperandsGiveTheX87sBitsAndFlags) {
  Patterns patterns(20270104);
  const long pairs = RandomPairs();
  for (const BinaryOp& op : kBinaryOps) {
    Differences differences(op.name);
    for (long i = 0; i < pairs; ++i) {
      const Bits a = patterns.Any();
      const Bits b = (i & 1) != 0 ? patterns.Near(a) : patterns.Any();
      CompareBinary(op, a, b, differences);
    }
  }
  Differences rounding("RoundToIntegral");
  Differences to_double("ToDouble");
  for (long i = 0; i < pairs; ++i) CompareUnary(patterns.Any(), rounding, to_double);
}

TEST(SoftExtended, DoublesAndIntegersConvertAsTheX87LoadsThem) {
  Patterns patterns(4);
  Differences differences("conversion");
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.01,
                            1e308,
                            4.9e-324,
                            2.2250738585072014e-308,
                            2.2250738585072009e-308};
  const auto check_double = [&differences](double d) {
    const long double native = d;
    differences.Check(SameBits(BitsOf(native), SoftExtended(d).Bits()), "double " + Hex(d));
  };
  for (double d : doubles) check_double(d);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t word = patterns.Word();
    if (i % 4 == 0) word &= 0x800FFFFFFFFFFFFFu;  // subnormals
    if (i % 4 == 1) word |= 0x7FF0000000000000u;  // infinities and NaNs, quiet and signaling
    double d;
    std::memcpy(&d, &word, sizeof d);
    check_double(d);
  }
  const auto check_integer = [&differences](auto n) {
    const long double native = n;
    differences.Check(SameBits(BitsOf(native), SoftExtended(n).Bits()),
                      "integer " + std::to_string(n));
  };
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{365},
                         INT64_MIN, INT64_MAX}) {
    check_integer(n);
  }
  check_integer(UINT64_MAX);
  asm volatile("fnclex");  // loading a signaling NaN above set the invalid flag
  for (int i = 0; i < 10000; ++i) {
    check_integer(static_cast<std::int64_t>(patterns.Word() >> (i % 64)));
    check_integer(patterns.Word() >> (i % 64));
    check_integer(static_cast<std::int32_t>(patterns.Word()));
  }
}

TEST(SoftExtended, NegationFlipsTheSignBitOfEveryEncoding) {
  Patterns patterns(5);
  std::vector<Bits> operands = EdgeOperands();
  for (int i = 0; i < 10000; ++i) operands.push_back(patterns.Any());
  for (const Bits& a : operands) {
    volatile long double x = Native(a);
    const long double negated = -x;
    ASSERT_TRUE(SameBits(BitsOf(negated), (-Soft(a)).Bits())) << Hex(a);
  }
}

}  // namespace
}  // namespace discalc
