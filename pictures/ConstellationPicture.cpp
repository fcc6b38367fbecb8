/*
 * Draws a run's decided points in two ways: as a full picture with title, grid, borders and
 * labels, or as a bare density over a bitmap the caller already holds. The full picture is built
 * in layers, and the order matters: the borders go under the points, the ideal marks and axes over
 * them, so that a thick cloud cannot hide the marks.
 */
#include "ConstellationPicture.h"

#include <cmath>
#include <numbers>

#include "PictureTitle.h"
#include "TDensity.h"
#include "Text.h"

namespace {

constexpr TColor kRegion = 0xA0A0A0;  // decision borders and the unit circle
// Colours are $00BBGGRR, so this is blue 0xC0, green 0x60, red 0x20.
constexpr TColor kDot = 0xC06020;     // a point, when they are few

}  // namespace

void DrawPointDensity(TBitmap& image, const std::vector<std::complex<float>>& points, double radius) {
  const TPlotBox box{0, 0, image.Width(), image.Height()};
  TDensity density(box);
  const double cx = image.Width() / 2, cy = image.Height() / 2;
  // Floor, not a plain cast, which would round towards zero and move a point at -0.4 into column
  // 0. The imaginary part is subtracted because rows count downwards.
  for (const auto& p : points)
    density.Add(static_cast<int>(std::floor(cx + p.real() * radius)), static_cast<int>(std::floor(cy - p.imag() * radius)));
  density.Paint(image);
}

TBitmap ConstellationPicture(const TRunSeen& seen, const TPictureTexts& texts) {
  TBitmap image(kConstellationWidth, kConstellationHeight);
  const double r = kConstellationReach;
  TPlotFrame frame(image, kConstellationBox, {-r, r, texts.InPhase}, {-r, r, texts.Quadrature});
  std::string figures = Printf("%d %s, %zu %s", seen.Phases, texts.Phases.c_str(), seen.Points.size(), texts.Points.c_str());
  // Without points there is nothing to measure, so the quality figures are left out.
  if (!seen.Points.empty()) figures += Printf(", EVM %.1f %%, Es/N0 %.1f dB", seen.EvmPercent, seen.EsN0dB);
  frame.Begin(PictureTitle(seen, texts, texts.Constellation), figures, kPaper);
  frame.Grid(kGrid);

  // The unit circle and the decision borders.
  constexpr int kCircleSteps = 256;
  for (int k = 0; k < kCircleSteps; ++k) {
    const double a = 2.0 * std::numbers::pi * k / kCircleSteps, b = 2.0 * std::numbers::pi * (k + 1) / kCircleSteps;
    frame.Line(std::cos(a), std::sin(a), std::cos(b), std::sin(b), kRegion);
  }
  const int m = seen.Phases;
  // For four phases the rays stand at 45, 135, 225 and 315 degrees. Their length 2r = 3.0 exceeds
  // the distance to a corner of the plot, about 2.12.
  for (int k = 0; k < m; ++k) {
    const double a = std::numbers::pi * (2 * k + 1) / m;
    frame.Line(0.0, 0.0, 2.0 * r * std::cos(a), 2.0 * r * std::sin(a), kRegion);
  }

  // The points.
  if (seen.Points.size() <= kDotsAtMost) {
    image.BrushColor = kDot;
    for (const auto& p : seen.Points) {
      const int x = frame.Column(p.real()), y = frame.Row(p.imag());
      const TPlotBox& box = frame.Box();
      // The test is on the dot's centre, so a dot at the border may reach one pixel past it.
      if (x >= box.Left && y >= box.Top && x < box.Right && y < box.Bottom) image.FillRect(x - 1, y - 1, x + 2, y + 2);
    }
  } else {
    TDensity density(frame.Box());
    for (const auto& p : seen.Points) density.Add(frame.Column(p.real()), frame.Row(p.imag()));
    density.Paint(image);
  }

  // The ideal points, with their digits.
  for (int k = 0; k < m; ++k) {
    const double a = 2.0 * std::numbers::pi * k / m;
    const int x = frame.Column(std::cos(a)), y = frame.Row(std::sin(a));
    image.PenColor = kMarkRed;
    image.MoveTo(x - 5, y);
    image.LineTo(x + 6, y);
    image.MoveTo(x, y - 5);
    image.LineTo(x, y + 6);
    // At 1.22 the digit stands clear of its cross, yet inside the axes' reach of 1.5.
    const int lx = frame.Column(1.22 * std::cos(a)), ly = frame.Row(1.22 * std::sin(a));
    DrawLabel(image, lx, ly, std::string(1, static_cast<char>('0' + k)), kMarkRed, TAlign::Centre);
  }
  frame.Axes();
  return image;
}
