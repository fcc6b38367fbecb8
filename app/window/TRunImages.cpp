#include "TRunImages.h"

#include "AwaitJob.h"

TRunImages::TRunImages(TImageView* spectrum, TImageView* vector)
    : SpecView_(spectrum), VecView_(vector), Spec_(400, 200), Vec_(200, 200) {}

void TRunImages::Show() {
  SpecView_->ShowBitmap(Spec_);
  VecView_->ShowBitmap(Vec_);
}

void TRunImages::ShowDuringRun() {
  SpecView_->CopyBitmap(Spec_);
  VecView_->CopyBitmap(Vec_);
  if (!FrameClock_.isValid() || FrameClock_.elapsed() >= FramePeriod.count()) {
    SpecView_->update();
    VecView_->update();
    FrameClock_.start();
  }
}
