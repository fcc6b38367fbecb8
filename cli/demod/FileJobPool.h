#pragma once
// The pool of file jobs: files are worked on in parallel, one per thread,
// and handed back in argument order, each as soon as it and every file
// before it are done, so a long job of many files reports as it goes.

#include <cstddef>
#include <functional>

#include "DemodJob.h"

// Runs job(i) for i in 0..count-1 on up to `threads` threads and calls
// report(i, outcome) on the calling thread in order of i. When report returns
// false no further job is started (those running finish) and no further
// outcome is reported. Returns after every started job has finished.
void RunFileJobs(std::size_t count, std::size_t threads, const std::function<TDemodOutcome(std::size_t)>& job,
                 const std::function<bool(std::size_t, TDemodOutcome&)>& report);
