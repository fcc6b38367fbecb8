#include "coherent/BasebandConverter.h"

#include "coherent/FftPlan.h"
#include "coherent/LaneDot.h"
#include "coherent/PowerSpectrum.h"

#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace coherent {

namespace {

constexpr std::size_t kMaxTaps = 32769;          // longer designs get a wider transition instead
constexpr std::size_t kOutputsPerCheck = 1 << 15;  // progress and phase re-anchoring interval
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Fast convolution where taps per kept output reach this: below it the
// direct dot products, which make only the kept outputs, cost less.
constexpr std::size_t kFftTapsPerOutput = 64;
constexpr std::size_t kMinFftSize = 1024;  // at least 4 L and this many points

// e^{-j 2 pi cycles}, cycles reduced to its fraction first so a long
// recording's phase stays exact.
std::complex<double> Turn(double cycles) {
  const double f = cycles - std::floor(cycles);
  return {std::cos(kTwoPi * f), -std::sin(kTwoPi * f)};
}

// The output oscillator e^{-j w m D}: a rotation per output, re-anchored
// from the exact phase every kOutputsPerCheck outputs.
class TOutputPhase {
 public:
  TOutputPhase(double centerHz, double inputRate, std::size_t decimation) {
    const double perOutput = centerHz / inputRate * static_cast<double>(decimation);
    CyclesPerOutput_ = perOutput - std::floor(perOutput);
    Step_ = Turn(CyclesPerOutput_);
  }
  void Anchor(std::size_t m) { Phasor_ = Turn(CyclesPerOutput_ * static_cast<double>(m)); }
  std::complex<double> Next() noexcept {
    const std::complex<double> p = Phasor_;
    Phasor_ *= Step_;
    return p;
  }

