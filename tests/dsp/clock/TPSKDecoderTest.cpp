/*
 * Pins down the PSK decision: Decode picks the table point nearest to (i, q), the lower index on a
 * tie, and reports it as a character counted from '0'. The phase error is the received angle minus
 * the point's, both taken from 0 up to 2 pi, with 2 pi subtracted if the difference exceeds pi;
 * the amplitude error is the point's radius minus the received one. The tables are checked first,
 * then decisions, the edges of the angle range, the copying of the points and the constructor's
 * refusals.
 */
#include "dsp/TPSKDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;
// Angles and radii computed from exact geometry: atan2 and sqrt are
// correctly rounded or within an ulp, so only rounding separates them.
constexpr double kExactTol = 1e-12;

TEST(TPSKDecoder, TablesAreEvenlySpacedCirclesCountedFromTheXAxis) {
  constexpr double kDiagonalRadius = 99.98489454394;  // 70.7 as a float, times sqrt 2
  constexpr double kTableTol = 1e-9;
  const std::span<const TPSKPoint> tables[] = {PSK2Points, PSK4Points, PSK8Points};
  for (const auto table : tables) {
    SCOPED_TRACE(table.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
      SCOPED_TRACE(k);
      const TPSKPoint& p = table[k];
      EXPECT_EQ(p.Code, static_cast<std::int32_t>(k));
      // The sign of a zero matters to atan2: with Y = -0 the point at (-100, 0) would lie at -pi
      // instead of pi.
      EXPECT_FALSE(std::signbit(p.X) && p.X == 0.0f) << "a zero is +0";
      EXPECT_FALSE(std::signbit(p.Y) && p.Y == 0.0f) << "a zero is +0";
      const bool diagonal = p.X != 0.0f && p.Y != 0.0f;
      EXPECT_NEAR(std::hypot(double(p.X), double(p.Y)), diagonal ? kDiagonalRadius : 100.0,
                  kTableTol);
      // atan2 answers within -pi to pi, so angles past pi are compared one turn lower: point 5 of
      // 8, at 225 degrees, is expected at -135.
      const double angle = 2.0 * kPi * k / table.size();
      EXPECT_NEAR(std::atan2(double(p.Y), double(p.X)),
                  angle > kPi ? angle - 2.0 * kPi : angle, kTableTol);
    }
  }
  EXPECT_EQ(PSK8Points[1].X, 70.7f);
}

struct DecodeCase {
  const char* name;
  std::span<const TPSKPoint> table;
  int count;
  double i, q;
  char symbol;
  double phaseError;  // radians
  double ampError;
  double tol;
};

// A one-point table whose point lies at -10 degrees.
const TPSKPoint kMinus10Degrees[] = {
    {static_cast<float>(100.0 * std::cos(-kPi / 18)), static_cast<float>(100.0 * std::sin(-kPi / 18)), 0}};
const double kSqrt2 = std::numbers::sqrt2;

// A tolerance of 0.0 demands exact equality. The tie at (50, 50) has radius 70.71, so its
// amplitude error is 100 - 70.71 = 29.29.
const DecodeCase kDecodeCases[] = {
    {"on a diagonal point", PSK8Points, 8, -70.7f, 70.7f, '3', 0.0, 0.0, 0.0},
    {"tie 0/1, lower index wins", PSK4Points, 4, 50, 50, '0', kPi / 4, 100 - 50 * kSqrt2, kExactTol},
    {"tie 0/3, 7pi/4 brought down", PSK4Points, 4, 50, -50, '0', -kPi / 4, 100 - 50 * kSqrt2, kExactTol},
    {"two points, above", PSK2Points, 2, 0, 50, '0', kPi / 2, 50, kExactTol},
    {"two points, below", PSK2Points, 2, 0, -50, '0', -kPi / 2, 50, kExactTol},
    {"origin, two points", PSK2Points, 2, 0, 0, '0', 0, 100, kExactTol},
    {"origin, four points", PSK4Points, 4, 0, 0, '0', 0, 100, kExactTol},
    // The diagonals sit at 99.985, nearer than 100; point 1 is the first of them.
    {"origin, eight points", PSK8Points, 8, 0, 0, '1', -kPi / 4, 99.98489454394, 1e-9},
    {"tie 5/7 just below the origin", PSK8Points, 8, 0, -0.001, '5', kPi / 4, 99.98389454394, 1e-9},
    {"negative X axis", PSK4Points, 4, -50, 0, '2', 0, 50, kExactTol},
    // Only the upper correction exists: 5 - 350 degrees stays -345 degrees.
    // The point's float coordinates put it off -10 degrees and radius 100 by
    // a few 1e-6.
    {"one point below the X axis", kMinus10Degrees, 1, 100 * std::cos(kPi / 36),
     100 * std::sin(kPi / 36), '0', -6.0213859193804, 0, 1e-5},
    // Only the first four points are the decoder's: 315 degrees goes to 0.
    {"count below the table's length", PSK8Points, 4, 70.7f, -70.7f, '0', -kPi / 4, 0.0151, 1e-4},
};

