#pragma once
// THilbert: the 35-tap Hilbert transformer that makes the analytic pair.
//
//   I(t) = x(t - 17)
//   Q(t) = sum_{k=0..34} HilbertTable[k] * x(t - k), summed k = 0, 1, ..., 34
//
// Relative to I, Q has the response -j*A(f), A within 0.9954..1.0047 from
// 0.05 to 0.45 of the sample rate, so I + jQ turns counter-clockwise for
// positive frequencies.

#include <cstdint>
#include <vector>

#include "TSCicleBuf.h"

// The quadrature branch's taps; tap k weights the sample put k calls before
// the newest. Antisymmetric: HilbertTable[34 - k] = -HilbertTable[k]. The
// taps at even distances from the centre are small but take part like all others.
inline constexpr double HilbertTable[35] = {
    -0.00543246000084358,  3.42854809248329e-05,  -0.00914574264388444, 6.89392718555355e-05,
    -0.0164304048268173,   0.000115764912195663,  -0.0273050451038467,  0.000151654561466247,
    -0.0434211184289123,   0.000170436841508293,  -0.0681392139008395,  0.0001605410547708,
    -0.110138307308294,    0.000128660816138287,  -0.201520972310985,   7.30126343916684e-05,
    -0.63299351073562,     0.0,                   0.63299351073562,     -7.30126343916684e-05,
    0.201520972310985,     -0.000128660816138287, 0.110138307308294,    -0.0001605410547708,
    0.0681392139008395,    -0.000170436841508293, 0.0434211184289123,   -0.000151654561466247,
    0.0273050451038467,    -0.000115764912195663, 0.0164304048268173,   -6.89392718555355e-05,
    0.00914574264388444,   -3.42854809248329e-05, 0.00543246000084358,
};

class THilbert {
 public:
  THilbert();

  // One input sample in; I is the input of 17 calls earlier, Q the quadrature sum.
  void Process(double x, double& I, double& Q) noexcept {
    Buffer_.Put(x);
    I = Buffer_.At(Count_ / -2);
    double q = 0.0;
    for (std::int32_t k = 0; k < Count_; ++k) q = q + Buffer_.At(-k) * HilbertTable[k];
    Q = q;
  }

  // The same as Process(x[i], I[i], Q[i]) for i = 0 .. n-1, bit for bit, with
  // many outputs summed at once over a straight copy of the history. x may be
  // the same array as I or Q (I and Q must differ). n <= 0 does nothing.
  void ProcessBlock(const double* x, double* I, double* Q, std::int32_t n) noexcept;

  // The newest count input samples, oldest first (0 <= count <= Count() + 1).
  void CopyHistory(double* dst, std::int32_t count) const noexcept { Buffer_.CopyLatest(dst, count); }

  std::int32_t Count() const noexcept { return Count_; }

 private:
  static constexpr std::int32_t kTaps = 35;     // length of HilbertTable
  static constexpr std::int32_t kChunk = 1024;  // outputs per pass of ProcessBlock

  std::int32_t Count_;        // number of taps, always 35
  TSCicleBuf Buffer_;         // the delay line, Count_ + 1 = 36 slots
  std::vector<double> Line_;  // ProcessBlock's scratch: Count_-1 history samples, then up to kChunk inputs
  std::int32_t Offsets_[kTaps];  // where in Line_ each tap's terms start for a chunk's first output
};
