#pragma once
// A stage's share of the caller's progress bar: the stage reports how far
// it is through its own work, the range maps that onto [From, To] of the
// whole run and stops the run (throws TStopped) when the caller asks.

#include "coherent/CoherentTypes.h"

namespace coherent {

class TProgressRange {
 public:
  TProgressRange() = default;  // reports nowhere
  // progress may be empty; the range keeps a copy (callers may pass a temporary).
  TProgressRange(const TProgress& progress, double from, double to) : Progress_(progress), From_(from), To_(to) {}

  double From() const noexcept { return From_; }
  double To() const noexcept { return To_; }

  // Reports From + (To - From) * done / total.
  void Report(double done, double total) const { At(From_ + (To_ - From_) * done / total); }
  void Start() const { At(From_); }
  void Finish() const { At(To_); }

  // Another stretch of the same run, from..to of the whole.
  TProgressRange Between(double from, double to) const { return {Progress_, from, to}; }

  // Part done/total .. (done + 1)/total of this range, as a range of its own.
  TProgressRange Part(double done, double total) const {
    return {Progress_, From_ + (To_ - From_) * done / total, From_ + (To_ - From_) * (done + 1.0) / total};
  }

  // A callback for a stage that takes one: its 0..1 mapped onto this range.
  TProgress Callback() const {
    if (!Progress_) return {};
    return [progress = Progress_, from = From_, to = To_](double f) { return progress(from + (to - from) * f); };
  }

  // Reports the fraction of the whole run as it stands.
  void At(double fraction) const {
    if (Progress_ && !Progress_(fraction)) throw TStopped{};
  }

 private:
  TProgress Progress_;
  double From_ = 0.0, To_ = 1.0;    // share of the whole run, 0..1
};

}  // namespace coherent
