/*
 * Pulls a noiseless complex signal in blocks, pushes it through the channel sample by sample and
 * adds noise to what comes out. The constructor first feeds in Latency() samples, and the digits
 * made meanwhile wait in Pending_ for the first Next. Both overloads of Next advance the same
 * Time_ and noise stream, and return 0 at the end.
 */
#include "TChannelSource.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "SeedStream.h"
#include "TRrcPulse.h"

namespace {

constexpr std::size_t kBlock = 4096;  // samples of the signal made at once
constexpr int kOverlapSteps = 256;    // points per symbol of the pulse's autocorrelation sum

// The channel works on the complex form, and noise must not pass through its paths, so the inner
// source makes neither real output nor noise.
TPskSettings Clean(TPskSettings s) {
  s.Iq = true;
  s.EsN0dB.reset();
  return s;
}

}  // namespace

double SignalOverlap(const TPskSettings& s, double delaySamples) {
  const double symbols = delaySamples * s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6) / s.SampleRate;
  double rho = 0.0;
  if (s.Pulse == TGenPulse::Rect) {
    // Two rectangles overlap in a triangle: 4 samples at 8000 Hz and 1000 symbols per second are
    // half a symbol, so rho is 0.5.
    rho = std::max(0.0, 1.0 - std::abs(symbols));
  } else {
    const TRrcPulse pulse(s.Rolloff);
    const double du = 1.0 / kOverlapSteps;
    for (double u = -TRrcPulse::Span; u <= TRrcPulse::Span; u += du) rho += pulse(u) * pulse(u - symbols) * du;
  }
  const double turn = 2.0 * std::numbers::pi * (s.CarrierHz + s.OffsetHz) * delaySamples / s.SampleRate;
  return rho * std::cos(turn);
}

TChannelSource::TChannelSource(const TPskSettings& s, const TChannelSettings& c)
    : Iq_(s.Iq),
      Inner_(Clean(s)),
      Channel_(c, s.SampleRate, s.Seed, SignalOverlap(s, c.DelayMs * 1e-3 * s.SampleRate)),
      Noise_(DeriveSeed(s.Seed, kNoiseStream)),
      Block_(kBlock) {
  if (s.EsN0dB) {
    Sigma_ = ::NoiseSigma(s.Amplitude, s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6), *s.EsN0dB, s.SampleRate);
    // Each complex component has twice the variance of the real case, hence the root of two on
    // sigma.
    if (s.Iq) Sigma_ *= std::numbers::sqrt2;
  }
  // The channel's output runs Latency() samples behind its input: send those ahead.
  std::string digits;
  for (int i = 0; i < Channel_.Latency(); ++i) {
    if (Used_ == Filled_) Filled_ = Inner_.Next(Block_, digits), Used_ = 0;
    Channel_.Push(Used_ < Filled_ ? Block_[Used_++] : std::complex<double>{0.0, 0.0});
  }
  Pending_ = std::move(digits);
}

std::complex<double> TChannelSource::NextClean(std::string& digits) {
  // Once the signal has ended, Next returns 0 and both indices stay 0, so each further call pushes
  // a zero.
  if (Used_ == Filled_) Filled_ = Inner_.Next(Block_, digits), Used_ = 0;
  // Past the signal's end the channel still gives out what it holds.
  return Channel_.Push(Used_ < Filled_ ? Block_[Used_++] : std::complex<double>{0.0, 0.0});
}

std::size_t TChannelSource::Next(std::span<double> out, std::string& digits) {
  // Sigma_ was set in the constructor for one kind of output, so the other kind would get the
  // wrong noise level.
  if (Iq_) throw std::logic_error("TChannelSource: complex recording read as real");
  digits += Pending_;
  Pending_.clear();
  std::size_t i = 0;
  // The bound is Time_, not the inner source, which runs out earlier because the constructor read
  // ahead.
  for (; i < out.size() && Time_ < TotalSamples(); ++i, ++Time_) {
    double v = NextClean(digits).real();
    if (Sigma_ > 0.0) v += Sigma_ * Noise_.Next();
    out[i] = v;
  }
  return i;
}

std::size_t TChannelSource::Next(std::span<std::complex<double>> out, std::string& digits) {
  if (!Iq_) throw std::logic_error("TChannelSource: real recording read as complex");
  digits += Pending_;
  Pending_.clear();
  std::size_t i = 0;
  for (; i < out.size() && Time_ < TotalSamples(); ++i, ++Time_) {
    std::complex<double> z = NextClean(digits);
    if (Sigma_ > 0.0) {
      const double re = Sigma_ * Noise_.Next();
      z += std::complex<double>(re, Sigma_ * Noise_.Next());
    }
    out[i] = z;
  }
  return i;
}
