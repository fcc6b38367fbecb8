#include "app/TRunDisplays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(MarkerX, StandsAtTheCarrierOnTheSpectrumAxis) {
  struct TCase {
    double Freq;
    int Expected;
  } cases[] = {
      {1800.0, 180},
      {4000.0, 400},  // just past the last column: not visible
      {3995.0, 400},  // 399.5 rounds to the even 400
      {3985.0, 398},  // 398.5 rounds to the even 398
      {0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Freq);
    EXPECT_EQ(MarkerX(c.Freq, 8000, 400), c.Expected);
  }
}

TEST(ProgressValue, RoundsHalvesToEven) {
  struct TCase {
    std::int32_t Pos, Count, Expected;
  } cases[] = {
      {0, 2048, 0},
      {204800, 205825, 100},  // 99.502...
      {1, 8, 12},             // 12.5
      {7, 8, 88},             // 87.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pos);
    EXPECT_EQ(ProgressValue(c.Pos, c.Count), c.Expected);
  }
}

class DisplaysTest : public ::testing::Test {
 protected:
  DisplaysTest() : ImSpec(400, 200), ImVec(200, 200) {
    Fourier::FFTSize = 1024;
    ImSpec.BrushColor = clYellow;  // the set-up must paint both black whatever they held
    ImVec.BrushColor = clYellow;
    ImSpec.FillRect(0, 0, 400, 200);
    ImVec.FillRect(0, 0, 200, 200);
    Displays = std::make_unique<TRunDisplays>(ImSpec, ImVec);
  }

  static int CountColour(const TBitmap& b, TColor colour) {
    int n = 0;
    for (TColor p : b.Pixels()) n += p == colour;
    return n;
  }

  TBitmap ImSpec;
  TBitmap ImVec;
  std::unique_ptr<TRunDisplays> Displays;
};

TEST_F(DisplaysTest, SetUpPaintsBothImagesBlackWithARedMarkerPen) {
  EXPECT_EQ(CountColour(ImSpec, clBlack), 400 * 200);
  EXPECT_EQ(CountColour(ImVec, clBlack), 200 * 200);
  EXPECT_EQ(ImSpec.PenColor, clRed);
  EXPECT_EQ(ImVec.BrushColor, clBlack);
  ASSERT_EQ(Displays->Spectrum().size(), 1024u);
  ASSERT_EQ(Fourier::WinTable.size(), 1024u);
  EXPECT_NEAR(Fourier::WinTable[0], 0.08, 1e-12);  // Hamming's end weight
}

TEST_F(DisplaysTest, StrobePointsLightOnePixelEachAndStayInside) {
  struct TCase {
    TComplex Mixed;
    int X, Y;  // -1: not drawn
  } cases[] = {
      {{0, 0}, 100, 100},
      {{150, 150}, 101, 99},
      {{225, 0}, 102, 100},    // 1.5 rounds to 2
      {{375, 0}, 102, 100},    // 2.5 rounds to 2
      {{-15000, 0}, 0, 100},   // the left edge
      {{15000, 0}, -1, -1},    // column 200: outside
      {{0, -15000}, -1, -1},   // row 200: outside
      {{1e300, -1e300}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Mixed.Re << ", " << c.Mixed.Im);
    Displays->ClearVector();
    ImVec.BrushColor = clYellow;
    Displays->StrobePoint(c.Mixed);
    if (c.X < 0) {
      EXPECT_EQ(CountColour(ImVec, clYellow), 0);
    } else {
      EXPECT_EQ(CountColour(ImVec, clYellow), 1);
      EXPECT_EQ(ImVec.Pixel(c.X, c.Y), clYellow);
    }
  }
  Displays->ClearVector();
  EXPECT_EQ(CountColour(ImVec, clBlack), 200 * 200);
  EXPECT_EQ(ImVec.BrushColor, clBlack);
}

TEST_F(DisplaysTest, BlockDisplayShowsTheBlockSpectrumMarkerAndProgress) {
  // A 1000 Hz tone from sample 1024 on: bin 128 of the second block.
  std::vector<std::int16_t> samples(4096, 0);
  for (int i = 1024; i < 4096; ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 8000.0)));
  const std::int32_t progress = Displays->BlockDisplay(samples, 1024, 4096, 1800.0, 8000);
  EXPECT_EQ(progress, 25);
  EXPECT_EQ(ImVec.BrushColor, clYellow);

  const std::vector<double>& spectrum = Displays->Spectrum();
  int peak = 0;
  for (int j = 1; j < 512; ++j)
    if (spectrum[j] > spectrum[peak]) peak = j;
  EXPECT_EQ(peak, 128);
  // Hamming's coherent gain 0.54 on half the amplitude in each of the two bins.
  EXPECT_NEAR(spectrum[128], 8000.0 * 0.54 / 2.0, 8000.0 * 0.01);
  for (int j = 512; j < 1024; ++j) ASSERT_EQ(spectrum[j], 0.0) << j;

  for (int y = 0; y < 200; ++y) ASSERT_EQ(ImSpec.Pixel(180, y), clRed) << y;
  EXPECT_GT(CountColour(ImSpec, clYellow), 0);  // the curve
}

