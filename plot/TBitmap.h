#pragma once
// A small raster layer: a block of 32-bit pixels with a pen and a brush.
//
// It stands in for a drawing canvas. The plot window and the run displays
// draw here, so every pixel they make can be checked without a display; the
// Qt window only shows these pixels unchanged.

#include <cstdint>
#include <vector>

using TColor = std::uint32_t;  // $00BBGGRR: red in the low byte, blue in the third

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clGray = 0x808080;

class TBitmap {
 public:
  // A bitmap of width x height pixels, all clBlack; sizes below 0 count as 0.
  TBitmap(int width, int height);

  int Width() const noexcept { return Width_; }
  int Height() const noexcept { return Height_; }
  // Row-major pixels, Width() per row, top row first.
  const std::vector<TColor>& Pixels() const noexcept { return Pixels_; }
  // The colour at (x, y); the point must lie inside.
  TColor Pixel(int x, int y) const noexcept { return Pixels_[static_cast<std::size_t>(y) * Width_ + x]; }

  TColor PenColor = clBlack;    // colour of lines and rectangle outlines
  TColor BrushColor = clBlack;  // colour of fills
  int PenX = 0, PenY = 0;       // the pen position, moved by MoveTo and LineTo

  // Fills [left, right) x [top, bottom) with the brush; clipped.
  void FillRect(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  // Draws from the pen position to (x, y) with the pen, the end point
  // excluded, clipped; the pen then stands at (x, y). Only the visible part
  // is walked, so far-away end points cost nothing.
  void LineTo(int x, int y);
  // Outline with the pen, inside filled with the brush, corners in any order;
  // right and bottom edges excluded; clipped.
  void Rectangle(int left, int top, int right, int bottom);
  // Copies the whole of source onto this bitmap at (0, 0), clipped.
  void Draw(const TBitmap& source);

 private:
  int Width_;
  int Height_;
  std::vector<TColor> Pixels_;
};
