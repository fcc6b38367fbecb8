#pragma once
// TLPFPor1: first-order smoother (exponential averaging).
//
//   y(t) = x(t)*Alpha + y(t-1)*Decay,  Alpha = 2*pi*Frequency/SampleRate,  Decay = 1 - Alpha
//
// Alpha is the plain ratio (not 1 - e^-ratio) and is not limited: above 1 the
// previous output gets a negative weight, above 2 the output grows without bound.

class TLPFPor1 {
 public:
  // Frequency: cut-off, Hz; SampleRate: Hz. Checks nothing.
  TLPFPor1(double frequency, double sampleRate);

  double Filter(double x) noexcept {
    Last_ = x * Alpha_ + Last_ * Decay_;
    return Last_;
  }

  double Decay() const noexcept { return Decay_; }
  double Alpha() const noexcept { return Alpha_; }
  double Last() const noexcept { return Last_; }

 private:
  double Decay_;  // weight of the previous output, 1 - Alpha_
  double Alpha_;  // weight of the new input, 2*pi*Frequency/SampleRate
  double Last_;   // the previous output, 0.0 at construction
};
