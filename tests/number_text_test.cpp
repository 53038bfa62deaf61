// SPDX-License-Identifier: MIT

#include "convert/number_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convert/failures.h"
#include "convert/powers_of_ten.h"
#include "convert/regional_settings.h"
#include "support/test_support.h"

namespace discalc {
namespace {

using testing::AsLongDouble;
using testing::ExtendedHex;
using testing::IntegerOf;
using testing::X;

using ::discalc::testing::Fails;
using namespace std::string_literals;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr const char* kTooLong = "Format result longer than 4096 characters";

std::string NotInteger(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}
std::string NotFloat(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

// The message of the EConvertError that `convert` raises, NUL bytes included, or a note that it
// raised none.
template <typename Convert>
std::string ConvertErrorMessage(Convert convert) {
  try {
    convert();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "(no EConvertError)";
}

// Shows NUL and other control or non-ASCII bytes of a text in a trace.
std::string Visible(const std::string& text) {
  if (text.size() > 40) return "(" + std::to_string(text.size()) + " characters)";
  std::string shown;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return "\"" + shown + "\"";
}

// ParseIntegerText

TEST(ParseIntegerText, AcceptsDecimalAndHexadecimal) {
  struct Row {
    std::string text;
    std::int32_t value;
  };
  const Row rows[] = {
      {"3", 3},
      {" 3", 3},
      {"+3", 3},
      {"003", 3},
      {"-1", -1},
      {"0", 0},
      {"-0", 0},
      {"$A", 10},
      {"$a", 10},
      {"  $ff", 255},
      {"2147483647", kInt32Max},    // the largest magnitude
      {"-2147483647", -kInt32Max},  // the most negative decimal text
      {"00000000000002147483647", kInt32Max},
      {"$FFFFFFFF", -1},  // the 32-bit pattern read as signed
      {"$80000000", kInt32Min},
      {"$7FFFFFFF", kInt32Max},
      {"$000000001", 1},  // leading zeros do not count against the 8 digits
      {"$0", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Visible(row.text));
    EXPECT_EQ(ParseIntegerText(row.text), row.value);
  }
}

TEST(ParseIntegerText, RefusesWithTheWholeTextInTheMessage) {
  const std::string rows[] = {
      "3 ",  // trailing blanks fail
      "",
      " ",
      "3.0",
      "+-3",
      "- 3",
      "-$1",  // no sign before "$"
      "+$1",
      "1e2",
      "2147483648",   // one past the largest magnitude
      "-2147483648",  // the magnitude is checked whatever the sign
      "2147483649",   // the last digit arrives at 214748364, the total is too large
      "21474836470",  // a digit arrives while the magnitude is above 214748364
      "99999999999999999999",
      "$100000000",  // beyond 32 bits
      "$FFFFFFFF0",
      "$",
      "$G",
      "$ 1",
      "$1 ",
      "+",
      "-",
      "\t3",  // a tab is no blank
      "3\t",
      "3\0"s,  // a NUL byte is an ordinary character
      "\0"s
      "3",
      "\xB3",  // non-ASCII bytes
      "3\xFF",
      "0x10",
      "\xEF\xBC\x93",  // a full-width digit in UTF-8
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(Visible(text));
    EXPECT_EQ(ConvertErrorMessage([&] { ParseIntegerText(text); }), NotInteger(text));
  }
}

TEST(ParseIntegerText, MessageLengthLimitAt4065Characters) {
  // The message adds 31 characters to the text; 4065 + 31 = 4096 is the longest message.
  const std::string longest(4065, 'x');
  EXPECT_THAT([&] { ParseIntegerText(longest); }, Fails<EConvertError>(NotInteger(longest)));
  const std::string too_long(4066, 'x');
  EXPECT_THAT([&] { ParseIntegerText(too_long); }, Fails<EConvertError>(kTooLong));
  const std::string megabytes(3 << 20, '7');
  EXPECT_THAT([&] { ParseIntegerText(megabytes); }, Fails<EConvertError>(kTooLong));
}

TEST(ParseIntegerText, LongValidTexts) {
  // Leading blanks and zeros of any number: the magnitude never grows.
  EXPECT_EQ(ParseIntegerText(std::string(3 << 20, ' ') + "42"), 42);
  EXPECT_EQ(ParseIntegerText("-" + std::string(3 << 20, '0') + "7"), -7);
  EXPECT_EQ(ParseIntegerText("$" + std::string(1 << 20, '0') + "FFFFFFFF"), -1);
}

// ParseFloatText

TEST(ParseFloatText, AcceptsWithCommaSeparator) {
  struct Row {
    std::string text;
    Extended value;
  };
  const Row rows[] = {
      {"12,5", 12.5},
      {"  12,5", 12.5},
      {"12,5  ", 12.5},
      {"+12,5", 12.5},
      {"-0,5", -0.5},
      {",5", 0.5},
      {"5,", 5.0},
      {",", 0.0},  // the separator alone is a number
      {"-,", -0.0},
      {"1e3", 1000.0},
      {"1E+03", 1000.0},
      {"1,5e2", 150.0},
      {"1e", 1.0},  // no exponent digits: 0
      {"1e+", 1.0},
      {"12,5e", 12.5},
      {"25e-1", 2.5},
      {"  20,055", X(20.055L)},  // a result of FormatFixed with "," for "."
      {"0,1", X(0.1L)},
      {"1e0000000000000000000005", 1e5},  // zeros do not bring the exponent to 500
      {"0e4999", 0.0},                    // zero scales to zero without overflow
      {"1e-4999", 0.0},                   // underflow is accepted
      {"007", 7.0},
      // The digits are kept exactly up to 2^64 - 1; the first digit past it is rounded (ties to
      // even), as every later one.
      {"18446744073709551615", X(18446744073709551615.0L)},
      {"18446744073709551616", X(0x1p64L)},
      {"18446744073709551617", X(0x1p64L)},  // 2^64 + 1: a tie, down to the even 2^64
      {"18446744073709551619",
       ext::Add(X(0x1p64L), 4)},  // 2^64 + 3: a tie, up to the even 2^64 + 4
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Visible(row.text));
    const Extended value = ParseFloatText(row.text, ',');
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(ext::SignBit(value), ext::SignBit(row.value));
  }
}

TEST(ParseFloatText, NegativeZero) {
  // The last one scales by 10^-5200: zero at once, without a division.
  const std::string at_once = "-0," + std::string(200, '0') + "1e-4999";
  for (const std::string& text : {"-0"s, "-0,0"s, "-0e5"s, "-1e-4999"s, at_once}) {
    SCOPED_TRACE(Visible(text));
    const Extended value = ParseFloatText(text, ',');
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ext::SignBit(value));
  }
}

TEST(ParseFloatText, RefusesWithTheWholeTextInTheMessage) {
  const std::string rows[] = {
      "12.5",   // a decimal point other than the separator
      "1 000",  // no thousands separators
      "1,2,3",
      "12,5%",
      "",
      " ",
      "e5",  // no digit and no separator before the exponent
      "+",
      "-",
      "+-1",
      "--1",
      "1e--1",
      "1e+-1",
      "1e1,5",
      "1ee1",
      "1e 5",
      "1,5 5",
      "\t1",  // a tab is no blank
      "1\t",
      "1\0"s,  // a NUL byte is an ordinary character
      "\0"s
      "1",
      "1\xA0",  // a non-breaking space in code page 1251
      "\xB1",
      "0x10",
      "inf",
      "nan",
      "1e4933",  // beyond the extended range
      "2e4932",
      "1e5000",  // the exponent stops at 500 and the last "0" is left over
      "1e-50000",
      "1e4999",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(Visible(text));
    EXPECT_EQ(ConvertErrorMessage([&] { ParseFloatText(text, ','); }), NotFloat(text));
  }
}

TEST(ParseFloatText, ExtremeExponents) {
  // "1e400" and "1e4932" are extended values; the calculation's rounding to double overflows.
  for (const char* text : {"1e400", "1e4932"}) {
    SCOPED_TRACE(text);
    const Extended value = ParseFloatText(text, ',');
    EXPECT_TRUE(ext::IsFinite(value));
    EXPECT_THAT([&] { ext::ToDouble(value); }, Fails<EOverflow>("Floating point overflow"));
  }
  EXPECT_LE(std::fabs(AsLongDouble(ParseFloatText("1e4932", ',')) / 1e4932L - 1), 0x1p-61L);

  // "1e-400" is a nonzero extended value that becomes 0 as a double, without a fault.
  const Extended tiny = ParseFloatText("1e-400", ',');
  EXPECT_GT(tiny, 0);
  EXPECT_EQ(ext::ToDouble(tiny), 0.0);
}

TEST(ParseFloatText, LeavesNoFlagAndTheControlWordAsFound) {
  // Inexact, underflow, a subnormal result, an overflow that fails the text: none of their
  // flags may be left behind, whatever the caller's control word.
  const std::uint16_t control_word = ext::ControlWord();
  for (const char* text : {"0,1", "1e-400", "1e-4940", "1e4933", "123456789012345678901234567,8"}) {
    SCOPED_TRACE(text);
    try {
      ParseFloatText(text, ',');
    } catch (const EConvertError&) {
    }
    EXPECT_EQ(ext::PendingFlags(), 0);
    EXPECT_EQ(ext::ControlWord(), control_word);
  }
}

#if defined(__x86_64__) || defined(__i386__)
TEST(ParseFloatText, NeverTrapsUnderTheCalculatorsControlWord) {
  // The calculator runs with invalid operation, division by zero and overflow unmasked (control
  // word 1332 hexadecimal); a conversion must neither trap nor leave a fault pending there.
  const std::uint16_t saved = ext::ControlWord();
  const std::uint16_t calculator = 0x1332;
  asm volatile("fldcw %0" : : "m"(calculator));
  const std::uint16_t loaded = ext::ControlWord();  // the reserved bit 6 reads as set
  bool refused = false;
  try {
    ParseFloatText("1e4933", ',');
  } catch (const EConvertError&) {
    refused = true;
  }
  const Extended tiny = ParseFloatText("1e-4000", ',');
  const std::string text = FormatFixed(tiny, 8, -1);
  const std::uint16_t pending = ext::PendingFlags();
  const std::uint16_t control_word = ext::ControlWord();
  asm volatile("fldcw %0" : : "m"(saved));
  EXPECT_TRUE(refused);
  EXPECT_EQ(text, " 1.0E-4000");
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(control_word, loaded);
}
#endif

TEST(ParseFloatText, AgreesWithCorrectRoundingWhenOneOperationRounds) {
  // With at most 19 digits the accumulation is exact, and for |exponent - decimals| <= 27 the
  // power of ten is exact too: the one rounding step is the final multiplication or division,
  // which the x87 unit rounds correctly. So the result must equal glibc's correctly rounded
  // strtold, an independent conversion.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    const int digit_count = 1 + static_cast<int>(random() % 19);
    std::string digits;
    for (int j = 0; j < digit_count; ++j) digits += static_cast<char>('0' + random() % 10);
    const auto point = static_cast<std::size_t>(random() % static_cast<unsigned>(digit_count + 1));
    const int exponent =
        static_cast<int>(random() % 55) - 27 + (digit_count - static_cast<int>(point));
    const std::string mantissa = digits.substr(0, point) + "," + digits.substr(point);
    const std::string text = mantissa + "e" + std::to_string(exponent);
    std::string c_text = text;
    c_text[point] = '.';
    SCOPED_TRACE(text);
    ASSERT_EQ(ParseFloatText(text, ','), X(std::strtold(c_text.c_str(), nullptr)));
  }
}

// v := v * 10 + digit, each operation on the x87 unit itself.
Extended AccumulateOnTheX87(const std::string& digits) {
  std::uint16_t flags = 0;
  Extended v = 0;
  for (const char c : digits) {
    v = ext::quiet::Mul(v, 10, flags);
    v = ext::quiet::Add(v, c - '0', flags);
  }
  return v;
}

TEST(ParseFloatText, LongDigitStringsRoundEachStepAsTheX87Does) {
  // Past 2^64 every step of the accumulation rounds. Whole numbers of 20 to 60 digits (no
  // scaling), rich in the ties that 20-digit numbers give, must come out as the x87 unit's own
  // accumulation gives them, bit for bit.
  std::mt19937_64 random(4242);
  for (int i = 0; i < 20000; ++i) {
    const int length = 20 + static_cast<int>(random() % (i % 4 == 0 ? 41 : 3));
    std::string digits(1, static_cast<char>('1' + random() % 9));
    while (static_cast<int>(digits.size()) < length) {
      digits += static_cast<char>('0' + random() % 10);
    }
    const Extended expected = AccumulateOnTheX87(digits);
    const Extended parsed = ParseFloatText(digits, ',');
    if (ExtendedHex(parsed) != ExtendedHex(expected)) {
      ADD_FAILURE() << digits << ": " << ExtendedHex(parsed) << ", the x87 unit gives "
                    << ExtendedHex(expected);
      break;
    }
  }
  // Thousands of digits, up to the top of the extended range, where a step can overflow.
  for (const int length : {400, 4000, 4931, 4932}) {
    std::string digits(1, '1');
    while (static_cast<int>(digits.size()) < length) {
      digits += static_cast<char>('0' + random() % 10);
    }
    SCOPED_TRACE(length);
    EXPECT_EQ(ExtendedHex(ParseFloatText(digits, ',')), ExtendedHex(AccumulateOnTheX87(digits)));
  }
}

TEST(ParseFloatText, TextsOfAnyLength) {
  const std::string blanks(3 << 20, ' ');
  EXPECT_EQ(ParseFloatText(blanks + "1,5" + blanks, ','), 1.5);
  EXPECT_EQ(ParseFloatText(std::string(3 << 20, '0') + "2,5", ','), 2.5);
  // Three million fraction digits: the count stays exact and the value scales to zero.
  EXPECT_EQ(ParseFloatText("0," + std::string(3 << 20, '0') + "1", ','), 0.0);

  // The digits themselves pass the extended range: the accumulation overflows, so the text fails
  // even when a fraction would bring it back. Such texts are longer than a message may be.
  const std::string huge = "1" + std::string(5000, '0');
  const std::string long_fraction = "1," + std::string(5000, '0');
  const std::string megabytes = std::string(3 << 20, '9');
  for (const std::string* text : {&huge, &long_fraction, &megabytes}) {
    SCOPED_TRACE(text->size());
    EXPECT_THAT([&] { ParseFloatText(*text, ','); }, Fails<EConvertError>(kTooLong));
  }
  // 4932 digits stay in range, 4933 do not.
  EXPECT_TRUE(ext::IsFinite(ParseFloatText("1" + std::string(4932, '0'), ',')));
  const std::string past = "1" + std::string(4933, '0') + "e-4933";
  EXPECT_THAT([&] { ParseFloatText(past, ','); }, Fails<EConvertError>(kTooLong));
}

TEST(ParseFloatText, MessageLengthLimitAt4058Characters) {
  // The message adds 38 characters to the text; 4058 + 38 = 4096 is the longest message.
  const std::string longest = std::string(4057, '1') + "x";
  EXPECT_THAT([&] { ParseFloatText(longest, ','); }, Fails<EConvertError>(NotFloat(longest)));
  const std::string too_long = std::string(4058, '1') + "x";
  EXPECT_THAT([&] { ParseFloatText(too_long, ','); }, Fails<EConvertError>(kTooLong));
}

TEST(TryParse, RefusalIsAResultNotAFailure) {
  // The forms without failure refuse any text, however long, without building a message.
  const std::string megabytes(3 << 20, 'x');
  std::int32_t integer = 0;
  Extended value = 0;
  EXPECT_FALSE(TryParseIntegerText(megabytes, integer));
  EXPECT_FALSE(TryParseFloatText(megabytes, ',', value));
  EXPECT_FALSE(TryParseFloatText("1e4933", ',', value));
  ASSERT_TRUE(TryParseIntegerText("$FFFFFFFF", integer));
  EXPECT_EQ(integer, -1);
  ASSERT_TRUE(TryParseFloatText("12,5", ',', value));
  EXPECT_EQ(value, 12.5);
}

// The one-argument form reads the regional decimal separator at every call.
class ParseFloatTextWithLocale : public ::testing::Test {
 protected:
  static RegionalSettings WithSeparator(char separator) {
    RegionalSettings settings;
    settings.decimal_separator = separator;
    return settings;
  }
};

TEST_F(ParseFloatTextWithLocale, UsesTheSeparatorInForce) {
  {
    ScopedSettings comma(WithSeparator(','));
    EXPECT_EQ(ParseFloatText("12,5"), 12.5);
    EXPECT_THAT([] { ParseFloatText("12.5"); }, Fails<EConvertError>(NotFloat("12.5")));
  }
  {
    ScopedSettings point(WithSeparator('.'));
    EXPECT_EQ(ParseFloatText("12.5"), 12.5);
    EXPECT_THAT([] { ParseFloatText("12,5"); }, Fails<EConvertError>(NotFloat("12,5")));
  }
}

// FormatFixed

struct FixedRow {
  Extended value;
  std::int32_t width;
  std::int32_t decimals;
  std::string text;
};

void ExpectTexts(const FixedRow* begin, const FixedRow* end) {
  for (const FixedRow* row = begin; row != end; ++row) {
    // Not the value itself: turning an unnormal into a double for the trace would fault.
    SCOPED_TRACE(::testing::Message() << "row " << (row - begin) << ", width " << row->width
                                      << ", decimals " << row->decimals);
    EXPECT_EQ(FormatFixed(row->value, row->width, row->decimals), row->text);
  }
}

TEST(FormatFixed, AsTheCalculationCallsIt) {
  // Width n + 5 and n decimals; the values are doubles, as the calculation keeps them.
  const auto d = [](double x) { return static_cast<Extended>(x); };
  const FixedRow rows[] = {
      {d(12.3456), 8, 3, "  12.346"},
      {d(0), 8, 3, "   0.000"},
      {d(-0.0), 8, 3, "  -0.000"},    // the sign bit makes the text negative
      {d(9.9996), 8, 3, "  10.000"},  // the carry reaches the lead digit
      {d(99.9996), 8, 3, " 100.000"},
      {d(1234.5678), 9, 4, "1234.5678"},
      {d(12345.6), 8, 3, "12345.600"},  // wider than the width, never cut
      {d(-12.5), 6, 1, " -12.5"},
      {d(-0.001), 7, 2, "  -0.00"},  // rounds to zero, keeps its sign
      {d(0.5), 5, 0, "    1"},       // half up, not to even
      {d(1.5), 5, 0, "    2"},
      {d(2.5), 5, 0, "    3"},
      {d(0.125), 7, 2, "   0.13"},
      {d(2.675), 7, 2, "   2.67"},                        // stored as 2.67499999999999982...
      {d(1.0 / 3), 25, 20, "   0.33333333333333331000"},  // 17 decimals of digits, then zeros
      {d(0.1), 25, 20, "   0.10000000000000001000"},
      {d(1e20), 7, 2, "100000000000000000000.00"},
      {d(123.456), 25, 20, " 123.45600000000000310000"},  // 18 digits after a "0" lead
      {d(999.99999999), 7, 2, "1000.00"},
      {d(20.054945054945055), 8, 3, "  20.055"},
      {d(123), 4, -1, " 1.2E+0002"},
      {d(126), 4, -1, " 1.3E+0002"},
      {d(0), 4, -1, " 0.0E+0000"},
      {d(-0.5), 2, -3, "-5.0E-0001"},
      {d(1.4e36), 5, 0, " 1.4E+0036"},  // 2^120 and above: scientific
  };
  ExpectTexts(std::begin(rows), std::end(rows));
}

TEST(FormatFixed, LongestTextHas255Characters) {
  // n = 300: the width 305 becomes 255, the decimals 216.
  const std::string digits = "12.34559999999999924";
  const std::string expected =
      std::string(36, ' ') + digits + std::string(216 - (digits.size() - 3), '0');
  ASSERT_EQ(expected.size(), 255u);
  EXPECT_EQ(FormatFixed(static_cast<double>(12.3456), 305, 300), expected);

  // The longest body: a sign, 37 integer digits, the point and 216 decimals.
  const double below_2_120 = std::nextafter(0x1p120, 0.0);
  const std::string longest = FormatFixed(-below_2_120, 0, 216);
  EXPECT_EQ(longest.size(), 255u);
  EXPECT_EQ(longest.substr(0, 20), "-1329227995784915725");
  EXPECT_EQ(longest.substr(38), "." + std::string(216, '0'));
}

TEST(FormatFixed, ScientificFromTwoToTheHundredAndTwenty) {
  const double below_2_120 = std::nextafter(0x1p120, 0.0);
  const FixedRow rows[] = {
      {below_2_120, 0, 0, "1329227995784915725000000000000000000"},  // 37 digits, still fixed
      {X(0x1p120L), 5, 0, " 1.3E+0036"},
      {X(0x1p120L), 0, 216, " 1.3E+0036"},
      {X(1e300L), 0, 3, " 1.0E+0300"},
      {-X(1e300L), 12, 3, "-1.000E+0300"},
  };
  ExpectTexts(std::begin(rows), std::end(rows));
}

TEST(FormatFixed, ScientificDigitsFollowTheWidth) {
  using Limits = std::numeric_limits<Extended>;
  const FixedRow rows[] = {
      {123, 26, -1, " 1.23000000000000000E+0002"},  // 18 digits, the most
      {123, 30, -1, "     1.23000000000000000E+0002"},
      {123, 11, -1, " 1.23E+0002"},
      {123, kInt32Min, -1, " 1.2E+0002"},  // width - 8 computed without wrapping: 2 digits
      {123, 9, kInt32Min, " 1.2E+0002"},
      {X(9.96L), 0, -1, " 1.0E+0001"},  // the carry runs past the first digit
      {X(99.96L), 10, -1, " 1.0E+0002"},
      {X(0.00123L), 10, -1, " 1.2E-0003"},
      {-0.0, 5, -1, "-0.0E+0000"},
      {Limits::max(), 26, -1, " 1.18973149535723177E+4932"},
      {Limits::denorm_min(), 26, -1, " 3.64519953188247460E-4951"},
      {std::numeric_limits<double>::denorm_min(), 26, -1, " 4.94065645841246544E-0324"},
  };
  ExpectTexts(std::begin(rows), std::end(rows));

  const std::string widest = FormatFixed(123, kInt32Max, -1);
  EXPECT_EQ(widest, std::string(229, ' ') + " 1.23000000000000000E+0002");
}

TEST(FormatFixed, WidthAndDecimalsClamps) {
  const FixedRow rows[] = {
      {X(12345.6L), kInt32Min, 3, "12345.600"},
      {X(12345.6L), 0, 3, "12345.600"},
      {1.5, 10, kInt32Max, "1.5" + std::string(215, '0')},  // 216 decimals at most
      {1.5, 10, 217, "1.5" + std::string(215, '0')},
      {1.5, 0, 0, "2"},
      {std::numeric_limits<double>::denorm_min(), 8, 3, "   0.000"},
      {-std::numeric_limits<double>::denorm_min(), 8, 3, "  -0.000"},
  };
  ExpectTexts(std::begin(rows), std::end(rows));
  EXPECT_EQ(FormatFixed(7, kInt32Max, 2), std::string(251, ' ') + "7.00");
  EXPECT_EQ(FormatFixed(7, 256, 2).size(), 255u);
}

TEST(FormatFixed, WholeNumbersAreExact) {
  // 0 to 99999 with up to three decimals: the text is the number itself.
  for (int i = 0; i < 100000; ++i) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      std::string expected = std::to_string(i);
      if (decimals > 0) expected += "." + std::string(static_cast<std::size_t>(decimals), '0');
      ASSERT_EQ(FormatFixed(i, 0, decimals), expected);
    }
  }
}

