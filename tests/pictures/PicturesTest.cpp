// Each picture checked by what its pixels must show: the clusters of a
// known constellation where the axes put them, traces at their values, a
// burst's span and its energy where the time axis puts them, the carrier
// marker in its column.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "pictures/ConstellationPicture.h"
#include "pictures/EyePicture.h"
#include "pictures/FontGlyphs.h"
#include "pictures/SpectrogramPicture.h"
#include "pictures/SpectrumPicture.h"
#include "pictures/TPictureTexts.h"
#include "pictures/Text.h"

namespace {

const TPictureTexts& kTexts = TPictureTexts::English();

// The colours a picture paints besides its data.
bool IsFrameColour(TColor c) {
  static const std::set<TColor> frame{kPaper, kInk, kGrid, kMarkRed, 0xA0A0A0};
  return frame.count(c) != 0;
}

}  // namespace

TEST(ConstellationPicture, ClustersAtTheirPixelsAndNothingElsewhere) {
  // Few points (dots) and many (a density), two, four and eight phases.
  struct TCase {
    int Phases;
    std::size_t Points;
  };
  for (const TCase c : {TCase{2, 300}, TCase{4, 5000}, TCase{8, 1500}, TCase{8, 20000}}) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, " << c.Points << " points");
    constexpr double kSpread = 0.04;  // the points' scatter about their ideal point, unit-circle units
    TRunSeen seen;
    seen.Phases = c.Phases;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, kSpread);
    for (std::size_t i = 0; i < c.Points; ++i) {
      const double a = 2.0 * std::numbers::pi * static_cast<double>(i % c.Phases) / c.Phases;
      seen.Points.emplace_back(static_cast<float>(std::cos(a) + noise(random)), static_cast<float>(std::sin(a) + noise(random)));
    }
    const TBitmap image = ConstellationPicture(seen, kTexts);
    ASSERT_EQ(image.Width(), kConstellationWidth);
    ASSERT_EQ(image.Height(), kConstellationHeight);
    TBitmap scratch(1, 1);
    const double r = kConstellationReach;
    const TPlotFrame frame(scratch, kConstellationBox, {-r, r, ""}, {-r, r, ""});
    // Every point's pixel painted in a data colour: beside each ideal point
    // (its cross is drawn over the centre).
    for (int k = 0; k < c.Phases; ++k) {
      const double a = 2.0 * std::numbers::pi * k / c.Phases;
      const int x = frame.Column(std::cos(a) + 0.02), y = frame.Row(std::sin(a) + 0.02);
      EXPECT_FALSE(IsFrameColour(image.Pixel(x, y))) << "cluster " << k;
    }
    // And no data colour farther than 6 spreads from every ideal point.
    const TPlotBox& box = kConstellationBox;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) {
        if (IsFrameColour(image.Pixel(x, y))) continue;
        const double i = -r + (x + 0.5 - box.Left) * 2.0 * r / box.Width();
        const double q = r - (y + 0.5 - box.Top) * 2.0 * r / box.Height();
        double nearest = 1e9;
        for (int k = 0; k < c.Phases; ++k)
          nearest = std::min(nearest, std::abs(std::complex<double>(i, q) - std::polar(1.0, 2.0 * std::numbers::pi * k / c.Phases)));
        ASSERT_LT(nearest, 6 * kSpread) << "a data pixel at (" << x << ", " << y << ")";
      }
  }
}

TEST(EyePicture, TracesLieAtTheirValues) {
  // Two phases: every trace flat at +1 or -1; four: the quadrature panel
  // flat at 0.5.
  for (const int phases : {2, 4}) {
    SCOPED_TRACE(phases);
    TRunSeen seen;
    seen.Phases = phases;
    seen.Eye.StepsPerSymbol = 8;
    for (int t = 0; t < 50; ++t)
      for (int k = 0; k <= 16; ++k) seen.Eye.Values.emplace_back(t % 2 ? 1.0f : -1.0f, 0.5f);
    const TBitmap image = EyePicture(seen, kTexts);
    TBitmap scratch(1, 1);
    TPlotBox upper = kEyeBox;
    if (phases > 2) upper.Bottom = (kEyeBox.Top + kEyeBox.Bottom - 30) / 2;
    const TPlotFrame frame(scratch, upper, {-1.0, 1.0, ""}, {-kEyeReach, kEyeReach, ""});
    for (const double t : {-0.9, -0.3, 0.4, 0.95}) {
      EXPECT_FALSE(IsFrameColour(image.Pixel(frame.Column(t), frame.Row(1.0)))) << t;
      EXPECT_FALSE(IsFrameColour(image.Pixel(frame.Column(t), frame.Row(-1.0)))) << t;
      EXPECT_TRUE(IsFrameColour(image.Pixel(frame.Column(t), frame.Row(0.5)))) << t;
    }
    if (phases > 2) {
      TPlotBox lower = kEyeBox;
      lower.Top = upper.Bottom + 30;
      const TPlotFrame quadrature(scratch, lower, {-1.0, 1.0, ""}, {-kEyeReach, kEyeReach, ""});
      EXPECT_FALSE(IsFrameColour(image.Pixel(quadrature.Column(0.5), quadrature.Row(0.5))));
      EXPECT_TRUE(IsFrameColour(image.Pixel(quadrature.Column(0.5), quadrature.Row(-0.5))));
    }
  }
}

