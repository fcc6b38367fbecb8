// The table-driven FFT: its tables, its result against a direct transform,
// and its states (before set-up, after release, refused lengths).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FourierUnitState.h"
#include "fourier/FFTTables.h"
#include "fourier/Fourier.h"

namespace {

using Fourier::PairIndex;
using Fourier::TwiddleIndex;

constexpr double kEps = std::numeric_limits<double>::epsilon();
// A radix-2 transform loses a few ulps per stage, relative to the size of its
// outputs. A wrong twiddle or pair is off by about the output size itself.
constexpr double kUlpsPerStage = 4.0;

// Error allowed for random input in [-1, 1]: the 1/N scale makes the bins of
// such a block about 1/sqrt(N) in size (measured errors stay below a fifth
// of this bound).
double RandomBlockBound(std::int32_t n, int order) {
  return kUlpsPerStage * kEps * order / std::sqrt(static_cast<double>(n));
}
// Sine and cosine of a stored twiddle against the exact angle: the stored
// values are the rounded sin and the sums formed from it.
constexpr double kTwiddleTolerance = 4 * kEps;
// Results of the small hand-checked cases, which go through a few stages
// with twiddles such as cos(pi/4) that are not exact in binary.
constexpr double kSmallCaseTolerance = 1e-15;

// O(N^2) transform with the same sign and scale, at extended precision, the
// angle reduced to (n k mod N) so that it stays accurate for large n k.
TArrComplex DirectTransform(const TArrComplex& x) {
  const std::size_t n = x.size();
  TArrComplex result(n);
  for (std::size_t k = 0; k < n; ++k) {
    long double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const long double angle = 2 * std::numbers::pi_v<long double> *
                                static_cast<long double>((i * k) % n) / static_cast<long double>(n);
      const long double c = std::cos(angle), s = std::sin(angle);
      re += x[i].Re * c - x[i].Im * s;
      im += x[i].Re * s + x[i].Im * c;
    }
    result[k] = TComplex{static_cast<double>(re / n), static_cast<double>(im / n)};
  }
  return result;
}

TArrComplex RandomBlock(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  TArrComplex x(n);
  for (TComplex& z : x) z = TComplex{value(gen), value(gen)};
  return x;
}

double MaxError(const TArrComplex& a, const TArrComplex& b) {
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max({worst, std::fabs(a[i].Re - b[i].Re), std::fabs(a[i].Im - b[i].Im)});
  }
  return worst;
}

// The transform written out butterfly by butterfly as it is defined, with
// its division by N, to check the production loop bit for bit.
void LiteralTransform(TArrComplex& a) {
  using namespace Fourier;
  const std::size_t n = static_cast<std::size_t>(FFTSize);
  const std::size_t half = n / 2;
  for (std::size_t s = 1; s <= FFTOrder; ++s) {
    for (std::size_t k = 0; k < half; ++k) {
      const std::size_t i1 = PairTable.at(PairIndex(s, 0, k, half));
      const std::size_t i2 = PairTable.at(PairIndex(s, 1, k, half));
      const TArrComplex& source = (s == 1) ? a : WorkArray;
      const TComplex u = source.at(i1), v = source.at(i2);
      const double sRe = u.Re + v.Re, sIm = u.Im + v.Im;
      const double dRe = u.Re - v.Re, dIm = u.Im - v.Im;
      const double t = dRe - dIm;
      const double m = t * TwiddleTable.at(TwiddleIndex(s, 0, k, half));
      const double yRe = dRe * TwiddleTable.at(TwiddleIndex(s, 1, k, half)) + m;
      const double yIm = dIm * TwiddleTable.at(TwiddleIndex(s, 2, k, half)) + m;
      if (s < FFTOrder) {
        WorkArray.at(i1) = TComplex{sRe, sIm};
        WorkArray.at(i2) = TComplex{yRe, yIm};
      } else {
        const double dn = static_cast<double>(n);
        a.at(BitRevTable.at(i1)) = TComplex{sRe / dn, sIm / dn};
        a.at(BitRevTable.at(i2)) = TComplex{yRe / dn, yIm / dn};
      }
    }
  }
}

bool SameBits(const TArrComplex& a, const TArrComplex& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TComplex)) == 0;
}

// One eighth of a turn: the fundamental of a block of 8.
const double kStep8 = 2 * std::numbers::pi / 8;

class FFTTest : public testing::Test {
 protected:
  void SetUp() override { ResetFourierUnit(); }
  void TearDown() override { ResetFourierUnit(); }
};

}  // namespace

