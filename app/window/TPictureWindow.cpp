/*
 * Builds a top-level window with one image view and no margins; showing a picture fills the view
 * first, then shows and raises the window.
 */
#include "TPictureWindow.h"

#include <QVBoxLayout>

TPictureWindow::TPictureWindow(const QString& title, int width, int height, QWidget* parent)
    : QWidget(parent, Qt::Window), Picture_(new TImageView(width, height, this)) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Picture_);
}

void TPictureWindow::Show(const TBitmap& picture) {
  Picture_->ShowBitmap(picture);
  show();
  raise();
}
