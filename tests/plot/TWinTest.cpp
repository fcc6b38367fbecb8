#include <gtest/gtest.h>

#include <cfenv>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "PixelCheck.h"
#include "plot/uWinProc.h"

// Counts every allocation of this test program, to show that drawing makes none.
namespace {
std::size_t Allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++Allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Kept out of line: inlined into the library's callers, free() on memory
// from operator new draws a false mismatch warning.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr TColor kPen = clYellow;
constexpr TColor kBack = clBlack;
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// A picture drawn directly with the raster layer, to hold a plot against.
TBitmap Expected(int width, int height) {
  TBitmap bitmap(width, height);
  bitmap.BrushColor = kBack;
  bitmap.FillRect(0, 0, width, height);
  bitmap.PenColor = kPen;
  return bitmap;
}

// The spectrum image's size, and the curve of the worked example: all 0 but
// the last of 12 values, 11.
constexpr int kWidth = 400, kHeight = 200;
std::vector<double> WorkedExample() {
  std::vector<double> data(12, 0.0);
  data[11] = 11.0;
  return data;
}
// Its points: x = Round(i * 400 / 12); Max 11, Min 0, so K = 200 / 11 / 1.1,
// Y0 = 200 and the last point lies on row 200 - Round(181.8...) = 18.
constexpr int kExampleX[12] = {0, 33, 67, 100, 133, 167, 200, 233, 267, 300, 333, 367};

TEST(TWin, NewPlotPaintsTheImageWithTheBackground) {
  TBitmap image(30, 20);
  image.BrushColor = clRed;
  image.FillRect(0, 0, 30, 20);
  TWin plot(image, kPen, clGray);
  EXPECT_EQ(plot.Width(), 30);
  EXPECT_EQ(plot.Height(), 20);
  EXPECT_EQ(image.Pixels(), std::vector<TColor>(600, clGray));
  EXPECT_EQ(plot.Smoothed()[0], 0.0);
  EXPECT_EQ(plot.Smoothed()[16383], 0.0);
}

TEST(TWin, WorkedExampleDrawsTheDocumentedLine) {
  TBitmap image(kWidth, kHeight);
  TWin plot(image, kPen, kBack);
  const std::vector<double> data = WorkedExample();
  std::feclearexcept(FE_ALL_EXCEPT);
  plot.Draw(data.data(), 12, 0.0, 1, 0);
  EXPECT_EQ(std::fetestexcept(kFaults), 0);

  TBitmap expected = Expected(kWidth, kHeight);
  expected.MoveTo(0, 200);
  for (int i = 1; i < 11; ++i) expected.LineTo(kExampleX[i], 200);
  expected.LineTo(367, 18);
  EXPECT_TRUE(SamePixels(image, expected));
  EXPECT_TRUE(SamePixels(plot.Bitmap(), expected));
  // What is visible: the rise from row 199 at x 333 to row 19 at x 367.
  const auto lit = PixelsOf(image, kPen);
  ASSERT_EQ(lit.size(), 181u);
  EXPECT_EQ(lit.front(), std::make_pair(367, 19));
  EXPECT_EQ(lit.back(), std::make_pair(333, 199));
}

TEST(TWin, SquareStyleAutomaticDrawsTwoPixelSquaresFromPointOne) {
  TBitmap image(kWidth, kHeight);
  TWin plot(image, kPen, kBack);
  const std::vector<double> data = WorkedExample();
  plot.Draw(data.data(), 12, 0.0, 1, 1);

  TBitmap expected = Expected(kWidth, kHeight);
  for (int i = 1; i < 11; ++i) expected.Rectangle(kExampleX[i], 200, kExampleX[i] + 2, 198);
  expected.Rectangle(367, 18, 369, 16);
  EXPECT_TRUE(SamePixels(image, expected));
  EXPECT_EQ(PixelsOf(image, kPen).size(), 11u * 4u);  // point 0 is not drawn
}

// A given scale puts 0 on row Height and counts Scale pixels per unit.
TEST(TWin, GivenScaleStartsTheLineAtHeightMinusValueTimesScale) {
  struct Case {
    double scale;
    int row;
  };
  for (const Case c : {Case{1.0, 120 - 50}, Case{2.0, 120 - 100}, Case{-1.0, 120 + 50}}) {
    SCOPED_TRACE(c.scale);
    TBitmap image(120, 120);
    TWin plot(image, kPen, kBack);
    const double data[2] = {50.0, 50.0};
    plot.Draw(data, 2, c.scale, 1, 0);
    TBitmap expected = Expected(120, 120);
    expected.MoveTo(0, c.row);
    expected.LineTo(60, c.row);
    EXPECT_TRUE(SamePixels(image, expected));
  }
}

// With a given scale the square's side is 1, and its far corner is rounded
// from Smoothed * K + 1: for 0.5 the near corner is row 30 (0.5 rounds to 0)
// but the far one row 28 (1.5 rounds to 2).
TEST(TWin, SquareStyleGivenScaleRoundsTheFarCornerOnItsOwn) {
  TBitmap image(30, 30);
  TWin plot(image, kPen, kBack);
  const double data[3] = {0.0, 0.5, 7.0};
  plot.Draw(data, 3, 1.0, 1, 1);
  TBitmap expected = Expected(30, 30);
  expected.Rectangle(10, 30, 11, 28);
  expected.Rectangle(20, 23, 21, 22);
  EXPECT_TRUE(SamePixels(image, expected));
  EXPECT_EQ(PixelsOf(image, kPen), (std::vector<std::pair<int, int>>{{20, 22}, {10, 28}, {10, 29}}));
}

TEST(TWin, SmoothingAveragesAgainstThePreviousDraw) {
  TBitmap image(10, 10);
  TWin plot(image, kPen, kBack);
  const double value = 8.0;
  for (const double expected : {2.0, 3.5, 4.625, 5.46875}) {
    plot.Draw(&value, 1, 0.0, 4, 0);
    EXPECT_EQ(plot.Smoothed()[0], expected);  // exact: every step is a short binary fraction
  }
  plot.Draw(&value, 1, 0.0, 1, 0);
  EXPECT_EQ(plot.Smoothed()[0], 8.0);  // smoothing 1 copies
}

TEST(TWin, CountOneClearsAndCopiesWithoutACurve) {
  TBitmap image(40, 30);
  TWin plot(image, kPen, kBack);
  image.BrushColor = clRed;
  image.FillRect(0, 0, 40, 30);
  const double value = 15.0;
  plot.Draw(&value, 1, 1.0, 1, 0);
  EXPECT_EQ(image.Pixels(), std::vector<TColor>(40 * 30, kBack));
  EXPECT_EQ(plot.Smoothed()[0], 15.0);
}

// Values the search leaves out may map far off the bitmap: 1e300 lies
// above it (only after saturation does its row fit an int), -1e7 some 165
// million rows below it. Nothing is moved inside: each jump between them
// crosses the whole height in one column (the crossings are well clear of a
// rounding tie), and the documented rise of the worked example is still
// drawn.
TEST(TWin, FarPointsAreClippedNotMovedInside) {
  TBitmap image(kWidth, kHeight);
  TWin plot(image, kPen, kBack);
  std::vector<double> data = WorkedExample();
  for (int i = 0; i < 10; ++i) data[i] = (i % 2 == 0) ? 1e300 : -1e7;
  std::feclearexcept(FE_ALL_EXCEPT);
  plot.Draw(data.data(), 12, 0.0, 1, 0);
  EXPECT_EQ(std::fetestexcept(kFaults), 0);

  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    int column = -1;
    for (int x = kExampleX[i]; x <= kExampleX[i + 1]; ++x)
      if (image.Pixel(x, 0) == kPen) {
        EXPECT_EQ(column, -1) << "two crossings";
        column = x;
      }
    ASSERT_NE(column, -1);
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(image.Pixel(column, y), kPen) << "row " << y;
  }
  for (int y = 0; y < kHeight; ++y) {
    int lit = 0;
    for (int x = 0; x < kWidth; ++x) lit += image.Pixel(x, y) == kPen;
    EXPECT_EQ(lit, y < 19 ? 9 : 10) << "row " << y;
  }
}

