/*
 * Draws UTF-8 text by painting the lit pixels of fixed-size glyphs. NextCode decodes one character
 * at a time, GlyphOf finds its glyph, and ForEachPixel hands each lit pixel to a callback that
 * decides where it goes, so upright and turned text share one layout. TextWidth steps with the
 * same decoder, so measured and drawn text agree on the number of cells even for malformed input.
 */
#include "Text.h"

#include <algorithm>

#include "FontGlyphs.h"

namespace {

// The next code point of a UTF-8 string from `at`, which moves past it; a
// byte that starts no valid sequence stands for itself as an unknown.
char32_t NextCode(std::string_view s, std::size_t& at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  // Covers a stray continuation byte and a sequence cut off by the end of the string. Only one
  // byte is consumed, so decoding resumes at the next one and the loops over the text always
  // advance.
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) {
    ++at;
    return U'?';
  }
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For D0 96
  // that is 0x10, and the loop makes it 0x10 << 6 | 0x16 = 0x416.
  char32_t code = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) {
      ++at;
      return U'?';
    }
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return code;
}

// The binary search needs kFontGlyphs sorted by Code, and the fallback needs '?' to be in the
// table, as its result is not checked.
const TFontGlyph& GlyphOf(char32_t code) noexcept {
  const auto less = [](const TFontGlyph& g, char32_t c) { return g.Code < c; };
  auto it = std::lower_bound(kFontGlyphs.begin(), kFontGlyphs.end(), code, less);
  if (it == kFontGlyphs.end() || it->Code != code) it = std::lower_bound(kFontGlyphs.begin(), kFontGlyphs.end(), U'?', less);
  return *it;
}

// Calls put(column, row) for every lit pixel of the text's glyphs, the
// text laid out from (0, 0) to the right.
template <class TPut>
void ForEachPixel(std::string_view utf8, TPut put) {
  int left = 0;
  for (std::size_t at = 0; at < utf8.size(); left += kGlyphWidth) {
    const TFontGlyph& glyph = GlyphOf(NextCode(utf8, at));
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (glyph.Rows[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - col) & 1) put(left + col, row);
  }
}

}  // namespace

int TextWidth(std::string_view utf8) noexcept {
  int count = 0;
  for (std::size_t at = 0; at < utf8.size(); ++count) NextCode(utf8, at);
  return count * kGlyphWidth;
}

void DrawText(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour, bool bold) noexcept {
  ForEachPixel(utf8, [&](int col, int row) {
    bitmap.SetPixel(x + col, y + row, colour);
    if (bold) bitmap.SetPixel(x + col + 1, y + row, colour);
  });
}

void DrawTextUp(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour) noexcept {
  // A step right in the text becomes a step up in the picture, and a step down becomes a step
  // right.
  ForEachPixel(utf8, [&](int col, int row) { bitmap.SetPixel(x + row, y - col, colour); });
}

void DrawLabel(TBitmap& bitmap, int x, int y, std::string_view utf8, TColor colour, TAlign align) noexcept {
  const int width = TextWidth(utf8);
  const int left = align == TAlign::Left ? x : align == TAlign::Centre ? x - width / 2 : x - width;
  // With 13 rows the cell covers y - 6 to y + 6, so y is exactly the middle row.
  DrawText(bitmap, left, y - kGlyphHeight / 2, utf8, colour);
}
