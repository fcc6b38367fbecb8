#pragma once
// A picture in a window of its own (the eye diagram of the last run): the
// bitmap shown one for one.

#include <QWidget>

#include "TImageView.h"
#include "plot/TBitmap.h"

class TPictureWindow : public QWidget {
 public:
  TPictureWindow(const QString& title, int width, int height, QWidget* parent);
  void Show(const TBitmap& picture);
  const TImageView& Picture() const noexcept { return *Picture_; }

 private:
  TImageView* Picture_;
};
