#pragma once
// TAru: automatic gain control producing the level-held analytic pair.
//
// The Hilbert transformer gives (a, b); the magnitude sqrt(a*a + b*b) is
// smoothed by a first-order smoother m; with m floored at 0.1 the outputs are
//   I = a * (Level/m),  Q = b * (Level/m)
// so the smoothed magnitude comes out at Level. The gain is at most
// 10*Level (while m < 0.1, including the first samples) and otherwise free.

#include <cstdint>
#include <cmath>
#include <vector>

#include "THilbert.h"
#include "TLPFPor1.h"

class TAru {
 public:
  // Frequency: the smoother's cut-off, Hz; SampleRate: Hz; Level: the output magnitude.
  TAru(double frequency, double sampleRate, double level);

  void Process(double x, double& I, double& Q) noexcept {
    double a, b;
    Hilbert_.Process(x, a, b);
    Scale(a, b, I, Q);
  }

  // The same as Process(x[i], I[i], Q[i]) for i = 0 .. n-1, bit for bit: per
  // chunk the Hilbert transformer's block form, the magnitudes across the
  // vector lanes, the smoother sample by sample, and the gains across the
  // lanes again. x may be the same array as I or Q (I and Q must differ).
  void ProcessBlock(const double* x, double* I, double* Q, std::int32_t n) noexcept;

  double Level() const noexcept { return Level_; }
  const THilbert& Hilbert() const noexcept { return Hilbert_; }
  const TLPFPor1& Smoother() const noexcept { return Smoother_; }

 private:
  // The gain step for one Hilbert output pair (a, b); I and Q may alias a and b.
  void Scale(double a, double b, double& I, double& Q) noexcept {
    double m = std::sqrt(a * a + b * b);
    m = Smoother_.Filter(m);
    if (m < 0.1) m = 0.1;
    const double g = Level_ / m;
    I = a * g;
    Q = b * g;
  }

  // Samples per pass of ProcessBlock: short, so that the smoother's chain of
  // one chunk overlaps the vector passes around it.
  static constexpr std::int32_t kChunk = 64;

  double Level_;       // the magnitude the output is scaled to
  THilbert Hilbert_;   // makes the analytic pair
  TLPFPor1 Smoother_;  // smooths the pair's magnitude
  std::vector<double> Magnitude_;  // ProcessBlock's scratch: kChunk magnitudes, then smoothed
};
