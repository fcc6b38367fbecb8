#pragma once
// Mapping a fresh vector's whole capacity in one call before it is written.
// A large allocation comes straight from the system untouched, and the
// first write to each 4 KB page then stops in the kernel on its own; asked
// for all the pages at once, the kernel maps them in one go, noticeably
// cheaper for the tens of megabytes of a recording or its baseband. Only
// worth it for memory about to be written in full.

#include <cstdint>
#include <vector>

#include <sys/mman.h>

namespace coherent {

template <typename T, typename Alloc>
inline void PrefaultCapacity(std::vector<T, Alloc>& v) noexcept {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(v.data()) + kPage - 1) & ~(kPage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity()) & ~(kPage - 1);
  // Advice only: when the kernel declines, the pages come on first touch.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)v;
#endif
}

}  // namespace coherent
