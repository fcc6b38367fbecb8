/*
 * Moves two cursors over shared per-sample arrays: the ahead part fills magnitudes, low-pass
 * outputs and restart data up to AheadTo_, and the following part turns magnitudes into clock
 * strobes from Next_. A block starts with BeginBlock; the caller then repeats NextStrobe until it
 * returns -1, giving any new correction to SetFreqCorr between calls. Phase, filter and clock
 * state run on from block to block. Rewind and NextStrobePlain redo the latest stretch sample by
 * sample.
 */
#include "TReceiverTail.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "CpuLevel.h"
#include "Lanes4.h"
#include "TFrontEndStep.h"

namespace {

using Lanes4::V4, Lanes4::Load4, Lanes4::Store4, Lanes4::Sqrt;

// A slice of the work carried along, if any.
template <int Index>
[[gnu::always_inline]] inline void Slice(TFrontEnd* along, TFrontEnd::TSlices& w) noexcept {
  if (along != nullptr) along->StepSlice<Index>(w);
}

inline double Sqrt(double x) noexcept { return std::sqrt(x); }

}  // namespace

TReceiverTail::TReceiverTail(const TGenSinCosUpr& gen, const TIirLPF& lpfI, const TIirLPF& lpfQ,
                             const TIIRFilter1& env, const TTaktSync& clock)
    : Gen_(gen), Lpf_(lpfI), Env_(env), Follow_{{}, 0.0, 1.0, clock}, Checkpoint_(Follow_) {
  // Lpf_ is copied from lpfI alone and filters both lanes, so Q coefficients that differed at all
  // would silently give way to I's; hence the exact comparison.
  const bool sameLowPass = lpfI.Sections() == 2 && lpfQ.Sections() == 2 && lpfI.A1() == lpfQ.A1() &&
                           lpfI.A2() == lpfQ.A2() && lpfI.B0() == lpfQ.B0() && lpfI.B1() == lpfQ.B1() &&
                           lpfI.Gain() == lpfQ.Gain();
  if (!sameLowPass || env.Sections() != 2)
    throw std::invalid_argument(
        "TReceiverTail: needs two-section low-pass filters of one design and a two-section envelope filter");
  Ahead_.Phase = gen.Phase();
  for (int section = 0; section < 2; ++section) {
    for (int back = 1; back <= 2; ++back) {
      // Section 1, two back, lands in slot 2 * 1 + 2 - 1 = 3.
      Ahead_.Lpf[2 * section + back - 1] = V2{lpfI.State(section, back), lpfQ.State(section, back)};
      Follow_.Env[2 * section + back - 1] = env.State(static_cast<unsigned>(section), back);
    }
  }
  // The initializer list copied Follow_ before its envelope values were filled in, so the
  // checkpoint is taken again.
  Checkpoint_ = Follow_;
  BlockStart_ = Ahead_;
}

void TReceiverTail::BeginBlock(const double* I, const double* Q, std::int32_t n, double freqCorr,
                               TFrontEnd* alongside) {
  Alongside_ = alongside;
  I_ = I;
  Q_ = Q;
  N_ = n < 0 ? 0 : n;
  if (Mag_.size() < static_cast<std::size_t>(N_)) {
    Re_.resize(N_);
    Im_.resize(N_);
    Mag_.resize(N_);
    Phases_.resize(N_);
    Inner_.resize(2 * static_cast<std::size_t>(N_));
  }
  Step_ = Gen_.Step(freqCorr);
  // Only the cursors restart; Ahead_ and Follow_ continue from the previous block, which must have
  // been run to its end, or the two parts could resume at different samples.
  Next_ = 0;
  AheadTo_ = 0;
  BlockStart_ = Ahead_;
}

