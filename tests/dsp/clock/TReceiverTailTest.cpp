#include "dsp/TReceiverTail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "../filters/BlockFormCheck.h"
#include "dsp/ReceiverDesign.h"
#include "dsp/TAru.h"

namespace {

using namespace ReceiverDesign;

constexpr double kRate = 8000.0;
constexpr double kCarrier = 1800.0;
constexpr double kBaud = 200.0;

// The gain control's outputs for noisy four-phase PSK a little off the
// carrier, as the run feeds them to the tail.
struct TGainOutputs {
  std::vector<double> I, Q;
};

TGainOutputs GainOutputs(std::size_t n) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> symbol(0, 3);
  std::normal_distribution<double> noise(0.0, 800.0);
  const double pi = std::acos(-1.0);
  std::vector<double> x(n);
  double phase = 0.0;
  for (std::size_t t = 0; t < n; ++t) {
    // 8000 / 200 = 40 samples per symbol; each symbol's phase is a multiple of a quarter turn.
    if (t % 40 == 0) phase = symbol(rng) * pi / 2;
    x[t] = 6000.0 * std::cos(2 * pi * (kCarrier + 4.0) * static_cast<double>(t) / kRate + phase) + noise(rng);
  }
  TGainOutputs out{std::vector<double>(n), std::vector<double>(n)};
  TAru agc(kBaud, kRate, AgcLevel);
  agc.ProcessBlock(x.data(), out.I.data(), out.Q.data(), static_cast<std::int32_t>(n));
  return out;
}

// A stand-in for the carrier loop: a new correction at every strobe, from
// the strobe's values, so that the oscillator changes step as with tracking.
double NextCorrection(double I, double Q, bool tracking) {
  return tracking ? 0.002 * std::atan2(Q, I) : 0.0;
}

struct TStrobe {
  // Sample index within the whole input, not within a block, so that runs with different block
  // lengths can be compared.
  std::int64_t Pos;
  double I, Q, ClockCorr;
};

// The run's plain loop over the blocks' per-sample forms.
std::vector<TStrobe> PlainStrobes(const TGainOutputs& in, bool tracking) {
  TGenSinCosUpr gen(kCarrier, CarrierAmplitude, kRate);
  TIirLPF lpfI(LowPassSections, kBaud, kRate, LowPassQuality, LowPassGain);
  TIirLPF lpfQ(LowPassSections, kBaud, kRate, LowPassQuality, LowPassGain);
  TIIRFilter1 env(EnvelopeSections, kBaud, EnvelopeWidthHz, kRate, EnvelopeGain);
  TTaktSync clock(kBaud, kRate, ClockIntegralGain, ClockProportionalGain);
  std::vector<TStrobe> strobes;
  double freqCorr = 0.0, prevEnv = 0.0, square = 1.0;
  for (std::size_t k = 0; k < in.I.size(); ++k) {
    double o1, o2;
    gen.Next(freqCorr, o1, o2);
    TComplex mixed = CMul(MakeComplex(in.I[k], in.Q[k]), MakeComplex(o1, -o2));
    mixed.Re = lpfI.Filter(mixed.Re);
    mixed.Im = lpfQ.Filter(mixed.Im);
    const double e = env.Filter(std::sqrt(mixed.Re * mixed.Re + mixed.Im * mixed.Im));
    // The square flips only where the envelope crosses zero upwards, once per envelope period:
    // -0.2 then 0.3 flips it, 0.3 then -0.1 does not. A sample of exactly 0 in between makes both
    // products 0, so that crossing causes no flip.
    if (e > prevEnv && e * prevEnv < 0) square = -square;
    prevEnv = e;
    double clockCorr;
    if (clock.Step(square, clockCorr)) {
      strobes.push_back({static_cast<std::int64_t>(k), mixed.Re, mixed.Im, clockCorr});
      // Takes effect at sample k + 1, since this sample's oscillator step is already done.
      freqCorr = NextCorrection(mixed.Re, mixed.Im, tracking);
    }
  }
  return strobes;
}

