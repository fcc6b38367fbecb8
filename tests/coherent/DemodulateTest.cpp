#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "DemodTestSignal.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"

namespace coherent {
namespace {

// Symbols per error-rate row, and those left out at the start (the scorer's
// lag search wants a settled start; the receiver itself needs none).
constexpr int kSymbols = 4000;
constexpr int kSkip = 500;
// Errors are binomial: the expected count plus four deviations never flakes
// (and the seeds are fixed besides).
double ErrorBound(double rate, long compared) {
  const double expected = rate * static_cast<double>(compared);
  return expected + 4.0 * std::sqrt(expected) + 2.0;
}

TPskSettings Settings(int phases, double esN0dB, std::uint64_t seed) {
  TPskSettings s;
  s.Phases = phases;
  s.EsN0dB = esN0dB;
  s.Seed = seed;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Rolloff = 0.35;
  s.InitialPhaseDeg = 23.0 + 41.0 * static_cast<double>(seed);
  s.TimingOffset = 0.37;
  return s;
}

// End to end against coherent theory at the same Es/N0: no worse than
// theory 0.5 dB lower (1 dB for rectangular pulses), one rotation for the
// whole recording and no slip, with the clock off by 0.1 %, the carrier off
// by what the first pass would leave, at high and low rates.
TEST(DemodulateBaseband, ErrorRateStaysNearTheoryWithOneRotation) {
  struct Row {
    const char* Name;
    int Phases;
    double EsN0dB;
    double LossDb;       // allowed distance from theory
    TGenPulse Pulse;
    double SymbolRate, CarrierHz;
    double ClockPpm;     // symbol clock error
    double CarrierError; // Hz the estimate misses the carrier by
  };
  const Row rows[] = {
      {"2 phases 2 dB", 2, 2.0, 0.5, TGenPulse::RootRaisedCosine, 200.0, 1800.0, 0.0, 0.0},
      {"4 phases 5 dB", 4, 5.0, 0.5, TGenPulse::RootRaisedCosine, 200.0, 1800.0, 0.0, 0.0},
      {"8 phases 9 dB", 8, 9.0, 0.5, TGenPulse::RootRaisedCosine, 200.0, 1800.0, 0.0, 0.0},
      {"clock 0.1 % fast", 4, 7.0, 0.5, TGenPulse::RootRaisedCosine, 200.0, 1800.0, 1000.0, 0.0},
      {"clock 50 ppm slow, 2400 Bd", 4, 7.0, 0.5, TGenPulse::RootRaisedCosine, 2400.0, 2000.0, -50.0, 0.0},
      {"carrier 0.45 Hz off", 8, 9.0, 0.5, TGenPulse::RootRaisedCosine, 200.0, 1800.0, 0.0, 0.45},
      {"carrier 0.4 Hz off, 50 Bd", 4, 6.0, 0.5, TGenPulse::RootRaisedCosine, 50.0, 1000.0, 20.0, -0.4},
      {"rectangular pulses", 4, 7.0, 1.0, TGenPulse::Rect, 200.0, 1800.0, 0.0, 0.0},
  };
  std::uint64_t seed = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TPskSettings s = Settings(r.Phases, r.EsN0dB, seed++);
    s.Pulse = r.Pulse;
    s.SymbolRate = r.SymbolRate;
    s.CarrierHz = r.CarrierHz;
    s.ClockOffsetPpm = r.ClockPpm;
    s.OffsetHz = r.CarrierError;
    const TDemodTestSignal signal = MakeDemodTestSignal(s, kSymbols);
    const TCoherentResult result = DemodulateBaseband(signal.Baseband, signal.Estimate, {});
    const TDemodScore score = ScoreDemod(result.Digits, signal.Digits, r.Phases, kSkip);
    ASSERT_GT(score.Compared, kSymbols - kSkip - 10);
    EXPECT_EQ(score.Slips, 0);
    EXPECT_LE(static_cast<double>(score.Errors),
              ErrorBound(PskSymbolErrorRate(r.Phases, r.EsN0dB - r.LossDb), score.Compared));
    // What the second pass refined: the clock, the carrier and Es/N0.
    const double trueRate = r.SymbolRate * (1.0 + r.ClockPpm * 1e-6);
    EXPECT_NEAR(result.Estimate.Params.SymbolRate, trueRate, 2e-5 * trueRate);
    EXPECT_NEAR(result.Estimate.Params.CarrierHz, r.CarrierHz + r.CarrierError, 0.02);
    EXPECT_NEAR(result.Estimate.EsN0dB, r.EsN0dB, r.Pulse == TGenPulse::Rect ? 1.0 : 0.3);
  }
}

// The first pass may leave the baseband's centre off the carrier (by up to
// 5 % of the symbol rate): the second pass turns that away before its
// filter, and reads the same digits and carrier as from a baseband centred
// on the carrier.
TEST(DemodulateBaseband, CentreOffTheCarrierReadsTheSameDigits) {
  struct Case {
    double SymbolRate, CarrierHz;
    double OffRate;  // centre below the carrier, symbol rates
  };
  for (const Case c : {Case{200.0, 1800.0, 0.05}, Case{200.0, 1800.0, -0.031}, Case{2400.0, 2000.0, 0.04}}) {
    SCOPED_TRACE(testing::Message() << c.SymbolRate << " Bd, centre " << c.OffRate << " symbol rates off");
    TPskSettings s = Settings(4, 20.0, 21);
    s.SymbolRate = c.SymbolRate;
    s.CarrierHz = c.CarrierHz;
    const TDemodTestSignal signal = MakeDemodTestSignal(s, 3000);
    const TCoherentResult centred = DemodulateBaseband(signal.Baseband, signal.Estimate, {});
    // The same baseband around a centre lower by d: the carrier sits at +d.
    TBaseband off = signal.Baseband;
    const double d = c.OffRate * c.SymbolRate;
    off.CenterHz -= d;
    for (std::size_t n = 0; n < off.Samples.size(); ++n)
      off.Samples[n] *= TSample(std::polar(1.0, 2.0 * std::numbers::pi * d * static_cast<double>(n) / off.SampleRate));
    const TCoherentResult result = DemodulateBaseband(off, signal.Estimate, {});
    EXPECT_EQ(result.Digits, centred.Digits);
    EXPECT_NEAR(result.Estimate.Params.CarrierHz, centred.Estimate.Params.CarrierHz, 0.01);
  }
}

// With no carrier offset the receiver decides against the carrier's phase
// at the start of the recording, so the digits are the sent ones turned by
// the nearest multiple of 2 pi / M to the initial phase; differential
// digits are the sent phase changes whatever that phase.
TEST(DemodulateBaseband, DigitsFollowTheInitialPhaseAndDifferentialDigitsDoNot) {
  struct Case {
    int Phases;
    double PhaseDeg;
  };
  for (const Case c : {Case{2, 100.0}, Case{4, 100.0}, Case{4, -130.0}, Case{8, 200.0}, Case{8, 10.0}}) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, initial phase " << c.PhaseDeg);
    TPskSettings s = Settings(c.Phases, 30.0, 5);
    s.InitialPhaseDeg = c.PhaseDeg;
    const TDemodTestSignal signal = MakeDemodTestSignal(s, 600);
    const int m = c.Phases;
    const int turn = static_cast<int>(std::lround(c.PhaseDeg * m / 360.0) % m + m) % m;

    const TCoherentResult plain = DemodulateBaseband(signal.Baseband, signal.Estimate, {});
    TDemodOptions differential;
    differential.Differential = true;
    const TCoherentResult diff = DemodulateBaseband(signal.Baseband, signal.Estimate, differential);
    const TDemodScore score = ScoreDemod(plain.Digits, signal.Digits, m, 0);
    ASSERT_EQ(plain.Digits.size(), diff.Digits.size());
    EXPECT_EQ(plain.Rotation, 0);
    int checked = 0;
    for (std::size_t i = 2; i + 2 < plain.Digits.size(); ++i) {
      const auto k = static_cast<std::ptrdiff_t>(i) + score.Lag;
      if (k < 1 || k >= static_cast<std::ptrdiff_t>(signal.Digits.size())) continue;
      const int sent = signal.Digits[static_cast<std::size_t>(k)] - '0';
      const int before = signal.Digits[static_cast<std::size_t>(k - 1)] - '0';
      ASSERT_EQ(plain.Digits[i] - '0', (sent + turn) % m) << "symbol " << i;
      ASSERT_EQ(diff.Digits[i] - '0', ((sent - before) % m + m) % m) << "symbol " << i;
      ++checked;
    }
    EXPECT_GT(checked, 550);
  }
}

