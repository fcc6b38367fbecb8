#include "coherent/demodulate/FloorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace coherent {
namespace {

// The same value as std::floor wherever the walks can take it: both sides
// of zero, on and beside whole numbers, at the edge where every double is
// whole, and what is not a number at all.
TEST(FloorOf, AgreesWithTheLibraryFloor) {
  const double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,         0.25,        0.999999,        1.0,           -0.25,    -1.0,
                           -1.0000001,  -2.5,        123456.75,       -123456.75,    0x1p52 - 0.5,
                           -0x1p52 + 0.5, 0x1p52,    -0x1p52,         0x1p53 + 2.0,  -0x1p60,  1e300,
                           -1e300,      kInf,        -kInf,           std::nextafter(-3.0, 0.0)};
  for (const double x : values) {
    SCOPED_TRACE(x);
    EXPECT_EQ(FloorOf(x), std::floor(x));
  }
  EXPECT_TRUE(std::isnan(FloorOf(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace coherent
