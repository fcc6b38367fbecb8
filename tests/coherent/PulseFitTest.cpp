#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "EstimateTestSignals.h"
#include "coherent/estimate/BasebandConverter.h"
#include "coherent/estimate/BasebandPlan.h"
#include "coherent/estimate/PulseFit.h"

namespace coherent {
namespace {

// A generated recording brought to baseband around its known carrier,
// with the spectrum and filter gains the first pass fits the pulse to:
// everything but the fit itself known and right.
struct TPulseScene {
  TPowerSpectrum Spectrum;
  TFilterGains Gains;
};

TPulseScene SceneOf(const test::TSignalCase& c) {
  const TRecording recording = test::RecordingOf(c);
  // The band and its first side lobes either side, as the estimation keeps them.
  const double keep = 1.5 * c.SymbolRate;
  const TBasebandPlan plan = PlanBaseband(c.SampleRate, c.Iq, c.CarrierHz, c.SymbolRate, keep);
  const TBasebandConverter converter(c.SampleRate, c.Iq, plan);
  const TBaseband z = converter.Convert(recording);
  // About 48 bins per symbol rate.
  const std::size_t size = PowerOfTwoAbove(static_cast<std::size_t>(48.0 * z.SampleRate / c.SymbolRate));
  TPulseScene s;
  s.Spectrum = ComplexPowerSpectrum(z.Samples, z.SampleRate, size, 256);
  s.Gains = FilterGains(s.Spectrum, converter.LowPass(), c.SampleRate, z.SampleRate);
  return s;
}

test::TSignalCase Signal(TPulse pulse, double rolloff, double esN0dB, double rate = 200.0, bool iq = false) {
  test::TSignalCase c;
  c.Pulse = pulse;
  c.Rolloff = rolloff;
  c.EsN0dB = esN0dB;
  c.SymbolRate = rate;
  c.Iq = iq;
  c.CarrierHz = iq ? 300.0 : 1800.0;
  return c;
}

// Left open, the pulse and its roll-off come out of the spectrum alone: a
// rectangular pulse's sinc^2 skirts are not mistaken for a gentle roll-off,
// nor a steep roll-off for a box; Es/N0 follows from the two densities.
TEST(PulseFit, RecoversPulseRolloffAndEsN0) {
  const TPulse rrc = TPulse::RootRaisedCosine, rect = TPulse::Rect;
  const test::TSignalCase cases[] = {
      Signal(rect, 0.0, 10.0),  Signal(rect, 0.0, 3.0),   Signal(rrc, 0.1, 10.0),  Signal(rrc, 0.2, 10.0),
      Signal(rrc, 0.35, 10.0),  Signal(rrc, 0.5, 10.0),   Signal(rrc, 0.8, 10.0),  Signal(rrc, 1.0, 10.0),
      Signal(rrc, 0.35, 3.0),   Signal(rrc, 0.35, 20.0),  Signal(rrc, 0.25, 10.0, 1200.0),
      Signal(rrc, 0.6, 10.0, 500.0, true), Signal(rect, 0.0, 10.0, 500.0, true),
  };
  for (const test::TSignalCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    const TPulseScene s = SceneOf(c);
    const TPulseFit fit = FitPulse(s.Spectrum, s.Gains, 0.0, c.SymbolRate, std::nullopt, std::nullopt);
    ASSERT_EQ(fit.Pulse, c.Pulse);
    if (c.Pulse == rect) {
      EXPECT_EQ(fit.Rolloff, 0.0);
    } else {
      // Within half a step of the fit's grid of roll-offs, a step near 3 dB.
      EXPECT_NEAR(fit.Rolloff, c.Rolloff, c.EsN0dB < 5.0 ? 0.06 : 0.03);
    }
    EXPECT_GT(fit.Confidence, 0.9);
    ASSERT_GT(fit.FloorDensity, 0.0);
    EXPECT_NEAR(10.0 * std::log10(fit.SignalDensity / fit.FloorDensity), c.EsN0dB, 0.3);
  }
}

// What the caller gives is taken as given: a pulse and roll-off both (full
// confidence), or the pulse alone with the roll-off still fitted.
TEST(PulseFit, KeepsWhatTheCallerGives) {
  const test::TSignalCase c = Signal(TPulse::RootRaisedCosine, 0.5, 10.0);
  const TPulseScene s = SceneOf(c);
  const TPulseFit given = FitPulse(s.Spectrum, s.Gains, 0.0, c.SymbolRate, TPulse::RootRaisedCosine, 0.2);
  EXPECT_EQ(given.Pulse, TPulse::RootRaisedCosine);
  EXPECT_EQ(given.Rolloff, 0.2);
  EXPECT_EQ(given.Confidence, 1.0);
  const TPulseFit box = FitPulse(s.Spectrum, s.Gains, 0.0, c.SymbolRate, TPulse::Rect, std::nullopt);
  EXPECT_EQ(box.Pulse, TPulse::Rect);
  EXPECT_EQ(box.Rolloff, 0.0);
  const TPulseFit open = FitPulse(s.Spectrum, s.Gains, 0.0, c.SymbolRate, TPulse::RootRaisedCosine, std::nullopt);
  EXPECT_NEAR(open.Rolloff, 0.5, 0.05);
  EXPECT_GT(open.Confidence, 0.5);
}

// The carrier off the baseband's centre: fitted at the wrong centre the
// shape is worse than at the right one, which is what the first pass's
// second fit relies on for Es/N0.
TEST(PulseFit, EsN0NeedsTheRightCentre) {
  test::TSignalCase c = Signal(TPulse::RootRaisedCosine, 0.35, 10.0);
  c.OffsetHz = 30.0;  // the converter centres on CarrierHz: the signal sits 30 Hz up
  const TPulseScene s = SceneOf(c);
  const TPulseFit right = FitPulse(s.Spectrum, s.Gains, 30.0, c.SymbolRate, c.Pulse, c.Rolloff);
  const TPulseFit wrong = FitPulse(s.Spectrum, s.Gains, 0.0, c.SymbolRate, c.Pulse, c.Rolloff);
  EXPECT_NEAR(10.0 * std::log10(right.SignalDensity / right.FloorDensity), 10.0, 0.3);
  EXPECT_LT(wrong.SignalDensity / wrong.FloorDensity, right.SignalDensity / right.FloorDensity);
}

}  // namespace
}  // namespace coherent
