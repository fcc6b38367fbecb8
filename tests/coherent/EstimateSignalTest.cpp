#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "EstimateTestSignals.h"
#include "coherent/estimate/BasebandPlan.h"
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
  // The demodulator's rate: at least its samples per symbol (or every input
  // sample where the input has fewer), and the whole band of the pulse below
  // Nyquist.
  EXPECT_GE(baseband.SampleRate / e.Params.SymbolRate,
            std::min(kDemodBasebandSamplesPerSymbol, c.SampleRate / e.Params.SymbolRate));
  const double edge = c.Pulse == TPulse::Rect ? 2.5 : (1.0 + c.Rolloff) / 2.0;
  if (baseband.SampleRate < c.SampleRate) {
    EXPECT_GT(baseband.SampleRate / 2.0, edge * e.Params.SymbolRate);
  }
  EXPECT_LE(std::abs(e.Params.CarrierHz - baseband.CenterHz), 0.05 * e.Params.SymbolRate);
  // The last baseband sample at or just past the last input sample.
  const double d = baseband.InputRate / baseband.SampleRate;
  const double last = static_cast<double>(baseband.Samples.size() - 1) * d;
  const auto lastInput = static_cast<double>(test::RecordingOf(c).Size() - 1);
  EXPECT_GE(last, lastInput);
  EXPECT_LT(last, lastInput + d);
}

TSignalCase Signal(int phases, TPulse pulse, double rolloff, double carrier, double rate, double esn0,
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
  TSignalCase c = Signal(4, kRrc, 0.35, 1800.0, 150.7, 12.0);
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
    testing::Values(Signal(2, kRrc, 0.35, 1800.0, 200.0, 6.0), Signal(4, kRrc, 0.35, 1800.0, 200.0, 6.0),
                    Signal(8, kRrc, 0.35, 1800.0, 200.0, 12.0, 8000.0, false, 5000.0),
                    Signal(2, kRect, 0.0, 1000.0, 100.0, 8.0), Signal(4, kRect, 0.0, 2200.0, 300.0, 10.0),
                    Signal(8, kRect, 0.0, 1500.0, 250.0, 14.0), Signal(4, kRrc, 0.2, 500.0, 50.0, 8.0),
                    Signal(2, kRrc, 0.5, 3000.0, 600.0, 8.0), Signal(4, kRrc, 0.35, 2000.0, 2400.0, 10.0),
                    Signal(8, kRrc, 0.8, 2500.0, 1200.0, 15.0), Signal(4, kRrc, 0.35, 1800.0, 300.0, 8.0, 48000.0),
                    Signal(2, kRrc, 0.35, 1000.0, 500.0, 6.0, 4000.0), Signal(4, kRrc, 0.35, -700.0, 300.0, 8.0, 8000.0, true),
                    Signal(8, kRect, 0.0, 350.0, 600.0, 14.0, 48000.0, true), Signal(2, kRrc, 0.35, 1800.0, 200.0, 30.0),
                    Impaired()),
    [](const testing::TestParamInfo<TSignalCase>& info) { return Describe(info.param); });

}  // namespace
}  // namespace coherent

