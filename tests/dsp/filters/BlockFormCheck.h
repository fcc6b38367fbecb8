#pragma once
// Shared by the filter tests: seeded test signals, the check that a block's
// block form gives the per-sample form's outputs bit for bit, and a loop
// over the vector widths this processor has.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "../CpuLevels.h"

inline std::vector<double> RandomSignal(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
  std::vector<double> x(n);
  for (double& v : x) v = dist(rng);
  return x;
}

// Feeds x to `block` in blocks of the given sizes (each twice), and after
// every other pair a few samples through its per-sample form, so the two
// forms are mixed; `plain` gets every sample one by one. Every (I, Q) pair
// must be identical. Block is THilbert or TAru: Process(x, I, Q) and
// ProcessBlock(x, I, Q, n).
template <class Block>
void ExpectPairBlockFormMatchesPerSample(Block& plain, Block& block, const std::vector<double>& x,
                                         std::initializer_list<std::int32_t> sizes) {
  std::vector<double> I(x.size()), Q(x.size());
  std::size_t pos = 0;
  bool mixPlain = false;
  for (std::int32_t n : sizes) {
    for (int rep = 0; rep < 2; ++rep) {
      SCOPED_TRACE(testing::Message() << "block of " << n << " at " << pos);
      ASSERT_LE(pos + static_cast<std::size_t>(n) + 3, x.size()) << "test signal too short";
      block.ProcessBlock(&x[pos], &I[pos], &Q[pos], n);
      for (std::int32_t i = 0; i < n; ++i) {
        double pi, pq;
        plain.Process(x[pos + i], pi, pq);
        ASSERT_EQ(I[pos + i], pi) << "i " << i;
        ASSERT_EQ(Q[pos + i], pq) << "i " << i;
      }
      pos += static_cast<std::size_t>(n);
      mixPlain = !mixPlain;
      for (int i = 0; mixPlain && i < 3; ++i, ++pos) {
        double bi, bq, pi, pq;
        block.Process(x[pos], bi, bq);
        plain.Process(x[pos], pi, pq);
        ASSERT_EQ(bi, pi);
        ASSERT_EQ(bq, pq);
      }
    }
  }
}

// Runs body once for each vector width the processor has, widest last, with
// the block forms held to that width; levels the processor lacks are not run.
template <class Body>
void ForEachCpuLevel(Body body) {
  for (TCpuLevel level : SupportedCpuLevels()) {
    SCOPED_TRACE(testing::Message() << "vector level " << CpuLevelName(level));
    const TCpuLevelCap cap(level);
    body();
  }
}