TEST(SpectrumPicture, CarrierBandAndRateLinesInTheirColumns) {
  // A flat spectrum from 0 to 4000 Hz with a step up over the band.
  coherent::TPowerSpectrum spectrum;
  spectrum.BinHz = 4.0;
  for (int k = 0; k <= 1000; ++k) spectrum.Density.push_back(k >= 200 && k < 300 ? 1.0 : 1e-3);
  TRunSeen seen;
  seen.CarrierHz = 1000.0;
  seen.SymbolRate = 300.0;
  seen.BandLowHz = 800.0;
  seen.BandHighHz = 1200.0;
  const TBitmap image = SpectrumPicture(seen, spectrum, kTexts);
  TBitmap scratch(1, 1);
  const TPlotFrame frame(scratch, kSpectrumBox, {0.0, 4000.0, ""}, {-40.0, 5.0, ""});
  const TPlotBox& box = kSpectrumBox;
  auto count = [&](int x, TColor colour) {
    int n = 0;
    for (int y = box.Top; y < box.Bottom; ++y) n += image.Pixel(x, y) == colour;
    return n;
  };
  const int carrier = frame.Column(1000.0);
  EXPECT_GT(count(carrier, kMarkRed), box.Height() * 9 / 10);
  EXPECT_EQ(count(carrier - 2, kMarkRed), 0);
  EXPECT_EQ(count(carrier + 2, kMarkRed), 0);
  for (const double f : {850.0, 1150.0}) EXPECT_GT(count(frame.Column(f), kMarkGreen), box.Height() / 2) << f;
  EXPECT_GT(count(frame.Column(900.0), kBandShade), box.Height() / 2);
  EXPECT_EQ(count(frame.Column(1300.0), kBandShade), 0);
  // The curve: 0 dB over the band, 30 dB down outside.
  EXPECT_EQ(image.Pixel(frame.Column(900.0), frame.Row(0.0)), kTrace);
  EXPECT_EQ(image.Pixel(frame.Column(3000.0), frame.Row(-30.0)), kTrace);
}

TEST(SpectrogramPicture, BurstAtItsSpanAndItsEnergyThere) {
  // 10 s of quiet noise with a 1000 Hz tone from 2 s to 5 s.
  constexpr double kRate = 8000.0;
  std::vector<float> x(static_cast<std::size_t>(10 * kRate));
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 0.001f);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    x[i] = noise(random) + (t >= 2.0 && t < 5.0 ? static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t)) : 0.0f);
  }
  TSamplesView samples;
  samples.SampleRate = kRate;
  samples.Real = x;
  TRunSeen seen;
  seen.Bursts.push_back({2.0, 5.0, 1000.0, 0.0, 0.0});
  const TSpectrogram cells = SpectrogramCells(samples, WholeView(samples));
  ASSERT_EQ(cells.Columns(), kSpectrogramBox.Width());
  const TBitmap image = SpectrogramPicture(seen, cells, kTexts);
  TBitmap scratch(1, 1);
  const TPlotFrame frame(scratch, kSpectrogramBox, {0.0, 10.0, ""}, {0.0, 4000.0, ""});
  auto brightness = [&](double t, double f) {
    const TColor c = image.Pixel(frame.Column(t), frame.Row(f));
    return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
  };
  // The span's edges: dashed white lines over the height.
  for (const double t : {2.0, 5.0}) {
    int white = 0;
    for (int y = kSpectrogramBox.Top; y < kSpectrogramBox.Bottom; ++y) white += image.Pixel(frame.Column(t), y) == kSpanMark;
    EXPECT_GT(white, kSpectrogramBox.Height() / 2) << t;
  }
  EXPECT_EQ(image.Pixel(frame.Column(3.5), frame.Row(3000.0)) == kSpanMark, false);
  // The carrier track across the span only.
  EXPECT_EQ(image.Pixel(frame.Column(3.5), frame.Row(1000.0)), kTrackMark);
  EXPECT_NE(image.Pixel(frame.Column(7.0), frame.Row(1000.0)), kTrackMark);
  // The tone's energy inside the span, beside the track; none outside.
  EXPECT_GT(brightness(3.0, 1000.0 + 8.0), 500);
  EXPECT_LT(brightness(7.0, 1000.0 + 8.0), 300);
  EXPECT_LT(brightness(3.0, 2500.0), 300);
}

TEST(Text, RussianAndEnglishLabelsHaveTheirGlyphs) {
  for (const char* label : {"Спектрограмма", "Глазковая диаграмма", "frequency, Hz", "Ёё±°"}) {
    SCOPED_TRACE(label);
    TBitmap unknown(200, 20), drawn(200, 20);
    DrawText(drawn, 0, 0, label, clWhite);
    const std::string marks(static_cast<std::size_t>(TextWidth(label) / kGlyphWidth), '?');
    DrawText(unknown, 0, 0, marks, clWhite);
    // Each character a glyph of its own, not the '?' of an unknown one.
    for (int i = 0; i < TextWidth(label) / kGlyphWidth; ++i) {
      bool differs = false;
      for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = i * kGlyphWidth; x < (i + 1) * kGlyphWidth; ++x) differs |= drawn.Pixel(x, y) != unknown.Pixel(x, y);
      EXPECT_TRUE(differs) << "character " << i;
    }
  }
  EXPECT_EQ(TextWidth("Спектр"), 6 * kGlyphWidth);
  EXPECT_EQ(TextWidth("\xff"), kGlyphWidth);  // a stray byte: one unknown character
}
