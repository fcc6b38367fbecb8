#pragma once
// The window's two pictures: the bitmaps the engine draws the spectrum and
// the vector diagram into, and the image controls that show copies of them.
// During a run every block's picture goes into the controls, but the screen
// is repainted from them at most once per frame: repainting and flushing
// both images for every block cost 0.3 to 0.6 ms per block under an X
// server, twice the whole run's own work; once per frame it costs nothing
// that can be measured, and what the screen shows is the same.

#include <QElapsedTimer>

#include "TImageView.h"
#include "plot/TBitmap.h"

class TRunImages {
 public:
  // spectrum (400 x 200) and vector (200 x 200) must outlive this object.
  TRunImages(TImageView* spectrum, TImageView* vector);

  TBitmap& Spectrum() noexcept { return Spectrum_; }
  TBitmap& Vector() noexcept { return Vector_; }
  // Both pictures to the controls, repainted now.
  void Show();
  // A run starts: its first block is repainted at once.
  void StartRun() { FrameClock_.invalidate(); }
  // Both pictures to the controls, repainted when a frame has passed.
  void ShowDuringRun();

 private:
  TImageView* SpectrumView_;      // shows Spectrum_
  TImageView* VectorView_;       // shows Vector_
  TBitmap Spectrum_;              // 400 x 200, the spectrum and carrier marker
  TBitmap Vector_;               // 200 x 200, the vector diagram
  QElapsedTimer FrameClock_;  // since the images were last repainted during a run
};
