// SPDX-License-Identifier: MIT
// Powers-of-ten scaling of extended values, shared by ParseFloatText and FormatFixed.
//
// A value is scaled by 10^k through up to three factors, each the extended value nearest to its
// power of ten: 10^(|k| mod 32), then 10^(32 * ((|k| div 32) mod 16)), then
// 10^(512 * (|k| div 512)), multiplied in that order for a positive k and divided for a negative
// one, each step rounded to extended. So
//   ScaleByPowerOfTen(1, 27, flags)  == 1e27L exactly (10^27 = 5^27 * 2^27 and 5^27 < 2^64),
//   ScaleByPowerOfTen(1, 4933, flags) is an infinity with ext::kOverflow in flags,
//   ScaleByPowerOfTen(x, -5120, flags) is a zero for every x, without any operation.
// The factors are generated at build time with exact integer arithmetic
// (convert/gen_powers_of_ten.cpp).
#pragma once

#include <cstdint>

#include "convert/extended.h"

namespace discalc {

namespace powers_of_ten {

inline constexpr int kSmallCount = 32;   // kSmall[i] = 10^i, i in [0, 31]
inline constexpr int kMediumCount = 16;  // kMedium[i] = 10^(32 * i), i in [0, 15]
inline constexpr int kLargeCount = 10;   // kLarge[i] = 10^(512 * i), i in [0, 9]

extern const Extended kSmall[kSmallCount];
extern const Extended kMedium[kMediumCount];
extern const Extended kLarge[kLargeCount];

// Below this k every value scales to zero at once.
inline constexpr std::int64_t kZeroBelow = -5119;

}  // namespace powers_of_ten

// `value` scaled by 10^k as above; the x87 fault bits of every step are OR-ed into `flags`.
// Callers stay below k = 5120 (ParseFloatText at most 4999, the normalising of FormatFixed at
// most 4951); a larger k applies further factors of 10^4608 until the value is settled, so it
// never reads outside the tables.
//
// For |k| <= 27 the scaling is one multiplication or division by an exact factor (10^k =
// 5^k * 2^k with 5^k < 2^63), which the x87 unit rounds correctly. For a normal value well
// inside the range that one step is computed in integer arithmetic, to the same bits and flags:
// an x87 operation costs far more than the integer product or quotient.
Extended ScaleByPowerOfTen(Extended value, std::int64_t k, std::uint16_t& flags) noexcept;

}  // namespace discalc
