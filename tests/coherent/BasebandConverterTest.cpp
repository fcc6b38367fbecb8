#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "coherent/estimate/BasebandCache.h"
#include "coherent/estimate/BasebandConverter.h"
#include "coherent/estimate/BasebandPlan.h"
#include "base/Pi.h"

namespace coherent {
namespace {

TRecording Tone(double rate, bool complex, double hz, double amplitude, double phase, std::size_t n) {
  TRecording r;
  r.SampleRate = rate;
  r.Complex = complex;
  for (std::size_t t = 0; t < n; ++t) {
    const double a = kTwoPi * hz * static_cast<double>(t) / rate + phase;
    if (complex)
      r.Iq.emplace_back(static_cast<float>(amplitude * std::cos(a)), static_cast<float>(amplitude * std::sin(a)));
    else
      r.Real.push_back(static_cast<float>(amplitude * std::cos(a)));
  }
  return r;
}

// A tone in the kept band comes out at (tone - centre) with the phase it had
// at input sample m D: this checks the mixer's sense, the filter's gain and
// delay, and the mapping from baseband to input sample positions, for real
// and complex inputs at several rates.
TEST(BasebandConverter, ToneLandsAtItsOffsetWithTheInputPhaseAtEachMappedSample) {
  struct Case {
    double Rate;
    bool Complex;
    double Center, Tone, SymbolRate;
  };
  const Case cases[] = {
      {8000.0, false, 1800.0, 1830.0, 200.0},  {8000.0, false, 1000.0, 980.5, 50.0},
      {8000.0, false, 500.0, 560.0, 600.0},  // a low carrier: the mirror, 1060 Hz away, must go
      {48000.0, false, 1800.0, 1777.0, 300.0}, {4000.0, false, 1200.0, 1300.0, 600.0},
      {8000.0, false, 2000.0, 2400.0, 2400.0},  // no decimation: every input sample kept
      {8000.0, true, -700.0, -640.0, 300.0},   {48000.0, true, 0.0, -40.0, 1200.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rate << " Hz, " << (c.Complex ? "complex" : "real") << ", centre "
                                    << c.Center << ", tone " << c.Tone);
    const TBasebandPlan plan = PlanBaseband(c.Rate, c.Complex, c.Center, c.SymbolRate, 0.75 * c.SymbolRate);
    ASSERT_LT(std::abs(c.Tone - c.Center), plan.PassHz);
    const TBasebandConverter converter(c.Rate, c.Complex, plan);
    const double amplitude = 1000.0;
    const TRecording rec = Tone(c.Rate, c.Complex, c.Tone, amplitude, 0.3, static_cast<std::size_t>(c.Rate));
    const TBaseband bb = converter.Convert(rec);
    // Every D-th input from the first, the last at or just past the last input.
    ASSERT_GE(bb.Samples.size(), 2u);
    EXPECT_GE((bb.Samples.size() - 1) * plan.Decimation, rec.Size() - 1);
    EXPECT_LT((bb.Samples.size() - 2) * plan.Decimation, rec.Size() - 1);
    EXPECT_DOUBLE_EQ(bb.SampleRate * static_cast<double>(plan.Decimation), c.Rate);
    EXPECT_EQ(bb.CenterHz, c.Center);
    // A real cosine's analytic half carries half its amplitude.
    const double expectedAmplitude = c.Complex ? amplitude : amplitude / 2.0;
    const std::size_t settle = converter.LowPass().size() / plan.Decimation + 1;  // away from the zero padding
    double worst = 0.0;
    for (std::size_t m = settle; m + settle < bb.Samples.size(); ++m) {
      const double position = static_cast<double>(m) * bb.InputRate / bb.SampleRate + bb.DelayInput;
      const double angle = kTwoPi * (c.Tone - c.Center) * position / c.Rate + 0.3;
      const std::complex<double> expected = std::polar(expectedAmplitude, angle);
      worst = std::max(worst, std::abs(std::complex<double>(bb.Samples[m]) - expected));
    }
    EXPECT_LT(worst, 2e-3 * expectedAmplitude);  // pass-band ripple at 60 dB, float rounding
  }
}

// Against the defining sum, evaluated naively in double over white noise,
// every output including those whose window hangs over either end: the
// direct dot products and the fast convolution (long filters, little
// decimation; blocks of FftSize() inputs) must both give it.
TEST(BasebandConverter, MatchesTheDefiningSumAtEveryOutput) {
  struct Case {
    double Rate;
    bool Complex;
    double Center, SymbolRate;
    std::size_t Samples;
    bool Fast;  // the fast convolution expected
  };
  const Case cases[] = {
      {8000.0, false, 1800.0, 200.0, 3001, false}, {8000.0, false, 2000.0, 2400.0, 5003, true},
      {8000.0, false, 2000.0, 2400.0, 100, true},  // shorter than the filter
      {48000.0, true, 300.0, 1200.0, 7001, false}, {8000.0, true, -700.0, 2400.0, 4099, true},
  };
  std::mt19937 rng(7);
  std::normal_distribution<float> noise;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rate << " Hz, " << (c.Complex ? "complex" : "real") << ", " << c.SymbolRate
                                    << " Bd, " << c.Samples << " samples");
    const TBasebandPlan plan = PlanBaseband(c.Rate, c.Complex, c.Center, c.SymbolRate, 0.75 * c.SymbolRate);
    const TBasebandConverter converter(c.Rate, c.Complex, plan);
    EXPECT_EQ(converter.FftSize() > 0, c.Fast);
    TRecording rec;
    rec.SampleRate = c.Rate;
    rec.Complex = c.Complex;
    for (std::size_t t = 0; t < c.Samples; ++t) {
      if (c.Complex)
        rec.Iq.emplace_back(noise(rng), noise(rng));
      else
        rec.Real.push_back(noise(rng));
    }
    const TBaseband bb = converter.Convert(rec);
    const std::vector<float>& h = converter.LowPass();
    const auto half = static_cast<std::ptrdiff_t>(h.size() / 2);
    double worst = 0.0;
    for (std::size_t m = 0; m < bb.Samples.size(); ++m) {
      std::complex<double> sum;
      for (std::size_t i = 0; i < h.size(); ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(m * plan.Decimation) - half + static_cast<std::ptrdiff_t>(i);
        if (k < 0 || k >= static_cast<std::ptrdiff_t>(c.Samples)) continue;
        const auto at = static_cast<std::size_t>(k);
        const std::complex<double> x = c.Complex ? std::complex<double>(rec.Iq[at]) : rec.Real[at];
        sum += static_cast<double>(h[i]) * x * std::polar(1.0, -kTwoPi * c.Center * static_cast<double>(k) / c.Rate);
      }
      worst = std::max(worst, std::abs(std::complex<double>(bb.Samples[m]) - sum));
    }
    EXPECT_LT(worst, 1e-4);  // float rounding of unit-variance noise through taps summing to 1
  }
}

