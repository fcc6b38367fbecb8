#pragma once
// The symbol clock over the whole recording, from the squared envelope of
// the matched filter's output (Oerder & Meyr): |y(t)|^2 carries a line at
// the symbol rate whose phase marks where the symbols' centres lie. The
// first walk over the baseband reads the filter on a regular grid of at
// least P instants per nominal symbol (ReadingsPerSymbol), whole samples or
// a whole fraction of a sample apart so that the filter runs along the
// baseband in vector registers, and sums
//   (|y(t)|^2 - its mean) exp(-j 2 pi t / T)
// over steps of a few symbols; TLineTrack finds the line's residual rate
// (the clock's error) and follows its phase. A symbol's instant is then
//   t_k = (k + tau(k)) * samplesPerSymbol,  tau = -(line phase) / 2 pi,
// and since tau is unwrapped over the recording, no symbol is ever skipped
// or taken twice when the clocks drift apart.

#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "coherent/demodulate/DemodulatorFeed.h"
#include "coherent/demodulate/FloorOf.h"
#include "coherent/demodulate/LineTrack.h"
#include "coherent/demodulate/MatchedFilter.h"

namespace coherent {

class TTimingTrack {
 public:
  // Walks the whole baseband (samples, made ready by the feed) through the
  // filter, reading it at least readingsPerSymbol (3 or more) times per symbol.
  TTimingTrack(TDemodulatorFeed& feed, std::span<const TSample> samples, TMatchedFilter& filter,
               double samplesPerSymbol, int readingsPerSymbol);

  // Instant of symbol k, baseband samples.
  double InstantOf(std::int64_t k) const noexcept;

  // The instants of symbols in turn. Between two block centres of the
  // clock's line its phase runs straight, so t/T = k + tau(t/T) is solved
  // there exactly, symbol by symbol without a chain of evaluations (each
  // waiting for the last: the second pass took 0.09 s more at 2400 Bd).
  class TWalk {
   public:
    TWalk(const TTimingTrack& track, std::int64_t first) : Track_(track), K_(first) {
      Enter(track.InstantOf(first) / track.SamplesPerSymbol_);
    }
    // The instant of the next symbol, baseband samples.
    double Next() noexcept;

   private:
    void Enter(double symbolTime) noexcept;

    const TTimingTrack& Track_;
    std::int64_t K_;                 // the next symbol
    double From_ = 0.0, Until_ = 0.0;  // symbol times of the straight piece in use
    double Ref_ = 0.0;               // a symbol time on it
    double Phase_ = 0.0;             // the line's phase there, radians
    double Slope_ = 0.0;             // radians per symbol
    double Scale_ = 0.0;             // 1 / (2 pi + Slope_)
  };
  // The first symbol at or after baseband sample 0.
  std::int64_t FirstSymbol() const noexcept;
  // The symbol clock's rate over the nominal one.
  double RateFactor() const noexcept;
  // Whether the clock's line was seen and held near instant t (baseband samples).
  bool LockedAt(double t) const noexcept {
    return Line_.SeenAt(static_cast<std::int64_t>(FloorOf(t * StepsPerSample_)));
  }

  static constexpr int kSymbolsPerStep = 4;

  // Readings per symbol that fold nothing onto the line at the symbol rate.
  // P readings fold the envelope's content at Rs + k P Rs (k != 0) onto it
  // (and more readings fold from further out).
  // Behind a root-raised-cosine matched filter of roll-off a the envelope
  // holds nothing beyond (1 + a) Rs, so P = 3 folds nothing for a < 1 (the
  // nearest, -2 Rs, lies outside) and the walk costs a quarter less than
  // with 4; near a = 1 the pulse's tails would reach it, so 4 there. A
  // rectangular pulse's envelope has strong harmonics far out: 8.
  static int ReadingsPerSymbol(TPulse pulse, double rolloff) noexcept {
    if (pulse == TPulse::Rect) return 8;
    return rolloff < 0.9 ? 3 : 4;
  }

 private:
  // The step coordinate of a (nominal) symbol time: step i covers symbol
  // times [4i, 4i + 4) and stands at its centre.
  static double StepOf(double symbolTime) noexcept {
    return (symbolTime - kSymbolsPerStep / 2.0) / kSymbolsPerStep;
  }
  static TLineTrack Track(TDemodulatorFeed& feed, std::span<const TSample> samples, TMatchedFilter& filter,
                          double samplesPerSymbol, int readingsPerSymbol);

  double SamplesPerSymbol_;
  double StepsPerSample_;            // 1 / (SamplesPerSymbol_ kSymbolsPerStep)
  TLineTrack Line_;
};

}  // namespace coherent
