#include "coherent/estimate/BasebandConverter.h"

#include "coherent/common/LaneDot.h"  // TQuad
#include "coherent/common/PowerSpectrum.h"
#include "base/PageAdvice.h"
#include "base/Pi.h"

#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <type_traits>

namespace coherent {

namespace {

constexpr std::size_t kMaxTaps = 32769;          // longer designs get a wider transition instead
constexpr std::size_t kOutputsPerCheck = 1 << 15;  // progress interval
// Fast convolution where the direct sums would take this many real
// multiplications per input sample (2 L / D for a real input, 4 L / D for
// a complex one): below it they cost less (bench_coherent BM_Baseband:
// equal near 24, the fast convolution 3 times faster at 163 taps, D = 2,
// the direct sums twice as fast at 29 taps, D = 6). Never past D = 8: the
// transform's length N, a multiple of D, then has large odd factors and
// the direct sums, whose cost per input falls with D, win (361 taps,
// D = 21: 6.7 against 9.9 ms).
constexpr std::size_t kFftMultipliesPerInput = 24;
constexpr std::size_t kFftMaxDecimation = 8;
constexpr std::size_t kMinFftSize = 256;  // at least 4 L and this many points

constexpr std::size_t kRun = 256;  // direct sums: outputs made at once (a multiple of 8)

// e^{-j 2 pi cycles}, cycles reduced to its fraction first so a long
// recording's phase stays exact.
std::complex<double> Turn(double cycles) {
  const double f = cycles - std::floor(cycles);
  return {std::cos(kTwoPi * f), -std::sin(kTwoPi * f)};
}

// The output oscillator e^{-j w m D}, from the exact phase: CyclesPerOutput
// is reduced to a fraction of a turn, so a long recording's phase stays
// exact. Callers take it once per run of outputs and a table within it.
class TOutputPhase {
 public:
  TOutputPhase(double centerHz, double inputRate, std::size_t decimation) {
    const double perOutput = centerHz / inputRate * static_cast<double>(decimation);
    CyclesPerOutput_ = perOutput - std::floor(perOutput);
  }
  std::complex<double> At(std::size_t m) const { return Turn(CyclesPerOutput_ * static_cast<double>(m)); }