namespace coherent {
namespace {

// Recordings that hold no PSK signal: no estimate, and plain words for what
// was there instead.
TEST(EstimateSignal, SaysWhatItSawWhenThereIsNoPskSignal) {
  struct Case {
    const char* What;
    TRecording Recording;
    const char* Seen;  // a regular expression over the whole text
  };
  TRecording tone = test::Noise(8000.0, false, 80000, 30.0, 5);
  test::AddTone(tone, 1000.0, 3000.0);
  TRecording iqTone = test::Noise(48000.0, true, 96000, 30.0, 6);
  test::AddTone(iqTone, -350.0, 3000.0);
  TSignalCase shortSignal;
  shortSignal.Symbols = 40.0;
  shortSignal.EsN0dB = 20.0;
  TSignalCase burst;  // 60 symbols amid 10 s of noise
  burst.Symbols = 60.0;
  burst.Silence = 5.0;
  burst.EsN0dB = 20.0;
  TRecording silence;
  silence.Real.assign(40000, 0.0f);
  TRecording iqSilence;
  iqSilence.Complex = true;
  iqSilence.SampleRate = 96000.0;
  iqSilence.Iq.assign(40000, TSample(0.0f, 0.0f));
  TRecording dc = silence, iqDc = iqSilence, oneSample;
  dc.Real.assign(40000, 0.15f);
  iqDc.Iq.assign(40000, TSample(0.1f, -0.2f));
  oneSample.Real.assign(1, 0.0f);
  const Case cases[] = {
      {"white noise", test::Noise(8000.0, false, 80000, 1000.0, 3), "noise only \\(no band stands above the noise floor\\)"},
      {"I/Q noise", test::Noise(192000.0, true, 200000, 1000.0, 4), "noise only \\(no band stands above the noise floor\\)"},
      {"all zero", silence, "silence"},
      {"all zero I/Q", iqSilence, "silence"},
      {"a constant level", dc, "a constant level \\(DC\\), no signal"},
      {"a constant I/Q level", iqDc, "a constant level \\(DC\\), no signal"},
      {"one sample", oneSample, "a recording too short to analyse \\(1 sample\\)"},
      {"a tone in noise", tone, "a pure tone at 1000\\.0 Hz, no modulation"},
      {"an I/Q tone below the centre", iqTone, "a pure tone at -350\\.0 Hz, no modulation"},
      {"40 symbols", test::RecordingOf(shortSignal), "a signal too short: about (3[6-9]|4[0-4]) symbols"},
      {"a burst of 60 symbols", test::RecordingOf(burst), "a signal too short: about (5[5-9]|6[0-5]) symbols"},
      {"a band of noise", test::GaussianBand(8000.0, 1500.0, 320.0, 160000, 7, false),
       "no symbol-rate line \\(a band at 1[45][0-9][0-9]\\.[0-9] Hz, about (2[89][0-9]|3[0-4][0-9]) Hz wide\\)"},
      {"Gaussian symbols", test::GaussianBand(8000.0, 1500.0, 200.0, 160000, 8, true),
       "no PSK line \\(a band at 1[45][0-9][0-9]\\.[0-9] Hz, about (1[89][0-9]|2[01][0-9]) Hz wide\\)"},
      {"a few samples", test::Noise(8000.0, false, 100, 1000.0, 8), "a recording too short to analyse \\(100 samples\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TBaseband baseband;
    baseband.SampleRate = -1.0;
    const TEstimate e = EstimateSignal(c.Recording, THints{}, &baseband);
    EXPECT_FALSE(e.Found);
    EXPECT_TRUE(std::regex_match(e.Seen, std::regex(c.Seen))) << e.Seen;
    EXPECT_EQ(e.Confidence, 0.0);
    EXPECT_EQ(baseband.SampleRate, -1.0);  // left alone
  }
}

}  // namespace
}  // namespace coherent

namespace coherent {
namespace {

// A strong tone beside the band (a pilot, a hum harmonic) is set aside and
// the band still found.
TEST(EstimateSignal, LooksPastATone) {
  for (double toneHz : {1000.0, 3000.0}) {
    SCOPED_TRACE(toneHz);
    TSignalCase c;
    c.EsN0dB = 12.0;
    TRecording r = test::RecordingOf(c);
    test::AddTone(r, toneHz, 12000.0);
    const TEstimate e = EstimateSignal(r, THints{}, nullptr);
    ASSERT_TRUE(e.Found) << e.Seen;
    EXPECT_NEAR(e.Params.CarrierHz, 1800.0, kCarrierToleranceHz);
    EXPECT_NEAR(e.Params.SymbolRate, 200.0, 200.0 * kRateTolerance);
    EXPECT_EQ(e.Params.Phases, 4);
  }
}

// What the caller gives: a carrier or symbol rate is nominal and refined
// within its range (the carrier +-max(300 Hz, 15 % of Rs), the rate +-2 %); phases, pulse and
// roll-off are taken as they are, with full confidence. Below the --auto
// floor a given carrier is still honoured when no line confirms it.
TEST(EstimateSignal, UsesWhatTheCallerGives) {
  struct Case {
    const char* What;
    TSignalCase Signal;
    THints Hints;
    double Carrier, Rate;  // expected
    int Phases;
    TPulse Pulse;
  };
  auto signal = [](int phases, double carrier, double offset, double rate, double esn0, TPulse pulse) {
    TSignalCase c = Signal(phases, pulse, 0.35, carrier, rate, esn0);
    c.OffsetHz = offset;
    return c;
  };
  THints carrierOnly;
  carrierOnly.CarrierHz = 1800.0;
  THints slowCarrier;
  slowCarrier.CarrierHz = 1000.0;
  THints wideCarrier;
  wideCarrier.CarrierHz = 2000.0;
  THints rateOnly;
  rateOnly.SymbolRate = 201.0;  // 0.5 % off
  THints farRate;
  farRate.SymbolRate = 197.0;  // 1.5 % off
  THints taken;
  taken.Phases = 4;
  taken.Pulse = TPulse::RootRaisedCosine;
  taken.Rolloff = 0.5;  // the signal's is 0.35: taken all the same
  THints all;
  all.CarrierHz = 1800.0;
  all.SymbolRate = 200.0;
  all.Phases = 8;
  all.Pulse = TPulse::RootRaisedCosine;
  all.Rolloff = 0.35;
  const Case cases[] = {
      {"carrier 45 Hz above the nominal", signal(4, 1800.0, 45.0, 200.0, 15.0, kRrc), carrierOnly, 1845.0, 200.0, 4, kRrc},
      {"carrier 50 Hz below the nominal", signal(8, 1800.0, -50.0, 200.0, 15.0, kRrc), carrierOnly, 1750.0, 200.0, 8, kRrc},
      {"a quarter of 50 Bd off", signal(2, 1000.0, 12.5, 50.0, 15.0, kRrc), slowCarrier, 1012.5, 50.0, 2, kRrc},
      {"50 Hz off at 2400 Bd", signal(4, 2000.0, -50.0, 2400.0, 15.0, kRrc), wideCarrier, 1950.0, 2400.0, 4, kRrc},
      {"symbol rate 0.5 % off", signal(2, 1800.0, 0.0, 200.0, 10.0, kRect), rateOnly, 1800.0, 200.0, 2, kRect},
      {"symbol rate 1.5 % off", signal(4, 1800.0, 0.0, 200.0, 12.0, kRrc), farRate, 1800.0, 200.0, 4, kRrc},
      {"carrier 280 Hz below the nominal", signal(2, 1800.0, -280.0, 200.0, 12.0, kRrc), carrierOnly, 1520.0, 200.0, 2, kRrc},
      {"340 Hz off at 2400 Bd (15 % of it)", signal(4, 2000.0, 340.0, 2400.0, 15.0, kRrc), wideCarrier, 2340.0, 2400.0, 4, kRrc},
      {"phases, pulse and roll-off taken", signal(4, 1800.0, 0.0, 200.0, 10.0, kRrc), taken, 1800.0, 200.0, 4, kRrc},
      {"eight phases at 6 dB, all given", signal(8, 1800.0, 0.0, 200.0, 6.0, kRrc), all, 1800.0, 200.0, 8, kRrc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TEstimate e = EstimateSignal(test::RecordingOf(c.Signal), c.Hints, nullptr);
    ASSERT_TRUE(e.Found) << e.Seen;
    EXPECT_NEAR(e.Params.CarrierHz, c.Carrier, kCarrierToleranceHz);
    EXPECT_NEAR(e.Params.SymbolRate / c.Rate, 1.0, kRateTolerance);
    EXPECT_EQ(e.Params.Phases, c.Phases);
    EXPECT_EQ(e.Params.Pulse, c.Pulse);
    if (c.Hints.Phases) {
      EXPECT_EQ(e.PhasesConfidence, 1.0);
    }
    if (c.Hints.Pulse && c.Hints.Rolloff) {
      EXPECT_EQ(e.Params.Rolloff, *c.Hints.Rolloff);
      EXPECT_EQ(e.PulseConfidence, 1.0);
    }
  }
}

// Out-of-range input is refused with the allowed range in the message.
TEST(EstimateSignal, RefusesWhatItCannotTake) {
  struct Case {
    const char* What;
    double Rate;
    bool Iq;
    THints Hints;
    float Sample;
    const char* Message;
  };
  auto hint = [](auto field, auto value) {
    THints h;
    h.*field = value;
    return h;
  };
  const Case cases[] = {
      {"rate below 4000", 3999.0, false, {}, 0.0f, "4000 to 192000 Hz"},
      {"rate above 192000", 192001.0, false, {}, 0.0f, "4000 to 192000 Hz"},
      {"rate not a number", std::nan(""), false, {}, 0.0f, "4000 to 192000 Hz"},
      {"3 phases", 8000.0, false, hint(&THints::Phases, 3), 0.0f, "2, 4 or 8"},
      {"symbol rate 0", 8000.0, false, hint(&THints::SymbolRate, 0.0), 0.0f, "at most half the sample rate"},
      {"symbol rate past Nyquist", 8000.0, false, hint(&THints::SymbolRate, 4001.0), 0.0f, "at most half the sample rate"},
      {"negative carrier, real", 8000.0, false, hint(&THints::CarrierHz, -100.0), 0.0f, "below half the sample rate"},
      {"carrier past Nyquist, I/Q", 8000.0, true, hint(&THints::CarrierHz, -4000.0), 0.0f, "half the sample rate"},
      {"roll-off 1.5", 8000.0, false, hint(&THints::Rolloff, 1.5), 0.0f, "roll-off must be 0 to 1"},
      {"a sample not a number", 8000.0, false, {}, std::nanf(""), "not a finite number"},
      {"an infinite sample", 8000.0, false, {}, std::numeric_limits<float>::infinity(), "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TRecording r = test::Noise(std::isfinite(c.Rate) ? c.Rate : 8000.0, c.Iq, 4096, 100.0, 1);
    r.SampleRate = c.Rate;
    if (c.Sample != 0.0f || std::isnan(c.Sample)) r.Real[100] = c.Sample;
    try {
      EstimateSignal(r, c.Hints, nullptr);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }
}

// Finite samples, however large, are a recording and not an error: their
// squares overflow single precision but the level is measured in double.
TEST(EstimateSignal, TakesHugeFiniteSamplesForARecording) {
  TRecording r = test::Noise(8000.0, false, 4096, 1e25, 1);
  EXPECT_NO_THROW(EstimateSignal(r, THints{}, nullptr));
}

// Progress runs from 0 to 1 without going back; asked to stop, the pass
// throws TStopped.
TEST(EstimateSignal, ReportsProgressAndStopsWhenAsked) {
  const TRecording r = test::RecordingOf(TSignalCase{});
  std::vector<double> seen;
  TBaseband baseband;
  EstimateSignal(r, THints{}, &baseband, [&seen](double f) {
    seen.push_back(f);
    return true;
  });
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  for (std::size_t stopAt : {std::size_t{0}, seen.size() / 2, seen.size() - 1}) {
    SCOPED_TRACE(stopAt);
    std::size_t calls = 0;
    EXPECT_THROW(EstimateSignal(r, THints{}, &baseband, [&calls, stopAt](double) { return calls++ < stopAt; }),
                 TStopped);
  }
}

}  // namespace
}  // namespace coherent
