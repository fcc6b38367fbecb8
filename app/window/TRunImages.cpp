/*
 * Hands two bitmaps to their image views, either at once or, during a run, with repaints limited
 * by a frame clock.
 */
#include "TRunImages.h"

#include "AwaitJob.h"

TRunImages::TRunImages(TImageView* spectrum, TImageView* vector)
    : SpectrumView_(spectrum), VectorView_(vector), Spectrum_(400, 200), Vector_(200, 200) {}

void TRunImages::Show() {
  SpectrumView_->ShowBitmap(Spectrum_);
  VectorView_->ShowBitmap(Vector_);
}

void TRunImages::ShowDuringRun() {
  SpectrumView_->CopyBitmap(Spectrum_);
  VectorView_->CopyBitmap(Vector_);
  // The clock restarts only on a repaint, so blocks in between count towards the next frame.
  if (!FrameClock_.isValid() || FrameClock_.elapsed() >= FramePeriod.count()) {
    SpectrumView_->update();
    VectorView_->update();
    FrameClock_.start();
  }
}
