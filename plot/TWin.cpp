#include "TWin.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "Rounding.h"

namespace {

// Narrows a row or column computed in 64 bits to the int the raster layer
// takes. Only points already billions of pixels off the bitmap are moved,
// and they stay off it.
int Saturate(std::int64_t value) {
  constexpr std::int64_t kLowest = std::numeric_limits<int>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<int>::max();
  if (value < kLowest) return static_cast<int>(kLowest);
  if (value > kHighest) return static_cast<int>(kHighest);
  return static_cast<int>(value);
}

// The row of a scaled value: y0 - Round(scaled), without overflow.
int Row(int y0, double scaled) { return Saturate(static_cast<std::int64_t>(y0) - RoundToInt(scaled)); }

}  // namespace

TWin::TWin(TBitmap& image, TColor penColor, TColor backColor)
    : Height_(image.Height()), Width_(image.Width()), Image_(image), Bitmap_(Width_, Height_) {
  Bitmap_.BrushColor = backColor;
  Bitmap_.PenColor = penColor;
  Bitmap_.FillRect(0, 0, Width_, Height_);
  Image_.Draw(Bitmap_);
}

void TWin::Draw(const double* data, int count, double scale, int smoothing, int style) {
  assert(count >= 1 && count <= static_cast<int>(Smoothed_.size()) && smoothing >= 1);

  Bitmap_.FillRect(0, 0, Width_, Height_);

  const double divisor = smoothing;
  for (int i = 0; i < count; ++i) Smoothed_[i] = ((data[i] - Smoothed_[i]) / divisor) + Smoothed_[i];

  double k;  // pixels per unit of value, upwards
  int y0;    // row of the value 0
  int d;     // side of a square in the square style, pixels
  if (scale == 0.0) {
    // The first ten values are drawn but left out of the range.
    double max = -1e25;
    double min = 1e25;
    for (int i = 10; i < count; ++i) {
      if (Smoothed_[i] > max) max = Smoothed_[i];
      if (Smoothed_[i] < min) min = Smoothed_[i];
    }
    if (max == min) {
      // All searched values equal (digital silence gives an all-zero
      // spectrum): the range has no height to divide by. Draw the curve flat
      // on the bottom row, where a zero spectrum is expected, rather than
      // raising a division by zero that would end the whole run.
      k = 0.0;
      y0 = Height_ - 1;
    } else {
      const double span = max - min;
      k = (Height_ / span) / 1.1;
      y0 = RoundToInt((max / span) * Height_);
    }
    d = 2;
  } else {
    k = scale;
    y0 = Height_;
    d = 1;
  }

  const double xStep = static_cast<double>(Width_) / count;
  Bitmap_.MoveTo(0, Row(y0, Smoothed_[0] * k));
  for (int i = 1; i < count; ++i) {
    const int x = RoundToInt(i * xStep);
    const int y = Row(y0, Smoothed_[i] * k);
    if (style == 0) {
      Bitmap_.LineTo(x, y);
    } else {
      Bitmap_.Rectangle(x, y, Saturate(static_cast<std::int64_t>(x) + d), Row(y0, Smoothed_[i] * k + d));
    }
  }

  Image_.Draw(Bitmap_);
}
