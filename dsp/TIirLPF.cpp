#include "TIirLPF.h"

#include <cmath>

#include "EMathError.h"
#include "base/Pi.h"

TIirLPF::TIirLPF(std::uint8_t sections, double frequency, double sampleRate, double quality, double gain)
    : B1_(2.0), Gain_(gain), Sections_(sections), State_(2 * static_cast<std::size_t>(sections), 0.0) {
  // A quality factor of sqrt(0.5) or less has no resonance peak: the root
  // below faults, and the watch turns that into an error instead of NaN.
  TMathFaultWatch watch;
  const long double Q = quality;
  const long double theta = static_cast<double>(kPiLong * frequency / sampleRate);
  const long double T = std::sin(theta) / std::cos(theta);
  const long double c = static_cast<double>(T / std::sqrt(Q * Q - 0.5L));
  const long double d = static_cast<double>(Q * Q * c * c);
  const long double D = 1 + c + d;
  A2_ = static_cast<double>((1 - c + d) / D);
  A1_ = static_cast<double>((1 - d) * 2 / D);
  B0_ = static_cast<double>(d / D);
  watch.Check();
}
