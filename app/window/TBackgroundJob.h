#pragma once
// One piece of long work (reading a recording, the coherent receiver's
// passes) on a thread of its own, so that the window goes on processing its
// messages meanwhile. The work reports its progress and is asked to stop
// through the callback it is given; the window polls both once per frame.
//
// The work must touch nothing the window's thread uses while it runs; what
// it produces is read after Finish.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

class TBackgroundJob {
 public:
  // Progress from 0 to 1; returns false once a stop has been asked for (the
  // coherent receiver's TProgress).
  using TReport = std::function<bool(double fraction)>;
  using TWork = std::function<void(const TReport& report)>;

  // Starts work on its own thread at once.
  explicit TBackgroundJob(TWork work);
  // Asks the work to stop and waits for it: the thread never outlives the job.
  ~TBackgroundJob();
  TBackgroundJob(const TBackgroundJob&) = delete;
  TBackgroundJob& operator=(const TBackgroundJob&) = delete;

  // Waits at most timeout; true once the work has ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  // The latest fraction the work reported, 0 before its first report.
  double Progress() const noexcept { return Progress_.load(std::memory_order_relaxed); }
  // From now on the work's reports answer false.
  void RequestStop() noexcept { Stop_.store(true, std::memory_order_relaxed); }
  // Waits for the end of the work and throws what the work threw.
  void Finish();

 private:
  std::atomic<double> Progress_{0.0};  // 0..1, the latest report
  std::atomic<bool> Stop_{false};      // a stop has been asked for
  TReport Report_;                     // what the work calls
  std::future<void> Done_;             // the thread's end and its exception
};
