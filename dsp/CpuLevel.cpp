#include "CpuLevel.h"

#include <atomic>

namespace {

TCpuLevel Detect() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  // The explicit init makes the answer safe even before the compiler's own probe has run.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) return TCpuLevel::Avx512;
  if (__builtin_cpu_supports("avx2")) return TCpuLevel::Avx2;
#endif
  return TCpuLevel::Sse2;
}

std::atomic<int> gCap{static_cast<int>(TCpuLevel::Avx512)};

}  // namespace

TCpuLevel CpuLevel() noexcept {
  // Asked once, on first use (safe from any static initialiser or thread).
  static const int detected = static_cast<int>(Detect());
  const int cap = gCap.load(std::memory_order_relaxed);
  return static_cast<TCpuLevel>(cap < detected ? cap : detected);
}

TCpuLevel LimitCpuLevel(TCpuLevel cap) noexcept {
  return static_cast<TCpuLevel>(gCap.exchange(static_cast<int>(cap), std::memory_order_relaxed));
}