TEST(FormatFixed, DigitsBelowTenAreThoseOfTheX87Product) {
  // Below 10 the 17 decimals are the digits of t = m * 10^17 rounded to extended and then to an
  // integer. The x87 unit computes t here for random values: whole significands, doubles, and
  // values so small that t lies around 0.5, where rounding to an integer decides alone.
  std::mt19937_64 random(1717);
  std::vector<Extended> ties;  // values whose t is at or next to 0.5, 1.5, 2.5, 3.5
  for (const Extended half : {0.5, 1.5, 2.5, 3.5}) {
    std::uint16_t flags = 0;
    const ExtendedBits centre = BitsOf(ext::quiet::Div(half, 1e17, flags));
    for (int offset = -2; offset <= 2; ++offset) {
      ties.push_back(
          FromBits(centre.significand + static_cast<std::uint64_t>(offset), centre.sign_exponent));
    }
  }
  const int count = 100000 + static_cast<int>(ties.size());
  for (int i = 0; i < count; ++i) {
    Extended value;
    if (i >= 100000) {
      value = ties[static_cast<std::size_t>(i - 100000)];
    } else if (i % 3 == 0) {
      value = FromBits(random() | ExtendedBits::kIntegerBit,
                       static_cast<std::uint16_t>(ExtendedBits::kBias + random() % 4));
    } else if (i % 3 == 1) {
      value = static_cast<double>(random() % 10000000) / 1000000.0;
    } else {
      value = FromBits(random() | ExtendedBits::kIntegerBit,
                       static_cast<std::uint16_t>(ExtendedBits::kBias - 57 - random() % 4));
    }
    std::uint16_t flags = 0;
    const Extended t = ext::quiet::RoundToIntegral(ext::quiet::Mul(value, 1e17, flags), flags);
    const auto n = static_cast<std::uint64_t>(IntegerOf(t));
    if (n >= 1'000'000'000'000'000'000u) continue;  // 10 after rounding: one more digit
    std::string digits = std::to_string(n);
    digits.insert(0, 18 - digits.size(), '0');
    const std::string expected = digits.substr(0, 1) + "." + digits.substr(1);
    const std::string text = FormatFixed(value, 0, 17);
    if (text != expected) {
      ADD_FAILURE() << ExtendedHex(value) << ": " << text << ", the x87 unit gives " << expected;
      break;
    }
  }
}

