// SPDX-License-Identifier: MIT

#include "cli/number_output.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "support/test_support.h"

namespace discalc::cli {
namespace {

std::string StandardText(double value) {
  char buffer[64];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

TEST(NumberOutput, ShortestAndFixedTexts) {
  EXPECT_EQ(NumberText(std::nan("")), "");
  EXPECT_EQ(NumberText(HUGE_VAL), "");
  EXPECT_EQ(FixedText(19.78021978, 6), "19.780220");
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {95, "95"},
      {91, "91"},
      {-0.5, "-0.5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {21.11, "21.11"},
      {19.78021978021978, "19.78021978021978"},    // 16 digits
      {20.821283979178716, "20.821283979178716"},  // 17 digits
      {0.001, "0.001"},                            // as long as "1e-03": the fixed form
      {0.0001, "1e-04"},  // below 2^-10, left to std::to_chars; shorter than "0.0001"
      {0.00123, "0.00123"},
      {1e14, "1e+14"},  // the scientific form is shorter
      {123456789012345.0, "123456789012345"},
      {1.5e15, "1.5e+15"},
      {292, "292"},
      {1000, "1000"},
      {100000, "1e+05"},                             // integers, the scientific form shorter
      {256, "256"},                                  // a power of two
      {4503599627370497.0, "4503599627370497"},      // 2^52 + 1, the last bit a unit
      {9007199254740991.0, "9007199254740991"},      // 2^53 - 1, the largest of the fast range
      {9007199254740992.0, "9007199254740992"},      // 2^53, beyond it
      {0.1, "0.1"},                                  // the double just above 10^-1
      {0.09999999999999999, "0.09999999999999999"},  // the one below it
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NumberText(row.value), row.text);
    EXPECT_EQ(NumberText(row.value), StandardText(row.value));
  }
}

// The texts are std::to_chars's to the byte, whichever way they are found: random doubles of
// every magnitude, the calculator's kinds of figures (few decimals, rates on 360 or 365 days),
// powers of ten and their neighbours, each with both signs.
TEST(NumberOutput, ShortestTextsAreThoseOfToChars) {
  std::mt19937_64 random(20251231);
  const auto check = [](double value) {
    ASSERT_EQ(NumberText(value), StandardText(value)) << std::hexfloat << value;
    ASSERT_EQ(NumberText(-value), StandardText(-value)) << std::hexfloat << value;
  };
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t r = random();
    // Any finite double; then one of the magnitudes 2^-18 to 2^61 around the fast range.
    const double any = std::bit_cast<double>(r & 0x7fffffffffffffffu);
    if (std::isfinite(any)) check(any);
    check(std::bit_cast<double>((r & 0x000fffffffffffffu) |
                                (std::uint64_t{1005 + (r >> 52) % 80} << 52)));
    // A few decimals, as typed prices and rates are.
    check(static_cast<double>(r % 100000000) / std::pow(10.0, static_cast<double>((r >> 40) % 12)));
    // Figures as the calculator gives them.
    const double discount = static_cast<double>(r % 10000) / 100.0;
    const double days = static_cast<double>(1 + (r >> 20) % 400);
    check(discount * 360 / days);
    check(discount / (100 - discount) * 365 / days * 100);
    // Integers of 1 to 56 bits, integers that end in zeros, and powers of two: whole numbers
    // have a way of their own.
    check(static_cast<double>(r >> (8 + (r & 63) % 56)));
    check(static_cast<double>(1 + (r >> 32) % 1000) *
          std::pow(10.0, static_cast<double>((r >> 12) % 16)));
    check(std::ldexp(1.0, static_cast<int>((r >> 4) % 80) - 20));
    // Powers of ten and the doubles beside them.
    const double power = std::pow(10.0, static_cast<double>(static_cast<int>((r >> 8) % 30) - 10));
    check(power);
    check(std::nextafter(power, 0.0));
    check(std::nextafter(power, HUGE_VAL));
  }
}

}  // namespace
}  // namespace discalc::cli