// Estimation reads stretches of the baseband, never the whole: a stretch
// made alone, or its |z|^2, must equal the same outputs of the whole
// conversion, wherever it starts (the recording's ends, a block boundary
// of the fast convolution, past the last output), on the direct and the
// fast path.
TEST(BasebandConverter, AnyStretchEqualsTheWholeConversion) {
  struct Case {
    double Rate;
    bool Complex;
    double Center, SymbolRate;
    bool Fast;  // the fast convolution expected
  };
  const Case cases[] = {
      {8000.0, false, 1800.0, 200.0, false}, {8000.0, false, 2000.0, 2400.0, true},
      {48000.0, true, -700.0, 1200.0, false}, {8000.0, true, 300.0, 2400.0, true},
  };
  constexpr std::size_t kSamples = 20011;
  constexpr double kRounding = 2e-5;  // float sums in another order, unit-variance noise
  std::mt19937 rng(11);
  std::normal_distribution<float> noise;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Complex ? "complex" : "real") << ", " << c.SymbolRate << " Bd");
    TBasebandPlan plan = PlanBaseband(c.Rate, c.Complex, c.Center, c.SymbolRate, 0.75 * c.SymbolRate);
    if (c.Fast && c.Complex) plan.StopHz = plan.PassHz * 1.1;  // a long filter, so the fast path
    const TBasebandConverter converter(c.Rate, c.Complex, plan);
    ASSERT_EQ(converter.FftSize() > 0, c.Fast);
    TRecording rec;
    rec.SampleRate = c.Rate;
    rec.Complex = c.Complex;
    for (std::size_t t = 0; t < kSamples; ++t) {
      if (c.Complex)
        rec.Iq.emplace_back(noise(rng), noise(rng));
      else
        rec.Real.push_back(noise(rng));
    }
    const TBaseband whole = converter.Convert(rec);
    ASSERT_EQ(whole.Samples.size(), converter.OutputCount(kSamples));
    const std::size_t n = whole.Samples.size();
    TBasebandConverter::TWorkspace workspace = converter.MakeWorkspace();  // one for all stretches
    const std::size_t stretches[][2] = {{0, 1}, {0, 700}, {1, 1}, {n / 3, 5000 % n}, {n - 300, 300}, {n - 1, 1}};
    for (const auto& [first, count] : stretches) {
      SCOPED_TRACE(testing::Message() << "outputs " << first << " + " << count);
      std::vector<TSample> part(count + 4);  // four past the end: zeros in, (nearly) zeros out
      converter.ConvertRange(rec, first, part, workspace);
      for (std::size_t j = 0; j < count; ++j)
        ASSERT_LT(std::abs(part[j] - whole.Samples[first + j]), kRounding) << "output " << first + j;
      // The power measurement's form: |z|^2 of the same outputs.
      std::vector<float> power(count);
      converter.PowerRange(rec, first, power, workspace);
      for (std::size_t j = 0; j < count; ++j)
        ASSERT_NEAR(power[j], std::norm(whole.Samples[first + j]), kRounding * (1.0f + power[j])) << "output " << first + j;
    }
    std::vector<TSample> beyond(8);
    converter.ConvertRange(rec, n + converter.LowPass().size(), beyond, workspace);
    for (const TSample& v : beyond) EXPECT_EQ(v, TSample{});
  }
  // A workspace serves only the converter that made it.
  const TBasebandConverter direct(8000.0, false, PlanBaseband(8000.0, false, 1800.0, 200.0, 150.0));
  const TBasebandConverter fast(8000.0, false, PlanBaseband(8000.0, false, 2000.0, 2400.0, 1800.0));
  ASSERT_EQ(direct.FftSize(), 0u);
  ASSERT_GT(fast.FftSize(), 0u);
  TRecording rec;
  rec.Real.assign(1000, 1.0f);
  std::vector<TSample> out(10);
  TBasebandConverter::TWorkspace other = direct.MakeWorkspace();
  EXPECT_THROW(fast.ConvertRange(rec, 0, out, other), std::invalid_argument);
  TBasebandConverter::TWorkspace another = fast.MakeWorkspace();
  EXPECT_THROW(direct.ConvertRange(rec, 0, out, another), std::invalid_argument);
}

