/*
 * Averages the progress of all files into one terminal line that worker threads update. One mutex
 * covers the fractions and the screen state, and it stays locked while other output is written.
 * Erasing marks the bar as not shown, which lets the next update redraw it without waiting for the
 * redraw period.
 */
#include "TProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

constexpr auto RedrawPeriod = std::chrono::milliseconds(100);
constexpr int BarWidth = 40;  // characters between the brackets

}  // namespace

TProgressBar::TProgressBar(std::size_t files, bool enabled, std::FILE* out)
    : Enabled_(enabled), Out_(out), Fractions_(files, 0.0) {}

void TProgressBar::Update(std::size_t file, double fraction) {
  if (!Enabled_) return;
  std::unique_lock lock(Mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  // Stored before the period check, so an update too early to draw still counts in the next
  // drawing.
  Fractions_[file] = fraction;
  const auto now = std::chrono::steady_clock::now();
  if (Shown_ && now - LastDraw_ < RedrawPeriod) return;
  LastDraw_ = now;
  Draw();
}

void TProgressBar::Done(std::size_t file) {
  if (!Enabled_) return;
  // Waits for the lock, unlike Update, because no later report would make up for a lost one.
  // Nothing is drawn here.
  std::lock_guard lock(Mutex_);
  Fractions_[file] = 1.0;
}

void TProgressBar::Clear() {
  if (!Enabled_) return;
  std::lock_guard lock(Mutex_);
  Erase();
}

void TProgressBar::WithoutBar(const std::function<void()>& write) {
  // The mutex is not recursive, so write must not call this bar's methods.
  if (!Enabled_) return write();
  // Workers' updates meanwhile find the lock taken and are dropped.
  std::lock_guard lock(Mutex_);
  Erase();
  write();
}

void TProgressBar::Erase() {
  if (!Shown_) return;
  std::fputs("\r\x1b[K", Out_);  // carriage return, erase to the end of the line
  std::fflush(Out_);
  Shown_ = false;
}

void TProgressBar::Draw() {
  const double total = std::accumulate(Fractions_.begin(), Fractions_.end(), 0.0) /
                       static_cast<double>(Fractions_.size());
  // Two files at 1.0 and 0.5 average 0.75, which fills 30 of 40 places and shows 75%.
  const int filled = static_cast<int>(std::nearbyint(total * BarWidth));  // ties to even
  const int percent = static_cast<int>(std::nearbyint(total * 100.0));
  char bar[BarWidth + 1];
  for (int i = 0; i < BarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[BarWidth] = '\0';
  if (Fractions_.size() > 1) {
    const auto done = std::count_if(Fractions_.begin(), Fractions_.end(), [](double f) { return f >= 1.0; });
    std::fprintf(Out_, "\r[%s] %3d%%  %zu/%zu files", bar, percent, static_cast<std::size_t>(done),
                 Fractions_.size());
  } else {
    std::fprintf(Out_, "\r[%s] %3d%%", bar, percent);
  }
  std::fflush(Out_);
  Shown_ = true;
}