// Curves with no height to scale: all searched values equal (silence gives
// an all-zero spectrum) lie on the bottom row; with nothing searched
// (count <= 10) the curve lies at half height. Neither raises a fault.
TEST(TWin, FlatCurvesNeedNoDivisionByZero) {
  struct Case {
    int count;
    double value;
    int row;
    int lastX;  // Round((count - 1) * 400 / count), the excluded end
  };
  const Case cases[] = {
      {512, 0.0, kHeight - 1, 399},
      {512, 5.0, kHeight - 1, 399},
      {11, -3.0, kHeight - 1, 364},
      {5, 3.0, kHeight / 2, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " x " << c.value);
    TBitmap image(kWidth, kHeight);
    TWin plot(image, kPen, kBack);
    const std::vector<double> data(static_cast<std::size_t>(c.count), c.value);
    std::feclearexcept(FE_ALL_EXCEPT);
    plot.Draw(data.data(), c.count, 0.0, 1, 0);
    EXPECT_EQ(std::fetestexcept(kFaults), 0);
    TBitmap expected = Expected(kWidth, kHeight);
    expected.MoveTo(0, c.row);
    expected.LineTo(c.lastX, c.row);
    EXPECT_TRUE(SamePixels(image, expected));
  }
}

TEST(TWin, DrawAllocatesNothing) {
  TBitmap image(kWidth, kHeight);
  TWin plot(image, kPen, kBack);
  std::vector<double> data(1024, 1.0);
  data[100] = 40.0;
  const std::size_t before = Allocations;
  plot.Draw(data.data(), 512, 0.0, 1, 0);
  plot.Draw(data.data(), 512, 2.0, 3, 1);
  EXPECT_EQ(Allocations, before);
}

}  // namespace
