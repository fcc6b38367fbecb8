#include <gtest/gtest.h>

#include <cmath>

#include "DemodTestSignal.h"
#include "EstimateTestSignals.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"

namespace coherent {
namespace {

using test::TSignalCase;

// Both passes from the recording: with the nominal values a user would give
// (the carrier 20 Hz off them) and with none at all, the digits come out
// within 1 dB of theory with one rotation and no slip.
TEST(Receive, DecodesNearTheoryWithNominalHintsOrNone) {
  struct Row {
    const char* Name;
    TSignalCase Signal;
    bool Hinted;
  };
  auto signal = [](int phases, double esN0, double carrier, double rate, double offset, std::uint64_t seed) {
    TSignalCase c;
    c.Phases = phases;
    c.EsN0dB = esN0;
    c.CarrierHz = carrier;
    c.SymbolRate = rate;
    c.OffsetHz = offset;
    c.Symbols = 4000.0;
    c.Seed = seed;
    c.TimingOffset = 0.3;
    c.ClockPpm = 40.0;
    return c;
  };
  const Row rows[] = {
      {"4 phases, nominal carrier 20 Hz off", signal(4, 8.0, 1800.0, 200.0, 20.0, 11), true},
      {"2 phases, nothing known", signal(2, 7.0, 2000.0, 1200.0, 0.0, 12), false},
      {"8 phases, nothing known", signal(8, 14.0, 1100.0, 300.0, 0.0, 13), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    THints hints;
    if (r.Hinted) {
      hints.CarrierHz = r.Signal.CarrierHz;
      hints.SymbolRate = r.Signal.SymbolRate;
      hints.Phases = r.Signal.Phases;
    }
    const TPskWave wave = GeneratePskWave(test::SettingsOf(r.Signal));
    const TCoherentResult result = Receive(test::RecordingOf(r.Signal), hints, {});
    ASSERT_TRUE(result.Estimate.Found) << result.Estimate.Seen;
    EXPECT_EQ(result.Estimate.Params.Phases, r.Signal.Phases);
    EXPECT_NEAR(result.Estimate.Params.CarrierHz, r.Signal.CarrierHz + r.Signal.OffsetHz, 0.05);
    const TDemodScore score = ScoreDemod(result.Digits, wave.Digits, r.Signal.Phases, 200);
    ASSERT_GT(score.Compared, 3500);
    EXPECT_EQ(score.Slips, 0);
    const double expected = PskSymbolErrorRate(r.Signal.Phases, r.Signal.EsN0dB - 1.0) * score.Compared;
    EXPECT_LE(score.Errors, expected + 4.0 * std::sqrt(expected) + 2.0);
  }
}

TEST(Receive, NoSignalGivesNoDigits) {
  const TCoherentResult result = Receive(test::Noise(8000.0, false, 80000, 1000.0, 3), {}, {});
  EXPECT_FALSE(result.Estimate.Found);
  EXPECT_FALSE(result.Estimate.Seen.empty());
  EXPECT_TRUE(result.Digits.empty());
}

}  // namespace
}  // namespace coherent
