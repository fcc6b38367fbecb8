#include "TBitmap.h"

#include <algorithm>
#include <cstddef>

namespace {

// Exact products of two coordinate distances (each below 2^32) times small
// factors need up to 66 bits.
__extension__ typedef __int128 TWide;

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::min(std::max(value, low), high);
}

}  // namespace

TBitmap::TBitmap(int width, int height)
    : Width_(std::max(width, 0)),
      Height_(std::max(height, 0)),
      Pixels_(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_), clBlack) {}

void TBitmap::Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, TColor colour) {
  left = Clamp(left, 0, Width_);
  right = Clamp(right, 0, Width_);
  top = Clamp(top, 0, Height_);
  bottom = Clamp(bottom, 0, Height_);
  if (right <= left || bottom <= top) return;
  for (std::int64_t y = top; y < bottom; ++y) {
    auto row = Pixels_.begin() + static_cast<std::ptrdiff_t>(y * Width_);
    std::fill(row + left, row + right, colour);
  }
}

void TBitmap::FillRect(int left, int top, int right, int bottom) { Fill(left, top, right, bottom, BrushColor); }

void TBitmap::MoveTo(int x, int y) {
  PenX = x;
  PenY = y;
}

void TBitmap::LineTo(int x, int y) {
  const std::int64_t x0 = PenX;
  const std::int64_t y0 = PenY;
  PenX = x;
  PenY = y;
  const std::int64_t dx = x - x0;
  const std::int64_t dy = y - y0;
  if ((dx == 0 && dy == 0) || Width_ == 0 || Height_ == 0) return;

  // Work in (major, minor) coordinates; every x/y difference is folded into
  // the start, the signs and the two pixel strides.
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t major0 = xMajor ? x0 : y0;
  const std::int64_t minor0 = xMajor ? y0 : x0;
  const std::int64_t majorSize = xMajor ? Width_ : Height_;
  const std::int64_t minorSize = xMajor ? Height_ : Width_;
  const std::int64_t majorDelta = xMajor ? dx : dy;
  const std::int64_t minorDelta = xMajor ? dy : dx;
  const std::int64_t n = majorDelta < 0 ? -majorDelta : majorDelta;  // pixels drawn if nothing is clipped, >= 1
  const std::int64_t d = minorDelta < 0 ? -minorDelta : minorDelta;  // minor distance, 0 .. n
  const bool majorUp = majorDelta > 0;
  const bool minorUp = minorDelta >= 0;

  // Steps k whose major coordinate lies inside: major0 +- k in [0, majorSize).
  std::int64_t kLow = majorUp ? -major0 : major0 - (majorSize - 1);
  std::int64_t kHigh = majorUp ? majorSize - 1 - major0 : major0;
  kLow = std::max<std::int64_t>(kLow, 0);
  kHigh = std::min(kHigh, n - 1);
  if (kLow > kHigh) return;

  // Minor offsets q (0 .. d) that lie inside: minor0 +- q in [0, minorSize).
  std::int64_t qLow = minorUp ? -minor0 : minor0 - (minorSize - 1);
  std::int64_t qHigh = minorUp ? minorSize - 1 - minor0 : minor0;
  qLow = std::max<std::int64_t>(qLow, 0);
  qHigh = std::min(qHigh, d);
  if (qLow > qHigh) return;

  // q(k) = floor((2kd + n - 1) / 2n) is round(k d / n) with halves toward
  // the start. It never decreases with k, so the steps with q inside form
  // one run, whose ends follow from inverting that formula.
  const TWide twoN = 2 * static_cast<TWide>(n);
  const TWide twoD = 2 * static_cast<TWide>(d);
  if (d > 0) {
    if (qLow > 0) {
      // first k with 2kd + n - 1 >= 2n qLow
      const TWide first = (twoN * qLow - n + 1 + twoD - 1) / twoD;
      if (first > kHigh) return;
      kLow = std::max(kLow, static_cast<std::int64_t>(first));
    }
    if (qHigh < d) {
      // last k with 2kd <= 2n qHigh + n
      const TWide last = (twoN * qHigh + n) / twoD;
      if (last < kLow) return;
      kHigh = std::min(kHigh, static_cast<std::int64_t>(last));
    }
    if (kLow > kHigh) return;
  }

  // Walk the visible run with the usual error term: the remainder of
  // 2kd + n - 1 over 2n, which stays below 2n < 2^34.
  const TWide numerator = twoD * kLow + n - 1;
  const std::int64_t q = static_cast<std::int64_t>(numerator / twoN);
  std::int64_t remainder = static_cast<std::int64_t>(numerator % twoN);
  const std::int64_t twoNNarrow = 2 * n;
  const std::int64_t twoDNarrow = 2 * d;

  const std::int64_t major = majorUp ? major0 + kLow : major0 - kLow;
  const std::int64_t minor = minorUp ? minor0 + q : minor0 - q;
  const std::int64_t width = Width_;
  std::int64_t index = xMajor ? minor * width + major : major * width + minor;
  const std::int64_t majorStride = (majorUp ? 1 : -1) * (xMajor ? 1 : width);
  const std::int64_t minorStride = (minorUp ? 1 : -1) * (xMajor ? width : 1);
  for (std::int64_t k = kLow;; ++k) {
    Pixels_[static_cast<std::size_t>(index)] = PenColor;
    if (k == kHigh) break;
    index += majorStride;
    remainder += twoDNarrow;
    if (remainder >= twoNNarrow) {
      remainder -= twoNNarrow;
      index += minorStride;
    }
  }
}

void TBitmap::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (left == right || top == bottom) return;
  const std::int64_t l = left, t = top, r = right, b = bottom;
  Fill(l + 1, t + 1, r - 1, b - 1, BrushColor);
  Fill(l, t, r, t + 1, PenColor);          // top row
  Fill(l, b - 1, r, b, PenColor);          // bottom row
  Fill(l, t + 1, l + 1, b - 1, PenColor);  // left column between them
  Fill(r - 1, t + 1, r, b - 1, PenColor);  // right column between them
}

void TBitmap::Draw(const TBitmap& source) {
  if (&source == this) return;
  const int width = std::min(Width_, source.Width_);
  const int height = std::min(Height_, source.Height_);
  for (int y = 0; y < height; ++y) {
    const auto from = source.Pixels_.begin() + static_cast<std::ptrdiff_t>(y) * source.Width_;
    std::copy(from, from + width, Pixels_.begin() + static_cast<std::ptrdiff_t>(y) * Width_);
  }
}
