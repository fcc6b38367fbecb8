#pragma once
// TFIRFilter: a windowless FIR filter designed once for one of four responses.
//
// Kind 0 low-pass (pass 0..F1), 1 high-pass (F1..0.5), 2 band-pass (F1..F2),
// 3 band-stop (stop between F1 and F2); any other Kind leaves every tap 0.0.
// Frequencies are fractions of the sample rate (0.5 is half of it); each
// transition band is Percent per cent of the pass band (kinds 0 and 1: of the
// pass band's width up to the edge) wide and lies on the stop side of its edge.
// The taps are half the truncated impulse response of that trapezoidal ideal
// response, symmetric about h = (Count-1) div 2, so the pass-band gain is
// about 0.5. With an even Count the last tap stays 0.0.
//
// The output sums the taps in index order against the delay line read at
// offsets 0, +1, ..., +(Count-1):
//   y(t) = Taps[0]*x(t) + sum_{k=1..Count-1} Taps[k]*x(t - Count + k)
// so Taps[0] weights the current sample and Taps[1] the oldest one held.

#include <cstdint>
#include <vector>

#include "TSCicleBuf.h"

class TFIRFilter {
 public:
  // Designs the taps. Throws std::invalid_argument unless Count >= 1, and
  // EMathError ("Invalid floating point operation") for a transition band of
  // zero width (Percent 0, F1 = F2 for kinds 2 and 3, F1 = 0 for kind 0,
  // F1 = 0.5 for kind 1) once there is more than the centre tap.
  TFIRFilter(std::int32_t kind, double f1, double f2, double percent, std::int32_t count);

  // One input sample in, one output sample out.
  double Filter(double x) noexcept {
    Buffer_.Put(x);
    double sum = 0.0;
    for (std::int32_t k = 0; k < Count_; ++k) sum = sum + Buffer_.At(k) * Taps_[static_cast<std::size_t>(k)];
    return sum;
  }

  // The same as y[i] = Filter(x[i]) for i = 0 .. n-1, bit for bit, but several
  // outputs are summed at once over a straight copy of the history, with no
  // ring wrap tests. x and y may be the same array. n <= 0 does nothing.
  void FilterBlock(const double* x, double* y, std::int32_t n) noexcept;

  // The newest count input samples, oldest first (0 <= count <= Count()).
  void CopyHistory(double* dst, std::int32_t count) const noexcept { Buffer_.CopyLatest(dst, count); }

  std::int32_t Count() const noexcept { return Count_; }
  const std::vector<double>& Taps() const noexcept { return Taps_; }

 private:
  // Outputs per pass of FilterBlock's inner loop over the linear history.
  static constexpr std::int32_t kChunk = 1024;

  std::int32_t Count_;         // number of taps, >= 1
  std::vector<double> Taps_;   // Count_ coefficients, fixed after construction
  TSCicleBuf Buffer_;          // the last Count_ input samples
  std::vector<double> Line_;   // FilterBlock's scratch: Count_-1 history samples, then up to kChunk inputs
  std::vector<std::int32_t> Offsets_;  // where in Line_ each tap's terms start for a chunk's first output
};
