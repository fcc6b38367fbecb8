#pragma once
// TBasebandConverter: brings a band of the recording to complex baseband:
// mixes its centre to 0 Hz, low-pass filters and keeps every D-th sample,
// in one step per output sample (every input sample passes through here,
// so this is the receiver's hot loop).
//
// With h the linear-phase low-pass of odd length L = 2c + 1 (unit gain at
// 0 Hz) and w = 2 pi CenterHz / Fs, output m is centred on input mD:
//   z[m] = sum_{i=0..L-1} h[i] x[mD - c + i] e^{-j w (mD - c + i)}
//        = e^{-j w m D} sum_i g[i] x[mD - c + i],  g[i] = h[i] e^{j w (c - i)}
// so the mixing folds into complex taps g and the oscillator turns once per
// output, not per input; a real input costs two real dot products of
// length L per output (summed eight outputs at a time, one per vector
// lane). Samples outside the recording count as zero. DelayInput is 0:
// baseband sample m sits exactly at input sample m D; the last one at or
// just past the last input sample.
//
// A long filter with little decimation (high symbol rates: at 2400 Bd and
// 8000 Hz every input sample is kept and 163 taps reject the mirror) runs
// as fast convolution instead: overlap-save with FFTs of FftSize() points
// (a multiple of D), the filtered spectrum folded onto N / D bins so that
// the inverse transform makes only the kept outputs. Same result up to
// float rounding; 27 -> about 7 ns per input sample there, 14 -> 4.5 at
// D = 2 (bench_coherent BM_Baseband).

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "coherent/estimate/BasebandPlan.h"
#include "coherent/CoherentTypes.h"
#include "coherent/common/FftPlan.h"
#include "coherent/common/LaneDot.h"
#include "coherent/common/PhaseTurns.h"
#include "coherent/common/ProgressRange.h"

namespace coherent {

class TBasebandConverter {
 public:
  // Designs the filter (Kaiser window, stopDb of attenuation from StopHz)
  // for the plan. Throws std::invalid_argument for a non-positive input
  // rate, a plan whose edges do not satisfy
  // 0 < PassHz < StopHz <= inputRate / 2, or stopDb outside 20 to 120.
  TBasebandConverter(double inputRate, bool complexInput, const TBasebandPlan& plan,
                     double stopDb = kBasebandStopDb);

  // The whole recording (its kind and rate must match the constructor's);
  // reports progress through the range and throws TStopped when asked to
  // stop.
  TBaseband Convert(const TRecording& recording, const TProgressRange& progress = {}) const;

  // What one caller needs to convert stretch after stretch without
  // planning transforms or allocating each time; used by one thread at a
  // time, with the converter that made it (another's is refused with
  // std::invalid_argument).
  class TWorkspace {
   public:
    TWorkspace(TWorkspace&&) noexcept = default;
    TWorkspace& operator=(TWorkspace&&) noexcept = default;
    ~TWorkspace();

   private:
    friend class TBasebandConverter;
    TWorkspace() = default;
    std::unique_ptr<TFftPlan> Forward_;  // N points (fast convolution only)
    std::unique_ptr<TFftPlan> Inverse_;  // N / D points
    std::vector<float> Dealt_;           // direct sums: a run's inputs dealt to the D phases
  };
  TWorkspace MakeWorkspace() const;

  // Outputs first .. first + out.size() - 1 of what Convert makes for this
  // recording (equal up to float rounding), any stretch of them: reads only
  // the inputs those need. Outputs past OutputCount are made as well (of
  // the zeros beyond the recording's end).
  void ConvertRange(const TRecording& recording, std::size_t first, std::span<TSample> out,
                    TWorkspace& workspace) const;

  // |z[m]|^2 of the same outputs: what a power measurement needs, made
  // without the output oscillator, which leaves magnitudes alone.
  void PowerRange(const TRecording& recording, std::size_t first, std::span<float> out, TWorkspace& workspace) const;

  // Baseband samples Convert makes from `inputs` input samples.
  std::size_t OutputCount(std::size_t inputs) const noexcept;

  const TBasebandPlan& Plan() const noexcept { return Plan_; }
  const std::vector<float>& LowPass() const noexcept { return LowPass_; }
  // Fs * sum h^2: white noise of density N0 per hertz comes out with variance N0 * this.
  double NoiseBandwidthHz() const noexcept { return NoiseBandwidthHz_; }
  std::size_t FftSize() const noexcept { return FftSize_; }

 private:
  // Outputs first .. first + z.size() - 1 into z. x: n samples of `width`
  // floats each: 1 (real) or 2 (I, Q); a constant, so each kind gets its
  // own tight loop.
  // Throws std::invalid_argument unless the recording's kind and rate are the constructor's.
  void CheckRecording(const TRecording& recording) const;
  // TOut: TSample for the outputs, float for their |z|^2.
  template <class TOut>
  void ConvertInto(const TRecording& recording, std::size_t first, std::span<TOut> z, TWorkspace& workspace,
                   const TProgressRange& progress) const;
  template <std::size_t width, class TOut>
  void ConvertByFft(const float* x, std::size_t n, std::size_t first, std::span<TOut> z, TWorkspace& workspace,
                    const TProgressRange& progress) const;
  template <std::size_t width, class TOut>
  void ConvertSamples(const float* x, std::size_t n, std::size_t first, std::span<TOut> z, TWorkspace& workspace,
                      const TProgressRange& progress) const;

  double InputRate_;                // Fs, Hz
  bool Complex_;                    // the input is I/Q
  TBasebandPlan Plan_;
  std::vector<float> LowPass_;      // h, L taps, odd L
  std::size_t PerPhase_ = 0;        // Q = ceil(L / D): taps per phase
  std::vector<TQuad> PhaseRe_;      // Re g[q D + p] at p Q + q (zero past L), in each of four lanes
  std::vector<TQuad> PhaseIm_;      // Im g likewise
  // e^{-j w t D} for t = 0 .. count - 1, in float: outputs from an anchor
  // (their first one's exact phase) times this table, a float rounding
  // (1e-7) off, with no chain of rotations and in vector lanes.
  TPhaseTurns RunTurns_;                 // for a run of direct sums
  double NoiseBandwidthHz_ = 0.0;   // Fs sum h^2
  std::size_t FftSize_ = 0;         // N of the fast convolution, a multiple of D; 0: direct dot products
  std::size_t Lead_ = 0;            // J0: where a block's first output sits, the least multiple of D >= L - 1
  std::vector<TSample> Kernel_;     // N-point DFT of g reversed (k[i] = g[L-1-i]), over N for the inverse
  TPhaseTurns Turns_;                   // for the outputs of one fast-convolution block
};

}  // namespace coherent
