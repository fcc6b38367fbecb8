#pragma once
// Waiting for a background job the way a run waits for its blocks: once per
// frame the window draws what it shows, processes its messages and is asked
// whether to stop (the user is closing it), until the job has ended.

#include <chrono>
#include <functional>

#include "TBackgroundJob.h"
#include "app/TRunHost.h"

// The screen's frame period: a window repaints no more often than this.
inline constexpr std::chrono::milliseconds FramePeriod{15};

// Once per frame, until job has ended: frame(job's progress), then
// host.ProcessMessages() and host.StopRequested(), which asks the job to
// stop. False when the job ran to its end: then whatever it threw is thrown
// on. True when a stop was asked for; then nothing is thrown (the job's
// TStopped, or an error on the way, no longer matters).
bool AwaitJob(TBackgroundJob& job, TRunHost& host, const std::function<void(double progress)>& frame);
