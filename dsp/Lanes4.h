#pragma once
// Four consecutive samples of one quantity as one GCC vector, for the
// receiver's four-sample schedules (TReceiverTail, TFrontEnd). Each lane
// goes through exactly the scalar operations. Only for the dsp sources built
// with -Wno-psabi: these values never cross a call between functions of
// different instruction sets.

#include <cstring>

namespace Lanes4 {

typedef double V4 __attribute__((vector_size(32)));

[[gnu::always_inline]] inline V4 Load4(const double* p) noexcept {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void Store4(double* p, V4 v) noexcept { std::memcpy(p, &v, sizeof v); }

// The correctly rounded square root of each lane, as std::sqrt gives it
// (one vector instruction where the level has it, without errno).
[[gnu::always_inline]] inline V4 Sqrt(V4 v) noexcept {
  return V4{__builtin_sqrt(v[0]), __builtin_sqrt(v[1]), __builtin_sqrt(v[2]), __builtin_sqrt(v[3])};
}

}  // namespace Lanes4
