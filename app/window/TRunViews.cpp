/*
 * Passes the last run to a spectrogram window and an eye diagram window. The spectrogram window
 * holds the samples and so decides whether there is a run; the eye picture is drawn from Seen_.
 */
#include "TRunViews.h"

#include "pictures/EyePicture.h"

TRunViews::TRunViews(QWidget* owner)
    : Spectrogram_(new TSpectrogramWindow(owner)),
      Eye_(new TPictureWindow(QString::fromStdString(TPictureTexts::Russian().Eye), kEyeWidth, kEyeHeight, owner)) {
  Spectrogram_->setObjectName("fmSpectrogram");
  Eye_->setObjectName("fmEye");
}

void TRunViews::SetRun(const TRunSeen& seen, const TSamplesView& samples) {
  Seen_ = seen;
  Spectrogram_->SetRun(seen, samples);
  // The spectrogram must have the run by now, since ShowEye asks it through HasRun.
  if (Eye_->isVisible()) ShowEye();
}

void TRunViews::Forget() {
  Seen_ = {};
  Spectrogram_->Forget();
  Eye_->hide();
}

void TRunViews::ShowSpectrogram() {
  if (!HasRun()) return;
  Spectrogram_->show();
  Spectrogram_->raise();
}

void TRunViews::ShowEye() {
  if (!HasRun()) return;
  Eye_->Show(EyePicture(Seen_, TPictureTexts::Russian()));
}
