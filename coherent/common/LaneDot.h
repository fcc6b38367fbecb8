#pragma once
// Dot products in vector registers without letting the compiler reorder
// floating-point sums: eight independent partial sums ("lanes"), lane l
// summing the products at indices l, l + 8, l + 16, ...
// Lanes are added in a fixed order at the end, so results are the same on
// every machine.

#include <cstddef>
#include <cstring>
#include <vector>

namespace coherent {

inline constexpr std::size_t kLanes = 8;

// Four floats as one value (GCC and Clang vector extension, the width of
// the baseline x86-64 vector registers); two of them hold the eight lanes.
// Plain loops over an array of partial sums were not vectorised well: this
// runs twice as fast.
using TQuad = float __attribute__((vector_size(4 * sizeof(float))));

// x against a and b at once; n a multiple of kLanes. Leaves each lane's sum
// in sa and sb: with interleaved I/Q data the even lanes hold I products
// and the odd lanes Q products.
inline void DualLaneDot(const float* x, const float* a, const float* b, std::size_t n, float (&sa)[kLanes],
                        float (&sb)[kLanes]) noexcept {
  TQuad a0 = {}, a1 = {}, b0 = {}, b1 = {};
  for (std::size_t i = 0; i < n; i += kLanes) {
    TQuad x0, x1, p0, p1, q0, q1;
    std::memcpy(&x0, x + i, sizeof x0);
    std::memcpy(&x1, x + i + 4, sizeof x1);
    std::memcpy(&p0, a + i, sizeof p0);
    std::memcpy(&p1, a + i + 4, sizeof p1);
    std::memcpy(&q0, b + i, sizeof q0);
    std::memcpy(&q1, b + i + 4, sizeof q1);
    a0 += p0 * x0;
    a1 += p1 * x1;
    b0 += q0 * x0;
    b1 += q1 * x1;
  }
  std::memcpy(sa, &a0, sizeof a0);
  std::memcpy(sa + 4, &a1, sizeof a1);
  std::memcpy(sb, &b0, sizeof b0);
  std::memcpy(sb + 4, &b1, sizeof b1);
}

// x against a; n a multiple of kLanes; lane sums in s.
inline void LaneDot(const float* x, const float* a, std::size_t n, float (&s)[kLanes]) noexcept {
  TQuad s0 = {}, s1 = {};
  for (std::size_t i = 0; i < n; i += kLanes) {
    TQuad x0, x1, p0, p1;
    std::memcpy(&x0, x + i, sizeof x0);
    std::memcpy(&x1, x + i + 4, sizeof x1);
    std::memcpy(&p0, a + i, sizeof p0);
    std::memcpy(&p1, a + i + 4, sizeof p1);
    s0 += p0 * x0;
    s1 += p1 * x1;
  }
  std::memcpy(s, &s0, sizeof s0);
  std::memcpy(s + 4, &s1, sizeof s1);
}

// The `count` floats of x (which holds `size` floats) from index `start`:
// a pointer into x where they all lie inside it, else `edge` (count floats)
// filled with those inside and zeros for the rest. A filter reads its
// window through this so the ends of a series need no special loop.
inline const float* WindowAt(const float* x, std::size_t size, std::ptrdiff_t start, std::size_t count,
                             std::vector<float>& edge) {
  if (start >= 0 && static_cast<std::size_t>(start) + count <= size) return x + start;
  for (std::size_t i = 0; i < count; ++i) {
    const std::ptrdiff_t k = start + static_cast<std::ptrdiff_t>(i);
    edge[i] = k >= 0 && static_cast<std::size_t>(k) < size ? x[k] : 0.0f;
  }
  return edge.data();
}

}  // namespace coherent
