#pragma once
// Many marks on one plot area as a density: each mark counts once in the
// pixel it falls in, and the counts are painted from the background colour
// (none) through blue and red to yellow (the most), on a logarithmic scale
// so that a few stray marks stay visible beside a dense cluster.

#include <cstdint>
#include <vector>

#include "TPlotFrame.h"

class TDensity {
 public:
  explicit TDensity(const TPlotBox& box);

  // One mark at the pixel (x, y); nothing outside the box.
  void Add(int x, int y) noexcept;
  // A line of marks from (x0, y0) to (x1, y1), one per pixel step, the end
  // included (a trace through the plot).
  void AddLine(int x0, int y0, int x1, int y1) noexcept;
  // Paints every counted pixel; pixels without marks keep their colour.
  void Paint(TBitmap& image) const;

  std::uint32_t Count(int x, int y) const noexcept;  // marks at the pixel; 0 outside
  std::uint32_t Most() const noexcept;

 private:
  TPlotBox Box_;
  std::vector<std::uint32_t> Counts_;  // Box_.Width() per row, top row first
};

// The colour for a share of the scale, 0 (faint) .. 1 (the most).
TColor HeatColour(double share) noexcept;
