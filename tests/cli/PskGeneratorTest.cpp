#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "synth/PskGenerator.h"

namespace {

TPskSettings Settings(int phases, double rate, std::int64_t count) {
  TPskSettings s;
  s.Phases = phases;
  s.SymbolRate = rate;
  s.SampleCount = count;
  return s;
}

TEST(PskGenerator, OneDigitPerSymbolStartedWithinTheRecording) {
  struct Case {
    int Phases;
    double Rate;
    std::int64_t Count;
    std::size_t Digits;
  };
  const Case cases[] = {
      {2, 200.0, 0, 0},      {2, 200.0, 1, 1},      {4, 200.0, 8000, 200},
      {4, 200.0, 8001, 201},  // sample 8000 opens symbol 200
      {8, 300.0, 8000, 300},  // 26.67 samples per symbol, last one partial
      {8, 8000.0, 5, 5},      // one sample per symbol
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, " << c.Rate << " Bd, " << c.Count);
    const TPskSignal sig = GeneratePsk(Settings(c.Phases, c.Rate, c.Count));
    EXPECT_EQ(sig.Samples.size(), static_cast<std::size_t>(c.Count));
    ASSERT_EQ(sig.Digits.size(), c.Digits);
    for (char d : sig.Digits) ASSERT_TRUE(d >= '0' && d < '0' + c.Phases) << d;
  }
}

// Every noiseless sample against the formula, with the phase of the symbol
// that covers it; catches a wrong rotation sense, a late or early symbol
// boundary and a drifting carrier.
TEST(PskGenerator, NoiselessSamplesFollowTheFormula) {
  const double tolerance = 0.5 + 1e-6;  // rounding to integers, plus the cosine's own error
  for (double rate : {200.0, 150.7}) {
    SCOPED_TRACE(rate);
    TPskSettings s = Settings(8, rate, 40000);
    s.CarrierHz = 1700.0;
    s.OffsetHz = 13.5;
    s.InitialPhaseDeg = 30.0;
    s.Amplitude = 10000.0;
    const TPskSignal sig = GeneratePsk(s);
    for (std::int64_t t = 0; t < s.SampleCount; ++t) {
      const auto n = static_cast<std::size_t>(std::floor(t * rate / 8000.0));
      const int k = sig.Digits[n] - '0';
      const double expected =
          s.Amplitude * std::cos(2 * std::numbers::pi * 1713.5 * t / 8000.0 + std::numbers::pi / 6 +
                                 2 * std::numbers::pi * k / 8);
      ASSERT_NEAR(sig.Samples[static_cast<std::size_t>(t)], expected, tolerance) << "sample " << t;
    }
  }
}

TEST(PskGenerator, SameSeedSameSignalAndNoiseLeavesDigitsAlone) {
  TPskSettings s = Settings(4, 200.0, 20000);
  s.EsN0dB = 10.0;
  const TPskSignal a = GeneratePsk(s);
  const TPskSignal b = GeneratePsk(s);
  EXPECT_EQ(a.Samples, b.Samples);
  EXPECT_EQ(a.Digits, b.Digits);

  s.EsN0dB.reset();
  EXPECT_EQ(GeneratePsk(s).Digits, a.Digits);

  s.Seed = 2;
  EXPECT_NE(GeneratePsk(s).Digits, a.Digits);
}

// Noisy minus clean leaves the noise (and the rounding of both, variance 1/6).
TEST(PskGenerator, NoiseVarianceFollowsEsN0) {
  const std::int64_t count = 400000;
  const double relTolerance = 0.02;  // the estimate over 400000 samples spreads by about 0.2 %; 2 % is far beyond chance
  for (double esn0 : {20.0, 6.0}) {
    SCOPED_TRACE(esn0);
    TPskSettings s = Settings(2, 250.0, count);
    s.Amplitude = 2000.0;  // keeps even the 6 dB noise far from clipping
    const TPskSignal clean = GeneratePsk(s);
    s.EsN0dB = esn0;
    const TPskSignal noisy = GeneratePsk(s);

    double sum = 0.0, sumSq = 0.0;
    for (std::size_t i = 0; i < clean.Samples.size(); ++i) {
      const double d = static_cast<double>(noisy.Samples[i]) - clean.Samples[i];
      sum += d;
      sumSq += d * d;
    }
    const double mean = sum / count;
    const double variance = sumSq / count - mean * mean;
    const double expected = 2000.0 * 2000.0 * 8000.0 / (4.0 * 250.0 * std::pow(10.0, esn0 / 10.0));
    EXPECT_NEAR(NoiseSigma(2000.0, 250.0, esn0), std::sqrt(expected), 1e-9 * std::sqrt(expected));
    EXPECT_NEAR(variance, expected, relTolerance * expected);
    EXPECT_NEAR(mean, 0.0, 5.0 * std::sqrt(expected / count));  // five standard errors
  }
}

TEST(PskGenerator, ClipsToSixteenBits) {
  TPskSettings s = Settings(2, 200.0, 800);
  s.Amplitude = 40000.0;
  const TPskSignal sig = GeneratePsk(s);
  EXPECT_EQ(*std::max_element(sig.Samples.begin(), sig.Samples.end()), 32767);
  EXPECT_EQ(*std::min_element(sig.Samples.begin(), sig.Samples.end()), -32768);
}

TEST(PskGenerator, RejectsImpossibleSettings) {
  TPskSettings bad[7];
  bad[0].Phases = 3;
  bad[1].SymbolRate = 0.0;
  bad[2].SymbolRate = 8001.0;
  bad[3].Amplitude = -1.0;
  bad[4].SampleCount = -1;
  bad[5].CarrierHz = NAN;
  bad[6].EsN0dB = INFINITY;
  for (const TPskSettings& s : bad) EXPECT_THROW(GeneratePsk(s), std::invalid_argument);
}

// FNV-1a over the samples (low byte first) and then the digits.
std::uint64_t Checksum(const TPskSignal& sig) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  auto mix = [&h](unsigned char b) { h = (h ^ b) * 0x100000001B3ULL; };
  for (std::int16_t v : sig.Samples) {
    mix(static_cast<unsigned char>(static_cast<std::uint16_t>(v) & 0xFF));
    mix(static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8));
  }
  for (char d : sig.Digits) mix(static_cast<unsigned char>(d));
  return h;
}

