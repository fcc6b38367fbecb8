#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "base/Pi.h"
#include "coherent/common/PowerSpectrum.h"
#include "synth/TNormalSource.h"

namespace coherent {
namespace {

using TLongComplex = std::complex<long double>;

// The periodic Hann window from its formula.
long double Hann(std::size_t i, std::size_t n) {
  return 0.5L - 0.5L * std::cos(kTwoPiLong * static_cast<long double>(i) / static_cast<long double>(n));
}

// Welch's average worked out the slow way: every segment's DFT summed term
// by term in long double, the Hann window from its formula, the bins put in
// rising frequency and scaled to a density by hand.
std::vector<long double> DirectDensity(const std::vector<TLongComplex>& x, bool real, double rate, std::size_t n,
                                       const std::vector<std::size_t>& starts) {
  std::vector<long double> w(n);
  long double energy = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = Hann(i, n);
    energy += w[i] * w[i];
  }
  const std::size_t bins = real ? n / 2 + 1 : n;
  std::vector<long double> d(bins, 0.0L);
  for (std::size_t start : starts) {
    for (std::size_t b = 0; b < bins; ++b) {
      // Real spectra run from 0 Hz, complex ones from -Fs/2.
      const long double k = real ? static_cast<long double>(b) : static_cast<long double>(b) - static_cast<long double>(n / 2);
      TLongComplex sum = 0.0L;
      for (std::size_t i = 0; i < n; ++i)
        sum += x[start + i] * w[i] * std::polar(1.0L, -kTwoPiLong * k * static_cast<long double>(i) / static_cast<long double>(n));
      d[b] += std::norm(sum);
    }
  }
  for (std::size_t b = 0; b < bins; ++b) {
    const bool doubled = real && b != 0 && b != n / 2;
    d[b] *= (doubled ? 2.0L : 1.0L) / (static_cast<long double>(starts.size()) * rate * energy);
  }
  return d;
}

// A tone off any bin over white noise: a spectrum with a peak, skirts and
// a floor, every bin worth checking.
std::vector<TLongComplex> TestSeries(std::size_t length, bool real, std::uint64_t seed) {
  TNormalSource normal(seed);
  std::vector<TLongComplex> x(length);
  for (std::size_t t = 0; t < length; ++t) {
    const double phase = kTwoPi * 0.1234567 * static_cast<double>(t);
    x[t] = real ? TLongComplex(static_cast<float>(3.0 * std::cos(phase) + normal.Next()), 0.0f)
                : TLongComplex(static_cast<float>(3.0 * std::cos(phase) + normal.Next()),
                               static_cast<float>(3.0 * std::sin(phase) + normal.Next()));
  }
  return x;
}

TPowerSpectrum FastDensity(const std::vector<TLongComplex>& x, bool real, double rate, std::size_t n,
                           std::size_t maxSegments) {
  if (real) {
    std::vector<float> r;
    for (const TLongComplex& v : x) r.push_back(static_cast<float>(v.real()));
    return RealPowerSpectrum(r, rate, n, maxSegments);
  }
  std::vector<std::complex<float>> c;
  for (const TLongComplex& v : x) c.emplace_back(static_cast<float>(v.real()), static_cast<float>(v.imag()));
  return ComplexPowerSpectrum(c, rate, n, maxSegments);
}

struct TSpectrumCase {
  std::size_t FftSize;
  std::size_t Length;
  std::size_t MaxSegments;  // fewer than the half-overlapped segments: the sampled spread
};

// Sizes the transform handles by different codelets: the smallest allowed,
// twice an odd number, a product of small primes, powers of two; one
// segment, every half-overlapped segment and a sampled few.
const TSpectrumCase kSpectrumCases[] = {
    {4, 4, 1}, {6, 40, 100}, {10, 97, 100}, {30, 301, 5}, {96, 96, 1}, {100, 1000, 7}, {128, 1000, 100}, {256, 700, 3},
};

// Every bin against the direct sums, real and complex, with the frequency
// of bin 0 and the bin width.
TEST(PowerSpectrum, EveryBinMatchesADirectDft) {
  const double rate = 8000.0;
  for (const bool real : {true, false}) {
    for (const TSpectrumCase& c : kSpectrumCases) {
      SCOPED_TRACE(testing::Message() << (real ? "real" : "complex") << ", size " << c.FftSize << " of "
                                      << c.Length << ", at most " << c.MaxSegments << " segments");
      const std::vector<TLongComplex> x = TestSeries(c.Length, real, c.FftSize);
      const std::vector<std::size_t> starts = SegmentStarts(c.Length, c.FftSize, c.MaxSegments);
      const std::vector<long double> direct = DirectDensity(x, real, rate, c.FftSize, starts);
      const TPowerSpectrum s = FastDensity(x, real, rate, c.FftSize, c.MaxSegments);
      ASSERT_EQ(s.Density.size(), direct.size());
      EXPECT_EQ(s.Segments, starts.size());
      EXPECT_DOUBLE_EQ(s.BinHz, rate / static_cast<double>(c.FftSize));
      EXPECT_DOUBLE_EQ(s.FirstHz, real ? 0.0 : -rate / 2.0);
      long double total = 0.0L;
      for (long double v : direct) total += v;
      // Single-precision transforms: errors of a few parts in 10^7 of the
      // whole spectrum's power, in every bin alike.
      for (std::size_t k = 0; k < direct.size(); ++k)
        ASSERT_NEAR(s.Density[k], static_cast<double>(direct[k]), 2e-6 * static_cast<double>(total)) << "bin " << k;
    }
  }
}

// Parseval: the density summed over the bins is each segment's windowed
// power over the window's, averaged; exact up to rounding, which catches a
// wrong one-sided doubling or a scale lost between the two. Over a long
// stationary series it is also the series' mean power.
TEST(PowerSpectrum, DensitySumsToTheSeriesPower) {
  const double rate = 1000.0;
  for (const bool real : {true, false}) {
    for (const TSpectrumCase& c : kSpectrumCases) {
      SCOPED_TRACE(testing::Message() << (real ? "real" : "complex") << ", size " << c.FftSize);
      const std::vector<TLongComplex> x = TestSeries(c.Length, real, 7);
      const TPowerSpectrum s = FastDensity(x, real, rate, c.FftSize, c.MaxSegments);
      long double windowed = 0.0L, energy = 0.0L;
      for (std::size_t i = 0; i < c.FftSize; ++i) energy += Hann(i, c.FftSize) * Hann(i, c.FftSize);
      const std::vector<std::size_t> starts = SegmentStarts(c.Length, c.FftSize, c.MaxSegments);
      for (std::size_t start : starts)
        for (std::size_t i = 0; i < c.FftSize; ++i) windowed += std::norm(x[start + i] * Hann(i, c.FftSize));
      const long double expected = windowed / (energy * static_cast<long double>(starts.size()));
      double sum = 0.0;
      for (double v : s.Density) sum += v * s.BinHz;
      EXPECT_NEAR(sum, static_cast<double>(expected), 1e-5 * static_cast<double>(expected));
    }
  }
  // A long series: the mean power of a tone of amplitude 3 in unit noise
  // (9/2 + 1 real, 9 + 2 complex), to the scatter of 1000 segments.
  for (const bool real : {true, false}) {
    const std::vector<TLongComplex> x = TestSeries(1 << 17, real, 11);
    const TPowerSpectrum s = FastDensity(x, real, rate, 256, 1000);
    double sum = 0.0;
    for (double v : s.Density) sum += v * s.BinHz;
    EXPECT_NEAR(sum, real ? 5.5 : 11.0, 0.02 * sum) << (real ? "real" : "complex");
  }
}

// The segments spread over the whole series: every half segment when they
// fit, else evenly from the very start to the very end.
TEST(PowerSpectrum, SegmentsCoverTheSeries) {
  struct TCase {
    std::size_t Length, FftSize, MaxSegments;
    std::vector<std::size_t> Starts;
  };
  const TCase cases[] = {
      {8, 8, 4, {0}},
      {20, 8, 10, {0, 4, 8, 12}},
      {23, 8, 10, {0, 4, 8, 12}},            // the tail short of a hop left out
      {100, 10, 3, {0, 45, 90}},             // start and end both read
      {100, 10, 1, {45}},                    // one segment: the middle
      {1000, 4, 4, {0, 332, 664, 996}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << " samples, size " << c.FftSize << ", at most " << c.MaxSegments);
    EXPECT_EQ(SegmentStarts(c.Length, c.FftSize, c.MaxSegments), c.Starts);
  }
}

// Odd sizes (no middle bin to split a real spectrum at), sizes below 4,
// longer than the series, or no segment at all are refused.
TEST(PowerSpectrum, RefusesSizesItCannotAverage) {
  const std::vector<float> x(64, 1.0f);
  const std::vector<std::complex<float>> z(64, 1.0f);
  struct TCase {
    std::size_t FftSize, MaxSegments;
  };
  for (const TCase c : {TCase{7, 4}, TCase{31, 4}, TCase{2, 4}, TCase{0, 4}, TCase{66, 4}, TCase{16, 0}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.FftSize << ", " << c.MaxSegments << " segments");
    EXPECT_THROW(RealPowerSpectrum(x, 1.0, c.FftSize, c.MaxSegments), std::invalid_argument);
    EXPECT_THROW(ComplexPowerSpectrum(z, 1.0, c.FftSize, c.MaxSegments), std::invalid_argument);
  }
}

}  // namespace
}  // namespace coherent