// What the filter must throw away: for a real input the band's mirror image,
// and whatever would fold into the kept band after decimation.
TEST(BasebandConverter, SuppressesTheMirrorAndWhatWouldAlias) {
  struct Case {
    double Center, Tone;
    const char* What;
  };
  const double rate = 8000.0;
  const Case cases[] = {
      {600.0, 2000.0, "a tone far above the band"},
      {1800.0, 1800.0 + 1333.3, "aliases onto 0 Hz after decimation by 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TBasebandPlan plan = PlanBaseband(rate, false, c.Center, 200.0, 150.0);
    const TBasebandConverter converter(rate, false, plan);
    const TBaseband bb = converter.Convert(Tone(rate, false, c.Tone, 1000.0, 0.0, 16000));
    double power = 0.0;
    std::size_t count = 0;
    for (std::size_t m = bb.Samples.size() / 4; m < 3 * bb.Samples.size() / 4; ++m, ++count) power += std::norm(bb.Samples[m]);
    const double level = 10.0 * std::log10(power / static_cast<double>(count) / (500.0 * 500.0));
    EXPECT_LT(level, -kBasebandStopDb + 3.0);
  }
}

// The plan's promises over a grid of bands, real and complex, for both uses:
// the kept band covers what was asked wherever the input allows, at least 6
// samples per symbol for estimation (1.6 for the demodulator, which never
// gets more than estimation), nothing folds into the pass band, and a real
// input's mirror lies in the stop band.
TEST(BasebandPlan, KeepsTheBandWithEnoughSamplesAndNoFolding) {
  for (double rate : {4000.0, 8000.0, 48000.0, 192000.0}) {
    for (bool complex : {false, true}) {
      for (double symbolRate : {50.0, 200.0, 1200.0, 2400.0}) {
        for (double center : {500.0, 1800.0, 3000.0}) {
          const double keep = 0.75 * symbolRate;
          if (!complex && (center - keep <= 0.0 || center + keep >= rate / 2.0)) continue;
          SCOPED_TRACE(testing::Message() << rate << " Hz " << (complex ? "complex" : "real") << ", " << symbolRate
                                          << " Bd at " << center << " Hz");
          const double signedCenter = complex ? -center : center;
          const TBasebandPlan estimation = PlanBaseband(rate, complex, signedCenter, symbolRate, keep);
          const TBasebandPlan demod =
              PlanBaseband(rate, complex, signedCenter, symbolRate, keep, TBasebandUse::Demodulation);
          EXPECT_GE(demod.Decimation, estimation.Decimation);
          EXPECT_TRUE(estimation.Decimation == 1 ||
                      estimation.OutputRate(rate) >= kBasebandSamplesPerSymbol * symbolRate);
          EXPECT_TRUE(demod.Decimation == 1 || demod.OutputRate(rate) >= kDemodBasebandSamplesPerSymbol * symbolRate);
          for (const TBasebandPlan& p : {estimation, demod}) {
            const double out = p.OutputRate(rate);
            EXPECT_GE(p.PassHz, keep);
            EXPECT_GT(p.StopHz, p.PassHz);
            EXPECT_LE(p.StopHz, rate / 2.0);
            if (p.Decimation > 1) {
              EXPECT_LE(p.StopHz, out - p.PassHz + 1e-9);
            }
            if (!complex) {
              EXPECT_LE(p.StopHz, std::min(2.0 * center, rate - 2.0 * center) - p.PassHz + 1e-9);
            }
          }
        }
      }
    }
  }
  // The demodulator's point: 2400 Bd root-raised-cosine 0.35 at 8000 Hz, its
  // band kept with a 15 % margin, halves the samples estimation needs.
  EXPECT_EQ(PlanBaseband(8000.0, false, 2000.0, 2400.0, 1.15 * 1.35 / 2.0 * 2400.0, TBasebandUse::Demodulation)
                .Decimation,
            2u);
}

}  // namespace
}  // namespace coherent

