// The radio channel of the generator held against its definition: each
// fading path's power and Doppler spectrum, the paths' delay and mean
// powers, the mean received power that Es/N0 refers to, and the seed.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "synth/PskGenerator.h"
#include "synth/TChannelSource.h"
#include "synth/TFadingPath.h"
#include "synth/TMultipathChannel.h"

namespace {

using std::numbers::pi;
using TComplex = std::complex<double>;

// A path's power and the autocorrelation that fixes its Doppler spectrum,
// P exp(-2 pi^2 s^2 tau^2) with s = spread / 2, measured over many
// correlation times: at the lag where theory gives 1/e the spread found
// from the measured ratio, and at twice that lag the ratio itself.
TEST(FadingPath, PowerAndDopplerSpectrumAsDefined) {
  // Some 20,000 correlation times in each run: the power scatters by about
  // 1 %, the correlation at the lags below by less than 0.004.
  constexpr double kPowerTolerance = 0.04;   // relative
  constexpr double kSpreadTolerance = 0.04;  // relative
  struct Case {
    double Power, SpreadHz, SampleRate;
  };
  // Six and 10 samples per filter point, and one (the point rate capped at the sample rate).
  for (const Case c : {Case{0.5, 1.0, 200.0}, Case{1.0, 25.0, 8000.0}, Case{0.25, 50.0, 1000.0}}) {
    SCOPED_TRACE(testing::Message() << "spread " << c.SpreadHz << " Hz at " << c.SampleRate << " Hz");
    const double s = c.SpreadHz / 2.0;
    const double seconds = 20000.0 / c.SpreadHz;
    const auto n = static_cast<std::size_t>(seconds * c.SampleRate);
    TFadingPath path(c.Power, c.SpreadHz, c.SampleRate, 7);
    std::vector<TComplex> g(n);
    for (TComplex& v : g) v = path.Next();
    const auto lag = [&](double tau) {
      const auto k = static_cast<std::size_t>(std::lround(tau * c.SampleRate));
      TComplex sum{0.0, 0.0};
      for (std::size_t i = k; i < n; ++i) sum += g[i] * std::conj(g[i - k]);
      return sum / static_cast<double>(n - k);
    };
    const double power = lag(0.0).real();
    EXPECT_NEAR(power, c.Power, kPowerTolerance * c.Power);
    const double tau = 1.0 / (std::sqrt(2.0) * pi * s);  // theory: R(tau) = P / e
    const double ratio = std::abs(lag(tau)) / power;
    const double spread = 2.0 * std::sqrt(-std::log(ratio) / (2.0 * pi * pi * tau * tau));
    EXPECT_NEAR(spread, c.SpreadHz, kSpreadTolerance * c.SpreadHz);
    EXPECT_NEAR(std::abs(lag(2.0 * tau)) / power, std::exp(-4.0), 0.01);  // the shape is Gaussian, not just its width
    EXPECT_LT(std::abs(lag(0.0) - power), 1e-12);
    TComplex mean{0.0, 0.0};
    for (const TComplex& v : g) mean += v;
    EXPECT_LT(std::abs(mean / static_cast<double>(n)), 0.1 * std::sqrt(c.Power));  // zero mean: Rayleigh, no fixed part
  }
}

// Impulses far apart through the fading paths: the mean power of the
// impulse response is each path's mean power at its delay and nothing
// elsewhere, whole delays exactly where they fall.
TEST(MultipathChannel, FadingPathsSitAtTheirDelaysWithTheirMeanPowers) {
  constexpr double kRate = 8000.0;
  constexpr std::size_t kApart = 64;  // samples between impulses
  struct Case {
    const char* Preset;
    std::size_t Delay;  // samples at 8000 Hz
  };
  for (const Case c : {Case{"moderate", 8}, Case{"poor", 16}, Case{"flutter", 4}}) {
    SCOPED_TRACE(c.Preset);
    TChannelSettings settings = *ChannelPreset(c.Preset);
    settings.SpreadHz = 20.0;  // fast fading, so many independent fades in a short run
    TMultipathChannel channel(settings, kRate, 3);
    ASSERT_EQ(channel.Latency(), 0);
    std::vector<double> profile(kApart, 0.0);
    constexpr int kImpulses = 40000;
    for (int i = 0; i < kImpulses; ++i)
      for (std::size_t k = 0; k < kApart; ++k) profile[k] += std::norm(channel.Push(k == 0 ? 1.0 : 0.0));
    for (std::size_t k = 0; k < kApart; ++k) {
      const double power = profile[k] / kImpulses;
      if (k == 0 || k == c.Delay)
        EXPECT_NEAR(power, 0.5, 0.04) << "at lag " << k;
      else
        EXPECT_EQ(power, 0.0) << "at lag " << k;
    }
  }
}

// Fixed paths on a tone: y / x = g1 + g2 exp(-j w d) at every frequency,
// which holds the echo's level and a delay between samples (read by the
// interpolator) to their definition.
TEST(MultipathChannel, FixedEchoDelaysAToneByTheDelay) {
  constexpr double kTolerance = 2e-3;  // the interpolator's ripple in its pass band
  struct Case {
    double SampleRate, DelayMs;
  };
  for (const Case c : {Case{8000.0, 1.0}, Case{11025.0, 1.0}, Case{8000.0, 0.3}, Case{48000.0, 2.0}}) {
    TChannelSettings settings = *ChannelPreset("static2");
    settings.DelayMs = c.DelayMs;
    for (const double cycles : {0.02, 0.17, 0.31, 0.42}) {  // of the sample rate
      SCOPED_TRACE(testing::Message() << c.SampleRate << " Hz, " << c.DelayMs << " ms, tone at " << cycles);
      TMultipathChannel channel(settings, c.SampleRate, 1);
      const double g1 = channel.FixedGain(0), g2 = channel.FixedGain(1);
      EXPECT_NEAR(g1 * g1 + g2 * g2, 1.0, 1e-12);  // no overlap given: the paths' powers add to 1
      EXPECT_NEAR(10.0 * std::log10(g2 * g2 / (g1 * g1)), -3.0, 1e-9);
      const double d = c.DelayMs * 1e-3 * c.SampleRate;
      const TComplex expected = g1 + g2 * std::polar(1.0, -2.0 * pi * cycles * d);
      const int settle = channel.Latency() + static_cast<int>(d) + 80;
      for (int t = 0; t < settle + 20; ++t) {
        const TComplex y = channel.Push(std::polar(1.0, 2.0 * pi * cycles * t));
        const int out = t - channel.Latency();
        if (t >= settle) {
          EXPECT_LT(std::abs(y / std::polar(1.0, 2.0 * pi * cycles * out) - expected), kTolerance);
        }
      }
    }
  }
}

TPskSettings Signal(int rate, TGenPulse pulse) {
  TPskSettings s;
  s.Phases = 8;
  s.Pulse = pulse;
  s.SymbolRate = rate;
  s.Iq = true;
  s.Amplitude = 1.0;
  s.CarrierHz = 300.0;
  s.SampleCount = 8000 * 60;
  s.Seed = 5;
  return s;
}

// The mean received power is the sent one, which is what Es/N0 is defined
// on: for a fixed echo it takes the paths' overlap (large at 300 Bd, where
// the 1 ms echo lies within a third of a symbol), for fading paths it holds
// on average.
TEST(ChannelSource, KeepsTheMeanReceivedPower) {
  struct Case {
    const char* Preset;
    int Rate;
    TGenPulse Pulse;
    double Tolerance;  // relative: random symbols (and fades) over 60 s
  };
  for (const Case c : {Case{"static2", 300, TGenPulse::RootRaisedCosine, 0.02},
                       Case{"static2", 2400, TGenPulse::RootRaisedCosine, 0.01},
                       Case{"static2", 600, TGenPulse::Rect, 0.02}, Case{"flutter", 2400, TGenPulse::RootRaisedCosine, 0.1}}) {
    SCOPED_TRACE(testing::Message() << c.Preset << " " << c.Rate << " Bd");
    const TPskSettings s = Signal(c.Rate, c.Pulse);
    const TPskWave sent = GeneratePskWave(s);
    const TPskWave received = GeneratePskWave(s, *ChannelPreset(c.Preset));
    EXPECT_EQ(received.Digits, sent.Digits);
    double power = 0.0;
    for (const auto& z : received.Complex) power += std::norm(std::complex<double>(z));
    power /= static_cast<double>(received.Complex.size());
    EXPECT_NEAR(power, 1.0, c.Tolerance);
  }
}

TEST(ChannelSource, FadingFollowsTheSeed) {
  TPskSettings s = Signal(2400, TGenPulse::RootRaisedCosine);
  s.SampleCount = 8000;
  s.EsN0dB = 20.0;
  const TPskWave a = GeneratePskWave(s, *ChannelPreset("poor"));
  EXPECT_EQ(GeneratePskWave(s, *ChannelPreset("poor")).Complex, a.Complex);
  s.Seed = 6;
  EXPECT_NE(GeneratePskWave(s, *ChannelPreset("poor")).Complex, a.Complex);
}

}  // namespace
