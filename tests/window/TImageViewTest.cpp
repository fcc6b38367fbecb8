/*
 * Checks that colours become opaque 32-bit pixels and that a bitmap shows unscaled and unshifted
 * in the view.
 */
#include "TImageView.h"

#include <gtest/gtest.h>

TEST(TImageView, ConvertsColoursToRgb32) {
  struct Case {
    TColor In;
    QRgb Out;
  };
  // The last row has three different bytes, so swapped channels show: low byte 0x56 is red and
  // lands on top.
  const Case cases[] = {
      {clBlack, 0xff000000u}, {clRed, 0xffff0000u}, {clYellow, 0xffffff00u},
      {clGray, 0xff808080u},  {0x00123456u, 0xff563412u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(ToRgb32(c.In), c.Out);
  }
}

TEST(TImageView, ShowsEachPixelInPlace) {
  TImageView view(4, 3, nullptr);
  TBitmap bitmap(4, 3);
  bitmap.BrushColor = clYellow;
  // Right and bottom are exclusive.
  bitmap.FillRect(3, 1, 4, 2);  // the single pixel (3, 1)
  view.ShowBitmap(bitmap);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(view.Image().pixel(x, y), (x == 3 && y == 1) ? ToRgb32(clYellow) : ToRgb32(clBlack));
    }
}