 private:
  double CyclesPerOutput_;          // fraction of a turn per output
};

// The tap sums of one run of kRun outputs (see ConvertSamples), two
// vectors of neighbouring outputs at a time; TVec four or eight lanes.
// A tap in every lane (kept in four lanes already).
template <class TVec>
[[gnu::always_inline]] inline void Splat(const TQuad& tap, TVec& out) {
  if constexpr (sizeof(TVec) == sizeof(TQuad))
    out = tap;
  else
    out = TVec{} + tap[0];
}

template <class TVec, std::size_t width>
[[gnu::always_inline]] inline void RunSums(const float* dealt, std::size_t span, std::size_t d, std::size_t q,
                                           const TQuad* tapRe, const TQuad* tapIm, float* re, float* im) {
  constexpr std::size_t lanes = sizeof(TVec) / sizeof(float);
  for (std::size_t j = 0; j < kRun; j += 2 * lanes) {
    TVec r0 = {}, r1 = {}, i0 = {}, i1 = {};
    for (std::size_t p = 0; p < d; ++p) {
      const TQuad* gr = tapRe + p * q;
      const TQuad* gi = tapIm + p * q;
      if constexpr (width == 2) {
        const float* xi = dealt + (2 * p) * span + j;
        const float* xq = dealt + (2 * p + 1) * span + j;
        for (std::size_t t = 0; t < q; ++t) {
          TVec hr, hi;
          Splat(gr[t], hr);
          Splat(gi[t], hi);
          TVec a0, a1, b0, b1;
          std::memcpy(&a0, xi + t, sizeof a0);
          std::memcpy(&a1, xi + t + lanes, sizeof a1);
          std::memcpy(&b0, xq + t, sizeof b0);
          std::memcpy(&b1, xq + t + lanes, sizeof b1);
          r0 += hr * a0 - hi * b0;
          r1 += hr * a1 - hi * b1;
          i0 += hr * b0 + hi * a0;
          i1 += hr * b1 + hi * a1;
        }
      } else {
        const float* xr = dealt + p * span + j;
        for (std::size_t t = 0; t < q; ++t) {
          TVec hr, hi;
          Splat(gr[t], hr);
          Splat(gi[t], hi);
          TVec a0, a1;
          std::memcpy(&a0, xr + t, sizeof a0);
          std::memcpy(&a1, xr + t + lanes, sizeof a1);
          r0 += hr * a0;
          r1 += hr * a1;
          i0 += hi * a0;
          i1 += hi * a1;
        }
      }
    }
    std::memcpy(re + j, &r0, sizeof r0);
    std::memcpy(re + j + lanes, &r1, sizeof r1);
    std::memcpy(im + j, &i0, sizeof i0);
    std::memcpy(im + j + lanes, &i1, sizeof i1);
  }
}

template <std::size_t width>
void SumRunBaseline(const float* dealt, std::size_t span, std::size_t d, std::size_t q, const TQuad* tapRe,
                    const TQuad* tapIm, float* re, float* im) {
  RunSums<TQuad, width>(dealt, span, d, q, tapRe, tapIm, re, im);
}

#if defined(__x86_64__) || defined(__i386__)
// The same eight lanes wide where the processor has AVX (chosen at run
// time; the build assumes only the baseline): every output's sum runs over
// the taps in the same order, so both give the same bits (the first
// pass's activity stream at 2400 Bd, 15 taps: 42 -> 37 ms).
using TOcto = float __attribute__((vector_size(8 * sizeof(float))));

template <std::size_t width>
[[gnu::target("avx")]] void SumRunAvx(const float* dealt, std::size_t span, std::size_t d, std::size_t q,
                                      const TQuad* tapRe, const TQuad* tapIm, float* re, float* im) {
  RunSums<TOcto, width>(dealt, span, d, q, tapRe, tapIm, re, im);
}

bool HasAvx() {
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  return avx;
}
#endif

template <std::size_t width>
void SumRun(const float* dealt, std::size_t span, std::size_t d, std::size_t q, const TQuad* tapRe,
            const TQuad* tapIm, float* re, float* im) {
#if defined(__x86_64__) || defined(__i386__)
  if (HasAvx()) return SumRunAvx<width>(dealt, span, d, q, tapRe, tapIm, re, im);
#endif
  SumRunBaseline<width>(dealt, span, d, q, tapRe, tapIm, re, im);
}

}  // namespace

namespace {

// The table of e^{-j w t D}, t < count, from the exact phase of each entry.
TPhaseTurns OutputTurns(double centerHz, double inputRate, std::size_t decimation, std::size_t count) {
  const TOutputPhase phase(centerHz, inputRate, decimation);
  return TPhaseTurns(count, [&phase](std::size_t t) { return phase.At(t); });
}

// out[t] = value(t) * anchor * turns[t], t < count <= turns.Size().
template <class TValue>
void Rotate(const TPhaseTurns& turns, std::complex<double> anchor, std::size_t count, TValue value, TSample* out) {
  turns.Each(anchor, count, [&](std::size_t t, float pr, float pi) {
    const TSample v = value(t);
    out[t] = TSample(v.real() * pr - v.imag() * pi, v.real() * pi + v.imag() * pr);
  });
}

}  // namespace


TBasebandConverter::TBasebandConverter(double inputRate, bool complexInput, const TBasebandPlan& plan, double stopDb)
    : InputRate_(inputRate), Complex_(complexInput), Plan_(plan) {
  if (!(inputRate > 0.0)) throw std::invalid_argument("input rate must be above 0 Hz");
  if (!(plan.PassHz > 0.0 && plan.PassHz < plan.StopHz && plan.StopHz <= inputRate / 2.0) || plan.Decimation < 1)
    throw std::invalid_argument("baseband filter needs 0 < pass < stop <= half the input rate");
  if (!(stopDb >= 20.0 && stopDb <= 120.0)) throw std::invalid_argument("stop-band attenuation must be 20 to 120 dB");

  const float transition = static_cast<float>((plan.StopHz - plan.PassHz) / inputRate);
  std::size_t length = estimate_req_filter_len(std::min(transition, 0.49f), static_cast<float>(stopDb));
  length = std::min(length | 1u, kMaxTaps);  // odd: a whole-sample delay, so DelayInput is exact
  const float cutoff = static_cast<float>((plan.PassHz + plan.StopHz) / 2.0 / inputRate);
  LowPass_.resize(length);
  liquid_firdes_kaiser(static_cast<unsigned>(length), cutoff, static_cast<float>(stopDb), 0.0f, LowPass_.data());
  double sum = 0.0;
  for (float h : LowPass_) sum += h;
  double energy = 0.0;
  for (float& h : LowPass_) {
    h = static_cast<float>(h / sum);
    energy += static_cast<double>(h) * h;
  }
  NoiseBandwidthHz_ = inputRate * energy;

  // g[i] = h[i] e^{j w (c - i)}, dealt to the D phases: tap q of phase p is g[q D + p].
  const std::size_t d = plan.Decimation;
  PerPhase_ = (length + d - 1) / d;
  PhaseRe_.assign(d * PerPhase_, TQuad{});
  PhaseIm_.assign(d * PerPhase_, TQuad{});
  std::vector<TSample> g(length);
  const double w = kTwoPi * plan.CenterHz / inputRate;
  const double c = static_cast<double>(length / 2);
  for (std::size_t i = 0; i < length; ++i) {
    const double angle = w * (c - static_cast<double>(i));
    g[i] = TSample(static_cast<float>(LowPass_[i] * std::cos(angle)), static_cast<float>(LowPass_[i] * std::sin(angle)));
    PhaseRe_[(i % d) * PerPhase_ + i / d] = TQuad{} + g[i].real();  // the tap in all four lanes
    PhaseIm_[(i % d) * PerPhase_ + i / d] = TQuad{} + g[i].imag();
  }
  RunTurns_ = OutputTurns(plan.CenterHz, inputRate, d, kRun);

  if ((complexInput ? 4 : 2) * length / d >= kFftMultipliesPerInput && d <= kFftMaxDecimation) {
    // N: a multiple of D (the fold below) with room for 4 L.
    FftSize_ = d * PowerOfTwoAbove(std::max<std::size_t>(kMinFftSize / d + 1, (4 * length + d - 1) / d));
    Lead_ = (length - 1 + d - 1) / d * d;
    TFftPlan fft(FftSize_, TFftPlan::TInput::Complex);
    std::fill_n(fft.ComplexIn(), FftSize_, TSample{});
    for (std::size_t i = 0; i < length; ++i) fft.ComplexIn()[length - 1 - i] = g[i];
    fft.Execute();
    Kernel_.assign(fft.Out(), fft.Out() + FftSize_);
    for (TSample& k : Kernel_) k /= static_cast<float>(FftSize_);
    Turns_ = OutputTurns(plan.CenterHz, inputRate, d, (FftSize_ - 1 - Lead_) / d + 1);
  }
}

TBaseband TBasebandConverter::Convert(const TRecording& recording, const TProgressRange& progress) const {
  CheckRecording(recording);
  TBaseband out;
  out.InputRate = InputRate_;
  out.SampleRate = Plan_.OutputRate(InputRate_);
  out.CenterHz = Plan_.CenterHz;
  out.DelayInput = 0.0;
  // Mapped in one call, then written in full: zeros, then the baseband.
  out.Samples.reserve(OutputCount(recording.Size()));
  PrefaultCapacity(out.Samples);
  out.Samples.resize(OutputCount(recording.Size()));
  TWorkspace workspace = MakeWorkspace();
  ConvertInto<TSample>(recording, 0, out.Samples, workspace, progress);
  return out;
}

void TBasebandConverter::CheckRecording(const TRecording& recording) const {
  if (recording.Complex != Complex_ || recording.SampleRate != InputRate_)
    throw std::invalid_argument("recording does not match the baseband converter");
}

TBasebandConverter::TWorkspace::~TWorkspace() = default;

TBasebandConverter::TWorkspace TBasebandConverter::MakeWorkspace() const {
  TWorkspace w;
  if (FftSize_ > 0) {
    w.Forward_ = std::make_unique<TFftPlan>(FftSize_, TFftPlan::TInput::Complex);
    w.Inverse_ = std::make_unique<TFftPlan>(FftSize_ / Plan_.Decimation, TFftPlan::TInput::Complex);
  } else {
    w.Dealt_.resize((Complex_ ? 2 : 1) * Plan_.Decimation * (kRun + PerPhase_));
  }
  return w;
}

void TBasebandConverter::ConvertRange(const TRecording& recording, std::size_t first, std::span<TSample> out,
                                      TWorkspace& workspace) const {
  CheckRecording(recording);
  ConvertInto<TSample>(recording, first, out, workspace, {});
}

void TBasebandConverter::PowerRange(const TRecording& recording, std::size_t first, std::span<float> out,
                                    TWorkspace& workspace) const {
  CheckRecording(recording);
  ConvertInto<float>(recording, first, out, workspace, {});
}

// Outputs for n inputs: every D-th from input 0, up to the first at or past
// the last input, so that the baseband reaches the recording's end (the
// demodulator reads no instant past its last sample).
std::size_t TBasebandConverter::OutputCount(std::size_t inputs) const noexcept {
  const std::size_t d = Plan_.Decimation;
  return inputs == 0 ? 0 : (inputs - 1 + d - 1) / d + 1;
}

template <class TOut>
void TBasebandConverter::ConvertInto(const TRecording& recording, std::size_t first, std::span<TOut> z,
                                     TWorkspace& w, const TProgressRange& progress) const {
  const bool fits = FftSize_ > 0 ? w.Forward_ && w.Forward_->Size() == FftSize_ && w.Inverse_ &&
                                       w.Inverse_->Size() == FftSize_ / Plan_.Decimation
                                 : w.Dealt_.size() == (Complex_ ? 2 : 1) * Plan_.Decimation * (kRun + PerPhase_);
  if (!fits) throw std::invalid_argument("workspace made by another baseband converter");
  const auto* iq = reinterpret_cast<const float*>(recording.Iq.data());
  if (FftSize_ > 0 && Complex_)
    ConvertByFft<2>(iq, recording.Iq.size(), first, z, w, progress);
  else if (FftSize_ > 0)
    ConvertByFft<1>(recording.Real.data(), recording.Real.size(), first, z, w, progress);
  else if (Complex_)
    ConvertSamples<2>(iq, recording.Iq.size(), first, z, w, progress);
  else
    ConvertSamples<1>(recording.Real.data(), recording.Real.size(), first, z, w, progress);
}

// Direct sums, vectorised across outputs rather than along the taps: with
// the inputs of a run of outputs dealt to the D phases,
//   X_p[k] = x[s + k D + p],  s = m0 D - c,
// output m0 + j is sum_p sum_q g[q D + p] X_p[j + q], and for each tap the
// values of eight neighbouring outputs are eight neighbouring X_p: one
// load, no sums across lanes. Each output's sum runs over the taps in the
// same order whatever the vector width, so results do not depend on it.
template <std::size_t width, class TOut>
void TBasebandConverter::ConvertSamples(const float* x, std::size_t n, std::size_t first, std::span<TOut> z,
                                        TWorkspace& w, const TProgressRange& progress) const {
  const std::size_t d = Plan_.Decimation;
  const std::size_t c = LowPass_.size() / 2;
  const std::size_t q = PerPhase_;
  const std::size_t span = kRun + q;  // X_p samples a run reads
  // Per phase: span values of I (and of Q for a complex input).
  std::vector<float>& dealt = w.Dealt_;
  const TOutputPhase phase(Plan_.CenterHz, InputRate_, d);
  const auto total = static_cast<std::ptrdiff_t>(n);
  float re[kRun], im[kRun];
  for (std::size_t j0 = 0; j0 < z.size(); j0 += kRun) {
    if (j0 % kOutputsPerCheck == 0)
      progress.Report(static_cast<double>(j0), static_cast<double>(z.size()));
    const std::size_t m0 = first + j0;
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(m0 * d) - static_cast<std::ptrdiff_t>(c);
    const bool inside = s >= 0 && s + static_cast<std::ptrdiff_t>(span * d) <= total;
    for (std::size_t p = 0; p < d; ++p) {
      float* iOut = dealt.data() + (width * p) * span;
      float* qOut = iOut + span;  // complex input only
      const std::ptrdiff_t start = s + static_cast<std::ptrdiff_t>(p);
      const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(d);
      if (inside) {  // all within the recording: a plain strided copy
        const float* from = x + width * static_cast<std::size_t>(start);
        for (std::size_t k = 0; k < span; ++k) {
          iOut[k] = from[width * k * d];
          if constexpr (width == 2) qOut[k] = from[width * k * d + 1];
        }
        continue;
      }
      for (std::size_t k = 0; k < span; ++k) {
        const std::ptrdiff_t i = start + static_cast<std::ptrdiff_t>(k) * stride;
        const bool in = i >= 0 && i < total;
        if constexpr (width == 2) {
          iOut[k] = in ? x[2 * i] : 0.0f;
          qOut[k] = in ? x[2 * i + 1] : 0.0f;
        } else {
          iOut[k] = in ? x[i] : 0.0f;
        }
      }
    }
    const float* dealtData = dealt.data();
    SumRun<width>(dealtData, span, d, q, PhaseRe_.data(), PhaseIm_.data(), re, im);
    const std::size_t count = std::min(kRun, z.size() - j0);
    if constexpr (std::is_same_v<TOut, float>) {
      for (std::size_t t = 0; t < count; ++t) z[j0 + t] = re[t] * re[t] + im[t] * im[t];
    } else {
      // The output phasor: the run's exact phase times a table.
      Rotate(RunTurns_, phase.At(m0), count, [&](std::size_t t) { return TSample(re[t], im[t]); }, z.data() + j0);
    }
  }
  progress.Finish();
}

// Overlap-save. With k the taps g reversed, a block reads the N inputs from
// s on and its circular convolution with k holds, at index j >= L - 1,
// sum_i g[i] x[s + j - 2c + i]: output m's sum at j = m D - s + c. Blocks
// start where their first output falls on j = J0 (the least multiple of
// D >= L - 1), so every output's j is a multiple of D, and the outputs
// alone come from an N/D-point inverse transform of the spectrum folded
// onto N/D bins (Y'[k] = sum_r Y[k + r N/D]): keeping every D-th sample
// of a series is folding its spectrum. The inverse is the forward
// transform on conjugates: x = conj(F(conj(X))) / N (the 1/N sits in the
// kernel). The output phasor comes from the block's exact phase times a
// table, with no chain of rotations from one output to the next.
template <std::size_t width, class TOut>
void TBasebandConverter::ConvertByFft(const float* x, std::size_t n, std::size_t first, std::span<TOut> z,
                                      TWorkspace& w, const TProgressRange& progress) const {
  const std::size_t d = Plan_.Decimation;
  const std::size_t c = LowPass_.size() / 2;
  const std::size_t fold = FftSize_ / d;
  const std::size_t perBlock = Turns_.Size();  // outputs per block
  const std::size_t end = first + z.size();
  TFftPlan& forward = *w.Forward_;
  TFftPlan& inverse = *w.Inverse_;
  float* in = reinterpret_cast<float*>(forward.ComplexIn());
  const float* spectrum = reinterpret_cast<const float*>(forward.Out());
  const float* kernel = reinterpret_cast<const float*>(Kernel_.data());
  float* folded = reinterpret_cast<float*>(inverse.ComplexIn());
  const TOutputPhase phase(Plan_.CenterHz, InputRate_, d);
  std::size_t nextCheck = first;
  for (std::size_t m0 = first; m0 < end; m0 += perBlock) {
    if (m0 >= nextCheck) {
      progress.Report(static_cast<double>(m0 - first), static_cast<double>(z.size()));
      nextCheck += kOutputsPerCheck;
    }
    // The block's inputs s .. s + N - 1, zero outside the recording.
    const auto s = static_cast<std::ptrdiff_t>(m0 * d + c) - static_cast<std::ptrdiff_t>(Lead_);
    const auto total = static_cast<std::ptrdiff_t>(n);
    const std::ptrdiff_t lo = std::clamp<std::ptrdiff_t>(-s, 0, static_cast<std::ptrdiff_t>(FftSize_));
    const std::ptrdiff_t hi = std::clamp<std::ptrdiff_t>(total - s, lo, static_cast<std::ptrdiff_t>(FftSize_));
    std::fill(in, in + 2 * lo, 0.0f);
    if constexpr (width == 2) {
      std::copy(x + 2 * (s + lo), x + 2 * (s + hi), in + 2 * lo);
    } else {
      for (std::ptrdiff_t i = lo; i < hi; ++i) {
        in[2 * i] = x[s + i];
        in[2 * i + 1] = 0.0f;
      }
    }
    std::fill(in + 2 * hi, in + 2 * FftSize_, 0.0f);
    forward.Execute();
    // Y = X K folded, conjugated for the inverse.
    std::fill(folded, folded + 2 * fold, 0.0f);
    for (std::size_t r = 0; r < d; ++r) {
      const float* a = spectrum + 2 * r * fold;
      const float* b = kernel + 2 * r * fold;
      for (std::size_t k = 0; k < fold; ++k) {
        folded[2 * k] += a[2 * k] * b[2 * k] - a[2 * k + 1] * b[2 * k + 1];
        folded[2 * k + 1] -= a[2 * k] * b[2 * k + 1] + a[2 * k + 1] * b[2 * k];
      }
    }
    inverse.Execute();
    const float* y = reinterpret_cast<const float*>(inverse.Out()) + 2 * (Lead_ / d);
    const std::size_t count = std::min(perBlock, end - m0);
    if constexpr (std::is_same_v<TOut, float>) {
      for (std::size_t t = 0; t < count; ++t) z[m0 - first + t] = y[2 * t] * y[2 * t] + y[2 * t + 1] * y[2 * t + 1];
    } else {
      // conj of the forward transform
      Rotate(Turns_, phase.At(m0), count, [y](std::size_t t) { return TSample(y[2 * t], -y[2 * t + 1]); },
                    z.data() + (m0 - first));
    }
  }
  progress.Finish();
}

}  // namespace coherent