TReceiverTail::TAheadState TReceiverTail::AheadAfter(std::int32_t k) const noexcept {
  if (k < 0) return BlockStart_;
  // A section's value two samples back is its value one back a sample earlier.
  const std::size_t at = static_cast<std::size_t>(k);
  // For k = 5 the values one back are Inner_[10] and Inner_[11], those two back Inner_[8] and
  // Inner_[9]; at k = 0 the latter come from the block's start.
  TAheadState s;
  s.Phase = Phases_[at];
  s.Lpf[0] = Inner_[2 * at];
  s.Lpf[2] = Inner_[2 * at + 1];
  s.Lpf[1] = k == 0 ? BlockStart_.Lpf[0] : Inner_[2 * at - 2];
  s.Lpf[3] = k == 0 ? BlockStart_.Lpf[2] : Inner_[2 * at - 1];
  return s;
}

[[gnu::always_inline]] inline void TReceiverTail::Ahead(std::int32_t k, std::int32_t count) noexcept {
  if (count == 4) {
    AheadQuad(k);
  } else {
    for (std::int32_t j = 0; j < count; ++j) AheadOne(k + j);
  }
}

[[gnu::always_inline]] inline void TReceiverTail::AheadMix(std::int32_t k) noexcept {
  V4 phase;
  double p = Ahead_.Phase;
  for (int j = 0; j < 4; ++j) {
    // Adding Step_ once per sample keeps the rounding of the sample-by-sample order; phase + j *
    // Step_ could differ in the last bits.
    p = TGenSinCosUpr::Advance(p, Step_);
    phase[j] = p;
  }
  Ahead_.Phase = p;
  const double amplitude = Gen_.Amplitude();
  const V4 second = TGenSinCosUpr::Wave(phase, amplitude);
  const V4 first = TGenSinCosUpr::Wave(TGenSinCosUpr::Shifted(phase), amplitude);
  const V4 i = Load4(I_ + k);
  const V4 q = Load4(Q_ + k);
  const V4 negSecond = -second;
  Store4(&Phases_[static_cast<std::size_t>(k)], phase);
  // The product (I + jQ)(first - j second): I = 1, Q = 2, first = 0, second = 1 gives 2 here and
  // -1 in MixIm_.
  Store4(MixRe_, i * first - q * negSecond);
  Store4(MixIm_, i * negSecond + q * first);
}

[[gnu::always_inline]] inline void TReceiverTail::AheadLowPass(std::int32_t k, int j, TAheadState& s) noexcept {
  const V2 y = Lpf_.Section(Lpf_.Section(V2{MixRe_[j], MixIm_[j]}, s.Lpf[0], s.Lpf[1]), s.Lpf[2], s.Lpf[3]);
  const std::size_t at = static_cast<std::size_t>(k + j);
  Re_[at] = y[0];
  Im_[at] = y[1];
  Mag_[at] = Sqrt(y[0] * y[0] + y[1] * y[1]);
  Inner_[2 * at] = s.Lpf[0];
  Inner_[2 * at + 1] = s.Lpf[2];
}

[[gnu::always_inline]] inline void TReceiverTail::AheadQuad(std::int32_t k) noexcept {
  AheadMix(k);
  // Copied after AheadMix, which has already moved Ahead_.Phase by four samples; an earlier copy
  // would put the old phase back when s is stored.
  TAheadState s = Ahead_;
  for (int j = 0; j < 4; ++j) AheadLowPass(k, j, s);
  Ahead_ = s;
  AheadTo_ = k + 4;
}

void TReceiverTail::AheadOne(std::int32_t k) noexcept {
  TAheadState& s = Ahead_;
  s.Phase = TGenSinCosUpr::Advance(s.Phase, Step_);
  const double amplitude = Gen_.Amplitude();
  const double second = TGenSinCosUpr::Wave(s.Phase, amplitude);
  const double first = TGenSinCosUpr::Wave(TGenSinCosUpr::Shifted(s.Phase), amplitude);
  const TComplex mixed = CMul(MakeComplex(I_[k], Q_[k]), MakeComplex(first, -second));
  const V2 y = Lpf_.Section(Lpf_.Section(V2{mixed.Re, mixed.Im}, s.Lpf[0], s.Lpf[1]), s.Lpf[2], s.Lpf[3]);
  const std::size_t at = static_cast<std::size_t>(k);
  Re_[at] = y[0];
  Im_[at] = y[1];
  Mag_[at] = Sqrt(y[0] * y[0] + y[1] * y[1]);
  Phases_[at] = s.Phase;
  Inner_[2 * at] = s.Lpf[0];
  Inner_[2 * at + 1] = s.Lpf[2];
  AheadTo_ = k + 1;
}

