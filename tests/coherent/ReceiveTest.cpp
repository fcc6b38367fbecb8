#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "DemodTestSignal.h"
#include "EstimateTestSignals.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"
#include "coherent/estimate/TamedRecording.h"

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

// The level estimates hold against what a file may do to its samples: one
// click far above the signal, one sample at the largest float, a whole file
// scaled far from any usual level. The digits stay those of the clean
// recording; a recording the receiver leaves as it is (every steady one)
// is not copied; and no message shows a number that is none.
TEST(Receive, AnOutlierOrAScaleLeavesTheDigitsAsTheyWere) {
  TSignalCase c;
  c.EsN0dB = 20.0;
  c.Symbols = 800.0;
  const TRecording clean = test::RecordingOf(c);
  TSignalCase iqCase = c;
  iqCase.Iq = true;
  iqCase.CarrierHz = -2500.0;
  iqCase.SampleRate = 16000.0;
  const TRecording iqClean = test::RecordingOf(iqCase);
  ASSERT_FALSE(TamedRecording(clean));
  ASSERT_FALSE(TamedRecording(iqClean));
  double power = 0.0;
  for (float x : clean.Real) power += double{x} * x;
  const float loud = static_cast<float>(125.0 * std::sqrt(power / static_cast<double>(clean.Size())));  // 30 beside 0.24
  const std::size_t at = clean.Size() / 3;
  auto edited = [&](auto edit) {
    TRecording r = clean;
    edit(r);
    return r;
  };
  struct Row {
    const char* Name;
    TRecording Recording;
    const TRecording& Clean;
  };
  const Row rows[] = {
      {"one loud sample", edited([&](TRecording& r) { r.Real[at] = loud; }), clean},
      {"one sample at the largest float", edited([&](TRecording& r) { r.Real[at] = -3.4e38f; }), clean},
      {"a click three samples wide", edited([&](TRecording& r) { r.Real[at] = r.Real[at + 1] = r.Real[at + 2] = loud; }), clean},
      {"scaled by 1e20", edited([](TRecording& r) { for (float& x : r.Real) x *= 1e20f; }), clean},
      {"scaled by 1e-20", edited([](TRecording& r) { for (float& x : r.Real) x *= 1e-20f; }), clean},
      {"I/Q, one sample at the largest float",
       [&] {
         TRecording r = iqClean;
         r.Iq[at] = TSample(3.4e38f, -3.4e38f);
         return r;
       }(),
       iqClean},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TCoherentResult expected = Receive(r.Clean, {}, {});
    const TCoherentResult result = Receive(r.Recording, {}, {});
    ASSERT_TRUE(result.Estimate.Found) << result.Estimate.Seen;
    EXPECT_NEAR(result.Estimate.Params.CarrierHz, expected.Estimate.Params.CarrierHz, 0.5);
    EXPECT_NEAR(static_cast<double>(result.Digits.size()), static_cast<double>(expected.Digits.size()), 2.0);
    const TDemodScore score = ScoreDemod(result.Digits, expected.Digits, c.Phases, 20);
    EXPECT_GT(score.Compared, 700);
    EXPECT_LE(score.Errors, 2) << "the click's own symbol may go either way";
  }
  TRecording noise = test::Noise(8000.0, false, 80000, 0.01, 3);
  noise.Real[100] = 3.4e38f;
  for (const TRecording& r : {noise, edited([](TRecording& r) { r.Real.resize(2000); r.Real[1000] = 3.4e38f; })}) {
    const TCoherentResult none = Receive(r, {}, {});
    EXPECT_FALSE(none.Estimate.Found);
    for (const char* word : {"nan", "inf"}) EXPECT_EQ(none.Estimate.Seen.find(word), std::string::npos) << none.Estimate.Seen;
  }
}

// Short clean signals: from 100 symbols up every length decodes, every
// symbol counted, and a message about a signal too short counts its symbols
// right.
TEST(Receive, EveryLengthFromAHundredSymbolsDecodes) {
  struct Row {
    double Symbols;
    std::uint64_t Seed;
  };
  std::vector<Row> rows;
  for (double symbols : {100.0, 120.0, 160.0, 200.0, 300.0, 400.0, 600.0})
    for (std::uint64_t seed : {1, 2, 3}) rows.push_back({symbols, seed});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Symbols << " symbols, seed " << r.Seed);
    TSignalCase c;
    c.Pulse = TPulse::Rect;
    c.EsN0dB = 20.0;
    c.Symbols = r.Symbols;
    c.Seed = r.Seed;
    const TPskWave wave = GeneratePskWave(test::SettingsOf(c));
    const TCoherentResult result = Receive(test::RecordingOf(c), {}, {});
    ASSERT_TRUE(result.Estimate.Found) << result.Estimate.Seen;
    EXPECT_EQ(result.Estimate.Params.Phases, 4);
    EXPECT_NEAR(static_cast<double>(result.Digits.size()), r.Symbols, 2.0);
    const TDemodScore score = ScoreDemod(result.Digits, wave.Digits, c.Phases, 10);
    EXPECT_GE(score.Compared, static_cast<long>(r.Symbols) - 14);
    EXPECT_EQ(score.Errors, 0);
  }
  TSignalCase shorter;
  shorter.EsN0dB = 20.0;
  shorter.Symbols = 60.0;
  const TCoherentResult none = Receive(test::RecordingOf(shorter), {}, {});
  EXPECT_FALSE(none.Estimate.Found);
  EXPECT_TRUE(std::regex_match(none.Estimate.Seen, std::regex("a signal too short: about (5[4-9]|6[0-6]) symbols")))
      << none.Estimate.Seen;
}

TEST(Receive, NoSignalGivesNoDigits) {
  const TCoherentResult result = Receive(test::Noise(8000.0, false, 80000, 1000.0, 3), {}, {});
  EXPECT_FALSE(result.Estimate.Found);
  EXPECT_FALSE(result.Estimate.Seen.empty());
  EXPECT_TRUE(result.Digits.empty());
}

}  // namespace
}  // namespace coherent