// I/Q: the spectrum runs from -fs/2 to +fs/2, so a tone above the centre
// and its mirror below it show on opposite sides of the middle, with the
// marker at the signed carrier.
TEST_F(DisplaysTest, IqBlockDisplayTellsNegativeFrequenciesFromPositive) {
  struct TCase {
    double Freq;   // Hz, of the tone and the marker
    int Bin;       // its peak, counted from -fs/2
    int MarkerX;   // the marker's column
  } cases[] = {
      {6000.0, 512 + 128, 250},
      {-6000.0, 512 - 128, 150},
      {0.0, 512, 200},
      {-18000.0, 512 - 384, 50},
  };
  constexpr double kRate = 48000.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Freq);
    std::vector<TComplex> block(1024);
    for (int i = 0; i < 1024; ++i) {
      const double phase = 2.0 * M_PI * c.Freq * i / kRate;
      block[i] = TComplex{0.5 * std::cos(phase), 0.5 * std::sin(phase)};
    }
    Displays->IqBlockDisplay(block, c.Freq, kRate);
    const std::vector<double>& spectrum = Displays->IqSpectrum();
    int peak = 0;
    for (int j = 1; j < 1024; ++j)
      if (spectrum[j] > spectrum[peak]) peak = j;
    EXPECT_EQ(peak, c.Bin);
    // The whole amplitude in one bin, times Hamming's coherent gain.
    EXPECT_NEAR(spectrum[peak], 0.5 * 0.54, 0.5 * 0.01);
    EXPECT_EQ(IqMarkerX(c.Freq, kRate, 400), c.MarkerX);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(ImSpec.Pixel(c.MarkerX, y), clRed) << y;
    EXPECT_EQ(ImVec.BrushColor, clYellow);
  }
  // The edges: -fs/2 at the left column, +fs/2 just past the right one.
  EXPECT_EQ(IqMarkerX(-24000.0, kRate, 400), 0);
  EXPECT_EQ(IqMarkerX(24000.0, kRate, 400), 400);
  // The classic spectrum is left as it was.
  for (double v : Displays->Spectrum()) ASSERT_EQ(v, 0.0);
}

// The frequency zoom counts the bins shown at rest: FFTSize / 2 for a real
// block, FFTSize for an I/Q one from -fs/2; zoomed on I/Q, the marker stands
// where its signed carrier falls among the chosen bins, and a block of the
// other kind puts the zoom back to rest (the same bins would mean other
// frequencies there).
TEST_F(DisplaysTest, ZoomOnAnIqSpectrumKeepsTheMarkerAtTheSignedCarrier) {
  constexpr double kRate = 48000.0;
  const std::vector<TComplex> block(1024, TComplex{0.25, 0.0});
  Displays->IqBlockDisplay(block, -6000.0, kRate);
  EXPECT_EQ(Displays->ZoomCount(), 1024);
  Displays->ZoomSpectrum(256, 256);  // -12000 .. 0 Hz across the picture
  EXPECT_EQ(Displays->ZoomFirst(), 256);
  EXPECT_EQ(Displays->ZoomCount(), 256);
  // -6000 Hz is bin 384, half-way through the chosen 256: column 200 of 400.
  for (int y = 0; y < 200; ++y) ASSERT_EQ(ImSpec.Pixel(200, y), clRed) << y;
  Displays->ZoomSpectrum(2000, 64);  // past the end: kept within the bins
  EXPECT_EQ(Displays->ZoomFirst(), 1024 - 64);
  Displays->ResetSpectrumZoom();
  EXPECT_EQ(Displays->ZoomCount(), 1024);
  EXPECT_EQ(Displays->ZoomFirst(), 0);

  Displays->ZoomSpectrum(700, 100);
  std::vector<std::int16_t> samples(2048, 0);
  Displays->BlockDisplay(samples, 0, 2048, 1800.0, 8000);
  EXPECT_EQ(Displays->ZoomFirst(), 0);
  EXPECT_EQ(Displays->ZoomCount(), 512);
  for (int y = 0; y < 200; ++y) ASSERT_EQ(ImSpec.Pixel(MarkerX(1800.0, 8000, 400), y), clRed) << y;
}

}  // namespace
