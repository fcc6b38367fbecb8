#include "coherent/SymbolErrorTheory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace coherent {
namespace {

// Craig's integral is exact for every M: it must meet the closed forms of
// two and four phases, which checks the integration that eight phases rely on.
TEST(SymbolErrorTheory, CraigsIntegralMeetsTheClosedForms) {
  for (const int m : {2, 4})
    for (const double db : {-3.0, 0.0, 3.0, 6.0, 10.0, 15.0}) {
      SCOPED_TRACE(testing::Message() << m << " phases, " << db << " dB");
      const double closed = PskSymbolErrorRate(m, db);
      EXPECT_NEAR(PskSymbolErrorRateCraig(m, db), closed, 1e-10 + 1e-8 * closed);
    }
}

// Eight phases lie just under the union bound 2 Q(sqrt(2 Es/N0) sin(pi/8)),
// which grows tight as the noise falls; and the rate falls with Es/N0.
TEST(SymbolErrorTheory, EightPhasesSitUnderTheUnionBound) {
  double previous = 1.0;
  for (const double db : {0.0, 3.0, 6.0, 9.0, 12.0, 15.0}) {
    SCOPED_TRACE(db);
    const double g = std::pow(10.0, db / 10.0);
    const double bound = std::erfc(std::sqrt(2.0 * g) * std::sin(std::numbers::pi / 8.0) / std::numbers::sqrt2);
    const double p = PskSymbolErrorRate(8, db);
    EXPECT_LE(p, bound);
    if (db >= 9.0) {
      EXPECT_GT(p, 0.99 * bound);
    }
    EXPECT_LT(p, previous);
    previous = p;
  }
}

TEST(SymbolErrorTheory, RefusesOtherPhaseCounts) {
  for (const int m : {0, 1, 3, 16}) EXPECT_THROW(PskSymbolErrorRate(m, 10.0), std::invalid_argument) << m;
}

}  // namespace
}  // namespace coherent
