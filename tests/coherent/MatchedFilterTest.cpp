#include "coherent/demodulate/MatchedFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <complex>
#include <random>
#include <vector>
#include <stdexcept>

namespace coherent {
namespace {

struct TFilterCase {
  TPulse Pulse;
  double Rolloff;
  double SamplesPerSymbol;
};

const TFilterCase kFilterCases[] = {
    {TPulse::RootRaisedCosine, 0.35, 6.67}, {TPulse::RootRaisedCosine, 0.2, 3.33},
    {TPulse::RootRaisedCosine, 1.0, 4.0},   {TPulse::Rect, 0.35, 6.15},
    {TPulse::Rect, 0.35, 20.0},
};

std::string Name(const TFilterCase& c) {
  return testing::PrintToString(c.Pulse == TPulse::Rect ? "rect" : "rrc") + " " + std::to_string(c.Rolloff) +
         " at " + std::to_string(c.SamplesPerSymbol) + " samples per symbol";
}

// The instant convention: an impulse at sample n0 comes out peaked at
// t = n0 and symmetric about it, read through any branch.
TEST(MatchedFilter, ImpulseResponseIsCentredOnTheImpulse) {
  for (const TFilterCase& c : kFilterCases) {
    SCOPED_TRACE(Name(c));
    TMatchedFilter f(c.Pulse, c.Rolloff, c.SamplesPerSymbol);
    const std::int64_t n0 = 5;
    std::vector<TSample> impulse(n0 + 1);
    impulse[n0] = 1.0f;
    auto at = [&](double t) { return f.At(impulse, t).real(); };
    const float peak = at(static_cast<double>(n0));
    for (const double d : {0.3, 0.77, 1.5, 2.25}) {
      SCOPED_TRACE(d);
      const float before = at(n0 - d), after = at(n0 + d);
      EXPECT_NEAR(before, after, 1e-3f * peak);
      EXPECT_LE(after, peak);
    }
  }
}

// Unit gain: a constant input comes out unchanged whichever branch reads it,
// so no instant between samples is favoured.
TEST(MatchedFilter, ConstantInputPassesWithUnitGainAtEveryInstant) {
  for (const TFilterCase& c : kFilterCases) {
    SCOPED_TRACE(Name(c));
    TMatchedFilter f(c.Pulse, c.Rolloff, c.SamplesPerSymbol);
    const auto fill = static_cast<std::int64_t>(f.TapsPerBranch()) + 2;
    const std::vector<TSample> constant(static_cast<std::size_t>(fill), TSample(2.0f, -1.0f));
    for (int i = 0; i < f.Branches(); i += 7) {
      const TSample y = f.Read(constant, {fill - 1, i});
      EXPECT_NEAR(y.real(), 2.0f, 0.02f) << "branch " << i;
      EXPECT_NEAR(y.imag(), -1.0f, 0.01f) << "branch " << i;
    }
    EXPECT_LT(f.StretchError(), 1e-3);
  }
}

// Reading a series in place, its ends included, is the sum of the impulse
// responses of its samples: nothing is read from outside the series, and
// no sample near an end is lost or counted twice.
TEST(MatchedFilter, ReadsASeriesAsTheSumOfItsSamplesResponses) {
  for (const TFilterCase& c : kFilterCases) {
    SCOPED_TRACE(Name(c));
    TMatchedFilter f(c.Pulse, c.Rolloff, c.SamplesPerSymbol);
    // Shorter than one branch's window, so every reading reaches past an end.
    const auto n = static_cast<std::size_t>(f.TapsPerBranch()) - 3;
    std::mt19937_64 rng(11);
    std::normal_distribution<float> normal;
    std::vector<TSample> x(n);
    for (TSample& v : x) v = {normal(rng), normal(rng)};
    for (const double t : {-3.3, 0.0, 0.49, 2.7, static_cast<double>(n) - 0.6, static_cast<double>(n) + 4.2}) {
      SCOPED_TRACE(t);
      std::complex<double> sum;
      std::vector<TSample> one(n);
      for (std::size_t k = 0; k < n; ++k) {
        one.assign(n, TSample{});
        one[k] = 1.0f;
        sum += std::complex<double>(x[k]) * static_cast<double>(f.At(one, t).real());
      }
      const TSample y = f.At(x, t);
      EXPECT_NEAR(y.real(), sum.real(), 1e-4);
      EXPECT_NEAR(y.imag(), sum.imag(), 1e-4);
    }
  }
}

// A grid read along the series gives what reading each of its instants
// alone gives, for grids finer and coarser than the samples, from the
// series' start (where windows reach before it) past its end.
TEST(MatchedFilter, GridReadsTheSameAsEachInstant) {
  struct TGridCase {
    int Up, Down;
    std::int64_t First;  // grid instant of out[0]
  };
  const TGridCase grids[] = {{1, 1, 0}, {2, 1, 0}, {2, 1, 5}, {3, 1, 1}, {1, 3, 0}, {1, 2, 7}};
  for (const TFilterCase& c : kFilterCases) {
    SCOPED_TRACE(Name(c));
    TMatchedFilter f(c.Pulse, c.Rolloff, c.SamplesPerSymbol);
    std::mt19937_64 rng(5);
    std::normal_distribution<float> normal;
    std::vector<TSample> x(5000);  // more than one block of outputs at once
    for (TSample& v : x) v = {normal(rng), normal(rng)};
    for (const TGridCase& g : grids) {
      SCOPED_TRACE(testing::Message() << "grid up " << g.Up << ", down " << g.Down << ", from " << g.First);
      const std::int64_t count = static_cast<std::int64_t>(x.size() + 40) * g.Up / g.Down;
      std::vector<TSample> out(static_cast<std::size_t>(count));
      f.ReadGrid(x, {g.Up, g.Down}, g.First, out);
      for (std::int64_t k = 0; k < count; ++k) {
        const double t = static_cast<double>((g.First + k) * g.Down) / g.Up;
        const TSample want = f.At(x, t);
        ASSERT_NEAR(out[static_cast<std::size_t>(k)].real(), want.real(), 1e-4f) << "instant " << t;
        ASSERT_NEAR(out[static_cast<std::size_t>(k)].imag(), want.imag(), 1e-4f) << "instant " << t;
      }
    }
  }
}

TEST(MatchedFilter, RefusesImpossibleDesigns) {
  EXPECT_THROW(TMatchedFilter(TPulse::RootRaisedCosine, 0.35, 1.2), std::invalid_argument);
  EXPECT_THROW(TMatchedFilter(TPulse::RootRaisedCosine, 0.0, 4.0), std::invalid_argument);
  EXPECT_THROW(TMatchedFilter(TPulse::RootRaisedCosine, 1.5, 4.0), std::invalid_argument);
  EXPECT_THROW(TMatchedFilter(TPulse::Rect, 0.35, 1e6), std::invalid_argument);
}

}  // namespace
}  // namespace coherent
