// SPDX-License-Identifier: MIT

#include "support/test_support.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "convert/extended.h"

namespace discalc::testing {
namespace {

class FpEnvironmentCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { control_word_ = ext::ControlWord(); }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::uint16_t pending = ext::PendingFlags() & ext::kUnmaskedFaults;
    EXPECT_EQ(pending, 0) << "an x87 fault flag was left set";
    EXPECT_EQ(ext::ControlWord(), control_word_) << "the x87 control word was left changed";
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("fnclex");
#endif
  }

  std::uint16_t control_word_ = 0;
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FpEnvironmentCheck);
  return true;
}();

}  // namespace

std::string ExtendedHex(Extended x) {
  const ExtendedBits bits = BitsOf(x);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(bits.sign_exponent >> shift) & 15];
  for (int shift = 60; shift >= 0; shift -= 4) hex += kHex[(bits.significand >> shift) & 15];
  return hex;
}

#if DISCALC_SOFT_EXTENDED

Extended X(long double x) {
#if LDBL_MANT_DIG == 64
  ExtendedBits bits;
  std::memcpy(&bits.significand, &x, sizeof bits.significand);
  std::memcpy(&bits.sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8,
              sizeof bits.sign_exponent);
  return FromBits(bits.significand, bits.sign_exponent);
#else
  const std::uint16_t sign = std::signbit(x) ? ExtendedBits::kSignBit : 0;
  if (std::isnan(x)) return FromBits(0xC000000000000000u, sign | 0x7FFF);
  if (std::isinf(x)) return FromBits(ExtendedBits::kIntegerBit, sign | 0x7FFF);
  if (x == 0) return FromBits(0, sign);
  int e = 0;
  const long double m = std::frexp(std::fabs(x), &e);  // |x| = m * 2^e, m in [0.5, 1)
  int field = e - 1 + ExtendedBits::kBias;
  // The significand's bits: 64 of them, fewer for a denormal (then the exponent field is 0).
  const int kept = field >= 1 ? 64 : 64 - (1 - field);
  if (kept < 0) return FromBits(0, sign);
  const long double scaled = std::ldexp(m, kept);
  long double whole = std::floor(scaled);
  const long double rest = scaled - whole;
  if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  if (whole >= std::ldexp(1.0L, 64)) {  // carried out of the 64 bits
    whole = std::ldexp(1.0L, 63);
    ++field;
  }
  const auto significand = static_cast<std::uint64_t>(whole);
  if (field < 1) {
    // A denormal; one that carried up to 2^63 is the least normal value.
    if (significand >= ExtendedBits::kIntegerBit) return FromBits(significand, sign | 1);
    return FromBits(significand, sign);
  }
  if (field >= 0x7FFF) return FromBits(ExtendedBits::kIntegerBit, sign | 0x7FFF);
  return FromBits(significand, static_cast<std::uint16_t>(sign | field));
#endif
}

#else

Extended X(long double x) { return x; }

#endif

std::int64_t IntegerOf(Extended x) {
  const ExtendedBits bits = BitsOf(x);
  const int e = bits.ExponentField() - ExtendedBits::kBias;  // 2^e <= |x| < 2^(e+1)
  if (bits.significand == 0 || e < 0) return 0;
  const auto magnitude = static_cast<std::int64_t>(bits.significand >> (63 - e));
  return bits.Negative() ? -magnitude : magnitude;
}

}  // namespace discalc::testing

#if DISCALC_SOFT_EXTENDED
namespace discalc {
namespace {
// The magnitude's order: the exponent, a (pseudo-)denormal's taken as the least normal's, then
// the significand.
bool MagnitudeBelow(const ExtendedBits& a, const ExtendedBits& b) {
  const int fa = a.ExponentField() == 0 ? 1 : a.ExponentField();
  const int fb = b.ExponentField() == 0 ? 1 : b.ExponentField();
  return fa != fb ? fa < fb : a.significand < b.significand;
}
bool IsZero(const ExtendedBits& b) { return b.significand == 0 && b.ExponentField() == 0; }
}  // namespace

bool operator==(SoftExtended a, SoftExtended b) noexcept {
  if (ext::IsNan(a) || ext::IsNan(b)) return false;
  const ExtendedBits x = a.Bits();
  const ExtendedBits y = b.Bits();
  if (IsZero(x) && IsZero(y)) return true;
  return x.Negative() == y.Negative() && !MagnitudeBelow(x, y) && !MagnitudeBelow(y, x);
}

bool operator<(SoftExtended a, SoftExtended b) noexcept {
  if (ext::IsNan(a) || ext::IsNan(b) || a == b) return false;
  const ExtendedBits x = a.Bits();
  const ExtendedBits y = b.Bits();
  if (x.Negative() != y.Negative()) return x.Negative();
  return x.Negative() ? MagnitudeBelow(y, x) : MagnitudeBelow(x, y);
}
}  // namespace discalc
#endif
