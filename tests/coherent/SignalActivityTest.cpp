#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "coherent/common/SignalActivity.h"

namespace coherent {
namespace {

// A burst amid noise: samples 0 .. n-1 of complex noise of unit variance,
// ten times the amplitude within [from, to).
std::vector<TSample> Burst(std::size_t n, std::size_t from, std::size_t to, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> normal(0.0f, 0.70710678f);
  std::vector<TSample> z(n);
  for (std::size_t i = 0; i < n; ++i) {
    z[i] = TSample(normal(rng), normal(rng));
    if (i >= from && i < to) z[i] *= 10.0f;
  }
  return z;
}

// The first pass never holds the series its activity is measured on: block
// powers summed piece by piece must give FindActivity's answer, whatever
// the pieces.
TEST(SignalActivity, PiecewiseBlockPowersGiveTheWholeSeriesAnswer) {
  const double rate = 1600.0, symbolRate = 200.0;  // blocks of 128 samples
  const std::vector<TSample> z = Burst(50001, 10000, 31000, 3);
  const TActivity whole = FindActivity(z, rate, symbolRate, 1.0);
  ASSERT_GT(whole.End, whole.First);
  for (std::size_t piece : {1u, 127u, 128u, 5000u, 60000u}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    TBlockPowers powers(z.size(), ActivityBlock(rate, symbolRate));
    for (std::size_t at = 0; at < z.size(); at += piece)
      powers.Add(std::span<const TSample>(z).subspan(at, std::min(piece, z.size() - at)));
    const TActivity a = ActivityOfBlocks(powers.Means(), powers.Block(), z.size(), rate, 1.0);
    EXPECT_EQ(a.First, whole.First);
    EXPECT_EQ(a.End, whole.End);
    EXPECT_DOUBLE_EQ(a.ActiveSeconds, whole.ActiveSeconds);
  }
}

// The blocks of a dense series measured on a sparser one (every D-th of
// its samples, as a baseband at a lower rate would see the same signal):
// the same active span, the burst's edges found to within a block.
TEST(SignalActivity, BlocksOfADenseGridMeasuredOnASparseSeries) {
  const double rate = 4800.0, symbolRate = 600.0;  // dense: blocks of 128
  const std::size_t n = 60000, from = 20000, to = 41000;
  const std::vector<TSample> dense = Burst(n, from, to, 4);
  const std::size_t block = ActivityBlock(rate, symbolRate);
  const TActivity truth = FindActivity(dense, rate, symbolRate, 1.0);
  for (std::size_t d : {2u, 3u, 7u}) {
    SCOPED_TRACE(testing::Message() << "every " << d << "th sample");
    std::vector<TSample> sparse;
    for (std::size_t i = 0; i < n; i += d) sparse.push_back(dense[i]);
    TBlockPowers powers(n, block, d);
    powers.Add(sparse);
    const TActivity a = ActivityOfBlocks(powers.Means(), block, n, rate, 1.0);
    EXPECT_EQ(a.First, truth.First);
    EXPECT_EQ(a.End, truth.End);
    EXPECT_NEAR(a.ActiveSeconds, static_cast<double>(to - from) / rate, 2.0 * block / rate);
  }
}

}  // namespace
}  // namespace coherent
