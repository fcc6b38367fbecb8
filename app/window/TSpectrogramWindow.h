#pragma once
// The spectrogram of the last run in a window of its own. The mouse wheel
// zooms time and frequency about the point under the cursor (double-click:
// the whole recording again); the line below the picture gives the time and
// frequency under the cursor and the stretch chosen. Dragging across the
// picture chooses a stretch of time, which Start Dem then demodulates
// alone; a click without a drag, or the right button, lets it go.
//
// The window reads the recording's samples whenever it draws: the caller
// forgets the run (Forget) before those samples change.

#include <QLabel>
#include <QWidget>
#include <optional>
#include <utility>

#include "TImageView.h"
#include "pictures/SpectrogramPicture.h"
#include "pictures/TRunSeen.h"
#include "pictures/TSamplesView.h"

class TSpectrogramWindow : public QWidget {
 public:
  explicit TSpectrogramWindow(QWidget* parent);

  // A run ended: its marks over the whole recording; no stretch chosen.
  void SetRun(const TRunSeen& seen, const TSamplesView& samples);
  void Forget();
  bool HasRun() const noexcept { return Samples_.Size() > 0; }

  // Zooms by factor (below 1: in) about the picture's pixel (x, y).
  void ZoomAt(int x, int y, double factor);
  void ResetZoom();
  // The time and frequency at a pixel of the picture, when inside the plot.
  std::optional<std::pair<double, double>> At(int x, int y) const;
  void Choose(double fromS, double toS);
  void LetGo();
  // The stretch chosen, seconds.
  std::optional<std::pair<double, double>> Chosen() const { return Chosen_; }
  const TSpectrogramView& View() const noexcept { return View_; }
  const TImageView& Picture() const noexcept { return *Picture_; }
  QString CursorText() const { return Cursor_->text(); }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Redraw();
  void ShowCursor(int x, int y);

  TImageView* Picture_;
  QLabel* Cursor_;
  TRunSeen Seen_;
  TSamplesView Samples_;
  TSpectrogramView View_;
  std::optional<std::pair<double, double>> Chosen_;
  std::optional<int> PressedX_;  // where a drag began
};
