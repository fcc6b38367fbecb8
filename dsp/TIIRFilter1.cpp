/*
 * Designs one band-pass section, rounding each intermediate result to float, and shares it among
 * all sections; only the state is kept per section.
 */
#include "TIIRFilter1.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include "base/Pi.h"

TIIRFilter1::TIIRFilter1(std::uint8_t Sections, double Frequency, double Bandwidth,
                         double SampleRate, double Gain)
    : Gain_(static_cast<float>(Gain)), Sections_(Sections) {
  if (Sections < 1)
    throw std::invalid_argument("TIIRFilter1: Sections must be 1 to 255, got " +
                                std::to_string(Sections));
  State_.assign(2u * Sections, 0.0f);

  // Widening by the cube root of twice the section count keeps the cascade's
  // overall -3 dB width near Bandwidth.
  const float w0 = static_cast<float>(
      std::pow(2.0L * Sections, 1.0L / 3.0L) * static_cast<long double>(Bandwidth));
  // The clamp keeps t below pi/2, where the tangent would blow up: at a rate of 8000 the width
  // becomes 3999.5.
  const float w = (SampleRate / 2 > w0)
                      ? w0
                      : static_cast<float>((static_cast<long double>(SampleRate) - 1.0L) / 2.0L);
  const float t = static_cast<float>(kPiLong * w / static_cast<long double>(SampleRate));
  const float g = static_cast<float>(std::tan(static_cast<long double>(t)));
  // A narrower width gives a smaller g and moves this towards 1, so the section rings longer.
  BandCoef_ = static_cast<float>((1.0L - g) / (1.0L + g));
  CentreCoef_ = static_cast<float>(
      std::cos(kTwoPiLong * static_cast<long double>(Frequency) / static_cast<long double>(SampleRate)));
}
