// The decimating front end for I/Q faster than the coherent receiver takes:
// the survey's choice of centre and rate, and the mixer and decimator that
// bring the band down while the recording is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "audio/IqFrontEnd.h"
#include "base/SampleRates.h"
#include "synth/PskGenerator.h"

namespace {

using TIq = std::vector<std::complex<float>>;

TIqSurveySource SourceOf(const TIq& x) {
  return [&x](std::size_t first, std::span<std::complex<float>> out) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
  };
}

double Grid(double rate) { return rate / static_cast<double>(kMixPeriod); }

// A tone anywhere in the band comes out at its offset from the centre, at
// the right place in time, over many turns of the mixer's table (a phase
// that slipped at the table's end, or a centre off the table's grid, would
// turn the tone away): within 1e-3 of the unit-scale tone, away from the
// ends where the filter sees the recording start and stop.
TEST(IqFrontEnd, DecimatorMovesTheCentreToZeroAndKeepsTheTone) {
  struct TCase {
    double Rate, CenterHz, ToneHz;
    int Decimation;
  };
  const TCase cases[] = {
      {1e6, -200000, -199000, 20}, {2.4e6, 350000, 352500, 50}, {20e6, -9e6, -9.01e6, 400}, {250000, 0, 30000, 2}};
  for (const TCase& c : cases) {
    TIqFrontEnd plan{c.Rate, std::round(c.CenterHz / Grid(c.Rate)) * Grid(c.Rate), c.Decimation};
    const auto count = static_cast<std::size_t>(0.3 * c.Rate);
    TIq in(count);
    for (std::size_t n = 0; n < count; ++n)
      in[n] = std::polar(0.5f, static_cast<float>(std::fmod(2 * std::numbers::pi * c.ToneHz * n / c.Rate, 2 * std::numbers::pi)));
    TIqDecimator decimator(plan);
    TIq out;
    for (std::size_t at = 0, step = 1000; at < count; at += step, step = step * 7 % 90001 + 1) {  // uneven blocks
      const auto got = decimator.Process({in.data() + at, std::min(step, count - at)});
      out.insert(out.end(), got.begin(), got.end());
    }
    const auto rest = decimator.Flush();
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(count) / c.Decimation, 2.0) << c.Rate;
    const double offset = c.ToneHz - plan.CenterHz;
    double worst = 0.0;
    for (std::size_t m = out.size() / 20; m < out.size() * 19 / 20; ++m) {
      const double t = static_cast<double>(m) * c.Decimation / c.Rate;
      worst = std::max(worst, std::abs(std::complex<double>(out[m]) - std::polar(0.5, 2 * std::numbers::pi * offset * t)));
    }
    EXPECT_LT(worst, 1e-3) << c.Rate << " Hz, tone at " << c.ToneHz;
  }
}

// The survey finds a band wherever it lies in -fs/2..+fs/2 and keeps its
// extent with noise beside it, at a rate the receiver takes; a nominal
// carrier is the centre; noise alone keeps the centre and the widest band.
TEST(IqFrontEnd, PlanFindsTheBandAnywhere) {
  struct TCase {
    const char* Name;
    double Rate, CarrierHz, SymbolRate;
    std::optional<double> Hint;  // nominal carrier
    double CenterHz;             // expected, to the grid
  };
  const TCase cases[] = {
      {"below the centre", 1e6, -200000, 9600, {}, -200000},
      {"near the top edge", 1e6, 480000, 9600, {}, 480000},
      {"narrow in a wide capture", 2.4e6, 1000, 1200, {}, 1000},
      {"nominal carrier", 2.4e6, -600000, 4800, -600100.0, -600100},
  };
  for (const TCase& c : cases) {
    TPskSettings s;
    s.Iq = true;
    s.SampleRate = c.Rate;
    s.CarrierHz = c.CarrierHz;
    s.SymbolRate = c.SymbolRate;
    s.Phases = 4;
    s.Pulse = TGenPulse::RootRaisedCosine;
    s.SampleCount = static_cast<std::int64_t>(0.2 * c.Rate);
    s.EsN0dB = 20.0;
    const TIq x = GeneratePskWave(s).Complex;
    coherent::THints hints;
    hints.CarrierHz = c.Hint;
    const TIqFrontEnd plan = PlanIqFrontEnd(c.Rate, SourceOf(x), x.size(), hints);
    EXPECT_NEAR(plan.CenterHz, c.CenterHz, std::max(0.1 * c.SymbolRate, 2 * Grid(c.Rate))) << c.Name;
    EXPECT_LE(plan.OutputRate(), MaxSampleRate) << c.Name;
    EXPECT_GE(plan.OutputRate(), kMinOutputRate) << c.Name;
    EXPECT_GE(plan.OutputRate(), 4 * 0.5 * 1.35 * c.SymbolRate) << c.Name;  // the band's extent and the noise beside it
    EXPECT_EQ(std::fmod(plan.CenterHz / Grid(c.Rate), 1.0), 0.0) << c.Name;
  }

  std::mt19937 random(7);
  std::normal_distribution<float> noise;
  TIq x(400000);
  for (auto& v : x) v = {noise(random), noise(random)};
  const TIqFrontEnd plan = PlanIqFrontEnd(2.4e6, SourceOf(x), x.size(), {});
  EXPECT_EQ(plan.CenterHz, 0.0);
  EXPECT_EQ(plan.Decimation, 13);  // the widest band: 2.4 MHz / 13 = 184.6 kHz
}

}  // namespace
