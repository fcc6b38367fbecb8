// The five analysis windows against their known weights.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "FourierUnitState.h"
#include "fourier/Fourier.h"

namespace {

// The reference weights below are known to 7 or 10 significant digits; the
// tolerance of each row is half a unit of its last digit.
constexpr double k7Digits = 5e-8;
constexpr double k10Digits = 5e-11;
// Weights that the formula gives exactly in decimal (the Blackman-Nuttall
// ends, 0.0003628) are allowed only the rounding of the final double.
constexpr double kRounding = 1e-18;

struct WeightCase {
  const char* name;
  std::int32_t n;           // window length
  std::uint8_t type;        // window type code
  std::size_t index;        // entry checked, together with its mirror n - 1 - index
  double weight;            // expected weight
  double tolerance;         // 0: must be exact
};

const WeightCase kWeightCases[] = {
    {"Bartlett N=5 end", 5, 1, 0, 0.0, 0},
    {"Bartlett N=5 quarter", 5, 1, 1, 0.5, 0},
    {"Bartlett N=5 middle", 5, 1, 2, 1.0, 0},
    {"Hann N=5 end", 5, 2, 0, 0.0, 0},
    {"Hann N=5 quarter", 5, 2, 1, 0.5, 1e-16},
    {"Hamming N=5 end", 5, 3, 0, 0.08, 0},
    {"Hamming N=5 quarter", 5, 3, 1, 0.54, 1e-16},
    {"Hamming N=5 middle", 5, 3, 2, 1.0, 0},
    {"Nuttall N=5 end", 5, 4, 0, 0.0003628, kRounding},
    {"Nuttall N=5 quarter", 5, 4, 1, 0.2269824, k7Digits},
    {"Nuttall N=5 middle", 5, 4, 2, 1.0, 1e-16},
    {"Hann N=8 #1", 8, 2, 1, 0.1882551, k7Digits},
    {"Hann N=8 #2", 8, 2, 2, 0.6112605, k7Digits},
    {"Hann N=8 #3", 8, 2, 3, 0.9504844, k7Digits},
    {"Bartlett N=1024 end", 1024, 1, 0, 0.0, 0},
    {"Hann N=1024 end", 1024, 2, 0, 0.0, 0},
    {"Hamming N=1024 end", 1024, 3, 0, 0.08, 0},
    {"Hamming N=1024 #1", 1024, 3, 1, 0.0800086763, k10Digits},
    {"Hamming N=1024 middle", 1024, 3, 511, 0.9999978309, k10Digits},
    {"Nuttall N=1024 end", 1024, 4, 0, 0.0003628, kRounding},
    {"Nuttall N=1024 middle", 1024, 4, 511, 0.9999946653, k10Digits},
};

// Sets the unit up for a window of length n the way InitFFT does (n = 5 is
// no transform length, so the table is sized by hand) and builds it.
const std::vector<double>& BuildWindow(std::int32_t n, std::uint8_t type) {
  ResetFourierUnit();
  Fourier::FFTSize = n;
  Fourier::WinTable.resize(static_cast<std::size_t>(n));
  Fourier::MakeWindow(type);
  return Fourier::WinTable;
}

}  // namespace

TEST(Windows, WeightsMatchKnownValuesAndAreSymmetric) {
  for (const WeightCase& c : kWeightCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double>& w = BuildWindow(c.n, c.type);
    const std::size_t mirror = static_cast<std::size_t>(c.n) - 1 - c.index;
    if (c.tolerance == 0) {
      EXPECT_EQ(w[c.index], c.weight);
      EXPECT_EQ(w[mirror], c.weight);
    } else {
      EXPECT_NEAR(w[c.index], c.weight, c.tolerance);
      EXPECT_NEAR(w[mirror], c.weight, c.tolerance);
    }
  }
}

TEST(Windows, RectangularIsOneAndHammingSumsToItsShape) {
  const std::vector<double>& rect = BuildWindow(1024, 0);
  for (std::size_t i = 0; i < rect.size(); ++i) ASSERT_EQ(rect[i], 1.0) << "entry " << i;

  // The weights are not normalised: 0.54 N - 0.46 (the cosine sums to -1
  // over the symmetric span) = 552.5 at N = 1024.
  constexpr double kSumTolerance = 1e-9;  // 1024 additions of values below 1
  const std::vector<double>& hamming = BuildWindow(1024, 3);
  EXPECT_NEAR(std::accumulate(hamming.begin(), hamming.end(), 0.0), 552.5, kSumTolerance);
}

TEST(Windows, UnknownTypeCodeWritesNothing) {
  for (const std::uint8_t type : {std::uint8_t{5}, std::uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(type));
    ResetFourierUnit();
    Fourier::FFTSize = 8;
    Fourier::WinTable.assign(8, -3.25);
    Fourier::MakeWindow(type);
    EXPECT_EQ(Fourier::WinTable, std::vector<double>(8, -3.25));
  }
  // Set up through InitFFT the freshly sized table keeps its zeros.
  ResetFourierUnit();
  Fourier::InitFFT(8, 5);
  EXPECT_EQ(Fourier::WinTable, std::vector<double>(8, 0.0));
}

TEST(Windows, InitFFTBuildsTheWindowOfTheLowByteOfItsTypeCode) {
  ResetFourierUnit();
  Fourier::InitFFT(1024, 256 + 3);  // taken as an unsigned 8-bit code: Hamming
  ASSERT_EQ(Fourier::WinTable.size(), 1024u);
  EXPECT_EQ(Fourier::WinTable[0], 0.08);
  EXPECT_EQ(Fourier::WinTable[1023], 0.08);
}
