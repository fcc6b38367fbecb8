#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "EstimateTestSignals.h"
#include "coherent/CoherentReceiver.h"

namespace coherent {
namespace {

using test::TSignalCase;

// What the issue asks of --auto: carrier within +-0.5 Hz, symbol rate within
// +-0.1 %, the right number of phases. The pulse must be right too; Es/N0
// is a first figure the second pass refines, so +-1 dB.
constexpr double kCarrierToleranceHz = 0.5;
constexpr double kRateTolerance = 1e-3;
constexpr double kEsN0ToleranceDb = 1.0;
constexpr double kRolloffTolerance = 0.08;

std::string Describe(const TSignalCase& c) {
  std::ostringstream s;
  s << c.Phases << (c.Pulse == TPulse::Rect ? "rect" : "rrc") << c.Rolloff << "_" << c.CarrierHz << "Hz_" << c.SymbolRate
    << "Bd_" << c.EsN0dB << "dB_" << c.SampleRate << (c.Iq ? "iq" : "") << "_seed" << c.Seed;
  std::string name = s.str();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

class EstimateSignalCases : public testing::TestWithParam<TSignalCase> {};

// Phases x pulse x carrier x rate x Es/N0 x sample rate, real and I/Q: each
// estimate within the tolerances, and a baseband the demodulator can use
// (centred near the carrier, at least four samples per symbol).
TEST_P(EstimateSignalCases, FindsTheSignalWithinTolerance) {
  const TSignalCase& c = GetParam();
  TBaseband baseband;
  const TEstimate e = EstimateSignal(test::RecordingOf(c), THints{}, &baseband);
  ASSERT_TRUE(e.Found) << e.Seen;
  const double carrier = c.CarrierHz + c.OffsetHz;
  const double rate = c.SymbolRate * (1.0 + c.ClockPpm * 1e-6);
  EXPECT_NEAR(e.Params.CarrierHz, carrier, kCarrierToleranceHz);
  EXPECT_NEAR(e.Params.SymbolRate / rate, 1.0, kRateTolerance);
  EXPECT_EQ(e.Params.Phases, c.Phases);
  EXPECT_EQ(e.Params.Pulse, c.Pulse);
  if (c.Pulse == TPulse::RootRaisedCosine) {
    EXPECT_NEAR(e.Params.Rolloff, c.Rolloff, kRolloffTolerance);
  }
  EXPECT_NEAR(e.EsN0dB, c.EsN0dB, kEsN0ToleranceDb);
  EXPECT_GT(e.Confidence, 0.3);
  EXPECT_EQ(e.Confidence, std::min({e.CarrierConfidence, e.RateConfidence, e.PhasesConfidence, e.PulseConfidence}));

  EXPECT_EQ(baseband.InputRate, c.SampleRate);
  // At least 4 samples per symbol, or every input sample where the input has fewer.
  EXPECT_GE(baseband.SampleRate / e.Params.SymbolRate, std::min(4.0, c.SampleRate / e.Params.SymbolRate));
  EXPECT_LE(std::abs(e.Params.CarrierHz - baseband.CenterHz), 0.05 * e.Params.SymbolRate);
  const double covered = static_cast<double>(baseband.Samples.size()) * baseband.InputRate / baseband.SampleRate;
  EXPECT_NEAR(covered, static_cast<double>(test::RecordingOf(c).Size()), baseband.InputRate / baseband.SampleRate);
}

TSignalCase Case(int phases, TPulse pulse, double rolloff, double carrier, double rate, double esn0,
                 double sampleRate = 8000.0, bool iq = false, double symbols = 3000.0) {
  TSignalCase c;
  c.Phases = phases;
  c.Pulse = pulse;
  c.Rolloff = rolloff;
  c.CarrierHz = carrier;
  c.SymbolRate = rate;
  c.EsN0dB = esn0;
  c.SampleRate = sampleRate;
  c.Iq = iq;
  c.Symbols = symbols;
  return c;
}

constexpr TPulse kRrc = TPulse::RootRaisedCosine;
constexpr TPulse kRect = TPulse::Rect;

TSignalCase Impaired() {
  TSignalCase c = Case(4, kRrc, 0.35, 1800.0, 150.7, 12.0);
  c.ClockPpm = 150.0;
  c.TimingOffset = 0.4;
  c.Silence = 1.5;
  c.OffsetHz = 3.3;
  return c;
}

// The --auto floor of the issue: two and four phases from 6 dB, eight from
// 12 dB; carriers 500..3000 Hz, rates 50..2400 Bd where the band fits.
INSTANTIATE_TEST_SUITE_P(
    Table, EstimateSignalCases,
    testing::Values(Case(2, kRrc, 0.35, 1800.0, 200.0, 6.0), Case(4, kRrc, 0.35, 1800.0, 200.0, 6.0),
                    Case(8, kRrc, 0.35, 1800.0, 200.0, 12.0, 8000.0, false, 5000.0),
                    Case(2, kRect, 0.0, 1000.0, 100.0, 8.0), Case(4, kRect, 0.0, 2200.0, 300.0, 10.0),
                    Case(8, kRect, 0.0, 1500.0, 250.0, 14.0), Case(4, kRrc, 0.2, 500.0, 50.0, 8.0),
                    Case(2, kRrc, 0.5, 3000.0, 600.0, 8.0), Case(4, kRrc, 0.35, 2000.0, 2400.0, 10.0),
                    Case(8, kRrc, 0.8, 2500.0, 1200.0, 15.0), Case(4, kRrc, 0.35, 1800.0, 300.0, 8.0, 48000.0),
                    Case(2, kRrc, 0.35, 1000.0, 500.0, 6.0, 4000.0), Case(4, kRrc, 0.35, -700.0, 300.0, 8.0, 8000.0, true),
                    Case(8, kRect, 0.0, 350.0, 600.0, 14.0, 48000.0, true), Case(2, kRrc, 0.35, 1800.0, 200.0, 30.0),
                    Impaired()),
    [](const testing::TestParamInfo<TSignalCase>& info) { return Describe(info.param); });

}  // namespace
}  // namespace coherent
