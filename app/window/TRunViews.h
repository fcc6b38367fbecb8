#pragma once
// The views of the last run (menu Вид): its spectrogram and its eye diagram
// in windows of their own, with Russian labels. The spectrogram's chosen
// stretch is what Start Dem demodulates next.

#include <optional>
#include <utility>

#include "TPictureWindow.h"
#include "TSpectrogramWindow.h"
#include "pictures/TRunSeen.h"
#include "pictures/TSamplesView.h"

class TRunViews {
 public:
  explicit TRunViews(QWidget* owner);

  // A run ended; samples: the whole recording it ran on, read until Forget.
  void SetRun(const TRunSeen& seen, const TSamplesView& samples);
  // The recording is about to change: the views close and hold nothing.
  void Forget();
  bool HasRun() const noexcept { return Spectrogram_->HasRun(); }

  void ShowSpectrogram();
  void ShowEye();
  std::optional<std::pair<double, double>> Chosen() const { return Spectrogram_->Chosen(); }

  TSpectrogramWindow& Spectrogram() noexcept { return *Spectrogram_; }
  TPictureWindow& Eye() noexcept { return *Eye_; }

 private:
  TSpectrogramWindow* Spectrogram_;  // owned by the main window
  TPictureWindow* Eye_;              // likewise
  TRunSeen Seen_;                    // the last run
};