 private:
  double CyclesPerOutput_;          // fraction of a turn per output
  std::complex<double> Step_;       // e^{-j w D}
  std::complex<double> Phasor_{1.0, 0.0};  // e^{-j w m D} for the next output
};

void Report(const TProgress& progress, double fraction) {
  if (progress && !progress(fraction)) throw TStopped{};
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

  Padded_ = (length + kLanes - 1) / kLanes * kLanes;
  const std::size_t width = Complex_ ? 2 : 1;
  TapsA_.assign(Padded_ * width, 0.0f);
  TapsB_.assign(Padded_ * width, 0.0f);
  const double w = kTwoPi * plan.CenterHz / inputRate;
  const double c = static_cast<double>(length / 2);
  for (std::size_t i = 0; i < length; ++i) {
    const double angle = w * (c - static_cast<double>(i));
    const auto re = static_cast<float>(LowPass_[i] * std::cos(angle));
    const auto im = static_cast<float>(LowPass_[i] * std::sin(angle));
    for (std::size_t k = 0; k < width; ++k) {
      TapsA_[i * width + k] = re;
      TapsB_[i * width + k] = im;
    }
  }

  if (length / plan.Decimation >= kFftTapsPerOutput) {
    FftSize_ = std::max(kMinFftSize, PowerOfTwoAbove(4 * length));
    TFftPlan fft(FftSize_, TFftPlan::TInput::Complex);
    std::fill_n(fft.ComplexIn(), FftSize_, TSample{});
    for (std::size_t i = 0; i < length; ++i)
      fft.ComplexIn()[length - 1 - i] = TSample(TapsA_[i * width], TapsB_[i * width]);
    fft.Execute();
    Kernel_.assign(fft.Out(), fft.Out() + FftSize_);
    for (TSample& k : Kernel_) k /= static_cast<float>(FftSize_);
  }
}

TBaseband TBasebandConverter::Convert(const TRecording& recording, const TProgress& progress, double from,
                                      double to) const {
  if (recording.Complex != Complex_ || recording.SampleRate != InputRate_)
    throw std::invalid_argument("recording does not match the baseband converter");
  TBaseband out;
  out.InputRate = InputRate_;
  out.SampleRate = Plan_.OutputRate(InputRate_);
  out.CenterHz = Plan_.CenterHz;
  out.DelayInput = 0.0;
  out.Samples.resize(OutputCount(recording.Size()));
  ConvertInto(recording, 0, out.Samples, progress, from, to);
  return out;
}

void TBasebandConverter::ConvertRange(const TRecording& recording, std::size_t first, std::span<TSample> out) const {
  if (recording.Complex != Complex_ || recording.SampleRate != InputRate_)
    throw std::invalid_argument("recording does not match the baseband converter");
  ConvertInto(recording, first, out, {}, 0.0, 1.0);
}

// Outputs for n inputs: every D-th from input 0, up to the first at or past
// the last input, so that the baseband reaches the recording's end (the
// demodulator reads no instant past its last sample).
std::size_t TBasebandConverter::OutputCount(std::size_t inputs) const noexcept {
  const std::size_t d = Plan_.Decimation;
  return inputs == 0 ? 0 : (inputs - 1 + d - 1) / d + 1;
}

void TBasebandConverter::ConvertInto(const TRecording& recording, std::size_t first, std::span<TSample> z,
                                     const TProgress& progress, double from, double to) const {
  const auto* iq = reinterpret_cast<const float*>(recording.Iq.data());
  if (FftSize_ > 0 && Complex_)
    ConvertByFft<2>(iq, recording.Iq.size(), first, z, progress, from, to);
  else if (FftSize_ > 0)
    ConvertByFft<1>(recording.Real.data(), recording.Real.size(), first, z, progress, from, to);
  else if (Complex_)
    ConvertSamples<2>(iq, recording.Iq.size(), first, z, progress, from, to);
  else
    ConvertSamples<1>(recording.Real.data(), recording.Real.size(), first, z, progress, from, to);
}

template <std::size_t width>
void TBasebandConverter::ConvertSamples(const float* x, std::size_t n, std::size_t first, std::span<TSample> z,
                                        const TProgress& progress, double from, double to) const {
  const std::size_t d = Plan_.Decimation;
  const std::size_t half = LowPass_.size() / 2;
  const std::size_t outputs = z.size();
  std::vector<float> edge(width * Padded_);  // zero-padded window near the recording's ends
  TOutputPhase phase(Plan_.CenterHz, InputRate_, d);
  float sa[kLanes], sb[kLanes];
  for (std::size_t j = 0; j < outputs; ++j) {
    const std::size_t m = first + j;
    if (j % kOutputsPerCheck == 0) {
      Report(progress, from + (to - from) * static_cast<double>(j) / static_cast<double>(outputs));
      phase.Anchor(m);
    }
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(m * d) - static_cast<std::ptrdiff_t>(half);
    const float* window = WindowAt(x, width * n, static_cast<std::ptrdiff_t>(width) * start, width * Padded_, edge);
    DualLaneDot(window, TapsA_.data(), TapsB_.data(), width * Padded_, sa, sb);
    float re = 0.0f, im = 0.0f;
    if constexpr (width == 2) {
      // Even lanes hold I products, odd lanes Q products:
      // sum g x = (sum Re g I - sum Im g Q) + j (sum Re g Q + sum Im g I).
      float aI = 0.0f, aQ = 0.0f, bI = 0.0f, bQ = 0.0f;
      for (std::size_t l = 0; l < kLanes; l += 2) {
        aI += sa[l];
        aQ += sa[l + 1];
        bI += sb[l];
        bQ += sb[l + 1];
      }
      re = aI - bQ;
      im = aQ + bI;
    } else {
      for (std::size_t l = 0; l < kLanes; ++l) {
        re += sa[l];
        im += sb[l];
      }
    }
    const std::complex<double> p = phase.Next();
    z[j] = TSample(static_cast<float>(re * p.real() - im * p.imag()), static_cast<float>(re * p.imag() + im * p.real()));
  }
  Report(progress, to);
}

// Overlap-save. With k the taps g reversed, w[p] = sum_i k[i] x[p - i] is
// the convolution and the filtered value at input n is w[n + c]. A block
// reads the N inputs from q - (L - 1) and its circular convolution holds
// w[q .. q + N - L] exactly at indices L - 1 .. N - 1. The inverse
// transform is the forward one on conjugates: x = conj(F(conj(X))) / N
// (the 1 / N sits in the kernel).
template <std::size_t width>
void TBasebandConverter::ConvertByFft(const float* x, std::size_t n, std::size_t first, std::span<TSample> z,
                                      const TProgress& progress, double from, double to) const {
  const std::size_t d = Plan_.Decimation;
  const std::size_t length = LowPass_.size();
  const std::size_t c = length / 2;
  const std::size_t step = FftSize_ - (length - 1);  // exact outputs per block
  const std::size_t end = first + z.size();
  TFftPlan fft(FftSize_, TFftPlan::TInput::Complex);
  TSample* in = fft.ComplexIn();
  const TSample* spectrum = fft.Out();
  TOutputPhase phase(Plan_.CenterHz, InputRate_, d);
  auto input = [&](std::ptrdiff_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= n) return TSample{};
    if constexpr (width == 2) return TSample(x[2 * i], x[2 * i + 1]);
    return TSample(x[i], 0.0f);
  };
  std::size_t m = first;  // next output
  for (std::size_t q = first * d + c; m < end; q += step) {
    // w[q .. q + step) are the filtered values at inputs q - c .. q - c + step.
    const auto start = static_cast<std::ptrdiff_t>(q) - static_cast<std::ptrdiff_t>(length - 1);
    for (std::size_t i = 0; i < FftSize_; ++i) in[i] = input(start + static_cast<std::ptrdiff_t>(i));
    fft.Execute();
    for (std::size_t i = 0; i < FftSize_; ++i) in[i] = std::conj(spectrum[i] * Kernel_[i]);
    fft.Execute();
    const std::size_t last = q - c + step;  // one past the last input this block filters
    for (; m < end && m * d < last; ++m) {
      if ((m - first) % kOutputsPerCheck == 0) {
        Report(progress, from + (to - from) * static_cast<double>(m - first) / static_cast<double>(z.size()));
        phase.Anchor(m);
      }
      const TSample v = std::conj(spectrum[m * d - (q - c) + length - 1]);
      const std::complex<double> p = phase.Next();
      z[m - first] = TSample(static_cast<float>(v.real() * p.real() - v.imag() * p.imag()),
                             static_cast<float>(v.real() * p.imag() + v.imag() * p.real()));
    }
  }
  Report(progress, to);
}

}  // namespace coherent