TEST(TPSKDecoder, DecidesTheNearestPointWithLowerIndexOnTies) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    const TPSKDecoder decoder(c.table, c.count);
    double phaseError = 7.0, ampError = 7.0;
    char symbol = '?';
    decoder.Decode(c.i, c.q, phaseError, ampError, symbol);
    EXPECT_EQ(symbol, c.symbol);
    EXPECT_NEAR(phaseError, c.phaseError, c.tol);
    EXPECT_NEAR(ampError, c.ampError, c.tol);
  }
}

TEST(TPSKDecoder, JustBelowTheNegativeXAxisIsJustAbovePi) {
  const TPSKDecoder decoder(PSK4Points, 4);
  double phaseError = 0, ampError = 0;
  char symbol = '?';
  // atan2 gives about -pi + 2e-11, which is lifted by 2 pi to pi + 2e-11; less the point's angle
  // pi, 2e-11 remains. Without the lift the error would be near -2 pi.
  decoder.Decode(-50, -1e-9, phaseError, ampError, symbol);
  EXPECT_EQ(symbol, '2');
  EXPECT_GT(phaseError, 0.0);
  EXPECT_LT(phaseError, 1e-9);
}

// The errors bit for bit as the decision's definition works them out, each
// point's angle and radius from its float coordinates every time.
TEST(TPSKDecoder, ErrorsFollowTheDefinitionExactly) {
  constexpr long double kTwoPiL = 6.28318530717958647692528676655900577L;
  // The sum is formed with a long double 2 pi and then rounded to double; adding a double 2 pi
  // could differ in the last bit and fail the exact comparisons below.
  const auto positive = [&](double a) { return a < 0 ? static_cast<double>(a + kTwoPiL) : a; };
  const std::span<const TPSKPoint> tables[] = {PSK2Points, PSK4Points, PSK8Points};
  for (const auto& table : tables) {
    SCOPED_TRACE(table.size());
    const TPSKDecoder decoder(table, static_cast<int>(table.size()));
    for (int step = 0; step < 720; ++step) {
      // Radii run 40, 60, ... 160, so both signs of the amplitude error occur, while the angle
      // advances half a degree per step.
      const double radius = 40.0 + step % 7 * 20.0;
      const double I = radius * std::cos(step * kPi / 360.0), Q = radius * std::sin(step * kPi / 360.0);
      double phaseErr, ampErr;
      char symbol;
      decoder.Decode(I, Q, phaseErr, ampErr, symbol);
      // The decoder's own choice is used here, so this test judges the errors and not which point
      // was chosen.
      const TPSKPoint& p = table[static_cast<std::size_t>(symbol - '0')];
      const double px = p.X, py = p.Y;
      double expected = positive(std::atan2(Q, I)) - positive(std::atan2(py, px));
      if (expected > kPi) expected = static_cast<double>(expected - kTwoPiL);
      ASSERT_EQ(phaseErr, expected) << "step " << step;
      ASSERT_EQ(ampErr, std::sqrt(px * px + py * py) - std::sqrt(I * I + Q * Q)) << "step " << step;
    }
  }
}

TEST(TPSKDecoder, KeepsItsOwnCopyOfThePoints) {
  std::array<TPSKPoint, 2> points = {PSK2Points[0], PSK2Points[1]};
  const TPSKDecoder decoder(points, 2);
  // If the decoder still read this array, both points would lie at (100, 0), the tie would go to
  // the lower index, and the result would be '0'.
  points[1] = {100.0f, 0.0f, 9};
  double phaseError = 0, ampError = 0;
  char symbol = '?';
  decoder.Decode(-100, 0, phaseError, ampError, symbol);
  EXPECT_EQ(symbol, '1');
}

TEST(TPSKDecoder, RefusesACountOutsideTheTable) {
  // The table has 8 points, so 9 is the first count too large and 0 the first too small.
  for (const int count : {0, -1, 9}) {
    SCOPED_TRACE(count);
    try {
      TPSKDecoder decoder(PSK8Points, count);
      FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("1 to 8"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