// The per-symbol record: each symbol at its input position (within a
// twentieth of a symbol of where it was sent), on the unit circle near its
// decided point, its digit the one in the line, both lamps lit once settled.
TEST(DemodulateBaseband, KeptSymbolsSitAtTheirInputPositions) {
  TPskSettings s = Settings(4, 25.0, 9);
  s.ClockOffsetPpm = 300.0;
  const TDemodTestSignal signal = MakeDemodTestSignal(s, 2000);
  TDemodOptions options;
  options.KeepSymbols = true;
  const TCoherentResult result = DemodulateBaseband(signal.Baseband, signal.Estimate, options);
  const TDemodScore score = ScoreDemod(result.Digits, signal.Digits, 4, 0);
  ASSERT_EQ(result.Symbols.size(), result.Digits.size());
  const double perSymbol = s.SampleRate / s.SymbolRate;
  for (std::size_t i = 10; i + 10 < result.Symbols.size(); ++i) {
    const TSymbol& sym = result.Symbols[i];
    SCOPED_TRACE(i);
    const auto k = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + score.Lag);
    ASSERT_LT(k, signal.SymbolCentres.size());
    EXPECT_NEAR(static_cast<double>(sym.SamplePos), signal.SymbolCentres[k], 0.05 * perSymbol);
    EXPECT_NEAR(std::hypot(sym.I, sym.Q), 1.0, 0.25);
    EXPECT_LT(std::abs(sym.PhaseError), 0.3f);
    EXPECT_EQ(sym.Digit, result.Digits[i]);
    EXPECT_TRUE(sym.CarrierLocked);
    EXPECT_TRUE(sym.ClockLocked);
  }
  EXPECT_LT(result.EvmPercent, 10.0);  // 25 dB: about 5.6 %
}

