#pragma once
// The receiver's matched filter as a bank of polyphase branches, so that its
// output can be read at any instant between two input samples.
//
// The pulse is drawn on a fine grid of Branches() points per input sample:
// a root-raised-cosine pulse (liquid-dsp's design) spanning +-Span symbols,
// or a rectangle one symbol long (integrate and dump, its edges smoothed
// over one input sample). Branch i holds every
// Branches()-th fine tap starting at i. After input sample j was pushed,
// branch i gives the filter output at the instant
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

#include <complex>
#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"

struct firpfb_crcf_s;  // liquid-dsp's polyphase filter bank

namespace coherent {

class TMatchedFilter {
 public:
  // Throws std::invalid_argument for samplesPerSymbol below 1.5 or above
  // 10000, or a roll-off outside (0, 1] for the root-raised-cosine pulse.
  TMatchedFilter(TPulse pulse, double rolloff, double samplesPerSymbol);
  ~TMatchedFilter();
  TMatchedFilter(const TMatchedFilter&) = delete;
  TMatchedFilter& operator=(const TMatchedFilter&) = delete;

  // Empties the history: the next push is input sample 0 again.
  void Reset() noexcept;
  // Appends the next input sample (index Latest() + 1).
  void Push(TSample x) noexcept;
  // Output of branch i (0 <= i < Branches()) after the latest push.
  TSample Branch(int i) const noexcept;

  // The input sample that must be the latest one pushed to read the output
  // at instant t (input samples), and the output there from the nearest branch.
  std::int64_t LatestFor(double t) const noexcept;
  TSample At(double t) const noexcept;

  std::int64_t Latest() const noexcept { return Latest_; }
  int Branches() const noexcept { return Branches_; }
  double Delay() const noexcept { return Delay_; }
  int TapsPerBranch() const noexcept { return TapsPerBranch_; }
  double StretchError() const noexcept { return StretchError_; }
  // Span of the root-raised-cosine pulse on each side, symbols.
  static int Span(double rolloff) noexcept { return rolloff < 0.3 ? 6 : 4; }

 private:
  int Branches_ = 0;            // fine taps per input sample
  int TapsPerBranch_ = 0;       // taps of one branch, input samples
  double Delay_ = 0.0;          // input samples from the latest push back to branch 0's instant
  double StretchError_ = 0.0;   // relative error of the pulse's time scale
  std::int64_t Latest_ = -1;    // index of the latest input sample pushed, -1 before any
  ::firpfb_crcf_s* Bank_ = nullptr;  // the bank, owned
};

}  // namespace coherent
