#pragma once
// Labels in the pictures: UTF-8 text in a fixed font of 6 x 13 pixels
// (FontGlyphs.h), so a picture's every pixel is the same on every machine
// and needs no font file at run time. It holds printable ASCII, the Russian
// alphabet and a few signs (degree, plus-minus, micro, times, en dash,
// minus, almost equal); any other character shows as '?'.

#include <string_view>

#include "plot/TBitmap.h"

// Width of the text in pixels: 6 per character.
int TextWidth(std::string_view utf8) noexcept;
// Draws the text with its cell's top-left corner at (x, y), left to right;
// bold repeats each glyph one pixel to the right. Only the glyphs' pixels
// are painted; clipped to the bitmap.
void DrawText(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour, bool bold = false) noexcept;
// The same turned a quarter counter-clockwise (read bottom to top), the
// first character's cell at the bottom with its left edge at y and its top
// at x.
void DrawTextUp(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour) noexcept;

// Anchors for a line of text about a point.
enum class TAlign { Left, Centre, Right };
// Draws the text with its middle row at y and its left edge, centre or
// right edge at x.
void DrawLabel(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour, TAlign align) noexcept;
