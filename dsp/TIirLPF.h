#pragma once
// TIirLPF: a cascade of identical second-order low-pass sections (double).
//
// Section i, with v1, v2 its inner value one and two samples back:
//   v    = x*B0 + v1*A1 - v2*A2
//   y    = Gain * (v1*B1 + v + v2)
// H(z) = Gain*B0*(1 + 2z^-1 + z^-2) / (1 - A1 z^-1 + A2 z^-2): the bilinear
// transform of Gain*d/(s^2 + c s + d), with its resonance peak exactly at
// Frequency, DC gain Gain per section and both zeros at half the sample rate.

#include <cstdint>
#include <vector>

class TIirLPF {
 public:
  // Sections: 0..255 (0 passes the input through); Frequency: where the
  // response peaks, Hz; SampleRate: Hz; Quality: each section's quality
  // factor, above sqrt(0.5); Gain: each section's DC gain. Throws EMathError
  // when the design faults (Quality^2 below 0.5 takes the root of a negative).
  TIirLPF(std::uint8_t sections, double frequency, double sampleRate, double quality, double gain);

  double Filter(double x) noexcept {
    double* s0 = State_.data();     // row 0: v one sample back
    double* s1 = s0 + Sections_;    // row 1: v two samples back
    for (std::int32_t i = 0; i < Sections_; ++i) x = Section(x, s0[i], s1[i]);
    return x;
  }

  // One section: input x, its inner values one (v1) and two (v2) samples
  // back, updated. T is double or a GCC vector of doubles, one filter of the
  // same design per lane (the run keeps the in-phase and quadrature filters
  // in the two lanes of one register).
  template <class T>
  T Section(T x, T& v1, T& v2) const noexcept {
    const T v = x * B0_ + v1 * A1_ - v2 * A2_;
    const T y = Gain_ * (v1 * B1_ + v + v2);
    v2 = v1;
    v1 = v;
    return y;
  }
  // Inner value of section i one (back 1) or two (back 2) samples back.
  double State(std::int32_t section, int back) const noexcept {
    return State_[static_cast<std::size_t>((back - 1) * Sections_ + section)];
  }

  double A2() const noexcept { return A2_; }
  double A1() const noexcept { return A1_; }
  double B0() const noexcept { return B0_; }
  double B1() const noexcept { return B1_; }
  double Gain() const noexcept { return Gain_; }
  std::uint8_t Sections() const noexcept { return Sections_; }

 private:
  double A2_;                  // feedback coefficient of v two samples back
  double A1_;                  // feedback coefficient of v one sample back
  double B0_;                  // input coefficient
  double B1_;                  // middle numerator coefficient, always 2.0
  double Gain_;                // output factor of each section (its DC gain)
  std::uint8_t Sections_;      // number of sections, 0..255
  std::vector<double> State_;  // 2 rows of Sections_: v one sample back, then v two samples back; 0.0 at start
};