// The tail over blocks of the given lengths (repeated); every rewindEvery-th
// strobe it is rewound and that stretch redone strictly sample by sample.
std::vector<TStrobe> TailStrobes(const TGainOutputs& in, bool tracking, const std::vector<std::int32_t>& lengths,
                                 int rewindEvery) {
  TGenSinCosUpr gen(kCarrier, CarrierAmplitude, kRate);
  TIirLPF lpf(LowPassSections, kBaud, kRate, LowPassQuality, LowPassGain);
  TIIRFilter1 env(EnvelopeSections, kBaud, EnvelopeWidthHz, kRate, EnvelopeGain);
  TTaktSync clock(kBaud, kRate, ClockIntegralGain, ClockProportionalGain);
  TReceiverTail tail(gen, lpf, lpf, env, clock);
  std::vector<TStrobe> strobes;
  double freqCorr = 0.0;
  std::size_t pos = 0;
  for (std::size_t b = 0; pos < in.I.size(); ++b) {
    const std::int32_t n =
        std::min<std::int32_t>(lengths[b % lengths.size()], static_cast<std::int32_t>(in.I.size() - pos));
    tail.BeginBlock(&in.I[pos], &in.Q[pos], n, freqCorr);
    for (;;) {
      // An index within the block, negative once the block holds no further strobe.
      std::int32_t k = tail.NextStrobe();
      // With rewindEvery 3 this holds when 2, 5, 8, ... strobes are collected. It comes before the
      // end check, so a stretch that ran to the block's end is redone too and must again give the
      // same negative index. The first condition keeps a rewindEvery of 0 away from the remainder.
      if (rewindEvery > 0 && static_cast<int>(strobes.size() % rewindEvery) == rewindEvery - 1) {
        tail.Rewind();
        const std::int32_t again = tail.NextStrobePlain();
        EXPECT_EQ(again, k) << "after a rewind";
        k = again;
      }
      if (k < 0) break;
      const TComplex m = tail.Mixed();
      strobes.push_back({static_cast<std::int64_t>(pos) + k, m.Re, m.Im, tail.ClockCorr()});
      freqCorr = NextCorrection(m.Re, m.Im, tracking);
      // Has to come before the next NextStrobe, so that the samples after this strobe use the new
      // correction, as in the plain loop.
      tail.SetFreqCorr(freqCorr);
    }
    pos += static_cast<std::size_t>(n);
  }
  return strobes;
}

TEST(TReceiverTail, MatchesTheBlocksSampleBySample) {
  const TGainOutputs in = GainOutputs(30000);
  struct TCase {
    const char* Name;
    std::vector<std::int32_t> Lengths;
    int RewindEvery;
  } cases[] = {
      {"the run's blocks", {1024}, 0},
      {"odd blocks and single samples", {1, 3, 5, 7, 1000, 2, 129}, 0},
      {"rewound at every third strobe", {1024, 77}, 3},
  };
  for (bool tracking : {false, true}) {
    const std::vector<TStrobe> plain = PlainStrobes(in, tracking);
    // 30000 samples at 40 per symbol are 750 symbols, so about as many strobes are due; a clock
    // that hardly strobed would leave little to compare.
    ASSERT_GT(plain.size(), 700u);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (tracking ? ", tracking" : ""));
      ForEachCpuLevel([&] {
        const std::vector<TStrobe> tail = TailStrobes(in, tracking, c.Lengths, c.RewindEvery);
        ASSERT_EQ(tail.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          ASSERT_EQ(tail[i].Pos, plain[i].Pos) << "strobe " << i;
          ASSERT_EQ(tail[i].I, plain[i].I) << "strobe " << i;
          ASSERT_EQ(tail[i].Q, plain[i].Q) << "strobe " << i;
          ASSERT_EQ(tail[i].ClockCorr, plain[i].ClockCorr) << "strobe " << i;
        }
      });
    }
  }
}

TEST(TReceiverTail, RefusesAChainItCannotRun) {
  const TGenSinCosUpr gen(kCarrier, CarrierAmplitude, kRate);
  const TIirLPF lpf(2, kBaud, kRate, LowPassQuality, LowPassGain);
  const TIIRFilter1 env(2, kBaud, EnvelopeWidthHz, kRate, EnvelopeGain);
  const TTaktSync clock(kBaud, kRate, ClockIntegralGain, ClockProportionalGain);
  // Refused in turn are one-section low-pass filters, a second low-pass filter with its own
  // quality and gain figures, and an envelope filter of three sections. The last call shows that a
  // matching pair of two-section low-pass filters with a two-section envelope filter is accepted.
  EXPECT_THROW(TReceiverTail(gen, TIirLPF(1, kBaud, kRate, 0.8, 0.8), TIirLPF(1, kBaud, kRate, 0.8, 0.8), env, clock),
               std::invalid_argument);
  EXPECT_THROW(TReceiverTail(gen, lpf, TIirLPF(2, kBaud, kRate, 0.9, 0.8), env, clock), std::invalid_argument);
  EXPECT_THROW(TReceiverTail(gen, lpf, lpf, TIIRFilter1(3, kBaud, 20, kRate, 0.8), clock), std::invalid_argument);
  EXPECT_NO_THROW(TReceiverTail(gen, lpf, lpf, env, clock));
}

}  // namespace
