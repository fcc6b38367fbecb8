// Recordings of separate transmissions: each burst found with its span and
// its own values, a swept or stepped carrier followed, a given carrier
// taken as nominal, and the digits right.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "synth/TPassSource.h"
#include "coherent/CoherentReceiver.h"

namespace coherent {
namespace {

constexpr double kFs = 8000.0;
constexpr double kRate = 400.0;
// A burst's span is found to within this many symbols at either end.
constexpr double kSpanSymbols = 4.0;
// Symbol errors allowed at 14 dB (theory: about 1e-11) beyond the edges.
constexpr double kMaxErrorShare = 0.01;

struct TLayout {
  const char* Name;
  std::vector<std::size_t> Symbols;  // per burst
  std::vector<double> LevelsDb;      // per burst
  double GapMin, GapMax;             // seconds
  double Sweep, Step;                // Hz per second; Hz at the recording's middle
  std::optional<double> HintCarrier;
};

struct TPass {
  TRecording Recording;
  std::vector<std::string> Digits;
  std::vector<TPassSource::TBurst> Bursts;
  double Middle = 0.0;  // seconds
};

TPass Make(const TLayout& l, std::uint64_t seed) {
  TPskSettings s;
  s.SampleRate = kFs;
  s.SymbolRate = kRate;
  s.CarrierHz = 1500.0;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Amplitude = 8000.0;
  s.EsN0dB = 14.0;
  s.ClockOffsetPpm = 700.0;
  s.LeadingSilence = 0.7;
  s.TrailingSilence = 0.6;
  s.Seed = seed;
  TPassSettings p;
  p.Bursts = static_cast<int>(l.Symbols.size());
  p.GapMinSeconds = l.GapMin;
  p.GapMaxSeconds = l.GapMax;
  p.DopplerRate = l.Sweep;
  p.BurstLevelsDb = l.LevelsDb;
  std::mt19937_64 random(seed);
  for (const std::size_t n : l.Symbols) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d.push_back(static_cast<char>('0' + random() % 2));
    p.BurstDigits.push_back(d);
  }
  TPass pass;
  pass.Digits = p.BurstDigits;
  if (l.Step != 0.0) {
    // The step halfway through the gap after the first burst.
    const TPassSource probe(s, p);
    const auto& b = probe.Bursts();
    p.StepHz = l.Step;
    p.StepAtSeconds = (static_cast<double>(b[0].Start + b[0].Samples) + static_cast<double>(b[1].Start)) / 2.0 / kFs;
  }
  TPassSource source(s, p);
  pass.Bursts = source.Bursts();
  pass.Middle = static_cast<double>(source.TotalSamples()) / kFs / 2.0;
  std::vector<double> block(4096);
  std::string digits;
  pass.Recording.SampleRate = kFs;
  while (const std::size_t n = source.Next(block, digits))
    pass.Recording.Real.insert(pass.Recording.Real.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
  return pass;
}

// Symbol errors of decided digits against sent ones, either polarity, the
// decided ones placed where they best fit (a few symbols may be missing at the edges).
std::size_t Errors(const std::string& got, const std::string& sent) {
  std::size_t best = got.size();
  for (int lag = -8; lag <= 8; ++lag)
    for (const bool flip : {false, true}) {
      std::size_t errors = 0, compared = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const auto j = static_cast<std::ptrdiff_t>(i) + lag;
        if (j < 0 || j >= static_cast<std::ptrdiff_t>(sent.size())) continue;
        ++compared;
        errors += (got[i] != sent[static_cast<std::size_t>(j)]) != flip;
      }
      if (compared + 16 >= got.size()) best = std::min(best, errors);
    }
  return best;
}

TEST(Bursts, EachTransmissionFoundWithItsSpanValuesAndDigits) {
  const TLayout layouts[] = {
      {"one in long noise", {400}, {}, 0.0, 0.0, 0.0, 0.0, {}},
      {"three", {600, 500, 700}, {}, 0.6, 1.5, 0.0, 0.0, {}},
      {"a short one after a long gap", {800, 120}, {}, 4.0, 4.0, 0.0, 0.0, {}},
      {"two at different levels", {600, 600}, {0.0, -7.0}, 1.0, 1.0, 0.0, 0.0, {}},
      {"swept at 100 Hz/s", {1600, 1600}, {}, 0.8, 0.8, 100.0, 0.0, {}},
      {"a 200 Hz step between bursts", {700, 700}, {}, 1.0, 1.0, 0.0, 200.0, {}},
      {"a nominal carrier 250 Hz off", {700, 700}, {}, 1.0, 1.0, 0.0, 0.0, 1250.0},
  };
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(l.Name);
    const TPass pass = Make(l, 17);
    THints hints;
    hints.CarrierHz = l.HintCarrier;
    const TCoherentResult r = Receive(pass.Recording, hints, {});
    ASSERT_TRUE(r.Estimate.Found);
    ASSERT_EQ(r.Bursts.size(), l.Symbols.size());
    for (std::size_t b = 0; b < r.Bursts.size(); ++b) {
      SCOPED_TRACE(b);
      const TBurstResult& got = r.Bursts[b];
      const auto& sent = pass.Bursts[b];
      const double symbol = 1.0 / kRate / (1.0 + 700e-6);
      const double start = static_cast<double>(sent.Start) / kFs + (sent.TimingOffset + 0.5) * symbol;
      const double end = start + static_cast<double>(l.Symbols[b] - 1) * symbol;
      EXPECT_NEAR(got.StartS, start, kSpanSymbols * symbol);
      EXPECT_NEAR(got.EndS, end, kSpanSymbols * symbol);
      const double middle = (start + end) / 2.0;
      double carrier = 1500.0 + l.Sweep * (middle - pass.Middle);
      if (l.Step != 0.0 && b > 0) carrier += l.Step;
      EXPECT_NEAR(got.Params.CarrierHz + got.Params.SweepHzPerS * (middle - got.Params.SweepCentreS), carrier, 2.0);
      EXPECT_NEAR(got.Params.SweepHzPerS, l.Sweep, 5.0);
      EXPECT_NEAR(got.Params.SymbolRate, kRate * (1.0 + 700e-6), 0.5);
      const std::string digits = r.Digits.substr(got.FirstDigit, got.DigitCount);
      EXPECT_LE(static_cast<double>(Errors(digits, pass.Digits[b])), kMaxErrorShare * static_cast<double>(l.Symbols[b]));
    }
  }
}

}  // namespace
}  // namespace coherent
