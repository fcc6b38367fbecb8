// Satellite passes from the generator: plain settings give the plain
// signal, bursts sit where they are placed with the digits given, the
// carrier follows its sweep law, and the receiver's filter stops what lies
// outside its passband.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "synth/TPassSource.h"
#include "synth/TPskSource.h"

namespace {

using std::numbers::pi;

// Reads the source to its end in blocks of 1000. The block is reused, so only its first n elements
// count: a short last block still holds old samples behind them. The same digits string goes to
// every call, and a return of 0 ends the loop.
template <class T>
std::vector<T> Drain(TPassSource& source, std::string& digits) {
  std::vector<T> all, block(1000);
  while (const std::size_t n = source.Next(block, digits)) all.insert(all.end(), block.begin(), block.begin() + n);
  return all;
}

// 8000 / 400 gives 20 samples a symbol, so 4000 samples hold 200 symbols in half a second. With iq
// the carrier is at 0 Hz, and callers set their own if they need one.
TPskSettings Signal(bool iq) {
  TPskSettings s;
  s.SampleRate = 8000.0;
  s.SymbolRate = 400.0;
  s.CarrierHz = iq ? 0.0 : 1500.0;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.SampleCount = 4000;
  s.Amplitude = 1000.0;
  s.Iq = iq;
  return s;
}

TEST(PassSource, PlainSettingsGiveThePlainSignalSampleForSample) {
  for (const bool iq : {false, true}) {
    SCOPED_TRACE(iq ? "iq" : "real");
    TPskSettings s = Signal(iq);
    s.EsN0dB = 10.0;
    s.LeadingSilence = 0.1;
    TPassSource pass(s, {});
    TPskSource plain(s);
    std::string a, b;
    if (iq) {
      const auto x = Drain<std::complex<double>>(pass, a);
      std::vector<std::complex<double>> y(x.size());
      // One call fills the whole buffer here, while Drain took blocks of 1000, so the exact
      // comparison also shows that block boundaries change neither signal nor noise.
      ASSERT_EQ(plain.Next(y, b), x.size());
      EXPECT_EQ(x, y);
    } else {
      const auto x = Drain<double>(pass, a);
      std::vector<double> y(x.size());
      ASSERT_EQ(plain.Next(y, b), x.size());
      EXPECT_EQ(x, y);
    }
    EXPECT_EQ(a, b);
  }
}

TEST(PassSource, BurstsSitWhereTheyArePlacedAndSendTheirDigits) {
  TPskSettings s = Signal(true);
  s.LeadingSilence = 0.2;
  s.TrailingSilence = 0.3;
  TPassSettings p;
  p.Bursts = 3;
  p.GapMinSeconds = 0.5;
  p.GapMaxSeconds = 1.0;
  p.BurstDigits = {std::string(100, '1'), "0110100110", std::string(300, '0')};
  // Two levels for three bursts: the third is expected at full level again. As an amplitude, -6 dB
  // is 10^(-6/20), about 0.5.
  p.BurstLevelsDb = {0.0, -6.0};
  TPassSource source(s, p);
  std::string digits;
  const auto z = Drain<std::complex<double>>(source, digits);
  EXPECT_EQ(digits, p.BurstDigits[0] + p.BurstDigits[1] + p.BurstDigits[2]);
  const auto& bursts = source.Bursts();
  ASSERT_EQ(bursts.size(), 3u);
  // 0.2 s of leading silence at 8000 Hz is 1600 samples.
  EXPECT_EQ(bursts[0].Start, 1600);
  for (std::size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    // Long enough for the digits (20 samples a symbol) and no symbol more.
    EXPECT_NEAR(static_cast<double>(bursts[b].Samples), 20.0 * p.BurstDigits[b].size(), 20.0);
    if (b > 0) {
      // The gap runs from the end of the previous burst to the start of this one, not from start
      // to start.
      const double gap = static_cast<double>(bursts[b].Start - bursts[b - 1].Start - bursts[b - 1].Samples) / 8000.0;
      EXPECT_GE(gap, 0.5);
      EXPECT_LE(gap, 1.0);
    }
    // Silent between bursts (no noise asked), the signal within, at its level.
    const std::int64_t before = bursts[b].Start - 1, middle = bursts[b].Start + bursts[b].Samples / 2;
    EXPECT_EQ(std::abs(z[static_cast<std::size_t>(before)]), 0.0);
    const double level = b == 1 ? 0.5 : 1.0;
    double power = 0.0;
    // These 100 samples fit even the shortest burst, about 200 samples for ten digits. They span
    // only five symbols, so their power depends on the pulses' overlap, hence the wide tolerance
    // below.
    for (std::int64_t t = middle - 50; t < middle + 50; ++t) power += std::norm(z[static_cast<std::size_t>(t)]);
    EXPECT_NEAR(std::sqrt(power / 100.0), 1000.0 * level, 350.0 * level);
  }
  EXPECT_EQ(static_cast<std::int64_t>(z.size()), bursts[2].Start + bursts[2].Samples + 2400);
}

// The carrier's frequency from the phase steps of a burst of constant
// digits (no modulation left), against the sweep's law.
TEST(PassSource, CarrierFollowsItsSweep) {
  struct TCase {
    const char* Name;
    double Rate, Peak, Step, StepAt;
  };
  const TCase cases[] = {
      {"ramp", 40.0, 0.0, 0.0, 0.0},
      {"falling ramp", -150.0, 0.0, 0.0, 0.0},
      {"S-curve", 0.0, 300.0, 0.0, 0.0},
      {"step", 0.0, 0.0, 100.0, 1.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPskSettings s = Signal(true);
    s.CarrierHz = 200.0;
    s.SampleCount = 0;
    TPassSettings p;
    p.DopplerRate = c.Rate;
    p.PassDopplerHz = c.Peak;
    p.StepHz = c.Step;
    p.StepAtSeconds = c.StepAt;
    p.BurstDigits = {std::string(1200, '0')};  // 3 s
    TPassSource source(s, p);
    std::string digits;
    const auto z = Drain<std::complex<double>>(source, digits);
    // 1.4 and 1.6 lie on either side of the step at 1.5 s, far enough for each 10 ms window to see
    // one frequency only.
    for (const double tau : {0.5, 1.0, 1.4, 1.6, 2.0, 2.5}) {
      const auto t = static_cast<std::size_t>(tau * 8000.0);
      // The mean phase step a sample over 10 ms (a step well within half a turn).
      std::complex<double> steps = 0.0;
      // Each product has the phase advance between neighbouring samples as its angle. Summing the
      // products before taking the angle avoids averaging angles that wrap.
      for (std::size_t i = t - 40; i < t + 40; ++i) steps += z[i + 1] * std::conj(z[i]);
      // An advance of 0.157 rad a sample, for example, is 0.025 turns, or 200 Hz at 8000 Hz.
      const double turn = std::arg(steps) / (2.0 * pi) * 8000.0;
      EXPECT_NEAR(turn, source.Sweep().FrequencyAt(tau), 1.0) << "at " << tau << " s";
    }
    if (c.Rate != 0.0 && c.Peak == 0.0)
      EXPECT_NEAR(source.Sweep().FrequencyAt(2.0) - source.Sweep().FrequencyAt(1.0), c.Rate, 1e-9);
    if (c.Peak > 0.0) {
      // For the peak of 300 Hz the bounds are -40 Hz near the end and 440 Hz near the start,
      // carrier included.
      EXPECT_LT(source.Sweep().FrequencyAt(2.9), 200.0 - 0.8 * c.Peak);  // falls through the pass
      EXPECT_GT(source.Sweep().FrequencyAt(0.1), 200.0 + 0.8 * c.Peak);
    }
  }
}

TEST(PassSource, PassbandStopsWhatLiesOutsideIt) {
  auto power = [](double carrier) {
    TPskSettings s = Signal(false);
    s.CarrierHz = carrier;
    // At 100 baud the signal reaches at most 100 Hz either side of its carrier, so those at 120
    // and 3600 Hz lie wholly outside the passband.
    s.SymbolRate = 100.0;
    TPassSettings p;
    p.PassbandLowHz = 300.0;
    p.PassbandHighHz = 2900.0;
    TPassSource source(s, p);
    std::string digits;
    const auto x = Drain<double>(source, digits);
    double sum = 0.0;
    // Measures the middle of the 4000 samples, away from the start and end of signal and filter.
    for (std::size_t i = 2000; i < 3500; ++i) sum += x[i] * x[i];
    return sum / 1500.0;
  };
  const double inside = power(1500.0);
  // A real carrier of amplitude A has mean power A^2 / 2, here 500000.
  EXPECT_NEAR(inside, 1000.0 * 1000.0 / 2.0, 0.1 * inside);
  EXPECT_LT(power(3600.0), 1e-3 * inside);  // 30 dB down
  EXPECT_LT(power(120.0), 1e-3 * inside);
}

TEST(PassSource, RefusesWhatIsNotAPass) {
  TPskSettings s = Signal(false);
  // Every change starts from fresh pass settings, so no refusal can stem from an earlier one. The
  // signal settings are captured by reference and shared.
  auto refused = [&](auto change) {
    TPassSettings p;
    change(p);
    EXPECT_THROW(TPassSource(s, p), std::invalid_argument);
  };
  refused([](TPassSettings& p) { p.Bursts = 0; });
  refused([](TPassSettings& p) { p.GapMinSeconds = 2.0, p.GapMaxSeconds = 1.0; });
  refused([](TPassSettings& p) { p.PassbandLowHz = 3000.0, p.PassbandHighHz = 300.0; });
  refused([](TPassSettings& p) { p.Bursts = 2, p.BurstDigits = {"01"}; });
  refused([](TPassSettings& p) { p.BurstDigits = {"012"}; });
  // The lambda sees this change too. The same passband is accepted for a real signal in the test
  // above, so here it is the complex output that gets it refused.
  s.Iq = true;
  refused([](TPassSettings& p) { p.PassbandLowHz = 300.0, p.PassbandHighHz = 2900.0; });
}

}  // namespace
