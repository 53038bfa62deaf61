#include "convert/powers_of_ten.h"

#include <cmath>

namespace discalc {

namespace powers_of_ten {
// kSmall, kMedium, kLarge, written by convert/gen_powers_of_ten.cpp.
#include "powers_of_ten_table.inc"
}  // namespace powers_of_ten

Extended ScaleByPowerOfTen(Extended value, std::int64_t k, std::uint16_t& flags) noexcept {
  using powers_of_ten::kLarge;
  using powers_of_ten::kMedium;
  using powers_of_ten::kSmall;
  if (k == 0) return value;
  if (k < powers_of_ten::kZeroBelow) return std::copysign(0.0L, value);  // a sign-bit copy only

  const bool up = k > 0;
  // k in [-5119, INT64_MAX], so |k| fits in int64.
  const std::int64_t magnitude = up ? k : -k;
  const auto step = [&](Extended factor) {
    value = up ? ext::quiet::Mul(value, factor, flags) : ext::quiet::Div(value, factor, flags);
  };

  if (const std::int64_t small = magnitude % 32; small != 0) step(kSmall[small]);
  if (const std::int64_t medium = (magnitude / 32) % 16; medium != 0) step(kMedium[medium]);
  std::int64_t large = magnitude / 512;  // in [0, 9] for every k below 5120
  if (large > powers_of_ten::kLargeCount - 1) {
    // Only a positive k reaches here. Four factors of 10^4608 take any nonzero finite value past
    // the extended range (the smallest subnormal is about 3.6e-4951), and more of them change
    // neither an infinity, nor a zero, nor a NaN: so at most four are applied.
    const std::int64_t extra = (large - 1) / (powers_of_ten::kLargeCount - 1);
    for (std::int64_t i = 0; i < extra && i < 4; ++i) step(kLarge[powers_of_ten::kLargeCount - 1]);
    large -= extra * (powers_of_ten::kLargeCount - 1);  // now in [1, 9]
  }
  if (large != 0) step(kLarge[large]);
  return value;
}

}  // namespace discalc
