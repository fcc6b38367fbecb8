#include "coherent/MatchedFilter.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The instant convention: an impulse pushed at sample n0 comes out peaked at
// t = n0 and symmetric about it, read through any branch.
TEST(MatchedFilter, ImpulseResponseIsCentredOnTheImpulse) {
  for (const TFilterCase& c : kFilterCases) {
    SCOPED_TRACE(Name(c));
    TMatchedFilter f(c.Pulse, c.Rolloff, c.SamplesPerSymbol);
    const std::int64_t n0 = 5;
    auto at = [&](double t) {
      f.Reset();
      const std::int64_t latest = f.LatestFor(t);
      for (std::int64_t n = 0; n <= latest; ++n) f.Push(n == n0 ? TSample(1.0f) : TSample(0.0f));
      EXPECT_EQ(f.Latest(), latest);
      return f.At(t).real();
    };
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
    for (std::int64_t n = 0; n < fill; ++n) f.Push(TSample(2.0f, -1.0f));
    for (int i = 0; i < f.Branches(); i += 7) {
      const TSample y = f.Branch(i);
      EXPECT_NEAR(y.real(), 2.0f, 0.02f) << "branch " << i;
      EXPECT_NEAR(y.imag(), -1.0f, 0.01f) << "branch " << i;
    }
    EXPECT_LT(f.StretchError(), 1e-3);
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
