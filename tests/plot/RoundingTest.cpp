/*
 * Runs RoundToInt over a table of doubles with ties, values around the int32 ends, infinities and
 * NaN, checking for each both the result and that the conversion raised no floating-point fault.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plot/Rounding.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// FE_INEXACT is left out because rounding a fraction may rightly raise it.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

TEST(RoundToInt, HalvesGoToEvenAndTheEndsSaturate) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  // 2147483646.5 goes to the even 2147483646, one below kMax; -2147483648.5 ties to kMin itself.
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.4999999999999999, 0},
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {399.5, 400},
      {181.81818, 182},
      {99.502, 100},
      {2147483646.5, 2147483646},
      {2147483647.4, kMax},
      {2147483647.5, kMax},  // would be 2^31 by ties-to-even
      {-2147483648.5, kMin},
      {-2147483649.0, kMin},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The flags are sticky: uncleared, one case's fault would also fail the later ones.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(RoundToInt(c.value), c.expected);
    EXPECT_EQ(std::fetestexcept(kFaults), 0) << "a fault flag was raised";
  }
}

}  // namespace
