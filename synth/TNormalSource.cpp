#include "TNormalSource.h"

#include <cmath>
#include <numbers>

double TNormalSource::Next() {
  if (HaveSpare_) {
    HaveSpare_ = false;
    return Spare_;
  }
  // 53 random bits each: u1 in (0, 1] so its logarithm is finite, u2 in [0, 1).
  const double u1 = static_cast<double>((Engine_() >> 11) + 1) * 0x1p-53;
  const double u2 = static_cast<double>(Engine_() >> 11) * 0x1p-53;
  const double radius = std::sqrt(-2.0 * std::log(u1));
  const double angle = 2.0 * std::numbers::pi * u2;
  Spare_ = radius * std::sin(angle);
  HaveSpare_ = true;
  return radius * std::cos(angle);
}