// The eye's traces: the matched filter turned and scaled as the points
// are, so at the decision instant and one symbol to either side (a Nyquist
// pulse) every trace sits on the constellation; keeping them changes no digit.
TEST(DemodulateBaseband, EyeTracesMeetTheConstellationAtTheSymbols) {
  TPskSettings s = Settings(4, 25.0, 12);
  const TDemodTestSignal signal = MakeDemodTestSignal(s, 3000);
  TDemodOptions plain;
  TDemodOptions options;
  options.KeepEye = true;
  const TCoherentResult result = DemodulateBaseband(signal.Baseband, signal.Estimate, options);
  EXPECT_EQ(result.Digits, DemodulateBaseband(signal.Baseband, signal.Estimate, plain).Digits);
  const int steps = result.Eye.StepsPerSymbol;
  const std::size_t length = 2 * static_cast<std::size_t>(steps) + 1;
  ASSERT_EQ(result.Eye.Values.size(), TEyeTraces::kEyeTraces * length);
  constexpr double kRadius = 0.25, kAngle = 0.3;  // 25 dB: the points scatter by about 0.06
  for (std::size_t t = 0; t < TEyeTraces::kEyeTraces; ++t)
    for (const std::size_t k : {std::size_t{0}, static_cast<std::size_t>(steps), length - 1}) {
      SCOPED_TRACE(testing::Message() << "trace " << t << ", reading " << k);
      const TSample v = result.Eye.Values[t * length + k];
      EXPECT_NEAR(std::abs(v), 1.0, kRadius);
      const double quarter = std::numbers::pi / 2.0;
      EXPECT_NEAR(std::remainder(std::arg(v), quarter), 0.0, kAngle);
    }
}

