/*
 * Builds the pulse table once, in the constructor; lookups then only read it.
 */
#include "TRrcPulse.h"

#include <liquid/liquid.h>

#include <cmath>
#include <stdexcept>

TRrcPulse::TRrcPulse(double rolloff) {
  if (!(rolloff > 0.0 && rolloff <= 1.0)) throw std::invalid_argument("the roll-off must be above 0 and at most 1");
  std::vector<float> taps(2 * static_cast<std::size_t>(Span) * Oversampling + 1);
  if (liquid_firdes_rrcos(Oversampling, Span, static_cast<float>(rolloff), 0.0f, taps.data()) != 0)
    throw std::invalid_argument("the root-raised-cosine pulse cannot be designed for this roll-off");

  double energy = 0.0;
  for (float t : taps) energy += static_cast<double>(t) * t;
  // Table points are 1/1024 symbol apart, so dividing the sum by Oversampling makes it an
  // integral.
  energy /= Oversampling;  // the integral of p^2 over x in symbols
  const double scale = 1.0 / std::sqrt(energy);
  Taps_.reserve(taps.size() + 2);
  Taps_.push_back(0.0);
  for (float t : taps) Taps_.push_back(scale * t);
  // Sum reads one entry past its tap, which at x0 = Span is this zero.
  Taps_.push_back(0.0);
}
