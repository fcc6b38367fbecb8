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
// Speed: the history is one straight run of interleaved I/Q floats (moved
// back to the front once in a while, never wrapped), each branch's taps are
// stored reversed and doubled to match, and the dot product runs in eight
// lanes (LaneDot.h): a push and a read take about 60 % of the time of
// liquid-dsp's firpfb_crcf push and execute as Debian builds it (no SIMD),
// measured with 56 taps per branch.

#include <complex>
#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

class TMatchedFilter {
 public:
  // Throws std::invalid_argument for samplesPerSymbol below 1.5 or above
  // 10000, or a roll-off outside (0, 1] for the root-raised-cosine pulse.
  TMatchedFilter(TPulse pulse, double rolloff, double samplesPerSymbol);

  // Empties the history: the next push is input sample 0 again, with zeros before it.
  void Reset() noexcept;
  // Appends the next input sample (index Latest() + 1).
  void Push(TSample x) noexcept {
    if (End_ == History_.size()) Rewind();
    History_[End_] = x.real();
    History_[End_ + 1] = x.imag();
    End_ += 2;
    ++Latest_;
  }
  // Output of branch i (0 <= i < Branches()) after the latest push.
  TSample Branch(int i) const noexcept;

  // The fine tap nearest an instant: the input sample that must be the
  // latest one pushed to read it, and the branch that holds it.
  struct TFine {
    std::int64_t Sample;
    int Branch;
  };
  TFine Locate(double t) const noexcept;
  // The input sample that must be the latest one pushed to read the output
  // at instant t (input samples), and the output there from the nearest
  // branch. A walk that reads many instants takes Locate once per instant.
  std::int64_t LatestFor(double t) const noexcept { return Locate(t).Sample; }
  TSample At(double t) const noexcept { return Branch(Locate(t).Branch); }

  std::int64_t Latest() const noexcept { return Latest_; }
  int Branches() const noexcept { return Branches_; }
  double Delay() const noexcept { return Delay_; }
  int TapsPerBranch() const noexcept { return TapsPerBranch_; }
  double StretchError() const noexcept { return StretchError_; }
  // Span of the root-raised-cosine pulse on each side, symbols.
  static int Span(double rolloff) noexcept { return rolloff < 0.3 ? 6 : 4; }

 private:
  void Rewind() noexcept;

  int Branches_ = 0;            // fine taps per input sample
  int TapsPerBranch_ = 0;       // taps of one branch, input samples, a whole number of lanes of I/Q pairs
  double Delay_ = 0.0;          // input samples from the latest push back to branch 0's instant
  double StretchError_ = 0.0;   // relative error of the pulse's time scale
  std::int64_t Latest_ = -1;    // index of the latest input sample pushed, -1 before any
  std::vector<float> Taps_;     // branch i at [i * 2T, (i + 1) * 2T): oldest sample's tap first, each twice
  std::vector<float> History_;  // interleaved I/Q, the latest TapsPerBranch_ samples end at End_
  std::size_t End_ = 0;         // one past the latest sample's Q, floats
};

}  // namespace coherent
