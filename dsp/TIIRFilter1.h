#pragma once
// Narrow band-pass: identical second-order band-pass sections in series,
// coefficients and state in single precision.
//
// With a = BandCoef, b = CentreCoef, k = Gain each section computes
//   w(t) = (a - 1) x(t) + b (1 + a) w(t-1) - a w(t-2)
//   y(t) = k (w(t-2) - w(t))
// so H(z) = k (1 - a) (1 - z^-2) / (1 - b (1 + a) z^-1 + a z^-2): 2k times the
// unit-gain band-pass. A section peaks at Frequency with gain 2k, is w wide
// at -3 dB and blocks 0 Hz and half the sample rate; the cascade peaks with
// gain (2k)^Sections. Each section is designed (2 Sections)^(1/3) times
// wider than asked so the whole cascade keeps about the asked bandwidth.
//
// Every step of Filter is rounded to float on purpose: the receiver's symbol
// clock depends on this filter's exact zero crossings, so the rounding is
// part of the behaviour, not an economy.

#include <cstdint>
#include <vector>

class TIIRFilter1 {
 public:
  // Sections 1 to 255 (0 throws std::invalid_argument); Frequency and
  // Bandwidth (the cascade's -3 dB width) in Hz, SampleRate in Hz (> 0),
  // Gain the output factor k of each section. A section bandwidth at or above
  // half the sample rate is clamped to (SampleRate - 1) / 2.
  TIIRFilter1(std::uint8_t Sections, double Frequency, double Bandwidth, double SampleRate,
              double Gain);

  // One input sample through every section in turn; the last section's output.
  double Filter(double x) noexcept {
    float* const prev1 = State_.data();            // row 0: w one sample back
    float* const prev2 = State_.data() + Sections_;  // row 1: w two samples back
    for (unsigned i = 0; i < Sections_; ++i) x = Section(x, prev1[i], prev2[i]);
    return x;
  }

  // One section: input x, its w one (s1) and two (s2) samples back, updated.
  double Section(double x, float& s1, float& s2) const noexcept {
    const float u = CentreCoef_ * s1;
    float p = static_cast<float>(static_cast<double>(u) + x);
    p = p - s2;
    p = p * BandCoef_;
    p = p + u;
    const float w = static_cast<float>(static_cast<double>(p) - x);
    const float e = s2 - w;
    s2 = s1;
    s1 = w;
    return static_cast<double>(Gain_) * static_cast<double>(e);  // exact
  }
  // w of section i one (back 1) or two (back 2) samples back.
  float State(unsigned section, int back) const noexcept {
    return State_[static_cast<std::size_t>((back - 1) * Sections_ + section)];
  }

  float BandCoef() const noexcept { return BandCoef_; }
  float CentreCoef() const noexcept { return CentreCoef_; }
  float Gain() const noexcept { return Gain_; }
  std::uint8_t Sections() const noexcept { return Sections_; }

 private:
  float BandCoef_;             // a = (1 - g) / (1 + g), g = tan(pi * section width / rate); (-1, 1)
  float CentreCoef_;           // b = cos(2 pi * Frequency / rate); [-1, 1]
  float Gain_;                 // k, output factor of each section
  std::uint8_t Sections_;      // number of sections, 1 to 255
  std::vector<float> State_;   // 2 x Sections: row 0 w(t-1), row 1 w(t-2) per section
};
