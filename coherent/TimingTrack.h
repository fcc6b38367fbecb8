#pragma once
// The symbol clock over the whole recording, from the squared envelope of
// the matched filter's output (Oerder & Meyr): |y(t)|^2 carries a line at
// the symbol rate whose phase marks where the symbols' centres lie. The
// first walk over the baseband sums that line, turned by the nominal symbol
// rate, over steps of a few symbols; TLineTrack finds its residual rate
// (the clock's error) and follows its phase. A symbol's instant is then
//   t_k = (k + tau(k)) * samplesPerSymbol,  tau = -(line phase) / 2 pi,
// and since tau is unwrapped over the recording, no symbol is ever skipped
// or taken twice when the clocks drift apart.

#include <complex>
#include <cstdint>
#include <vector>

#include "coherent/DemodulatorFeed.h"
#include "coherent/LineTrack.h"
#include "coherent/MatchedFilter.h"

namespace coherent {

class TTimingTrack {
 public:
  // Walks the whole baseband through the filter (which it resets first).
  TTimingTrack(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol);

  // Instant of symbol k, baseband samples.
  double InstantOf(std::int64_t k) const noexcept;
  // The first symbol at or after baseband sample 0.
  std::int64_t FirstSymbol() const noexcept;
  // The symbol clock's rate over the nominal one.
  double RateFactor() const noexcept;
  // Whether the clock's line was seen and held near instant t (baseband samples).
  bool LockedAt(double t) const noexcept;

  static constexpr int kSymbolsPerStep = 4;

 private:
  // The step coordinate of a (nominal) symbol time: step i covers symbol
  // times [4i, 4i + 4) and stands at its centre.
  static double StepOf(double symbolTime) noexcept {
    return (symbolTime - kSymbolsPerStep / 2.0) / kSymbolsPerStep;
  }
  static TLineTrack Track(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol);

  double SamplesPerSymbol_;
  TLineTrack Line_;
};

}  // namespace coherent
