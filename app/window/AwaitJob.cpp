#include "AwaitJob.h"

bool AwaitJob(TBackgroundJob& job, TRunHost& host, const std::function<void(double progress)>& frame) {
  bool stopped = false;
  for (;;) {
    if (frame) frame(job.Progress());
    host.ProcessMessages();
    if (!stopped && host.StopRequested()) {
      stopped = true;
      job.RequestStop();
    }
    if (job.WaitFor(FramePeriod)) break;
  }
  if (!stopped) {
    job.Finish();
    return false;
  }
  // The window is closing: how the job ended (stopped, or failed on the
  // way) is of no interest any more.
  try {
    job.Finish();
  } catch (...) {
  }
  return true;
}
