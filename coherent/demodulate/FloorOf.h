#pragma once
// floor(x) without a call into the maths library: the base x86-64 set has
// no instruction for it, so std::floor is a call, and the walks over the
// symbols take three per symbol (at 2400 Bd a tenth of the second pass).

#include <cmath>
#include <cstdint>

namespace coherent {

inline double FloorOf(double x) noexcept {
  // Beyond 2^52 every double is whole (and a NaN or an infinity stays as it is).
  if (!(std::abs(x) < 0x1p52)) return x;
  const auto whole = static_cast<double>(static_cast<std::int64_t>(x));  // toward zero
  return whole > x ? whole - 1.0 : whole;
}

}  // namespace coherent
