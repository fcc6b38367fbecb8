#pragma once
// TFrontEnd: the receiver's feed-forward stages, band-pass FIR then gain
// control (Hilbert transformer, magnitude, smoother, scaling), over one
// block of recorded samples, in small steps that another loop can carry
// along.
//
// Nothing later in the chain feeds back into these stages, so their outputs
// do not depend on when they are computed. The run computes the next
// block's outputs here while TReceiverTail works through the present block:
// one step (four samples of each stage) along each four samples of the
// tail, in four slices, one before each of the tail's samples, so the
// processor has this independent work at hand while the tail's envelope
// recurrence waits on itself. Run apart, as two block passes, the two take
// the sum of their times (in bench_dsp the band-pass and gain control add
// 9.3 ns per sample as passes, 6.5 as whole steps next to the tail's four
// samples, about 5 in slices).
//
// Every value goes through the same IEEE operations in the same order as in
// TFIRFilter::Filter and TAru::Process: each output's dot product is summed
// term by term in the per-sample order, only four outputs side by side.
//
// Floating-point faults: the work of a block begun here may raise a fault
// flag long before the per-sample order would; Abandon() puts the state back
// to where Begin() found it, so that the block can be computed again at the
// point where the per-sample order would compute it.
//
// The band-pass filter must have the receiver's 30 taps.

#include <cstdint>
#include <cstring>
#include <vector>

#include "THilbert.h"
#include "TFIRFilter.h"
#include "TAru.h"

class TFrontEnd {
 public:
  // Copies the designs and the present state of the run's blocks. Throws
  // std::invalid_argument unless bandPass has kFirTaps taps.
  TFrontEnd(const TFIRFilter& bandPass, const TAru& agc);

  static constexpr std::int32_t kFirTaps = 30;

  // Starts a block of n samples (copied; n <= 0 is an empty block): the
  // block after the last one taken. A block begun or finished but not taken
  // is forgotten first. The outputs go to a pair of arrays other than the
  // last block taken, so the caller may still read those meanwhile.
  void Begin(const std::int16_t* x, std::int32_t n);

  // Four more samples of each stage, while any remain (each stage follows
  // the one before at a distance of two steps, so that what it reads was
  // stored a while ago). Does nothing unless a block is open. Defined in
  // TFrontEndStep.h, for the loops that carry it along.
  void Step() noexcept;

  // Step in four slices, for a loop that spreads it over four of its own
  // samples: each slice adds about a quarter of the terms of the band-pass
  // and Hilbert sums of the step's quads; the last stores them and does the
  // gain control's quad. A sum's additions depend on each other, so a
  // whole step at once leaves them waiting in the processor in a long row;
  // a slice at a time they trickle in. Slices 0 to 3, in order; the same
  // values as Step. TSlices is defined in TFrontEndStep.h.
  struct TSlices;
  template <int Slice>
  void StepSlice(TSlices& w) noexcept;
  // Band-pass outputs of the block begun computed so far.
  std::int32_t Stepped() const noexcept { return FirAt_; }

  // Completes the block begun, if one is open.
  void Finish() noexcept;

  // Forgets the block begun or finished but not taken: back to the state
  // Begin found.
  void Abandon() noexcept;

  // The block of these n samples, finished: the one finished ahead when it
  // was begun from the same samples, else computed now. Afterwards I() and
  // Q() hold its outputs until the next Take.
  void Take(const std::int16_t* x, std::int32_t n);

  // Whether a block is begun and not finished.
  bool Open() const noexcept { return Open_; }

  // The outputs of the last block taken.
  const double* I() const noexcept { return Out_[Shown_].I.data(); }
  const double* Q() const noexcept { return Out_[Shown_].Q.data(); }

 private:
  static constexpr std::int32_t kHilbertTaps = 35;
  static constexpr std::int32_t kFirHist = kFirTaps - 1;        // band-pass history, samples
  static constexpr std::int32_t kHilbertHist = kHilbertTaps - 1;  // Hilbert history, band-pass outputs
  static constexpr std::int32_t kLag = 8;  // samples each stage stays behind the one before it in Step

  struct TPair {
    std::vector<double> I, Q;
  };

  // Four outputs of one stage from sample t on.
  void FirQuad(std::int32_t t) noexcept;
  void HilbertQuad(std::int32_t t) noexcept;
  void GainQuad(std::int32_t t) noexcept;
  // The gain control for sample t alone.
  void GainOne(std::int32_t t) noexcept;

  // Design.
  double FirTaps_[kFirTaps];
  double Alpha_, Decay_;  // the smoother's weights
  double Level_;          // the gain control's output magnitude
  // Every coefficient in four lanes, for Step's memory operands.
  alignas(32) double FirTaps4_[kFirTaps][4];
  alignas(32) double HilbertTaps4_[kHilbertTaps][4];

  // State.
  double Last_;          // the smoother's previous output
  double SavedLast_;     // ... where Begin found it
  std::int32_t N_ = 0;   // samples in the block
  std::int32_t FirAt_ = 0, HilbertAt_ = 0, GainAt_ = 0;  // outputs computed so far by each stage
  bool Open_ = false;    // a block begun, not yet finished
  bool Done_ = false;    // a block finished, not yet taken
  bool Taken_ = false;   // the block in the lines was taken: its end is the next block's history
  int Fill_ = 1;         // which pair of Out_ the block begun goes to
  int Shown_ = 0;        // which pair holds the last block taken
  // XLine_: the band-pass history, then the block's samples; FirLine_: the
  // Hilbert history, then the block's band-pass outputs. Each history sits
  // at the front; Begin moves the finished block's end there.
  std::vector<double> XLine_, FirLine_;
  std::vector<double> RawQ_;            // the Hilbert sums of the block
  std::vector<std::int16_t> Input_;     // the block's samples as given
  TPair Out_[2];                        // gain-control outputs, alternately
  std::int32_t FirOffsets_[kFirTaps];        // FirKernel's term offsets in XLine_
  std::int32_t HilbertOffsets_[kHilbertTaps];  // ... and in FirLine_
};
