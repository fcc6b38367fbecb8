#pragma once
// A small raster layer: a block of 32-bit pixels with a pen and a brush.
//
// It stands in for a drawing canvas. The plot window and the run displays
// draw here, so every pixel they make can be checked without a display; the
// Qt window only shows these pixels unchanged.
//
// Raster rules. Coordinates are pixel indices, x to the right and y
// downwards; pixel (x, y) is the unit square with its top-left corner at
// (x, y). Any int is a valid coordinate: what falls outside the bitmap is
// clipped away and nothing is ever moved inside. No drawing call allocates.
//
// - FillRect(l, t, r, b) fills the half-open box [l, r) x [t, b). It is
//   empty when r <= l or b <= t; reversed corners are not swapped.
// - LineTo draws the pixels of a line from the pen position (x0, y0) to
//   (x1, y1), the end point excluded. The axis with the larger distance is
//   the major axis (x when both are equal); n is that distance, D the other
//   one. Pixel k = 0 .. n-1 steps k along the major axis and
//   round(k * D / n) along the minor axis, where a half rounds toward the
//   start point. The same rule in both minor directions keeps a line and its
//   mirror image made of mirrored pixels. A zero-length line draws nothing.
//   The arithmetic is exact integer arithmetic wide enough for any pair of
//   int end points, and only the pixels inside the bitmap are visited: a
//   line from two billion pixels away costs no more than one across the
//   bitmap.
// - Rectangle(l, t, r, b) sorts its corners so that l <= r and t <= b, then
//   takes the half-open box [l, r) x [t, b): its border pixels (first and
//   last row, first and last column) are drawn with the pen and the pixels
//   inside them filled with the brush. A box one or two pixels wide is all
//   border; an empty box (l = r or t = b) draws nothing.
// - Draw(source) copies source onto this bitmap with source's (0, 0) at
//   this bitmap's (0, 0), over the area both have.

#include <cstdint>
#include <vector>

using TColor = std::uint32_t;  // $00BBGGRR: red in the low byte, blue in the third

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;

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
  // Sets one pixel to colour; nothing outside the bitmap. Pen and brush stay.
  void SetPixel(int x, int y, TColor colour) noexcept {
    if (x >= 0 && y >= 0 && x < Width_ && y < Height_) Pixels_[static_cast<std::size_t>(y) * Width_ + x] = colour;
  }

 private:
  // Paints [left, right) x [top, bottom), clipped, with colour. 64-bit
  // bounds so that callers may step one past any int.
  void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, TColor colour);

  int Width_;                   // pixels per row, >= 0
  int Height_;                  // rows, >= 0
  std::vector<TColor> Pixels_;  // Width_ * Height_ colours, row-major
};
