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
  //
  // Steps: clear the bitmap; smooth, Smoothed[i] := ((data[i] - Smoothed[i])
  // / smoothing) + Smoothed[i]; map values to rows, y = Y0 - Round(v * K);
  // put point i at x = Round(i * Width / count); draw; copy onto the image.
  // Automatic scale: K := (Height / (Max - Min)) / 1.1 and
  // Y0 := Round((Max / (Max - Min)) * Height), with Max and Min found among
  // Smoothed[10 .. count-1] (-1e25 and +1e25 when there are none, which
  // gives a flat line at half height). When all of those are equal the
  // curve lies flat on the bottom row (K = 0, Y0 = Height - 1) instead of
  // dividing by zero. Given scale: K := scale, Y0 := Height.
  // Square style: point i >= 1 is the rectangle from (x, y) to
  // (x + d, Y0 - Round(v * K + d)), d = 2 automatic, 1 given; point 0 is
  // not drawn. Allocates nothing.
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