// Silence (noise only) before and after the signal gives no digits, and a
// signal from end to end loses none, down to 0 dB.
TEST(DemodulateBaseband, SilenceAtEitherEndGivesNoDigits) {
  struct Case {
    int Phases;
    double EsN0dB, Lead, Trail;  // seconds of silence
  };
  constexpr int kSymbolsSent = 3000;
  constexpr long kEdge = 8;  // symbols an edge may land off where the silence ends
  for (const Case c : {Case{2, 0.0, 0.0, 0.0}, Case{2, 1.0, 1.5, 1.0}, Case{8, 12.0, 0.0, 2.0}, Case{4, 6.0, 3.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, " << c.EsN0dB << " dB, silence " << c.Lead << " s and "
                                    << c.Trail << " s");
    TPskSettings s = Settings(c.Phases, c.EsN0dB, 21);
    s.LeadingSilence = c.Lead;
    s.TrailingSilence = c.Trail;
    const TDemodTestSignal signal = MakeDemodTestSignal(s, kSymbolsSent);
    const TCoherentResult result = DemodulateBaseband(signal.Baseband, signal.Estimate, {});
    const TDemodScore score = ScoreDemod(result.Digits, signal.Digits, c.Phases, 100);
    EXPECT_LE(std::abs(static_cast<long>(result.Digits.size()) - kSymbolsSent), 2 * kEdge);
    EXPECT_LE(std::abs(score.Lag), kEdge);
    EXPECT_EQ(score.Slips, 0);
  }
}

// A stretch of exact zeros inside the signal (a dropout) leaves gain
// blocks with nothing to measure: they take the mean gain. The EVM is the
// one of the points handed out, over the symbols with both lamps lit, each
// counted once; the digits after the dropout are right.
TEST(DemodulateBaseband, DropoutInsideTheSignalKeepsTheFiguresWhole) {
  const TDemodTestSignal signal = MakeDemodTestSignal(Settings(4, 12.0, 33), 4000);
  for (const bool dropout : {false, true}) {
    SCOPED_TRACE(dropout ? "dropout" : "none");
    TBaseband baseband = signal.Baseband;
    const std::size_t n = baseband.Samples.size();
    if (dropout)
      std::fill(baseband.Samples.begin() + static_cast<std::ptrdiff_t>(2 * n / 5),
                baseband.Samples.begin() + static_cast<std::ptrdiff_t>(3 * n / 5), TSample{});
    TDemodOptions options;
    options.KeepSymbols = true;
    const TCoherentResult result = DemodulateBaseband(baseband, signal.Estimate, options);
    ASSERT_EQ(result.Symbols.size(), result.Digits.size());
    double error = 0.0;
    long lit = 0;
    for (const TSymbol& s : result.Symbols) {
      if (!(s.CarrierLocked && s.ClockLocked)) continue;
      const std::complex<double> ideal = std::polar(1.0, 2.0 * std::numbers::pi * (s.Digit - '0') / 4.0);
      error += std::norm(std::complex<double>(s.I, s.Q) - ideal);
      ++lit;
    }
    ASSERT_GT(lit, 0);
    EXPECT_NEAR(result.EvmPercent, 100.0 * std::sqrt(error / static_cast<double>(lit)), 1e-3);
    const std::size_t after = 3 * result.Digits.size() / 5 + 100;
    const TDemodScore score = ScoreDemod(result.Digits.substr(after), signal.Digits.substr(after), 4, 0);
    EXPECT_LE(score.Errors, ErrorBound(PskSymbolErrorRate(4, 11.5), score.Compared));
  }
}

TEST(DemodulateBaseband, ReportsProgressAndStopsWhenAsked) {
  const TDemodTestSignal signal = MakeDemodTestSignal(Settings(2, 10.0, 2), 1000);
  std::vector<double> seen;
  DemodulateBaseband(signal.Baseband, signal.Estimate, {}, [&](double f) {
    seen.push_back(f);
    return true;
  });
  ASSERT_GT(seen.size(), 2u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_EQ(seen.back(), 1.0);

  int calls = 0;
  EXPECT_THROW(DemodulateBaseband(signal.Baseband, signal.Estimate, {}, [&](double) { return ++calls < 2; }),
               TStopped);
}

TEST(DemodulateBaseband, RefusesWhatItCannotDemodulate) {
  const TDemodTestSignal signal = MakeDemodTestSignal(Settings(2, 10.0, 2), 200);
  auto with = [&](auto change) {
    TEstimate e = signal.Estimate;
    change(e.Params);
    return e;
  };
  EXPECT_THROW(DemodulateBaseband(signal.Baseband, with([](TSignalParams& p) { p.Phases = 3; }), {}),
               std::invalid_argument);
  EXPECT_THROW(DemodulateBaseband(signal.Baseband, with([](TSignalParams& p) { p.SymbolRate = 0.0; }), {}),
               std::invalid_argument);
  // Fewer than 1.5 baseband samples per symbol.
  EXPECT_THROW(DemodulateBaseband(signal.Baseband,
                                  with([&](TSignalParams& p) { p.SymbolRate = signal.Baseband.SampleRate; }), {}),
               std::invalid_argument);
  TBaseband empty = signal.Baseband;
  empty.Samples.clear();
  EXPECT_TRUE(DemodulateBaseband(empty, signal.Estimate, {}).Digits.empty());
}

}  // namespace
}  // namespace coherent
