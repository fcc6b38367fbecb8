/*
 * Maps data values to pixels and draws the parts around and behind a plot: titles, grid, axes and
 * straight marks. Begin wipes the image, so it comes before anything else; Axes draws outside the
 * plot area and can come last. Grid and Axes both get their values from NiceTicks with the same
 * limits, which keeps grid lines and labels together. Lines are clipped or dropped at the plot
 * area, so callers may pass values beyond the axes.
 */
#include "TPlotFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "FontGlyphs.h"
#include "Text.h"
#include "plot/Rounding.h"

namespace {

constexpr int kTick = 4;         // tick length outside the plot area, pixels
constexpr int kTitleTop = 6;     // the title's top row
constexpr int kXTicks = 10, kYTicks = 8;

int FloorToInt(double v) noexcept {
  // NaN compares unequal to itself. It becomes the lowest int, which the range checks of the
  // full-length lines reject.
  if (!(v == v)) return std::numeric_limits<int>::min();
  // Converting a double beyond the int range is undefined, hence the limit before the cast.
  return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
}

}  // namespace

std::vector<double> NiceTicks(double low, double high, int maxTicks) {
  std::vector<double> ticks;
  if (!(high > low) || maxTicks < 2) return ticks;
  // The step is the first of 1, 2, 5 or 10 times the power of ten that is not below the raw
  // spacing. For 0 to 4000 and maxTicks 10, raw is 400 and power 100, so the step is 500 and the
  // ticks are 0, 500 up to 4000.
  const double raw = (high - low) / maxTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  // Multiplying a whole k avoids adding up rounding errors, and the small tolerance keeps ticks
  // that lie exactly on an end. Values next to zero become a plain 0, so no label reads "-0".
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1.0)
    ticks.push_back(std::abs(k * step) < step * 1e-9 ? 0.0 : k * step);
  return ticks;
}

