#pragma once
// A plot window: draws a smoothed, scaled curve of values into an image
// through an off-screen bitmap of the same size, then copies the bitmap onto
// the image. The image belongs to the caller.

#include <array>

#include "TBitmap.h"

class TWin {
 public:
  // Reads the image's size, makes the off-screen bitmap with brush backColor
  // and pen penColor, fills it and copies it onto the image.
  TWin(TBitmap& image, TColor penColor, TColor backColor);

  // Draws the first count values of data. scale: pixels per unit, 0 for
  // automatic; smoothing: divisor of the exponential average, 1 for none;
  // style: 0 connected line, anything else small squares.
  // Caller's limits: 1 <= count <= 16384, count <= length of data, smoothing >= 1.
  void Draw(const double* data, int count, double scale, int smoothing, int style);

  int Height() const noexcept { return Height_; }
  int Width() const noexcept { return Width_; }
  const TBitmap& Bitmap() const noexcept { return Bitmap_; }
  const std::array<double, 16384>& Smoothed() const noexcept { return Smoothed_; }

 private:
  int Height_;                        // image height, pixels, read once
  int Width_;                         // image width, pixels, read once
  TBitmap& Image_;                    // the caller's image
  TBitmap Bitmap_;                    // off-screen picture, Width_ x Height_
  std::array<double, 16384> Smoothed_{};  // smoothed curve, kept between draws
};
