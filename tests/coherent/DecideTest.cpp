#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "coherent/demodulate/DecisionStage.h"

namespace coherent {
namespace {

constexpr double kPi = std::numbers::pi;

// The plain decision: the nearest constellation angle to the point's angle.
int AngleDecision(TSample p, int m) {
  const double a = std::atan2(static_cast<double>(p.imag()), static_cast<double>(p.real()));
  const auto k = static_cast<long>(std::lround(a / (2.0 * kPi / m)));
  return static_cast<int>(((k % m) + m) % m);
}

// How far the point's angle lies from the nearest border between two
// digits (borders at (2k + 1) pi / M), radians.
double BorderDistance(TSample p, int m) {
  const double a = std::atan2(static_cast<double>(p.imag()), static_cast<double>(p.real()));
  return std::abs(std::remainder(a - kPi / m, 2.0 * kPi / m));
}

// The branch-free decision turns the point in single precision, which
// moves its angle by a few parts in 10^7 (and the half-step's own
// rounding by less): nearer a border than this it may fall either side.
constexpr double kTurnRounding = 5e-7;

// A dense grid of angles, every border approached from both sides from
// 10^-3 down to 10^-7 rad, at magnitudes from near float's smallest
// normal numbers to near its largest: away from the borders the two
// decisions agree; within the turn's rounding the digit is one of the
// border's two.
TEST(Decide, MatchesTheAngleDecisionAwayFromTheBorders) {
  const double magnitudes[] = {1e-30, 1e-5, 1.0, 30000.0, 1e30};
  for (const int m : {2, 4, 8}) {
    std::vector<double> angles;
    for (int j = 0; j < 3600; ++j) angles.push_back(2.0 * kPi * (j + 0.37) / 3600.0);
    for (int k = 0; k < m; ++k)
      for (const double d : {1e-3, 1e-5, 1e-6, 3e-7, 1e-7, 0.0})
        for (const double side : {-1.0, 1.0}) angles.push_back((2 * k + 1) * kPi / m + side * d);
    int agreed = 0, nearBorder = 0;
    for (const double magnitude : magnitudes) {
      for (const double a : angles) {
        const TSample p(static_cast<float>(magnitude * std::cos(a)), static_cast<float>(magnitude * std::sin(a)));
        const int fast = Decide(p, m), plain = AngleDecision(p, m);
        if (BorderDistance(p, m) > kTurnRounding) {
          ASSERT_EQ(fast, plain) << m << " phases, angle " << a << ", magnitude " << magnitude;
          ++agreed;
        } else {
          // The border's two digits: the one below and the one above it.
          const double border = std::atan2(static_cast<double>(p.imag()), static_cast<double>(p.real()));
          const int below = AngleDecision(TSample(std::polar(1.0f, static_cast<float>(border - 1e-3))), m);
          const int above = AngleDecision(TSample(std::polar(1.0f, static_cast<float>(border + 1e-3))), m);
          ASSERT_TRUE(fast == below || fast == above) << m << " phases, angle " << a << ", magnitude " << magnitude;
          ++nearBorder;
        }
      }
    }
    EXPECT_GT(agreed, 3600 * 5 - 10);
    EXPECT_GT(nearBorder, 0);  // the grid did reach the borders
  }
}

// Points exactly on a border, where the angle decision's rounding of half
// a step and the branch-free one part ways: the branch-free decision
// counts a turned part of exactly zero (of either sign) as positive, as its
// comment in DecisionStage.h says. The origin is digit 0.
TEST(Decide, PointsOnABorderGoWhereTheCommentSays) {
  struct TCase {
    int Phases;
    float X, Y;
    int Digit;
  };
  const float z = 0.0f, nz = -0.0f;
  const TCase cases[] = {
      // Two phases: the imaginary axis, either way up, either zero, is 0.
      {2, z, 1.0f, 0}, {2, z, -1.0f, 0}, {2, nz, 1.0f, 0}, {2, nz, -3e20f, 0},
      // Four phases: turned by pi/4 the diagonals become the axes.
      {4, 1.0f, 1.0f, 0},     // between 0 and 1
      {4, -1.0f, 1.0f, 1},    // between 1 and 2
      {4, -1.0f, -1.0f, 3},   // between 2 and 3
      {4, 1.0f, -1.0f, 0},    // between 3 and 0
      {4, 1e-20f, 1e-20f, 0}, {4, -7e25f, 7e25f, 1},
      // The origin and signed zeros.
      {2, z, z, 0}, {4, z, z, 0}, {8, z, z, 0}, {2, nz, nz, 0}, {4, nz, nz, 0}, {8, nz, nz, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases at (" << c.X << ", " << c.Y << ")");
    EXPECT_EQ(Decide(TSample(c.X, c.Y), c.Phases), c.Digit);
  }
}

}  // namespace
}  // namespace coherent
