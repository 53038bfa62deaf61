// SPDX-License-Identifier: MIT
// Shared test helpers.
//
// Linking test_support.cpp adds a listener that fails any test after which an unmasked x87 fault
// flag (invalid, zero divide, overflow) is still set, or after which the x87 control word differs
// from the one the test started with: the conversions and the calculation must leave nothing
// behind.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "convert/extended.h"
#include "convert/failures.h"
#include "convert/regional_settings.h"
#include "tests/support/day_month_year.h"

namespace discalc::testing {

// EXPECT_THAT(call, Fails<EConvertError>("'x' is not a valid integer value")): the call throws
// that kind (or one derived from it) with exactly that message.
template <typename Kind>
auto Fails(const std::string& message) {
  return ::testing::ThrowsMessage<Kind>(::testing::StrEq(message));
}

// The ten significant bytes of an extended value in hexadecimal, sign and exponent first (the
// rest of a long double is padding): a failure then shows which bits differ.
std::string ExtendedHex(Extended x);

// A test's long double literal as the extended value nearest to it: the value itself where
// long double is the x87 format, else rounded to 64 bits (to nearest, ties to even) from the
// machine's long double, which holds every such literal of these tests exactly or with more
// bits (IEEE quad).
Extended X(long double x);

// An extended value as the machine's long double, for the tolerances of tests that check a
// result against an estimate: exact where long double has 64 bits or more.
inline long double AsLongDouble(Extended x) { return ext::ToLongDouble(x); }

// An integral extended value below 2^63 in magnitude as the integer it is, from its bits.
std::int64_t IntegerOf(Extended x);

}  // namespace discalc::testing

#if DISCALC_SOFT_EXTENDED
namespace discalc {
// The tests compare emulated values as the x87 unit compares them: zeros of both signs equal, a
// NaN (or a refused encoding) unequal to everything. The core itself has no comparisons.
bool operator==(SoftExtended a, SoftExtended b) noexcept;
bool operator<(SoftExtended a, SoftExtended b) noexcept;
inline bool operator!=(SoftExtended a, SoftExtended b) noexcept { return !(a == b); }
inline bool operator>(SoftExtended a, SoftExtended b) noexcept { return b < a; }
inline bool operator<=(SoftExtended a, SoftExtended b) noexcept { return a < b || a == b; }
inline bool operator>=(SoftExtended a, SoftExtended b) noexcept { return b < a || a == b; }
// GoogleTest shows a value by its bits.
inline void PrintTo(SoftExtended x, std::ostream* out) { *out << testing::ExtendedHex(x); }
}  // namespace discalc
#endif

namespace discalc::testing {}  // namespace discalc::testing