TEST_F(FFTTest, MatchesDirectTransformForEveryLengthUpTo1024) {
  for (std::int32_t n = 2; n <= 1024; n *= 2) {
    SCOPED_TRACE(testing::Message() << "N = " << n);
    Fourier::InitFFT(n, 0);
    const TArrComplex x = RandomBlock(static_cast<std::size_t>(n), 1234u + static_cast<std::uint32_t>(n));
    TArrComplex a = x;
    Fourier::FFT(a);
    EXPECT_LE(MaxError(a, DirectTransform(x)), RandomBlockBound(n, Fourier::FFTOrder));
  }
}

TEST_F(FFTTest, ProductionLoopIsBitIdenticalToTheLiteralButterflies) {
  // Every stage layout the faster loops use (see StageLayoutsFoundByInit),
  // with and without butterflies left over, up to the largest length.
  for (const std::int32_t n : {2, 4, 8, 16, 32, 1024, 65536}) {
    SCOPED_TRACE(testing::Message() << "N = " << n);
    Fourier::InitFFT(n, 3);
    const TArrComplex x = RandomBlock(static_cast<std::size_t>(n), 99u);
    TArrComplex fast = x, literal = x;
    Fourier::FFT(fast);
    LiteralTransform(literal);
    EXPECT_TRUE(SameBits(fast, literal));
  }
}

// Which butterflies the transform may load together, per stage. A stage
// with half span H >= 4 has runs of four, H = 2 runs of two, and the last
// stage (H = 1) pairs butterfly k with k + N/4, whose results land next to
// each other after bit reversal. N = 2 has no pattern to use.
TEST_F(FFTTest, StageLayoutsFoundByInit) {
  using Fourier::StageLayout;
  for (const std::int32_t n : {2, 4, 8, 1024, 65536}) {
    SCOPED_TRACE(testing::Message() << "N = " << n);
    Fourier::InitFFT(n, 0);
    const std::size_t order = Fourier::FFTOrder;
    ASSERT_EQ(Fourier::StageLayoutTable.size(), order + 1);
    EXPECT_EQ(Fourier::StageLayoutTable[0], Fourier::kScattered) << "stage 0 is not used";
    for (std::size_t s = 1; s <= order; ++s) {
      const std::size_t halfSpan = static_cast<std::size_t>(n) >> s;
      const StageLayout expected = n == 2           ? Fourier::kScattered
                                   : halfSpan >= 4 ? Fourier::kRunsOfFour
                                   : halfSpan == 2 ? Fourier::kRunsOfTwo
                                                   : Fourier::kNeighboursPairedAcross;
      EXPECT_EQ(Fourier::StageLayoutTable[s], expected) << "stage " << s;
    }
  }
}

TEST_F(FFTTest, TablesOfLength8) {
  Fourier::InitFFT(8, 0);
  ASSERT_EQ(Fourier::FFTOrder, 3);
  EXPECT_EQ(Fourier::BitRevTable, (std::vector<std::uint16_t>{0, 4, 2, 6, 1, 5, 3, 7}));
  for (std::uint16_t i = 0; i < 8; ++i) EXPECT_EQ(Fourier::BitReverse(i), Fourier::BitRevTable[i]);
  EXPECT_EQ(Fourier::BitReverse(8 + 1), 4) << "bits above the order are dropped";

  struct Butterfly {
    std::uint16_t first, second;
    int eighths;  // angle in units of 2 pi / 8
  };
  const Butterfly stages[3][4] = {
      {{0, 4, 0}, {1, 5, 1}, {2, 6, 2}, {3, 7, 3}},
      {{0, 2, 0}, {1, 3, 2}, {4, 6, 0}, {5, 7, 2}},
      {{0, 1, 0}, {2, 3, 0}, {4, 5, 0}, {6, 7, 0}},
  };
  const std::size_t half = 4;
  ASSERT_EQ(Fourier::PairTable.size(), 4 * 2 * half) << "stage 0 is allocated too";
  ASSERT_EQ(Fourier::TwiddleTable.size(), 4 * 3 * half);
  for (std::size_t s = 1; s <= 3; ++s) {
    for (std::size_t k = 0; k < half; ++k) {
      SCOPED_TRACE(testing::Message() << "stage " << s << " butterfly " << k);
      const Butterfly& b = stages[s - 1][k];
      EXPECT_EQ(Fourier::PairTable[PairIndex(s, 0, k, half)], b.first);
      EXPECT_EQ(Fourier::PairTable[PairIndex(s, 1, k, half)], b.second);
      const double sinT = Fourier::TwiddleTable[TwiddleIndex(s, 0, k, half)];
      const double cosMinusSin = Fourier::TwiddleTable[TwiddleIndex(s, 1, k, half)];
      const double cosPlusSin = Fourier::TwiddleTable[TwiddleIndex(s, 2, k, half)];
      const double theta = b.eighths * std::numbers::pi / 4;
      EXPECT_NEAR(sinT, std::sin(theta), kTwiddleTolerance);
      EXPECT_NEAR(cosMinusSin + sinT, std::cos(theta), kTwiddleTolerance);
      EXPECT_NEAR(cosPlusSin - sinT, std::cos(theta), kTwiddleTolerance);
    }
  }
}

