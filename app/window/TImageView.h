#pragma once
// An image control: shows a TBitmap's pixels one for one, at its top left
// corner. The bitmap belongs to the caller and is copied only when the
// caller asks, so drawing into it costs nothing on the screen until then.

#include <QImage>
#include <QWidget>
#include <functional>

#include "plot/TBitmap.h"

// $00BBGGRR (the raster layer) to 0xffRRGGBB (QImage::Format_RGB32).
constexpr QRgb ToRgb32(TColor colour) noexcept {
  return 0xff000000u | ((colour & 0xffu) << 16) | (colour & 0xff00u) | ((colour >> 16) & 0xffu);
}

class TImageView : public QWidget {
 public:
  // A control of width x height pixels, black until the first ShowBitmap.
  TImageView(int width, int height, QWidget* parent);

  // Copies the bitmap's pixels (clipped to the control); the screen shows
  // them at the next repaint.
  void CopyBitmap(const TBitmap& bitmap);
  // CopyBitmap, then schedules a repaint.
  void ShowBitmap(const TBitmap& bitmap);
  // What the control shows, pixel for pixel.
  const QImage& Image() const noexcept { return Image_; }

  // Wheel notches (positive: away from the user) at pixel column x, and a
  // double click; a control without them passes both to its parent.
  std::function<void(int notches, int x)> OnWheel;
  std::function<void()> OnDoubleClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage Image_;  // Format_RGB32, the control's size
};
