/*
 * Worker threads draw file indexes from one atomic counter and put each outcome into its slot
 * under the mutex, while the calling thread waits for the slots in index order and reports them.
 * An outcome finished early waits in its slot until its turn.
 */
#include "FileJobPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

void RunFileJobs(std::size_t count, std::size_t threads, const std::function<TDemodOutcome(std::size_t)>& job,
                 const std::function<bool(std::size_t, TDemodOutcome&)>& report) {
  std::vector<std::optional<TDemodOutcome>> outcomes(count);  // set when file i is done
  std::mutex mutex;
  std::condition_variable finishedChanged;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  auto worker = [&] {
    for (std::size_t i; !stop && (i = next++) < count;) {
      TDemodOutcome outcome = job(i);
      std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      finishedChanged.notify_all();
    }
  };
  // Declared after the state the workers share, so it is destroyed first: the jthreads join while
  // the mutex, slots and counters still exist, on the early exit too.
  std::vector<std::jthread> pool;
  const std::size_t threadCount = std::min(std::max<std::size_t>(threads, 1), count);
  for (std::size_t t = 0; t < threadCount; ++t) pool.emplace_back(worker);

  for (std::size_t i = 0; i < count; ++i) {
    TDemodOutcome o;
    {
      std::unique_lock lock(mutex);
      finishedChanged.wait(lock, [&] { return outcomes[i].has_value(); });
      o = std::move(*outcomes[i]);
      outcomes[i].reset();
    }
    if (!report(i, o)) {
      stop = true;
      break;
    }
  }
}
