/*
 * Holds TFrontEnd to the exact outputs of the band-pass filter followed by TAru, run one sample at
 * a time by TPlainFrontEnd. The comparing tests build the front end from the plain chain's two
 * blocks, so both start in the same state, then feed both the same samples in the same order. Take
 * yields the current block; Begin, Step and Finish may prepare the next one while the current
 * outputs are still being read. Whatever was prepared, the next Take must give the outputs of the
 * samples it is handed.
 */
#include "dsp/TFrontEnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "BlockFormCheck.h"
#include "dsp/ReceiverDesign.h"
#include "dsp/TFrontEndStep.h"
#include "dsp/TReceiverTail.h"

namespace {

using namespace ReceiverDesign;

constexpr double kRate = 8000.0;
constexpr double kBaud = 200.0;

TFIRFilter BandPass() {
  return TFIRFilter(BandPassKind, 1600.0 / kRate, 2000.0 / kRate, BandPassTransitionPercent, BandPassTaps);
}

// Covers the full 16-bit range, both ends included; the same seed repeats the same signal.
std::vector<std::int16_t> Samples(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(-32768, 32767);
  std::vector<std::int16_t> x(n);
  for (std::int16_t& v : x) v = static_cast<std::int16_t>(dist(rng));
  return x;
}

// The per-sample chain the front end stands for.
class TPlainFrontEnd {
 public:
  void Run(const std::int16_t* x, std::int32_t n, std::vector<double>& I, std::vector<double>& Q) {
    I.resize(static_cast<std::size_t>(n));
    Q.resize(static_cast<std::size_t>(n));
    for (std::int32_t t = 0; t < n; ++t) Agc.Process(Fir.Filter(static_cast<double>(x[t])), I[t], Q[t]);
  }
  TFIRFilter Fir = BandPass();
  TAru Agc{kBaud, kRate, AgcLevel};
};

// A failed ASSERT here returns from this helper only, so the calling test runs on unless it checks
// for failure itself.
void ExpectOutputs(const TFrontEnd& front, const std::vector<double>& I, const std::vector<double>& Q) {
  for (std::size_t t = 0; t < I.size(); ++t) {
    ASSERT_EQ(front.I()[t], I[t]) << "sample " << t;
    ASSERT_EQ(front.Q()[t], Q[t]) << "sample " << t;
  }
}

// How the block after the present one is prepared before it is taken.
enum class TAhead {
  None,             // not at all: Take computes it
  Stepped,          // begun, a number of Steps, finished
  Abandoned,        // begun, stepped, abandoned
  OtherSamples,     // begun and finished from samples that are not the ones taken
  BegunTwice,       // begun, stepped, begun again from the same samples, finished
};

TEST(TFrontEnd, MatchesTheBlocksSampleBySample) {
  const std::vector<std::int16_t> x = Samples(40000, 5);
  const std::vector<std::int16_t> other = Samples(40000, 6);
  // Ten lengths used three times over make 30 blocks and 9762 samples; with the 1024 prepared
  // after the last block, that stays well inside the 40000.
  const std::int32_t lengths[] = {1024, 1, 3, 7, 1000, 0, 2, 129, 1024, 64};
  const struct {
    const char* Name;
    TAhead Ahead;
    int Steps;
  } cases[] = {
      {"taken only", TAhead::None, 0},
      {"finished ahead without steps", TAhead::Stepped, 0},
      {"a few steps", TAhead::Stepped, 5},
      {"more steps than the block has", TAhead::Stepped, 400},
      {"abandoned", TAhead::Abandoned, 37},
      {"prepared from other samples", TAhead::OtherSamples, 9},
      {"begun twice", TAhead::BegunTwice, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlainFrontEnd plain;
    TFrontEnd front(plain.Fir, plain.Agc);
    std::vector<double> I, Q;
    std::size_t pos = 0;
    for (std::size_t b = 0; b < 30; ++b) {
      const std::int32_t n = lengths[b % std::size(lengths)];
      const std::int32_t next = lengths[(b + 1) % std::size(lengths)];
      SCOPED_TRACE(testing::Message() << "block " << b << " of " << n);
      front.Take(&x[pos], n);
      plain.Run(&x[pos], n, I, Q);
      ExpectOutputs(front, I, Q);
      pos += static_cast<std::size_t>(n);
      // The next block, prepared while this block's outputs are still read.
      const std::vector<double> kept(front.I(), front.I() + n);
      switch (c.Ahead) {
        case TAhead::None: break;
        case TAhead::Stepped:
        case TAhead::Abandoned:
        case TAhead::BegunTwice:
          front.Begin(&x[pos], next);
          for (int s = 0; s < c.Steps; ++s) front.Step();
          if (c.Ahead == TAhead::Abandoned) front.Abandon();
          if (c.Ahead == TAhead::BegunTwice) front.Begin(&x[pos], next);
          // Finish runs after Abandon too, so it must cope with a preparation that was dropped.
          front.Finish();
          break;
        case TAhead::OtherSamples:
          // Same position and length but different values, so the next Take cannot go by the
          // length alone, and the discarded work must not have advanced the filter state it starts
          // from.
          front.Begin(&other[pos], next);
          for (int s = 0; s < c.Steps; ++s) front.Step();
          front.Finish();
          break;
      }
      ASSERT_EQ(std::vector<double>(front.I(), front.I() + n), kept) << "the taken block's outputs were overwritten";
    }
  }
}

TEST(TFrontEnd, StartsFromTheBlocksPresentState) {
  const std::vector<std::int16_t> x = Samples(5000, 7);
  TPlainFrontEnd plain;
  std::vector<double> I, Q;
  // The 777 samples give the filter and the smoother a history. The front end is built only
  // afterwards, so its outputs match only if it takes that history over instead of starting from
  // zeros.
  plain.Run(x.data(), 777, I, Q);
  TFrontEnd front(plain.Fir, plain.Agc);
  front.Take(&x[777], 2000);
  plain.Run(&x[777], 2000, I, Q);
  ExpectOutputs(front, I, Q);
}

// Step compiled into the tail's kernels, at every vector level: the front
// end carried along the tail's blocks gives the per-sample outputs.
TEST(TFrontEnd, CarriedAlongTheTailAtEveryVectorLevel) {
  const std::vector<std::int16_t> x = Samples(12 * 1024, 8);
  ForEachCpuLevel([&] {
    TPlainFrontEnd plain;
    TFrontEnd front(plain.Fir, plain.Agc);
    const TGenSinCosUpr gen(1800.0, CarrierAmplitude, kRate);
    const TIirLPF lpf(LowPassSections, kBaud, kRate, LowPassQuality, LowPassGain);
    const TIIRFilter1 env(EnvelopeSections, kBaud, EnvelopeWidthHz, kRate, EnvelopeGain);
    const TTaktSync clock(kBaud, kRate, ClockIntegralGain, ClockProportionalGain);
    TReceiverTail tail(gen, lpf, lpf, env, clock);
    std::vector<double> I, Q;
    front.Take(x.data(), 1024);
    plain.Run(x.data(), 1024, I, Q);
    // The Take above covers the first of the 12 blocks; the 11 passes here, pos 0 to 10240, each
    // take the one after pos.
    for (std::size_t pos = 0; pos + 2 * 1024 <= x.size(); pos += 1024) {
      // The tail reads these outputs while the front end works on the next block, so they must
      // hold until the next Take.
      const double* tailI = front.I();
      const double* tailQ = front.Q();
      front.Begin(&x[pos + 1024], 1024);
      tail.BeginBlock(tailI, tailQ, 1024, 0.0, &front);
      // The strobes themselves are not checked; asking until the result is negative runs the tail
      // through its whole block. Finish then completes what is left of the front end's.
      while (tail.NextStrobe() >= 0) {
      }
      front.Finish();
      front.Take(&x[pos + 1024], 1024);
      plain.Run(&x[pos + 1024], 1024, I, Q);
      ExpectOutputs(front, I, Q);
      // Leaves only the lambda, so the remaining vector levels still run, but each stops after its
      // first pass because HasFailure stays true.
      if (HasFailure()) return;
    }
  });
}

TEST(TFrontEnd, RefusesAnotherBandPass) {
  const TAru agc(kBaud, kRate, AgcLevel);
  // The edges 0.2 and 0.25 equal BandPass's 1600 / 8000 and 2000 / 8000, so the refusal does not
  // come from the band's position.
  EXPECT_THROW(TFrontEnd(TFIRFilter(BandPassKind, 0.2, 0.25, 10.0, 31), agc), std::invalid_argument);
  EXPECT_NO_THROW(TFrontEnd(BandPass(), agc));
}

}  // namespace
