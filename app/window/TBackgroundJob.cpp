/*
 * Runs the work through std::async; one atomic carries progress out, another the stop request in,
 * and the future delivers the end and the exception.
 */
#include "TBackgroundJob.h"

#include <utility>

TBackgroundJob::TBackgroundJob(TWork work)
    : Report_([this](double fraction) {
        Progress_.store(fraction, std::memory_order_relaxed);
        return !Stop_.load(std::memory_order_relaxed);
      }) {
  Done_ = std::async(std::launch::async, [this, work = std::move(work)] { work(Report_); });
}

TBackgroundJob::~TBackgroundJob() {
  RequestStop();
  if (Done_.valid()) Done_.wait();
}

bool TBackgroundJob::WaitFor(std::chrono::milliseconds timeout) const {
  return !Done_.valid() || Done_.wait_for(timeout) == std::future_status::ready;
}

void TBackgroundJob::Finish() {
  // get() empties the future: a second Finish does nothing, and WaitFor then answers true.
  if (Done_.valid()) Done_.get();
}