std::string TickLabel(double value, double step) {
  // A step of 0.05 has a logarithm of about -1.3, floored to -2, hence two decimals; steps of 1
  // and above need none. The 1e-9 guards exact powers of ten against a logarithm just under the
  // whole number. Step 0 stands for fewer than two ticks.
  const int decimals = step > 0.0 ? std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Keeps a reference to the image, which must outlive the frame.
TPlotFrame::TPlotFrame(TBitmap& image, TPlotBox box, TAxis x, TAxis y)
    : Image_(image), Box_(box), X_(std::move(x)), Y_(std::move(y)) {}

void TPlotFrame::Begin(std::string_view title, std::string_view subtitle, TColor background) {
  Image_.BrushColor = kPaper;
  Image_.FillRect(0, 0, Image_.Width(), Image_.Height());
  const int centre = (Box_.Left + Box_.Right) / 2;
  DrawText(Image_, centre - TextWidth(title) / 2, kTitleTop, title, kInk, true);
  DrawText(Image_, centre - TextWidth(subtitle) / 2, kTitleTop + kGlyphHeight + 3, subtitle, kInk);
  Image_.BrushColor = background;
  Image_.FillRect(Box_.Left, Box_.Top, Box_.Right, Box_.Bottom);
}

void TPlotFrame::Grid(TColor colour) {
  for (double v : NiceTicks(X_.Low, X_.High, kXTicks)) VerticalLine(v, colour);
  for (double v : NiceTicks(Y_.Low, Y_.High, kYTicks)) HorizontalLine(v, colour);
}

void TPlotFrame::Axes() {
  Image_.PenColor = kInk;
  // The border lies one pixel outside the half-open box on all sides, so it covers no data.
  const int l = Box_.Left - 1, t = Box_.Top - 1, r = Box_.Right, b = Box_.Bottom;
  Image_.MoveTo(l, t);
  Image_.LineTo(r, t);
  Image_.LineTo(r, b);
  Image_.LineTo(l, b);
  Image_.LineTo(l, t);
  const std::vector<double> xs = NiceTicks(X_.Low, X_.High, kXTicks);
  const double xStep = xs.size() > 1 ? xs[1] - xs[0] : 0.0;
  for (double v : xs) {
    const int c = Column(v);
    Image_.MoveTo(c, b);
    Image_.LineTo(c, b + kTick);
    DrawLabel(Image_, c, b + kTick + 2 + kGlyphHeight / 2, TickLabel(v, xStep), kInk, TAlign::Centre);
  }
  const std::vector<double> ys = NiceTicks(Y_.Low, Y_.High, kYTicks);
  const double yStep = ys.size() > 1 ? ys[1] - ys[0] : 0.0;
  int widest = 0;
  for (double v : ys) {
    const int row = Row(v);
    Image_.MoveTo(l - kTick, row);
    Image_.LineTo(l, row);
    const std::string label = TickLabel(v, yStep);
    // The widest label decides how far left the axis name moves, so that the two do not overlap.
    widest = std::max(widest, TextWidth(label));
    DrawLabel(Image_, l - kTick - 2, row, label, kInk, TAlign::Right);
  }
  DrawLabel(Image_, (Box_.Left + Box_.Right) / 2, b + kTick + 4 + kGlyphHeight * 3 / 2, X_.Name, kInk, TAlign::Centre);
  const int nameX = l - kTick - 4 - widest - kGlyphHeight;
  DrawTextUp(Image_, std::max(0, nameX), (Box_.Top + Box_.Bottom) / 2 + TextWidth(Y_.Name) / 2, Y_.Name, kInk);
}

double TPlotFrame::X(double v) const noexcept {
  // Not limited to the box: values beyond the axis give positions outside it. Low and High must
  // differ.
  return Box_.Left + (v - X_.Low) / (X_.High - X_.Low) * Box_.Width();
}

double TPlotFrame::Y(double v) const noexcept {
  return Box_.Bottom - (v - Y_.Low) / (Y_.High - Y_.Low) * Box_.Height();
}

int TPlotFrame::Column(double v) const noexcept { return FloorToInt(X(v)); }
int TPlotFrame::Row(double v) const noexcept { return FloorToInt(Y(v)); }

void TPlotFrame::Line(double x0, double y0, double x1, double y1, TColor colour) {
  // Liang and Barsky's clipping against the plot area's pixel centres' span.
  double px0 = X(x0), py0 = Y(y0), px1 = X(x1), py1 = Y(y1);
  const double lo[2] = {static_cast<double>(Box_.Left), static_cast<double>(Box_.Top)};
  // Just inside the exclusive edges, so that an end clipped there floors to the last column or row
  // of the box.
  const double hi[2] = {Box_.Right - 1e-9, Box_.Bottom - 1e-9};
  // The visible part of the line is the stretch t0 to t1 of its length, narrowed by each axis in
  // turn. From pixel 0 to 1000 across a box from 80 to 780, t0 is 0.08 and t1 about 0.78.
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {px1 - px0, py1 - py0};
  const double p[2] = {px0, py0};
  for (int axis = 0; axis < 2; ++axis) {
    // Parallel to these edges there is nothing to divide by: the line is either wholly outside or
    // not limited by this axis.
    if (d[axis] == 0.0) {
      if (p[axis] < lo[axis] || p[axis] > hi[axis]) return;
      continue;
    }
    double a = (lo[axis] - p[axis]) / d[axis], b = (hi[axis] - p[axis]) / d[axis];
    // A line running left or up meets the far edge first, so its limits come in reverse.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }
  if (!(t0 <= t1)) return;
  const int ax = FloorToInt(px0 + t0 * d[0]), ay = FloorToInt(py0 + t0 * d[1]);
  const int bx = FloorToInt(px0 + t1 * d[0]), by = FloorToInt(py0 + t1 * d[1]);
  Image_.PenColor = colour;
  Image_.MoveTo(ax, ay);
  Image_.LineTo(bx, by);
  // Marks the end itself, also when both ends fall in one pixel.
  Image_.SetPixel(bx, by, colour);
}

void TPlotFrame::VerticalLine(double x, TColor colour, bool dashed) {
  const int c = Column(x);
  if (c < Box_.Left || c >= Box_.Right) return;
  // Dashes are counted from the plot's top edge, so those of parallel lines stay level.
  for (int y = Box_.Top; y < Box_.Bottom; ++y)
    if (!dashed || (y - Box_.Top) % 7 < 4) Image_.SetPixel(c, y, colour);
}

void TPlotFrame::HorizontalLine(double y, TColor colour, bool dashed) {
  const int r = Row(y);
  if (r < Box_.Top || r >= Box_.Bottom) return;
  for (int x = Box_.Left; x < Box_.Right; ++x)
    if (!dashed || (x - Box_.Left) % 7 < 4) Image_.SetPixel(x, r, colour);
}
