/*
 * Collects marks in a grid of counters, one per pixel of the plot area, and paints them in one go.
 * Add and AddLine only count; the image is untouched until Paint, which scales the colours by the
 * highest count and so belongs after the last mark.
 */
#include "TDensity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TDensity::TDensity(const TPlotBox& box)
    : Box_(box), Counts_(static_cast<std::size_t>(std::max(0, box.Width())) * std::max(0, box.Height()), 0) {}

void TDensity::Add(int x, int y) noexcept {
  if (x < Box_.Left || y < Box_.Top || x >= Box_.Right || y >= Box_.Bottom) return;
  ++Counts_[static_cast<std::size_t>(y - Box_.Top) * Box_.Width() + (x - Box_.Left)];
}

void TDensity::AddLine(int x0, int y0, int x1, int y1) noexcept {
  // Stepping along the longer axis leaves no gaps: (0, 0) to (4, 2) marks (1, 1), (2, 1) and (3,
  // 2) between its ends. Traces joined end to end count the shared pixel twice.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  if (steps > 4 * (Box_.Width() + Box_.Height())) return;  // far off the plot: a trace that ran away
  for (int k = 0; k <= steps; ++k) {
    // With both ends in one pixel there are no steps to divide by, and a single mark is made.
    const int x = steps == 0 ? x0 : x0 + static_cast<int>(std::lround(static_cast<double>(x1 - x0) * k / steps));
    const int y = steps == 0 ? y0 : y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * k / steps));
    Add(x, y);
  }
}

std::uint32_t TDensity::Count(int x, int y) const noexcept {
  if (x < Box_.Left || y < Box_.Top || x >= Box_.Right || y >= Box_.Bottom) return 0;
  return Counts_[static_cast<std::size_t>(y - Box_.Top) * Box_.Width() + (x - Box_.Left)];
}

std::uint32_t TDensity::Most() const noexcept {
  return Counts_.empty() ? 0 : *std::max_element(Counts_.begin(), Counts_.end());
}

void TDensity::Paint(TBitmap& image) const {
  // With 1000 as the highest count, a single mark gets share ln 2 / ln 1001, about 0.10, where a
  // linear scale would give 0.001. No marks at all means nothing to paint and no division by zero.
  const double most = std::log1p(static_cast<double>(Most()));
  if (!(most > 0.0)) return;
  for (int y = Box_.Top; y < Box_.Bottom; ++y)
    for (int x = Box_.Left; x < Box_.Right; ++x)
      if (const std::uint32_t n = Count(x, y); n > 0) image.SetPixel(x, y, HeatColour(std::log1p(n) / most));
}

TColor HeatColour(double share) noexcept {
  // Stops from faint to the most: light blue, blue, purple, red, orange, yellow.
  struct TStop {
    double At;
    int R, G, B;
  };
  static constexpr TStop kStops[] = {{0.0, 150, 190, 255}, {0.25, 30, 60, 220}, {0.5, 150, 30, 160},
                                     {0.7, 220, 40, 40},   {0.85, 250, 140, 0}, {1.0, 255, 240, 60}};
  const double s = std::clamp(share, 0.0, 1.0);
  // Stops at the last pair, so b stays a valid stop even for share 1.
  std::size_t i = 1;
  while (i + 1 < std::size(kStops) && s > kStops[i].At) ++i;
  const TStop& a = kStops[i - 1];
  const TStop& b = kStops[i];
  const double f = (s - a.At) / (b.At - a.At);
  const auto mix = [f](int u, int v) { return static_cast<TColor>(std::lround(u + (v - u) * f)); };
  return mix(a.R, b.R) | (mix(a.G, b.G) << 8) | (mix(a.B, b.B) << 16);
}
