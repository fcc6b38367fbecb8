#pragma once
// PSK symbol decision: the nearest point of a constellation table, with the
// phase and amplitude errors that drive the carrier loop.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>
#include "base/Pi.h"

// One constellation point.
struct TPSKPoint {
  float X;            // in-phase coordinate
  float Y;            // quadrature coordinate
  std::int32_t Code;  // symbol code reported for the point, 0 .. 9 for a digit
};

// The receiver's tables: radius 100, codes counting counter-clockwise from
// the positive X axis, each code equal to its index. 70.7 is kept as the
// float nearest to it (70.69999694...), so the diagonal points lie at radius
// 99.98489, slightly inside the others; that decides samples near the origin.
inline constexpr TPSKPoint PSK2Points[2] = {{100.0f, 0.0f, 0}, {-100.0f, 0.0f, 1}};
inline constexpr TPSKPoint PSK4Points[4] = {
    {100.0f, 0.0f, 0}, {0.0f, 100.0f, 1}, {-100.0f, 0.0f, 2}, {0.0f, -100.0f, 3}};
inline constexpr TPSKPoint PSK8Points[8] = {
    {100.0f, 0.0f, 0},    {70.7f, 70.7f, 1},   {0.0f, 100.0f, 2},  {-70.7f, 70.7f, 3},
    {-100.0f, 0.0f, 4},   {-70.7f, -70.7f, 5}, {0.0f, -100.0f, 6}, {70.7f, -70.7f, 7}};

class TPSKDecoder {
 public:
  // Copies the first Count points; 1 <= Count <= Points.size(), otherwise
  // std::invalid_argument. The caller's table may change or go afterwards.
  TPSKDecoder(std::span<const TPSKPoint> Points, int Count);

  // Decides the sample (I, Q).
  //  - The nearest point wins; on equal distances the lower index wins.
  //  - PhaseError (radians) = angle of the sample - angle of the point, both
  //    taken in [0, 2 pi); a result above pi is brought down by 2 pi, a
  //    result below -pi is left as it is.
  //  - AmpError = radius of the point - radius of the sample.
  //  - Symbol is the one character '0' + Code. It is a char rather than a
  //    one-character string so that deciding allocates nothing; the run
  //    appends it to its text.
  void Decode(double I, double Q, double& PhaseError, double& AmpError,
              char& Symbol) const noexcept {
    const TPSKPoint* const pts = Points_.data();
    int best = 0;
    double bestDist = Distance(I, Q, pts[0]);
    for (int k = 1; k < Count_; ++k) {
      const double d = Distance(I, Q, pts[k]);
      if (d < bestDist) {
        bestDist = d;
        best = k;
      }
    }
    const double sampleAngle = PositiveAngle(std::atan2(Q, I));
    double phaseError = sampleAngle - PointAngles_[static_cast<std::size_t>(best)];
    if (phaseError > kPiLong) phaseError = static_cast<double>(phaseError - kTwoPiLong);
    PhaseError = phaseError;
    AmpError = PointRadii_[static_cast<std::size_t>(best)] - std::sqrt(I * I + Q * Q);
    Symbol = static_cast<char>('0' + pts[best].Code);
  }

  int Count() const noexcept { return Count_; }
  const TPSKPoint& Point(int k) const noexcept { return Points_[k]; }

 private:
  static double Distance(double I, double Q, const TPSKPoint& pt) noexcept {
    const double dx = I - static_cast<double>(pt.X);
    const double dy = Q - static_cast<double>(pt.Y);
    return std::sqrt(dx * dx + dy * dy);
  }
  // An atan2 angle in [-pi, pi] moved into [0, 2 pi); the sum is formed with
  // the extended 2 pi and rounded once.
  static double PositiveAngle(double a) noexcept {
    return (a < 0) ? static_cast<double>(a + kTwoPiLong) : a;
  }

  std::vector<TPSKPoint> Points_;  // own copy of the constellation, Count_ points
  // Per point, worked out once from the same operands as a decision would:
  // PositiveAngle(atan2(Y, X)) and sqrt(X*X + Y*Y).
  std::vector<double> PointAngles_, PointRadii_;
  std::int32_t Count_;             // number of points, >= 1
};
