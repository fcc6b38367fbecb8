/*
 * Closed forms built on Q serve 2 and 4 phases; 8 goes through the numeric integral.
 */
#include "coherent/SymbolErrorTheory.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace coherent {

namespace {

// Gaussian tail probability; erfc keeps small values that 1 - erf would round to 0.
double Q(double x) { return 0.5 * std::erfc(x / std::numbers::sqrt2); }

// Simpson's rule intervals over Craig's integrand, which is smooth and
// bounded: far more than enough for ten significant digits.
constexpr int kIntervals = 4096;

}  // namespace

double PskSymbolErrorRateCraig(int phases, double esN0dB) {
  const double g = std::pow(10.0, esN0dB / 10.0);
  const double s = std::sin(std::numbers::pi / phases);
  const double upper = std::numbers::pi * (phases - 1) / phases;
  auto f = [&](double phi) {
    const double sp = std::sin(phi);
    // The integrand tends to 0 with phi, so the endpoint takes that limit instead of dividing by
    // zero.
    return sp > 0.0 ? std::exp(-g * s * s / (sp * sp)) : 0.0;
  };
  const double h = upper / kIntervals;
  double sum = f(0.0) + f(upper);
  // Simpson's weights 1, 4, 2, ..., 4, 1 need kIntervals to be even.
  for (int i = 1; i < kIntervals; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(i * h);
  return sum * h / 3.0 / std::numbers::pi;
}

double PskSymbolErrorRate(int phases, double esN0dB) {
  const double g = std::pow(10.0, esN0dB / 10.0);
  switch (phases) {
    case 2:
      return Q(std::sqrt(2.0 * g));
    case 4: {
      const double q = Q(std::sqrt(g));
      // Equals 1 - (1 - q)^2: either of two independent axis decisions fails, with the overlap
      // counted once.
      return 2.0 * q - q * q;
    }
    case 8:
      return PskSymbolErrorRateCraig(8, esN0dB);
    default:
      throw std::invalid_argument("phases must be 2, 4 or 8");
  }
}

}  // namespace coherent
