#pragma once
// TReceiverTail: the receiver chain after the gain control, block by block.
//
// Per sample, in this order (the run's per-sample chain):
//   oscillator (steered by the carrier correction) -> mixing with the gain
//   control's pair -> in-phase and quadrature low-pass -> magnitude ->
//   envelope band-pass -> square wave -> symbol clock
// and at a symbol strobe the caller decides the symbol, steps its carrier
// loop and hands back the new correction.
//
// Every value goes through the same IEEE operations in the same order as in
// the per-sample forms of the blocks (TGenSinCosUpr::Next, TIirLPF::Filter,
// TIIRFilter1::Filter, TTaktSync::Step): the formulas are the blocks' own
// shared steps. What differs is only the schedule:
// - Ahead part (oscillator, mixing, low-pass pair, magnitude): it depends on
//   the carrier correction only, which changes at strobes alone, so it runs
//   four to eight samples ahead, in quads: the oscillator's wave shaping
//   and the mixing four lanes wide; the two low-pass filters share one
//   two-lane register. Its state after every sample is kept, so a strobe
//   that changes the correction rewinds it to the strobe and recomputes
//   from there.
// - Following part (envelope, square wave, clock): one sample at a time;
//   the envelope's float recurrence (about 43 cycles per sample) is the
//   chain's critical path. The rest fills the processor while it waits:
//   before each of four following samples comes one sample of the next
//   ahead quad's low-pass pair and a slice of a step of the feed-forward
//   stages of the next block (TFrontEnd), when the caller hands them along.
//   Independent work put there in bursts, or long rows of dependent
//   additions put there at once, would wait in the processor in front of
//   the recurrence's own steps. Its state is kept at every strobe and at
//   the block's start.
// Floating-point faults: the ahead part may raise a fault flag before the
// per-sample order would have; Rewind() puts everything back to where the
// last NextStrobe began (right after the strobe before, or the block's
// start) so that the caller can redo that stretch and the rest of the block
// with NextStrobePlain(), strictly sample by sample.
//
// The chain must be the receiver's: two low-pass sections with I and Q of
// the same design, two envelope sections.

#include <cstdint>
#include <vector>

#include "TFrontEnd.h"
#include "TGenSinCosUpr.h"
#include "TIIRFilter1.h"
#include "TIirLPF.h"
#include "TTaktSync.h"
#include "fourier/TComplex.h"

class TReceiverTail {
 public:
  // Copies the designs and the present state of the run's blocks. Throws
  // std::invalid_argument unless lpfI and lpfQ have the same two-section
  // design and env has two sections.
  TReceiverTail(const TGenSinCosUpr& gen, const TIirLPF& lpfI, const TIirLPF& lpfQ, const TIIRFilter1& env,
                const TTaktSync& clock);

  // Starts a block: the gain control's outputs I[0..n-1], Q[0..n-1] (kept
  // by pointer until the next BeginBlock) and the carrier correction in
  // force. Grows the buffers when the block is longer than any before.
  // alongside, when not null, is a block of the feed-forward stages begun
  // elsewhere: NextStrobe carries it along one Step() per four samples of
  // its own (NextStrobePlain leaves it alone).
  void BeginBlock(const double* I, const double* Q, std::int32_t n, double freqCorr,
                  TFrontEnd* alongside = nullptr);

  // Runs on to the next strobe: its index in the block, or -1 at the end of
  // the block. At a strobe, Mixed() and ClockCorr() are its values.
  std::int32_t NextStrobe() noexcept;
  // The same, strictly one sample at a time through every stage.
  std::int32_t NextStrobePlain() noexcept;

  // The low-pass outputs (I, Q) and the clock's correction at the last strobe.
  TComplex Mixed() const noexcept { return Mixed_; }
  double ClockCorr() const noexcept { return ClockCorr_; }

  // The carrier correction after a strobe's loop update; samples after the
  // strobe computed with the old one are recomputed.
  void SetFreqCorr(double freqCorr) noexcept;

  // Back to the state in which the last NextStrobe or NextStrobePlain began
  // (right after the strobe before it, or before the block's first sample):
  // nothing computed past that point remains.
  void Rewind() noexcept;