// Square flips once per envelope cycle: from -0.2 to 0.3 the product is -0.06 and the value rises,
// so it flips; from 0.3 to -0.2 it does not. State changes only through f, so callers can work on
// a copy.
template <bool Quiet>
[[gnu::always_inline]] inline bool TReceiverTail::FollowStep(TFollowState& f, double mag,
                                                             double& clockCorr) const noexcept {
  const double env = Env_.Section(Env_.Section(mag, f.Env[0], f.Env[1]), f.Env[2], f.Env[3]);
  // Only an upward crossing through zero flips the wave; touching 0 is none.
  if (env > f.PrevEnv && env * f.PrevEnv < 0) f.Square = -f.Square;
  f.PrevEnv = env;
  return Quiet ? f.Clock.StepQuietly(f.Square, clockCorr) : f.Clock.Step(f.Square, clockCorr);
}

// A group must not be abandoned midway: AheadMix has already advanced the phase by four samples,
// so the filters have to catch up before the next quad.
template <int From>
[[gnu::always_inline]] inline void TReceiverTail::FinishGroup(TFrontEnd* along, TFrontEnd::TSlices& w,
                                                             std::int32_t k, TAheadState& s) noexcept {
  if constexpr (From < 4) {
    Slice<From>(along, w);
    AheadLowPass(k, From, s);
    FinishGroup<From + 1>(along, w, k, s);
  } else {
    Ahead_ = s;
    AheadTo_ = k + 4;
  }
}

template <int J>
[[gnu::always_inline]] inline int TReceiverTail::FollowGroup(TFrontEnd* along, TFrontEnd::TSlices& w, std::int32_t k,
                                                            TAheadState& s, TFollowState& f, std::int32_t next,
                                                            double& clockCorr) noexcept {
  if constexpr (J < 4) {
    // The last part's low-pass completes the quad before its following
    // sample, so that no strobe leaves a part of it undone.
    if constexpr (J == 3) {
      FinishGroup<3>(along, w, k, s);
    } else {
      Slice<J>(along, w);
      AheadLowPass(k, J, s);
    }
    if (FollowStep<true>(f, Mag_[static_cast<std::size_t>(next + J)], clockCorr)) [[unlikely]] {
      // Parts up to J are done: a strobe at J = 1 leaves 2 and 3 to finish, one at J = 3 nothing.
      if constexpr (J < 3) FinishGroup<J + 1>(along, w, k, s);
      return J;
    }
    return FollowGroup<J + 1>(along, w, k, s, f, next, clockCorr);
  } else {
    return 4;
  }
}

[[gnu::always_inline]] inline std::int32_t TReceiverTail::Strobe(std::int32_t at, const TFollowState& f,
                                                                 double clockCorr) noexcept {
  Mixed_ = TComplex{Re_[static_cast<std::size_t>(at)], Im_[static_cast<std::size_t>(at)]};
  ClockCorr_ = clockCorr;
  Follow_ = f;
  Next_ = at + 1;
  return at;
}