TEST_F(FFTTest, PairsOfLength1024AndTheLargestLength) {
  for (const std::int32_t n : {1024, 65536}) {
    SCOPED_TRACE(testing::Message() << "N = " << n);
    Fourier::InitFFT(n, 0);
    const std::size_t half = static_cast<std::size_t>(n) / 2;
    const std::size_t last = Fourier::FFTOrder;
    ASSERT_EQ(std::size_t{1} << last, static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < half; ++k) {
      ASSERT_EQ(Fourier::PairTable[PairIndex(1, 0, k, half)], k);
      ASSERT_EQ(Fourier::PairTable[PairIndex(1, 1, k, half)], k + half);
      ASSERT_EQ(Fourier::PairTable[PairIndex(last, 0, k, half)], 2 * k);
      ASSERT_EQ(Fourier::PairTable[PairIndex(last, 1, k, half)], 2 * k + 1);
    }
    // Every stage touches every element exactly once.
    for (std::size_t s = 1; s <= last; ++s) {
      std::vector<int> seen(static_cast<std::size_t>(n), 0);
      for (std::size_t r = 0; r < 2; ++r) {
        for (std::size_t k = 0; k < half; ++k) ++seen[Fourier::PairTable[PairIndex(s, r, k, half)]];
      }
      ASSERT_EQ(seen, std::vector<int>(static_cast<std::size_t>(n), 1)) << "stage " << s;
    }
    EXPECT_EQ(Fourier::BitRevTable[1], n / 2);
    EXPECT_EQ(Fourier::BitRevTable[static_cast<std::size_t>(n) - 1], n - 1);
  }
}

TEST_F(FFTTest, KnownSignalsOfLength8) {
  constexpr std::size_t kN = 8;
  struct Case {
    const char* name;
    TComplex (*input)(std::size_t i);
    TComplex (*bin)(std::size_t k);
  };
  const Case cases[] = {
      {"impulse", [](std::size_t i) { return TComplex{i == 0 ? 1.0 : 0.0, 0}; },
       [](std::size_t) { return TComplex{0.125, 0}; }},
      {"constant", [](std::size_t) { return TComplex{-2.5, 0}; },
       [](std::size_t k) { return TComplex{k == 0 ? -2.5 : 0.0, 0}; }},
      {"cosine at bin 1", [](std::size_t i) { return TComplex{std::cos(kStep8 * i), 0}; },
       [](std::size_t k) { return TComplex{(k == 1 || k == 7) ? 0.5 : 0.0, 0}; }},
      // The positive exponent sends e^(+j 2 pi n / N) to bin N - 1, not bin 1.
      {"exponential at bin 1",
       [](std::size_t i) { return TComplex{std::cos(kStep8 * i), std::sin(kStep8 * i)}; },
       [](std::size_t k) { return TComplex{k == 7 ? 1.0 : 0.0, 0}; }},
  };
  Fourier::InitFFT(kN, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArrComplex a(kN);
    for (std::size_t i = 0; i < kN; ++i) a[i] = c.input(i);
    Fourier::FFT(a);
    for (std::size_t k = 0; k < kN; ++k) {
      SCOPED_TRACE(testing::Message() << "bin " << k);
      EXPECT_NEAR(a[k].Re, c.bin(k).Re, kSmallCaseTolerance);
      EXPECT_NEAR(a[k].Im, c.bin(k).Im, kSmallCaseTolerance);
    }
  }
}

TEST_F(FFTTest, LengthTwoIsHalfSumAndHalfDifference) {
  Fourier::InitFFT(2, 0);
  TArrComplex a = {{0.75, -3.0}, {0.5, 1.25}, {42.0, 42.0}};
  Fourier::FFT(a);
  EXPECT_EQ(a[0].Re, (0.75 + 0.5) / 2);
  EXPECT_EQ(a[0].Im, (-3.0 + 1.25) / 2);
  EXPECT_EQ(a[1].Re, (0.75 - 0.5) / 2);
  EXPECT_EQ(a[1].Im, (-3.0 - 1.25) / 2);
  EXPECT_EQ(a[2].Re, 42.0) << "elements beyond N are not touched";
}

