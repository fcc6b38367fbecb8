// The second pass's equalizer: fixed echoes taken out (what is left of
// them, the paths it reports), error rates on the fixed two-path channel
// against theory, and auto mode leaving clean recordings as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DemodTestSignal.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"
#include "synth/TChannelSettings.h"

namespace coherent {
namespace {

TPskSettings Settings(int phases, double esN0dB, double symbolRate, std::uint64_t seed) {
  TPskSettings s;
  s.Phases = phases;
  s.EsN0dB = esN0dB;
  s.Seed = seed;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Rolloff = 0.35;
  s.SymbolRate = symbolRate;
  s.InitialPhaseDeg = 17.0 + 29.0 * static_cast<double>(seed);
  s.TimingOffset = 0.21;
  return s;
}

TDemodOptions With(TEqualizer equalizer) {
  TDemodOptions o;
  o.Equalizer = equalizer;
  return o;
}

// An echo between symbols or several symbols late smears each symbol into
// the next: without the equalizer the decided points' Es/N0 falls to what
// the echo leaves (and the digits go wrong), with it the residual smear
// stays 22 dB below the signal at a 30 dB Es/N0, and the two paths come out
// where the channel put them (where they lie two symbols apart or more:
// closer ones merge into one peak of the profile).
TEST(Equalizer, FixedEchoesLeaveLittleResidualSmear) {
  struct Case {
    int Phases;
    double SymbolRate;
    double DelayMs, EchoDb;
  };
  const Case cases[] = {
      {4, 2400.0, 1.0, -3.0},  // static2: 2.4 symbols late
      {8, 2400.0, 0.5, -3.0},  // between symbols
      {8, 2400.0, 2.0, -1.0},  // nearly as strong, 4.8 symbols late
      {4, 1200.0, 1.0, -3.0},
  };
  std::uint64_t seed = 3;
  for (const Case& c : cases) {
    const bool apart = c.DelayMs * 1e-3 * c.SymbolRate >= 2.0;
    SCOPED_TRACE(testing::Message() << c.Phases << " phases " << c.SymbolRate << " Bd, echo " << c.DelayMs << " ms "
                                    << c.EchoDb << " dB");
    const TDemodTestSignal signal =
        MakeDemodTestSignal(Settings(c.Phases, 30.0, c.SymbolRate, seed++), 12000, {c.DelayMs, 0.0, c.EchoDb});
    const TCoherentResult plain = DemodulateBaseband(signal.Baseband, signal.Estimate, With(TEqualizer::Off));
    const TCoherentResult equalized = DemodulateBaseband(signal.Baseband, signal.Estimate, With(TEqualizer::On));
    EXPECT_LT(plain.Estimate.EsN0dB, 15.0);
    EXPECT_GT(equalized.Estimate.EsN0dB, 22.0);
    const TDemodScore score = ScoreDemod(equalized.Digits, signal.Digits, c.Phases, 200);
    EXPECT_GT(score.Compared, 11000);
    EXPECT_EQ(score.Errors, 0);
    EXPECT_EQ(score.Slips, 0);
    EXPECT_TRUE(plain.Paths.empty());
    if (!apart) continue;
    ASSERT_EQ(equalized.Paths.size(), 2u);
    EXPECT_EQ(equalized.Paths[0].DelayMs, 0.0);
    EXPECT_NEAR(equalized.Paths[1].DelayMs, c.DelayMs, 0.05);
    EXPECT_NEAR(equalized.Paths[1].PowerDb, c.EchoDb, 1.0);
  }
}

// On the fixed two-path channel (static2: an echo 1 ms late at -3 dB) the
// error rate stays near coherent theory at the same (mean received) Es/N0,
// as auto mode finds the echo by itself: within 1.5 dB at four phases near
// 1e-3, within 2.2 dB at eight phases. Deciding symbol by symbol, with the
// echo's tail taken off by earlier decisions, cannot get nearer at high
// Es/N0 than the first path's share of the power (2/3 here, 1.8 dB).
TEST(Equalizer, FixedTwoPathChannelErrorRateNearTheory) {
  struct Row {
    int Phases;
    double EsN0dB, LossDb;
  };
  std::uint64_t seed = 11;
  for (const Row r : {Row{4, 11.5, 1.5}, Row{8, 17.0, 2.2}}) {
    SCOPED_TRACE(testing::Message() << r.Phases << " phases at " << r.EsN0dB << " dB");
    const TDemodTestSignal signal =
        MakeDemodTestSignal(Settings(r.Phases, r.EsN0dB, 2400.0, seed++), 30000, *ChannelPreset("static2"));
    const TCoherentResult result = DemodulateBaseband(signal.Baseband, signal.Estimate, With(TEqualizer::Auto));
    EXPECT_FALSE(result.Paths.empty());
    const TDemodScore score = ScoreDemod(result.Digits, signal.Digits, r.Phases, 2400);
    EXPECT_GT(score.Compared, 27000);
    EXPECT_EQ(score.Slips, 0);
    const double expected = PskSymbolErrorRate(r.Phases, r.EsN0dB - r.LossDb) * static_cast<double>(score.Compared);
    EXPECT_LE(static_cast<double>(score.Errors), expected + 4.0 * std::sqrt(expected) + 2.0);
  }
}

// Auto mode on clean recordings (any number of phases, pulse, rate, down to
// low Es/N0) finds no smear and gives the plain receiver's result exactly.
TEST(Equalizer, AutoLeavesCleanRecordingsAsTheyWere) {
  struct Case {
    int Phases;
    double EsN0dB, SymbolRate;
    TGenPulse Pulse;
  };
  const Case cases[] = {
      {2, 2.0, 200.0, TGenPulse::RootRaisedCosine}, {4, 5.0, 2400.0, TGenPulse::RootRaisedCosine},
      {8, 9.0, 1200.0, TGenPulse::RootRaisedCosine}, {4, 7.0, 200.0, TGenPulse::Rect},
      {8, 30.0, 300.0, TGenPulse::RootRaisedCosine},
  };
  std::uint64_t seed = 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases " << c.EsN0dB << " dB " << c.SymbolRate << " Bd");
    TPskSettings s = Settings(c.Phases, c.EsN0dB, c.SymbolRate, seed++);
    s.Pulse = c.Pulse;
    const TDemodTestSignal signal = MakeDemodTestSignal(s, 4000);
    const TCoherentResult plain = DemodulateBaseband(signal.Baseband, signal.Estimate, With(TEqualizer::Off));
    const TCoherentResult automatic = DemodulateBaseband(signal.Baseband, signal.Estimate, With(TEqualizer::Auto));
    EXPECT_EQ(automatic.Digits, plain.Digits);
    EXPECT_EQ(automatic.EvmPercent, plain.EvmPercent);
    EXPECT_TRUE(automatic.Paths.empty());
  }
}

}  // namespace
}  // namespace coherent
