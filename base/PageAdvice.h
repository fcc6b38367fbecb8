#pragma once
// Advice to the system about a large vector's pages, for the tens of
// megabytes of a recording, its baseband and the points. Advice only: where
// the system does not take it, nothing changes but the speed or the memory.

#include <cstdint>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace page_advice {

// The whole pages within [from, to), as addresses: [first, last).
inline std::pair<std::uintptr_t, std::uintptr_t> WholePages(const void* from, const void* to) noexcept {
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
#else
  const std::uintptr_t page = 4096;
#endif
  return {(reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page,
          reinterpret_cast<std::uintptr_t>(to) / page * page};
}

}  // namespace page_advice

// Maps the pages of a fresh vector's whole capacity in one call, before it
// is written in full. A large allocation comes from the system untouched,
// and the first write to each page would stop in the kernel on its own;
// asked for all of them at once, the kernel maps them in one go, cheaper.
template <typename T, typename Alloc>
inline void PrefaultCapacity(std::vector<T, Alloc>& v) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto [from, to] = page_advice::WholePages(v.data(), v.data() + v.capacity());
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)v;
#endif
}

// Hands the pages of v's storage past its size back to the system: the
// vector keeps its capacity, and those pages would read as zeros, but
// nothing reads them. Where that cannot be done they stay.
template <typename T, typename Alloc>
inline void ReleaseTail(std::vector<T, Alloc>& v) noexcept {
#if defined(__linux__)
  const auto [from, to] = page_advice::WholePages(v.data() + v.size(), v.data() + v.capacity());
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
  (void)v;
#endif
}
