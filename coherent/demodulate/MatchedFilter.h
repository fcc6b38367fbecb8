#pragma once
// The receiver's matched filter as a bank of polyphase branches, so that its
// output can be read at any instant between two input samples.
//
// The pulse is drawn on a fine grid of Branches() points per input sample:
// a root-raised-cosine pulse (liquid-dsp's design) spanning +-Span symbols,
// or a rectangle one symbol long (integrate and dump, its edges smoothed
// over one input sample). Branch i holds every Branches()-th fine tap
// starting at i. After input sample j was pushed, branch i gives the filter
// output at the instant
//   t = j - Delay() + i / Branches()          (input samples)
// i.e. y(t) = sum_n x[n] h(t - n) with h centred on 0.
//
// Input samples per symbol need not be whole: the design runs at a whole
// number K of fine taps per symbol, and the bank reads them as Branches()
// per input sample. Branches() is picked from a range so that
// Branches() * samplesPerSymbol lies within a hair of K; what is left
// stretches the pulse by |K / (Branches() * samplesPerSymbol) - 1|, at most
// a few parts in 10^4 (StretchError()), far below anything a decision sees.
//
// The taps are scaled so that a constant input comes out unchanged.
//
// The filter reads a whole series in place (the baseband, held in memory
// anyway) rather than a history of pushed samples: zeros stand before its
// first sample and after its last. Each branch's taps are stored reversed
// and doubled to match interleaved I/Q floats, and the dot product runs in
// eight lanes (LaneDot.h): a read takes about 60 % of the time of
// liquid-dsp's firpfb_crcf push and execute as Debian builds it (no SIMD),
// measured with 56 taps per branch, and reading in place saves the push
// (the second pass 13 % faster at 2400 Bd than through a history).

#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/demodulate/FloorOf.h"
#include "coherent/common/LaneDot.h"

namespace coherent {

class TMatchedFilter {
 public:
  // Throws std::invalid_argument for samplesPerSymbol below 1.5 or above
  // 10000, or a roll-off outside (0, 1] for the root-raised-cosine pulse.
  TMatchedFilter(TPulse pulse, double rolloff, double samplesPerSymbol);

  // The fine tap nearest an instant: the latest input sample it weighs,
  // and the branch that holds it.
  struct TFine {
    std::int64_t Sample;
    int Branch;
  };
  TFine Locate(double t) const noexcept {
    // Whole numbers in doubles: the sample is floor(fine / Branches_),
    // found by a product and a check of it rather than a division (slow,
    // and every reading needs this).
    const double fine = FloorOf((t + Delay_) * Branches_ + 0.5);
    double sample = FloorOf(fine * PerBranch_);
    if (sample * Branches_ > fine)
      sample -= 1.0;
    else if ((sample + 1.0) * Branches_ <= fine)
      sample += 1.0;
    return {static_cast<std::int64_t>(sample), static_cast<int>(fine - sample * Branches_)};
  }
  // Output of branch at.Branch over the series x with at.Sample its latest
  // sample (any index: x is taken as zero outside itself).
  // Inline: the walks read millions of instants.
  TSample Read(std::span<const TSample> x, TFine at) noexcept {
    const std::size_t width = 2 * static_cast<std::size_t>(TapsPerBranch_);
    // std::complex<float> is laid out as two floats, real first, so the
    // series is the interleaved I/Q run the taps are stored for.
    const float* series = reinterpret_cast<const float*>(x.data());
    const std::ptrdiff_t start = 2 * (static_cast<std::ptrdiff_t>(at.Sample) - TapsPerBranch_ + 1);
    const float* window = WindowAt(series, 2 * x.size(), start, width, Edge_);
    float acc[kLanes];
    LaneDot(window, Taps_.data() + static_cast<std::size_t>(at.Branch) * width, width, acc);
    return {(acc[0] + acc[2]) + (acc[4] + acc[6]), (acc[1] + acc[3]) + (acc[5] + acc[7])};
  }
  // Output over x at instant t (input samples) from the nearest branch.
  TSample At(std::span<const TSample> x, double t) noexcept { return Read(x, Locate(t)); }

  // A regular grid of instants t = m * Down / Up (input samples; Up or
  // Down 1), each read from the branch nearest its fraction of a sample.
  struct TGrid {
    int Up = 1;
    int Down = 1;
  };
  // out[k] = the output over x at grid instant m = first + k (first >= 0).
  // With Down = 1 each branch runs along the series, several outputs at
  // once in vector registers (about 4 times faster than reading instant
  // by instant); a grid that skips samples reads each instant.
  void ReadGrid(std::span<const TSample> x, TGrid grid, std::int64_t first, std::span<TSample> out);

  int Branches() const noexcept { return Branches_; }
  double Delay() const noexcept { return Delay_; }
  int TapsPerBranch() const noexcept { return TapsPerBranch_; }
  double StretchError() const noexcept { return StretchError_; }
  // Span of the root-raised-cosine pulse on each side, symbols.
  static int Span(double rolloff) noexcept { return rolloff < 0.3 ? 6 : 4; }

 private:
  int Branches_ = 0;            // fine taps per input sample
  int TapsPerBranch_ = 0;       // taps of one branch, input samples, a whole number of lanes of I/Q pairs
  double Delay_ = 0.0;          // input samples from the latest sample read back to branch 0's instant
  double PerBranch_ = 0.0;      // 1 / Branches_
  double StretchError_ = 0.0;   // relative error of the pulse's time scale
  std::vector<float> Taps_;     // branch i at [i * 2T, (i + 1) * 2T): oldest sample's tap first, each twice
  std::vector<float> Edge_;     // 2T floats: a window that reaches past the series, zeros filled in
  int Lead_ = 0;                // zero taps at the old end of every branch (the lane padding)
  std::vector<float> Run_;      // a grid's input run, floats, when it reaches past the series
  std::vector<TSample> Phase_;  // one grid phase's outputs
};

}  // namespace coherent