[[gnu::always_inline]] inline std::int32_t TReceiverTail::NextStrobeFast() noexcept {
  Checkpoint_ = Follow_;
  CheckpointAt_ = Next_ - 1;
  TFollowState f = Follow_;
  std::int32_t next = Next_;
  double clockCorr;
  for (;;) {
    // Keep the ahead part at least four samples ahead of the following part
    // (after a rewind, the following part waits for it).
    while (AheadTo_ < N_ && AheadTo_ < next + 4) {
      // With next and AheadTo_ both 10 after a rewind, one quad brings AheadTo_ to 14, enough for
      // the group below.
      Ahead(AheadTo_, N_ - AheadTo_ < 4 ? N_ - AheadTo_ : 4);
      // The work carried along goes with the following part's samples
      // below; a whole step here only when it has fallen behind them.
      if (Alongside_ != nullptr && Alongside_->Stepped() + 8 < next) Alongside_->Step();
    }
    if (next >= N_) break;
    // With N_ = 10 and no strobe, samples 0..3 are followed here while 4..7 are prepared; the next
    // quad would end at 12, so samples 4..9 take the simple loop below.
    if (next + 4 <= AheadTo_ && AheadTo_ + 4 <= N_) {
      // Four samples, and before each a slice of the carried step and one
      // sample of the next ahead quad. A strobe completes both before it
      // returns.
      TFrontEnd::TSlices w{};  // set by the first slice (cleared for the compiler, which cannot see that)
      const std::int32_t k = AheadTo_;
      AheadMix(k);
      TAheadState s = Ahead_;
      const int j = FollowGroup<0>(Alongside_, w, k, s, f, next, clockCorr);
      if (j < 4) [[unlikely]]
        return Strobe(next + j, f, clockCorr);
      next += 4;
      continue;
    }
    const std::int32_t stop = next + 4 < AheadTo_ ? next + 4 : AheadTo_;
    for (; next < stop; ++next) {
      if (FollowStep<true>(f, Mag_[static_cast<std::size_t>(next)], clockCorr)) [[unlikely]]
        return Strobe(next, f, clockCorr);
    }
  }
  Follow_ = f;
  Next_ = next;
  return -1;
}

// NextStrobeFast compiled for each level; the four-lane code becomes one
// register per value from AVX2 on, and AVX-512 adds registers enough to keep
// the whole state in them.
struct TReceiverTailKernels {
  // Forced inlining of NextStrobeFast gives each wrapper its own copy compiled for its target; an
  // ordinary call would share one version.
  static std::int32_t Sse2(TReceiverTail& t) noexcept { return t.NextStrobeFast(); }
  KORVANE_TARGET_AVX2 static std::int32_t Avx2(TReceiverTail& t) noexcept { return t.NextStrobeFast(); }
  KORVANE_TARGET_AVX512 static std::int32_t Avx512(TReceiverTail& t) noexcept {
    return t.NextStrobeFast();
  }
};

std::int32_t TReceiverTail::NextStrobe() noexcept {
  switch (CpuLevel()) {
    case TCpuLevel::Avx512: return TReceiverTailKernels::Avx512(*this);
    case TCpuLevel::Avx2: return TReceiverTailKernels::Avx2(*this);
    case TCpuLevel::Sse2: break;
  }
  return TReceiverTailKernels::Sse2(*this);
}

std::int32_t TReceiverTail::NextStrobePlain() noexcept {
  Checkpoint_ = Follow_;
  CheckpointAt_ = Next_ - 1;
  for (; Next_ < N_; ++Next_) {
    // After Rewind both cursors are equal, so each sample is computed just before its use; values
    // already computed ahead are used as they stand.
    if (AheadTo_ == Next_) AheadOne(Next_);
    const std::size_t at = static_cast<std::size_t>(Next_);
    double clockCorr;
    if (FollowStep<false>(Follow_, Mag_[at], clockCorr)) {
      Mixed_ = TComplex{Re_[at], Im_[at]};
      ClockCorr_ = clockCorr;
      return Next_++;
    }
  }
  return -1;
}

void TReceiverTail::SetFreqCorr(double freqCorr) noexcept {
  const double step = Gen_.Step(freqCorr);
  if (step == Step_) return;
  Step_ = step;
  if (AheadTo_ > Next_) {
    // After a strobe at 9 with AheadTo_ = 16, the state after sample 9 returns and samples 10..15
    // are computed again with the new step.
    Ahead_ = AheadAfter(Next_ - 1);
    AheadTo_ = Next_;
  }
}

// Step_ is not put back, so this has to come before SetFreqCorr handles the strobe just found;
// otherwise the stretch would be redone with the new step.
void TReceiverTail::Rewind() noexcept {
  Follow_ = Checkpoint_;
  Next_ = CheckpointAt_ + 1;
  Ahead_ = AheadAfter(CheckpointAt_);
  AheadTo_ = Next_;
}