TEST_F(FFTTest, ExponentLandsInMirrorBinAtTheLargestLength) {
  constexpr std::int32_t kN = 65536;
  constexpr std::size_t kBin = 12345;
  Fourier::InitFFT(kN, 0);
  TArrComplex a(kN);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const long double angle =
        2 * std::numbers::pi_v<long double> * static_cast<long double>((kBin * i) % kN) / kN;
    a[i] = TComplex{static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
  }
  Fourier::FFT(a);
  constexpr double kTolerance = kUlpsPerStage * kEps * 16;  // 16 stages, bin of size 1
  EXPECT_NEAR(a[kN - kBin].Re, 1.0, kTolerance);
  EXPECT_NEAR(a[kN - kBin].Im, 0.0, kTolerance);
  double worstOther = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k != kN - kBin) worstOther = std::max({worstOther, std::fabs(a[k].Re), std::fabs(a[k].Im)});
  }
  EXPECT_LE(worstOther, kTolerance);
}

TEST_F(FFTTest, ToPolarGivesMagnitudeAndPhaseOfFFTSizeEntries) {
  struct Case {
    TComplex in, out;
  };
  const Case cases[] = {
      {{3, 4}, {5, 0.92729521800161223}},
      {{-1, 0}, {1, std::numbers::pi}},
      {{0, -2}, {2, -std::numbers::pi / 2}},
      {{0, 0}, {0, 0}},
  };
  Fourier::InitFFT(4, 0);
  TComplex a[5];
  for (std::size_t i = 0; i < 4; ++i) a[i] = cases[i].in;
  a[4] = TComplex{3, 4};  // beyond FFTSize: left as it is
  Fourier::ToPolar(a);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "(" << cases[i].in.Re << ", " << cases[i].in.Im << ")");
    EXPECT_DOUBLE_EQ(a[i].Re, cases[i].out.Re);
    EXPECT_DOUBLE_EQ(a[i].Im, cases[i].out.Im);
  }
  EXPECT_EQ(a[4].Re, 3.0);
  EXPECT_EQ(a[4].Im, 4.0);
}

TEST_F(FFTTest, TransformWithoutTablesLeavesTheArrayAlone) {
  const TArrComplex x = RandomBlock(16, 7u);
  TArrComplex a = x;
  Fourier::FFT(a);  // program start: nothing set up
  EXPECT_TRUE(SameBits(a, x));

  Fourier::InitFFT(16, 3);
  const std::vector<double> window = Fourier::WinTable;
  Fourier::DoneFFT();
  EXPECT_TRUE(Fourier::BitRevTable.empty());
  EXPECT_TRUE(Fourier::PairTable.empty());
  EXPECT_TRUE(Fourier::TwiddleTable.empty());
  EXPECT_TRUE(Fourier::StageLayoutTable.empty());
  EXPECT_EQ(Fourier::WinTable, window);
  EXPECT_EQ(Fourier::WorkArray.size(), 16u);
  EXPECT_EQ(Fourier::FFTSize, 16);
  EXPECT_EQ(Fourier::FFTOrder, 4);
  Fourier::FFT(a);  // released
  EXPECT_TRUE(SameBits(a, x));

  Fourier::InitFFT(16, 3);  // set up again: works as before
  Fourier::FFT(a);
  EXPECT_LE(MaxError(a, DirectTransform(x)), RandomBlockBound(16, 4));
}

TEST_F(FFTTest, RefusedLengthsLeaveEverythingAsItWas) {
  Fourier::InitFFT(8, 2);
  const std::int32_t size = Fourier::FFTSize;
  const std::uint8_t order = Fourier::FFTOrder;
  const std::vector<double> window = Fourier::WinTable;
  const std::vector<std::uint16_t> bitRev = Fourier::BitRevTable;
  const std::vector<std::uint16_t> pairs = Fourier::PairTable;
  const std::vector<double> twiddles = Fourier::TwiddleTable;
  const std::vector<std::uint8_t> layouts = Fourier::StageLayoutTable;
  const std::size_t workSize = Fourier::WorkArray.size();

  for (const std::int32_t n : {-8, 0, 1, 3, 6, 1000, 65537, 131072}) {
    SCOPED_TRACE(testing::Message() << "N = " << n);
    try {
      Fourier::InitFFT(n, 3);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("2 to 65536"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Fourier::FFTSize, size);
    EXPECT_EQ(Fourier::FFTOrder, order);
    EXPECT_EQ(Fourier::WinTable, window);
    EXPECT_EQ(Fourier::BitRevTable, bitRev);
    EXPECT_EQ(Fourier::PairTable, pairs);
    EXPECT_EQ(Fourier::TwiddleTable, twiddles);
    EXPECT_EQ(Fourier::StageLayoutTable, layouts);
    EXPECT_EQ(Fourier::WorkArray.size(), workSize);
  }
}
