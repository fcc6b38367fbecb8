#pragma once
// A one-line progress bar on stderr (a terminal) over all files of a job, redrawn at most
// every 100 ms. Workers report from their run's once-per-block message
// processing; a report that finds the bar busy is dropped rather than waited
// for, since the next one follows a block later.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

class TProgressBar {
 public:
  // A disabled bar draws nothing (stderr is not a terminal); an enabled one
  // draws on `out`.
  TProgressBar(std::size_t files, bool enabled, std::FILE* out = stderr);

  // fraction 0..1 of file `file` done.
  void Update(std::size_t file, double fraction);
  // File `file` is finished; never dropped.
  void Done(std::size_t file);
  // Removes the bar from the screen, so that other output starts on a clean
  // line; the next Update draws it again.
  void Clear();
  // Calls write with the bar off the screen and kept off until write
  // returns, so that no line written there shares the bar's line.
  void WithoutBar(const std::function<void()>& write);

 private:
  void Draw();   // with Mutex_ held
  void Erase();  // with Mutex_ held

  bool Enabled_;                                    // stderr is a terminal
  std::FILE* Out_;                                  // where the bar is drawn
  std::mutex Mutex_;                                // guards everything below
  std::vector<double> Fractions_;                   // per file, 0..1
  std::chrono::steady_clock::time_point LastDraw_;  // when the bar was last drawn
  bool Shown_ = false;                              // the bar is on the screen
};