// The 16-bit signal of the original generator, pinned: new options must
// leave every sample and digit of the default settings as they were.
TEST(PskGenerator, DefaultSettingsKeepTheirSamplesAndDigits) {
  struct Case {
    int Phases;
    double Rate;
    std::optional<double> EsN0;
    double OffsetHz;
    double PhaseDeg;
    std::uint64_t Seed;
    std::uint64_t Expected;
  };
  const Case cases[] = {
      {2, 200.0, std::nullopt, 0.0, 0.0, 1, 10080581827463298115ULL},
      {4, 200.0, 20.0, 0.0, 0.0, 7, 10472952707013045730ULL},
      {8, 150.7, 6.0, 13.5, 30.0, 3, 12022468004732774443ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, " << c.Rate << " Bd, seed " << c.Seed);
    TPskSettings s = Settings(c.Phases, c.Rate, 80000);
    s.EsN0dB = c.EsN0;
    s.OffsetHz = c.OffsetHz;
    s.InitialPhaseDeg = c.PhaseDeg;
    s.Seed = c.Seed;
    EXPECT_EQ(Checksum(GeneratePsk(s)), c.Expected);
  }
}

TEST(WavFile, CanonicalHeaderThenLittleEndianSamples) {
  const std::vector<std::int16_t> samples = {1, -2, 0x1234};
  const std::vector<unsigned char> expected = {
      'R', 'I', 'F', 'F', 42, 0, 0, 0,  'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16,  0,   0,   0,   1,  0, 1, 0,  0x40, 0x1F, 0, 0,  0x80, 0x3E, 0, 0,
      2,   0,   16,  0,   'd', 'a', 't', 'a', 6, 0, 0, 0,
      0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12};
  EXPECT_EQ(WavBytes(samples), expected);
}

}  // namespace
