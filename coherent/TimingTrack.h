#pragma once
// The symbol clock over the whole recording, from the squared envelope of
// the matched filter's output (Oerder & Meyr): |y(t)|^2 carries a line at
// the symbol rate whose phase marks where the symbols' centres lie. The
// first walk over the baseband reads the filter P times per nominal symbol
// (P = 4, or 8 for rectangular pulses, whose envelope has strong harmonics
// that 4 readings would fold onto the line) and sums
//   |y(i T / P)|^2 exp(-j 2 pi i / P)
// over steps of a few symbols; TLineTrack finds the line's residual rate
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
  // Walks the whole baseband through the filter (which it resets first),
  // reading it readingsPerSymbol (4 or 8) times per symbol.
  TTimingTrack(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol, int readingsPerSymbol);

  // Instant of symbol k, baseband samples.
  double InstantOf(std::int64_t k) const noexcept;
  // The same for symbols in turn: tau carries the previous symbol's clock
  // phase (start it from 0) and comes back with this one's. tau moves so
  // little from one symbol to the next that one evaluation settles it.
  double NextInstant(std::int64_t k, double& tau) const noexcept;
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
  static TLineTrack Track(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol,
                          int readingsPerSymbol);

  double SamplesPerSymbol_;
  TLineTrack Line_;
};

}  // namespace coherent
