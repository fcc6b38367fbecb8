#include "Rounding.h"

#include <cmath>
#include <limits>

std::int32_t RoundToInt(double value) noexcept {
  constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  // Tested first: an ordered comparison with NaN would raise "invalid".
  if (std::isnan(value)) return kLowest;
  // nearbyint rounds in the current mode (ties to even by default) without
  // raising "inexact"; both bounds below are exact doubles.
  const double rounded = std::nearbyint(value);
  if (rounded >= static_cast<double>(kHighest)) return kHighest;
  if (rounded <= static_cast<double>(kLowest)) return kLowest;
  return static_cast<std::int32_t>(rounded);
}
