#pragma once
// Pixel comparisons shared by the plot tests.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "plot/TBitmap.h"

// The (x, y) of every pixel of the given colour, row by row.
inline std::vector<std::pair<int, int>> PixelsOf(const TBitmap& bitmap, TColor colour) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) == colour) found.emplace_back(x, y);
  return found;
}

// Same size and same colours, naming the first pixel that differs.
inline ::testing::AssertionResult SamePixels(const TBitmap& actual, const TBitmap& expected) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
    return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << ", expected "
                                         << expected.Width() << "x" << expected.Height();
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      if (actual.Pixel(x, y) != expected.Pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                             << actual.Pixel(x, y) << ", expected " << expected.Pixel(x, y);
  return ::testing::AssertionSuccess();
}
