#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "PixelCheck.h"
#include "plot/TBitmap.h"

namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr TColor kPen = clYellow;
constexpr TColor kBrush = clRed;
constexpr TColor kBack = clGray;

// A bitmap of the given size in the background colour, with our pen and brush.
TBitmap Canvas(int width, int height) {
  TBitmap bitmap(width, height);
  bitmap.BrushColor = kBack;
  bitmap.FillRect(0, 0, width, height);
  bitmap.PenColor = kPen;
  bitmap.BrushColor = kBrush;
  return bitmap;
}

// Sets one pixel of a reference picture if it lies inside.
struct TReference {
  int Width, Height;
  std::vector<TColor> Pixels;
  TReference(int width, int height) : Width(width), Height(height), Pixels(std::size_t(width) * height, kBack) {}
  void Set(std::int64_t x, std::int64_t y, TColor colour) {
    if (x >= 0 && x < Width && y >= 0 && y < Height) Pixels[std::size_t(y) * Width + std::size_t(x)] = colour;
  }
};

// The line rule written out plainly, one major-axis position of the bitmap
// at a time: step k = distance from the start along the major axis; minor
// offset round(k d / n) with halves toward the start, in exact wide integers.
std::vector<TColor> ReferenceLine(int width, int height, int x0, int y0, int x1, int y1) {
  TReference picture(width, height);
  const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady, d = xMajor ? ady : adx;
  const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t start = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  for (std::int64_t m = 0; m < (xMajor ? width : height); ++m) {
    const std::int64_t k = (m - start) * majorSign;
    if (k < 0 || k >= n) continue;
    __extension__ typedef __int128 TWide;
    const TWide q = (2 * TWide(k) * d + n - 1) / (2 * TWide(n));
    const std::int64_t minor = minorStart + minorSign * static_cast<std::int64_t>(q);
    if (xMajor)
      picture.Set(m, minor, kPen);
    else
      picture.Set(minor, m, kPen);
  }
  return picture.Pixels;
}

TEST(TBitmap, StartsBlackAndTreatsNegativeSizesAsEmpty) {
  TBitmap bitmap(3, 2);
  EXPECT_EQ(bitmap.Pixels(), std::vector<TColor>(6, clBlack));

  TBitmap empty(-4, 5);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_TRUE(empty.Pixels().empty());
  empty.FillRect(-10, -10, 10, 10);  // nothing to draw on, nothing breaks
  empty.MoveTo(-3, -3);
  empty.LineTo(3, 3);
  empty.Rectangle(0, 0, 3, 3);
  EXPECT_EQ(empty.PenX, 3);
}

TEST(TBitmap, FillRectCoversTheHalfOpenBoxClipped) {
  struct Case {
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {2, 1, 5, 4},                          // inside
      {0, 0, 9, 7},                          // exactly the bitmap
      {-3, -2, 2, 3},                        // over the top-left corner
      {7, 5, 20, 20},                        // over the bottom-right corner
      {kIntMin, kIntMin, kIntMax, kIntMax},  // the whole int range
      {4, 1, 4, 6},                          // no width
      {4, 3, 6, 3},                          // no height
      {6, 5, 2, 1},                          // reversed corners are empty, not swapped
      {9, 0, 12, 7},                         // right of the bitmap
      {-5, 0, 0, 7},                         // left of the bitmap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    TBitmap bitmap = Canvas(9, 7);
    bitmap.FillRect(c.left, c.top, c.right, c.bottom);
    TReference expected(9, 7);
    for (std::int64_t y = std::max<std::int64_t>(c.top, 0); y < c.bottom && y < 7; ++y)
      for (std::int64_t x = std::max<std::int64_t>(c.left, 0); x < c.right && x < 9; ++x) expected.Set(x, y, kBrush);
    EXPECT_EQ(bitmap.Pixels(), expected.Pixels);
  }
}

