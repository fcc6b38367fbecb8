/*
 * Keeps a private copy of the pixels, which CopyBitmap writes and paintEvent draws from, so a
 * repaint never reads the caller's bitmap. Wheel and double-click events go to the callbacks when
 * these are set.
 */
#include "TImageView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>

TImageView::TImageView(int width, int height, QWidget* parent)
    : QWidget(parent), Image_(width, height, QImage::Format_RGB32) {
  Image_.fill(ToRgb32(clBlack));
  setFixedSize(width, height);
  // Every pixel is painted from the image: no background to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::CopyBitmap(const TBitmap& bitmap) {
  const int width = std::min(bitmap.Width(), Image_.width());
  // A bitmap smaller than the control leaves the earlier pixels to its right and below.
  const int height = std::min(bitmap.Height(), Image_.height());
  const TColor* source = bitmap.Pixels().data();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(Image_.scanLine(y));
    // Rows are stepped by the bitmap's full width, not the clipped one.
    const TColor* from = source + static_cast<std::size_t>(y) * bitmap.Width();
    for (int x = 0; x < width; ++x) row[x] = ToRgb32(from[x]);
  }
}

void TImageView::ShowBitmap(const TBitmap& bitmap) {
  CopyBitmap(bitmap);
  update();
}

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), Image_, event->rect());
}

void TImageView::wheelEvent(QWheelEvent* event) {
  // Division truncates toward zero: 120 gives 1, -240 gives -2, and 60 gives 0, which goes to the
  // parent.
  const int notches = event->angleDelta().y() / 120;
  if (!OnWheel || notches == 0) {
    event->ignore();
    return;
  }
  OnWheel(notches, static_cast<int>(event->position().x()));
  event->accept();
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!OnDoubleClick) {
    event->ignore();
    return;
  }
  OnDoubleClick();
  event->accept();
}
