#pragma once
// A picture's frame: the title above, a rectangular plot area with its two
// linear axes (ticks at round values, their labels, the axes' names) and
// the mapping from data values to pixels inside it. The pictures draw their
// data through it, so every mark lands where the axes say.
//
// Pixels: the plot area is the half-open box [Left, Right) x [Top, Bottom).
// A value v on the x axis lies at the real position
//   X(v) = Left + (v - x.Low) / (x.High - x.Low) * (Right - Left),
// and in the column floor(X(v)); y runs upwards from Bottom likewise:
//   Y(v) = Bottom - (v - y.Low) / (y.High - y.Low) * (Bottom - Top).

#include <string>
#include <string_view>
#include <vector>

#include "plot/TBitmap.h"

struct TAxis {
  double Low = 0.0;   // value at the left (x) or bottom (y) edge
  double High = 1.0;  // value at the right or top edge; above Low
  std::string Name;   // written under the x axis, up the side of the y axis
};

struct TPlotBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // half-open, pixels
  int Width() const noexcept { return Right - Left; }
  int Height() const noexcept { return Bottom - Top; }
};

// Picture colours ($00BBGGRR).
inline constexpr TColor kPaper = 0xFFFFFF;     // outside the plot area
inline constexpr TColor kInk = 0x202020;       // frame, ticks, texts
inline constexpr TColor kGrid = 0xE0E0E0;      // grid lines on a light plot
inline constexpr TColor kMarkRed = 0x2020D0;   // carrier, decision instant
inline constexpr TColor kMarkGreen = 0x20A020; // symbol-rate lines
inline constexpr TColor kTrace = 0xB05020;     // a curve (blue)

class TPlotFrame {
 public:
  TPlotFrame(TBitmap& image, TPlotBox box, TAxis x, TAxis y);

  // Paper over the whole image, the title (bold) and a second line centred
  // above the plot area, and the plot area filled with background.
  void Begin(std::string_view title, std::string_view subtitle, TColor background);
  // Grid lines at the ticks of both axes, inside the plot area.
  void Grid(TColor colour);
  // The plot area's border, the ticks with their labels and the axes' names.
  void Axes();

  double X(double v) const noexcept;
  double Y(double v) const noexcept;
  int Column(double v) const noexcept;  // floor(X(v)), saturated to the int range
  int Row(double v) const noexcept;     // floor(Y(v)), saturated likewise

  // A straight line between two data points, clipped to the plot area.
  void Line(double x0, double y0, double x1, double y1, TColor colour);
  // A full-height line at x, or a full-width one at y; dashed: 4 on, 3 off.
  void VerticalLine(double x, TColor colour, bool dashed = false);
  void HorizontalLine(double y, TColor colour, bool dashed = false);

  const TPlotBox& Box() const noexcept { return Box_; }
  const TAxis& XAxis() const noexcept { return X_; }
  const TAxis& YAxis() const noexcept { return Y_; }
  TBitmap& Image() noexcept { return Image_; }

 private:
  TBitmap& Image_;
  TPlotBox Box_;
  TAxis X_, Y_;
};

// Round values from low to high for ticks: steps of 1, 2 or 5 times a power
// of ten, at most maxTicks of them (at least two values when low < high).
std::vector<double> NiceTicks(double low, double high, int maxTicks);
// A tick's label with as many decimals as the step between ticks needs.
std::string TickLabel(double value, double step);