// Small lines worked out by hand: the end point is left out, ties of the
// minor coordinate go toward the start, the pen ends on the end point.
TEST(TBitmap, LineToDrawsTheHandWorkedPixels) {
  using TPoints = std::vector<std::pair<int, int>>;
  struct Case {
    int x0, y0, x1, y1;
    TPoints expected;  // row by row, left to right
  };
  const Case cases[] = {
      {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {4, 0, 0, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},  // k = 2 is a tie: stays on the start's row
      {4, 1, 0, 0, {{1, 0}, {2, 1}, {3, 1}, {4, 1}}},  // reversed: the tie again stays with the start
      {0, 2, 4, 1, {{3, 1}, {0, 2}, {1, 2}, {2, 2}}},  // mirrored: same pixels mirrored
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},  // steep
      {1, 4, 0, 0, {{0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},  // diagonal
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {2, 2, 2, 2, {}},  // zero length
      {-2, 1, 2, 1, {{0, 1}, {1, 1}}},
      {0, -2000000000, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
    TBitmap bitmap = Canvas(6, 5);
    bitmap.MoveTo(c.x0, c.y0);
    bitmap.LineTo(c.x1, c.y1);
    EXPECT_EQ(PixelsOf(bitmap, kPen), c.expected);
    EXPECT_EQ(bitmap.PenX, c.x1);
    EXPECT_EQ(bitmap.PenY, c.y1);
  }
}

// A line from two billion rows above: only the 50 visible rows are walked
// (stepping through all of them would take seconds), and all of them sit in
// the end point's column, since the line leans 10 pixels over 2e9 rows.
TEST(TBitmap, LineToFarAwayStartIsClippedDirectly) {
  TBitmap bitmap = Canvas(20, 60);
  bitmap.MoveTo(0, -2000000000);
  bitmap.LineTo(10, 50);
  std::vector<std::pair<int, int>> expected;
  for (int y = 0; y < 50; ++y) expected.emplace_back(10, y);
  EXPECT_EQ(PixelsOf(bitmap, kPen), expected);
}

// Against the plain rule for lines that cross, touch or miss the bitmap,
// from near and from anywhere in the int range; the near ones exercise
// every octant and the clipping at each edge.
TEST(TBitmap, LineToMatchesThePlainRuleEverywhere) {
  constexpr int kWidth = 17, kHeight = 13;
  constexpr int kLines = 40000;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> nearby(-10, 26);
  std::uniform_int_distribution<int> anywhere(kIntMin, kIntMax);
  std::uniform_int_distribution<int> pick(0, 3);

  struct Line {
    int x0, y0, x1, y1;
  };
  std::vector<Line> lines = {
      {kIntMin, kIntMin, kIntMax, kIntMax}, {kIntMax, kIntMax, kIntMin, kIntMin}, {kIntMin, kIntMax, kIntMax, kIntMin},
      {kIntMin, 5, kIntMax, 6},             {3, kIntMax, 4, kIntMin},             {kIntMin, -1, kIntMax, kHeight},
      {kIntMax, 0, kIntMin, 0},             {0, kIntMin, 0, kIntMax},
  };
  // Both ends near, one end anywhere (the line still reaches the bitmap
  // more often than not), or both anywhere.
  for (int i = 0; i < kLines; ++i) {
    const int kind = pick(random);
    auto end = [&](bool far) { return far ? anywhere(random) : nearby(random); };
    const int x0 = end(kind & 1), y0 = end(kind & 1), x1 = end(kind & 2), y1 = end(kind & 2);
    lines.push_back({x0, y0, x1, y1});
  }

  int drawn = 0;
  for (const Line& l : lines) {
    TBitmap bitmap = Canvas(kWidth, kHeight);
    bitmap.MoveTo(l.x0, l.y0);
    bitmap.LineTo(l.x1, l.y1);
    const std::vector<TColor> expected = ReferenceLine(kWidth, kHeight, l.x0, l.y0, l.x1, l.y1);
    drawn += expected != Canvas(kWidth, kHeight).Pixels();
    if (bitmap.Pixels() != expected) {
      ADD_FAILURE() << "line (" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")";
      break;
    }
  }
  EXPECT_GT(drawn, kLines / 4) << "too few lines reached the bitmap to test anything";
}

TEST(TBitmap, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  struct Case {
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {1, 1, 6, 5},                          // 5x4: border and a 3x2 inside
      {6, 5, 1, 1},                          // the same with corners swapped
      {6, 1, 1, 5},                          // one pair swapped
      {2, 3, 4, 1},                          // (x, y) to (x + 2, y - 2): a 2x2 block, all border
      {3, 2, 4, 5},                          // one column: all border
      {2, 2, 5, 5},                          // 3x3: one brush pixel
      {3, 3, 4, 4},                          // one pixel
      {3, 1, 3, 5},                          // no width: nothing
      {-2, -3, 4, 3},                        // over the top-left: the hidden border stays hidden
      {5, 4, 20, 30},                        // over the bottom-right
      {kIntMin, kIntMin, kIntMax, kIntMax},  // border far outside: all brush
      {kIntMax, 2, kIntMin, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    TBitmap bitmap = Canvas(8, 6);
    bitmap.Rectangle(c.left, c.top, c.right, c.bottom);
    const std::int64_t l = std::min(c.left, c.right), r = std::max(c.left, c.right);
    const std::int64_t t = std::min(c.top, c.bottom), b = std::max(c.top, c.bottom);
    TReference expected(8, 6);
    for (std::int64_t y = std::max<std::int64_t>(t, 0); y < b && y < 6; ++y)
      for (std::int64_t x = std::max<std::int64_t>(l, 0); x < r && x < 8; ++x)
        expected.Set(x, y, (x == l || x == r - 1 || y == t || y == b - 1) ? kPen : kBrush);
    EXPECT_EQ(bitmap.Pixels(), expected.Pixels);
  }
}

TEST(TBitmap, DrawCopiesTheOverlapOnly) {
  TBitmap source(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      source.BrushColor = TColor(10 * y + x + 1);
      source.FillRect(x, y, x + 1, y + 1);
    }
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{3, 4}, Case{7, 2}, Case{5, 3}, Case{0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    TBitmap target = Canvas(c.width, c.height);
    target.Draw(source);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(target.Pixel(x, y), (x < 5 && y < 3) ? source.Pixel(x, y) : kBack) << x << "," << y;
  }
}

}  // namespace