namespace coherent {
namespace {

// The searches' view of the estimation baseband: reads anywhere (across the
// cache's blocks, before its start, past its end, again after a first
// read) give the whole conversion's samples, zeros outside it.
TEST(BasebandCache, ReadsWhatTheWholeConversionHoldsAndZerosOutside) {
  std::mt19937 rng(13);
  std::normal_distribution<float> noise;
  TRecording rec;
  rec.SampleRate = 8000.0;
  for (std::size_t t = 0; t < 30011; ++t) rec.Real.push_back(noise(rng));
  const TBasebandConverter converter(8000.0, false, PlanBaseband(8000.0, false, 1800.0, 200.0, 150.0));
  const TBaseband whole = converter.Convert(rec);
  TBasebandCache cache(rec, converter);
  ASSERT_EQ(cache.Size(), whole.Samples.size());
  EXPECT_DOUBLE_EQ(cache.Rate(), whole.SampleRate);
  const auto n = static_cast<std::ptrdiff_t>(whole.Samples.size());
  const std::ptrdiff_t reads[][2] = {{-5, 10}, {4090, 12}, {100, 4500}, {4090, 12}, {n - 3, 9}, {n + 2, 3}};
  for (const auto& [at, count] : reads) {
    SCOPED_TRACE(testing::Message() << "from " << at << ", " << count << " samples");
    std::vector<TSample> out(static_cast<std::size_t>(count));
    cache.Read(at, out);
    for (std::ptrdiff_t j = 0; j < count; ++j) {
      const std::ptrdiff_t i = at + j;
      const TSample expected = i >= 0 && i < n ? whole.Samples[static_cast<std::size_t>(i)] : TSample{};
      ASSERT_LT(std::abs(out[static_cast<std::size_t>(j)] - expected), 2e-5f) << "sample " << i;
    }
  }
}

}  // namespace
}  // namespace coherent
