#include "coherent/demodulate/TimingTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "DemodTestSignal.h"
#include "coherent/demodulate/DemodulatorFeed.h"
#include "coherent/demodulate/MatchedFilter.h"

namespace coherent {
namespace {

// The symbols' walk solves each instant on the straight piece of the
// clock's phase that holds it; the instants must agree with the general
// solution (InstantOf, by rounds of evaluation) for every symbol, across
// every piece boundary, with a clock that drifts so that the pieces slope.
TEST(TimingTrack, WalkGivesEverySymbolsInstant) {
  struct Case {
    double SymbolRate, CarrierHz, ClockPpm;
  };
  for (const Case c : {Case{200.0, 1800.0, 800.0}, Case{2400.0, 2000.0, -300.0}}) {
    SCOPED_TRACE(testing::Message() << c.SymbolRate << " Bd, clock " << c.ClockPpm << " ppm");
    TPskSettings s;
    s.Phases = 4;
    s.EsN0dB = 15.0;
    s.Seed = 3;
    s.Pulse = TGenPulse::RootRaisedCosine;
    s.SymbolRate = c.SymbolRate;
    s.CarrierHz = c.CarrierHz;
    s.ClockOffsetPpm = c.ClockPpm;
    s.TimingOffset = 0.6;
    TDemodTestSignal signal = MakeDemodTestSignal(s, 3000);
    const double perSymbol = signal.Baseband.SampleRate / c.SymbolRate;
    TMatchedFilter filter(TPulse::RootRaisedCosine, 0.35, perSymbol);
    TDemodulatorFeed feed(signal.Baseband.Samples, signal.Baseband.SampleRate, 0.0, {});
    const TTimingTrack timing(feed, signal.Baseband.Samples, filter, perSymbol, 3);

    const std::int64_t first = timing.FirstSymbol();
    TTimingTrack::TWalk walk(timing, first);
    double previous = -INFINITY;
    for (std::int64_t k = first; k < first + 2900; ++k) {
      const double t = walk.Next();
      // Far below the filter's grid of 1/64 sample or finer.
      ASSERT_NEAR(t, timing.InstantOf(k), 1e-4 * perSymbol) << "symbol " << k;
      ASSERT_GT(t - previous, 0.9 * perSymbol) << "symbol " << k;  // none skipped, none twice
      previous = t;
    }
  }
}

}  // namespace
}  // namespace coherent
