#pragma once
// The matched filter's output around some symbols, for an eye diagram
// (TEyeTraces). The symbols' walk overwrites the baseband with the points,
// so short stretches of it around up to 2 kEyeTraces symbols, spread
// evenly over those the clock will give, are kept before that walk (the
// trimming of silence may drop some); once the carrier phase is known the
// filter is read over each kept stretch from one symbol before its
// symbol's instant to one after, turned by the carrier phase there and
// divided by the run's gain (the mean of the points' projections on their
// decided ideal points).

#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/demodulate/CarrierPhase.h"
#include "coherent/demodulate/MatchedFilter.h"
#include "coherent/demodulate/TimingTrack.h"

namespace coherent {

class TEyeStretches {
 public:
  // samples: the baseband as the clock's walk left it (turned by the
  // residual offset); first: the clock's first symbol; period: baseband
  // samples per symbol at the clock's rate.
  TEyeStretches(const std::vector<TSample>& samples, const TMatchedFilter& filter, const TTimingTrack& timing,
                std::int64_t first, double period);

  // The traces of the kept symbols among the points: points[j] (turned by
  // the carrier phase, not yet scaled) is the clock's symbol firstSymbol + j,
  // carrier and removed as the decisions used them.
  TEyeTraces Traces(TMatchedFilter& filter, const TTimingTrack& timing, const TCarrierPhase& carrier, double removed,
                    std::int64_t firstSymbol, const std::vector<TSample>& points, int phases) const;

 private:
  struct TStretch {
    std::int64_t Symbol = 0;        // the symbol's index on the clock's count
    std::int64_t First = 0;         // baseband index of Samples[0]
    std::vector<TSample> Samples;
  };
  double Period_;                   // baseband samples per symbol
  std::vector<TStretch> Stretches_; // in symbol order
};

}  // namespace coherent