TEST(FormatFixed, InfinitiesAndNaNsEndAtOnce) {
  using Limits = std::numeric_limits<Extended>;
  // An unnormal: exponent field set, integer bit clear; the x87 unit refuses it as a NaN.
  const Extended unnormal = FromBits(std::uint64_t{1} << 62, 16383);
  const FixedRow rows[] = {
      {Limits::infinity(), 8, 3, "     INF"},
      {-Limits::infinity(), 8, 3, "    -INF"},
      {Limits::quiet_NaN(), 8, 3, "     NAN"},
      {-Limits::quiet_NaN(), 8, 3, "     NAN"},
      {Limits::infinity(), 2, -1, "INF"},
      {Limits::infinity(), kInt32Max, 0, std::string(252, ' ') + "INF"},
      {-Limits::infinity(), kInt32Min, kInt32Min, "-INF"},
      {unnormal, 5, 2, "  NAN"},
  };
  ExpectTexts(std::begin(rows), std::end(rows));
}

TEST(FormatFixed, LeavesNoFlag) {
  // Subnormals (denormal operands), inexact steps, the largest value: nothing is left behind.
  using Limits = std::numeric_limits<Extended>;
  for (const Extended x : {Limits::denorm_min(), Limits::max(), Limits::min(), X(0.1L)}) {
    for (const std::int32_t decimals : {-1, 3, 216}) {
      FormatFixed(x, 8, decimals);
      EXPECT_EQ(ext::PendingFlags(), 0);
    }
  }
}

}  // namespace
}  // namespace discalc
