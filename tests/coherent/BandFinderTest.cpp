#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "coherent/estimate/BandFinder.h"
#include "synth/TNormalSource.h"

namespace coherent {
namespace {

// What an averaged spectrum holds: a white floor, PSK bands (the raised
// cosine's shape, half power at centre +- Rs/2) and Hann-windowed tones.
struct TBandShape {
  double CentreHz, SymbolRate, Rolloff, PeakOverFloor;
};
struct TTone {
  double Hz, PowerOverFloor;  // the tone's whole power, in floor densities times one bin
};
struct TScene {
  bool Complex = false;     // a complex spectrum from -Fs/2, else a real one from 0 Hz
  std::vector<TBandShape> Bands;
  std::vector<TTone> Tones;
};

double RaisedCosine(double f, const TBandShape& b) {
  const double x = std::abs(f - b.CentreHz) / b.SymbolRate;
  const double inner = (1.0 - b.Rolloff) / 2.0, outer = (1.0 + b.Rolloff) / 2.0;
  if (x <= inner) return 1.0;
  if (x >= outer) return 0.0;
  return 0.5 * (1.0 + std::cos(std::numbers::pi / b.Rolloff * (x - inner)));
}

// A Hann-windowed tone's power kernel at `d` bins off (its main lobe: 1/4,
// 1, 1/4 at whole bins), normalised to hold the tone's power.
double HannLobe(double d) {
  auto amplitude = [](double x) {
    if (std::abs(x) < 1e-9) return 1.0;
    if (std::abs(std::abs(x) - 1.0) < 1e-9) return 0.5;
    // The periodic Hann window's transform, for large N: sinc(x) / (1 - x^2).
    return std::sin(std::numbers::pi * x) / (std::numbers::pi * x) / (1.0 - x * x);
  };
  return amplitude(d) * amplitude(d) / 1.5;  // sum over whole-bin offsets of amplitude^2 is 1.5
}

// 8000 Hz in 2048-point segments (3.9 Hz bins), 64 of them averaged: each
// bin scatters as the mean of 60 exponential variables about the model.
TPowerSpectrum Spectrum(const TScene& scene, std::uint64_t seed) {
  const double rate = 8000.0, floor = 1e-4;
  const std::size_t n = 2048;
  TPowerSpectrum s;
  s.BinHz = rate / static_cast<double>(n);
  s.FirstHz = scene.Complex ? -rate / 2.0 : 0.0;
  s.Segments = 64;
  const int independent = 60;
  TNormalSource normal(seed);
  for (std::size_t k = 0; k < (scene.Complex ? n : n / 2 + 1); ++k) {
    const double f = s.FrequencyOf(static_cast<double>(k));
    double model = floor;
    for (const TBandShape& b : scene.Bands) model += floor * b.PeakOverFloor * RaisedCosine(f, b);
    for (const TTone& t : scene.Tones) model += floor * t.PowerOverFloor * HannLobe((f - t.Hz) / s.BinHz);
    double chi = 0.0;
    for (int i = 0; i < 2 * independent; ++i) {
      const double g = normal.Next();
      chi += g * g;
    }
    s.Density.push_back(model * chi / (2.0 * independent));
  }
  return s;
}

struct TBandCase {
  const char* What;
  TScene Scene;
  TBand::TKind Kind;
  double CentreHz = 0.0, WidthHz = 0.0;   // the band sought (Kind Band)
  std::optional<double> ToneHz = {};      // a tone to be reported
  std::optional<double> NearHz = {};
  double NearRangeHz = 0.0;
  double IgnoreBelowHz = -std::numeric_limits<double>::infinity();  // FindBand's default
};

// The band's centre and half-power width (the symbol rate) come out within
// a small share of the rate whatever stands beside them; a tone is named as
// a tone, noise as nothing.
TEST(BandFinder, FindsTheBandOfEachSpectrum) {
  using K = TBand::TKind;
  const double dc = 2.5 * 8000.0 / 2048.0;  // what the receiver leaves out of a real recording
  const TBandCase cases[] = {
      {"a band mid-range", {false, {{1800, 200, 0.35, 10}}, {}}, K::Band, 1800, 200},
      {"a wide flat band", {false, {{1500, 1200, 0.2, 3}}, {}}, K::Band, 1500, 1200},
      {"a narrow steep band", {false, {{1000, 50, 0.5, 20}}, {}}, K::Band, 1000, 50},
      {"a weak band, 3 dB under the floor", {false, {{2000, 300, 0.35, 0.5}}, {}}, K::Band, 2000, 300},
      {"a strong tone just beside the band", {false, {{1800, 200, 0.35, 10}}, {{2000, 3000}}}, K::Band, 1800, 200, 2000},
      {"a tone inside the band", {false, {{1800, 200, 0.35, 10}}, {{1850, 300}}}, K::Band, 1800, 200, 1850},
      {"hum and DC below a low band", {false, {{320, 200, 0.35, 10}}, {{0, 1e4}, {50, 1e4}}}, K::Band, 320, 200, 50,
       {}, 0.0, dc},
      {"a band whose skirt reaches the top bin", {false, {{3730, 400, 0.35, 10}}, {}}, K::Band, 3730, 400},
      {"complex: a band at the bottom edge", {true, {{-3730, 400, 0.35, 10}}, {}}, K::Band, -3730, 400},
      {"complex: a band across 0 Hz", {true, {{-40, 600, 0.35, 4}}, {}}, K::Band, -40, 600},
      {"two bands, the weaker one asked for", {false, {{1000, 200, 0.35, 20}, {2500, 300, 0.35, 5}}, {}}, K::Band,
       2500, 300, {}, 2450.0, 200.0},
      {"a tone alone", {false, {}, {{1234.5, 1000}}}, K::Tone, 0, 0, 1234.5},
      {"noise alone", {false, {}, {}}, K::Nothing},
      {"complex noise alone", {true, {}, {}}, K::Nothing},
  };
  std::uint64_t seed = 1;
  for (const TBandCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TPowerSpectrum s = Spectrum(c.Scene, seed++);
    const TBand band = FindBand(s, c.NearHz, c.NearRangeHz, c.IgnoreBelowHz);
    ASSERT_EQ(band.Kind, c.Kind) << "significance " << band.Significance;
    EXPECT_NEAR(band.FloorDensity, 1e-4, 0.1e-4);
    if (c.Kind == K::Band) {
      EXPECT_GE(band.Significance, kBandMinSignificance);
      EXPECT_NEAR(band.CenterHz, c.CentreHz, 0.02 * c.WidthHz + s.BinHz);
      EXPECT_NEAR(band.WidthHz, c.WidthHz, 0.05 * c.WidthHz + 2.0 * s.BinHz);
      // Where the band sinks into the floor: past the half-power edges, or
      // for a band weaker than the floor where it sinks into its scatter.
      EXPECT_LT(band.LowHz, c.CentreHz - 0.4 * c.WidthHz);
      EXPECT_GT(band.HighHz, c.CentreHz + 0.4 * c.WidthHz);
    } else {
      EXPECT_LT(band.Significance, kBandMinSignificance);
    }
    ASSERT_EQ(band.ToneHz.has_value(), c.ToneHz.has_value());
    if (c.ToneHz) {
      EXPECT_NEAR(*band.ToneHz, *c.ToneHz, 0.2 * s.BinHz);
    }
  }
}

}  // namespace
}  // namespace coherent
