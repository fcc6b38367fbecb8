#pragma once
// While it lives, the progress bar shows only that work goes on (how long
// it takes is not known); then it stands at 0 of 100 again.

class QProgressBar;

class TWorkingBar {
 public:
  explicit TWorkingBar(QProgressBar* bar);
  ~TWorkingBar();
  TWorkingBar(const TWorkingBar&) = delete;
  TWorkingBar& operator=(const TWorkingBar&) = delete;

 private:
  QProgressBar* Bar_;  // the window's
};
