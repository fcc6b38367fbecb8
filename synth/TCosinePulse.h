#pragma once
// PSK31's pulse: a raised cosine two symbols long, centred on its symbol,
//   p(x) = sqrt(4/3) cos^2(pi x / 2),  |x| < 1  (x in symbols),
// so that neighbouring pulses add to a constant: equal symbols in a row are
// a steady carrier, and a change of phase is a cosine-shaped pass through
// zero amplitude over one symbol. The factor gives unit energy per symbol
// (integral of cos^4 over the pulse: 3/4), so a stream of independent
// unit-magnitude symbols has mean power 1, as with the other pulses.

#include <cmath>
#include <complex>

class TCosinePulse {
 public:
  // sum over j < count of p(x0 - j) symbols[j], as TRrcPulse::Sum.
  std::complex<double> Sum(double x0, const std::complex<double>* symbols, int count) const noexcept {
    constexpr double kScale = 1.1547005383792515;  // sqrt(4/3)
    constexpr double kHalfPi = 1.5707963267948966;
    std::complex<double> sum{0.0, 0.0};
    for (int j = 0; j < count; ++j) {
      const double x = x0 - j;
      if (x <= -1.0 || x >= 1.0) continue;
      const double c = std::cos(kHalfPi * x);
      sum += kScale * c * c * symbols[j];
    }
    return sum;
  }
};