 private:
  // Two lanes: in-phase, quadrature.
  typedef double V2 __attribute__((vector_size(16)));

  // The ahead part's running state.
  struct TAheadState {
    double Phase;    // oscillator phase, half-turns
    V2 Lpf[4];       // low-pass inner values: section 1 one and two back, section 2 one and two back
  };
  // The following part's state.
  struct TFollowState {
    float Env[4];      // envelope w: section 1 one and two back, section 2 one and two back
    double PrevEnv;    // envelope output of the previous sample
    double Square;     // +1 or -1
    TTaktSync Clock;   // the symbol clock
  };

  friend struct TReceiverTailKernels;

  std::int32_t NextStrobeFast() noexcept;
  void AheadQuad(std::int32_t k) noexcept;
  // AheadQuad in pieces: the oscillator and mixing of samples k .. k+3 (into
  // Mix_), then the low-pass pair and magnitude of sample k + j, one by one.
  void AheadMix(std::int32_t k) noexcept;
  void AheadLowPass(std::int32_t k, int j, TAheadState& s) noexcept;
  // NextStrobeFast's four-sample group from its part From on (the carried
  // step's slices From.. 3 and the low-pass of samples k + From .. k + 3),
  // then the ahead quad's state put away.
  template <int From>
  void FinishGroup(TFrontEnd* along, TFrontEnd::TSlices& w, std::int32_t k, TAheadState& s) noexcept;
  // NextStrobeFast's four-sample group from its part J on: before the
  // following part's sample next + J, the carried step's slice J and the
  // low-pass of ahead sample k + J. The offset J.. 3 of a strobe in the
  // group (the quad then completed), or 4 for none.
  template <int J>
  int FollowGroup(TFrontEnd* along, TFrontEnd::TSlices& w, std::int32_t k, TAheadState& s, TFollowState& f,
                  std::int32_t next, double& clockCorr) noexcept;
  // A strobe found at sample at: its values kept, the following part's state put away.
  std::int32_t Strobe(std::int32_t at, const TFollowState& f, double clockCorr) noexcept;
  void AheadOne(std::int32_t k) noexcept;
  void Ahead(std::int32_t k, std::int32_t count) noexcept;
  // The ahead part's state after sample k of this block (k = -1: before the block).
  TAheadState AheadAfter(std::int32_t k) const noexcept;
  // Quiet: the clock's TTaktSync::StepQuietly (fast form), else its Step.
  template <bool Quiet>
  bool FollowStep(TFollowState& f, double mag, double& clockCorr) const noexcept;

  TGenSinCosUpr Gen_;  // oscillator design
  TIirLPF Lpf_;        // low-pass design (both channels)
  TIIRFilter1 Env_;    // envelope design

  const double* I_ = nullptr;  // this block's gain-control outputs
  const double* Q_ = nullptr;
  std::int32_t N_ = 0;         // samples in this block
  TFrontEnd* Alongside_ = nullptr;  // feed-forward work carried along, or null
  double Step_ = 0.0;          // the oscillator's phase advance for the carrier correction in force

  std::int32_t Next_ = 0;    // next sample for the following part
  std::int32_t AheadTo_ = 0; // the ahead part has computed samples [Next_, AheadTo_)
  TAheadState Ahead_;        // the ahead part's state after sample AheadTo_ - 1
  TAheadState BlockStart_;   // ... before the block's first sample
  TFollowState Follow_;      // the following part's state before sample Next_
  TFollowState Checkpoint_;  // ... where the last NextStrobe(Plain) began
  std::int32_t CheckpointAt_ = -1;  // the sample before that point, -1 for the block's start

  TComplex Mixed_{0.0, 0.0};  // at the last strobe
  double ClockCorr_ = 0.0;

  // Per sample of the block: the ahead part's outputs and its state after
  // it: the phase, and each low-pass section's new inner value (section 1,
  // section 2), from which AheadAfter puts the state together.
  std::vector<double> Re_, Im_, Mag_, Phases_;
  alignas(32) double MixRe_[4], MixIm_[4];  // AheadMix's four mixed pairs
  std::vector<V2> Inner_;
};
