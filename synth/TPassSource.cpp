/*
 * Lays the bursts out on a timetable, then renders the recording block by block. The constructor
 * draws every gap, timing and phase first, because the sweep is centred on the recording's middle
 * and needs its total length. Make fills a block with the baseband of the bursts that fall in it,
 * then turns it onto the carrier and adds noise and, for real output, the filter. The position,
 * current burst, noise and filter state carry over between calls, so the recording can be read
 * once, in order. Plain settings bypass all this and hand each call to a single TPskSource.
 */
#include "TPassSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <type_traits>

namespace {

// The error texts in CheckPassSettings spell out this limit and the next one, so they must change
// together.
constexpr int kMaxBursts = 1000;
constexpr double kMaxSweepRate = 10000.0;  // Hz per second
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The pass's own random streams, apart from the signal's symbols and noise.
std::mt19937_64 PassEngine(std::uint64_t seed, std::uint64_t stream) {
  // seed_seq works on 32-bit words, so the seed goes in as two halves. Stream 1 serves the
  // timetable, 2 the noise, and 16 plus the burst's index each burst's own seed; a new stream must
  // keep clear of these.
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(stream), 0x70617373u};
  return std::mt19937_64(seq);
}

// The top 53 bits over 2^53 give [0, 1), so a drawn timing offset stays below one whole symbol.
double Uniform(std::mt19937_64& engine) { return static_cast<double>(engine() >> 11) * 0x1p-53; }

// A burst's section: long enough for its given digits and not one symbol more.
std::int64_t BurstSamples(const TPskSettings& s, const std::string& digits, double timing) {
  if (digits.empty()) return s.SampleCount;
  const double symbolsPerSample = s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6) / s.SampleRate;
  // Ten digits at 1200 symbols per second, 8000 Hz and a timing of 0.25 take 10.25 / 0.15 = 68.3,
  // so 69 samples.
  return static_cast<std::int64_t>(std::ceil((static_cast<double>(digits.size()) + timing) / symbolsPerSample));
}

}  // namespace

void CheckPassSettings(const TPskSettings& s, const TPassSettings& p) {
  if (p.Bursts < 1 || p.Bursts > kMaxBursts) throw std::invalid_argument("the burst count must be from 1 to 1000");
  // Written as the negation of what is allowed: a NaN fails every comparison and is refused too.
  if (!(p.GapMinSeconds >= 0.0 && p.GapMaxSeconds >= p.GapMinSeconds && p.GapMaxSeconds <= 1e6))
    throw std::invalid_argument("the gap must be from 0 to 1000000 seconds, its low end first");
  if (!(std::abs(p.DopplerRate) <= kMaxSweepRate))
    throw std::invalid_argument("the Doppler rate must be from -10000 to 10000 Hz per second");
  if (!(p.PassDopplerHz >= 0.0 && p.PassDopplerHz <= s.SampleRate / 2.0))
    throw std::invalid_argument("the pass's Doppler must be from 0 Hz to half the sample rate");
  if (!std::isfinite(p.StepHz) || !(std::abs(p.StepHz) <= s.SampleRate / 2.0) || !(p.StepAtSeconds >= 0.0))
    throw std::invalid_argument("a frequency step must be at most half the sample rate, at a time of 0 s or later");
  // One limit alone counts as asking for the filter, so 300 Hz to 0 is refused below instead of
  // being ignored.
  const bool filtered = p.PassbandLowHz != 0.0 || p.PassbandHighHz != 0.0;
  if (filtered && s.Iq) throw std::invalid_argument("the passband is a receiver's audio filter: not with complex output");
  if (filtered && !(p.PassbandLowHz > 0.0 && p.PassbandLowHz < p.PassbandHighHz && p.PassbandHighHz < s.SampleRate / 2.0))
    throw std::invalid_argument("the passband must run from above 0 Hz to below half the sample rate, low before high");
  if (!p.BurstDigits.empty() && p.BurstDigits.size() != static_cast<std::size_t>(p.Bursts))
    throw std::invalid_argument("given digits must come for every burst");
  for (const std::string& d : p.BurstDigits)
    for (const char c : d)
      if (c < '0' || c >= '0' + s.Phases) throw std::invalid_argument("a given digit lies outside 0..M-1");
}

// The comma expression runs both checks before the first member is set. Sweep_ starts as a
// placeholder and is replaced once Total_ is known.
TPassSource::TPassSource(const TPskSettings& signal, const TPassSettings& pass)
    : Signal_((CheckPskSettings(signal), CheckPassSettings(signal, pass), signal)),
      Pass_(pass),
      Sweep_(0.0, pass, 1.0, 0.0),
      Noise_(PassEngine(signal.Seed, 2)()) {
  if (pass.Plain()) {
    Plain_ = std::make_unique<TPskSource>(signal);
    Total_ = Plain_->TotalSamples();
    return;
  }
  const double fs = signal.SampleRate;
  std::mt19937_64 draws = PassEngine(signal.Seed, 1);
  std::int64_t at = std::llround(signal.LeadingSilence * fs);
  for (int b = 0; b < pass.Bursts; ++b) {
    TBurst burst;
    if (b > 0) {
      // A number is drawn even for a gap of fixed length, so changing the gap range leaves the
      // later timings and phases as they were. The gap counts from the end of the previous burst:
      // 1 to 3 s with a draw of 0.25 is 1.5 s, or 12000 samples at 8000 Hz.
      at += std::llround((pass.GapMinSeconds + (pass.GapMaxSeconds - pass.GapMinSeconds) * Uniform(draws)) * fs);
      burst.TimingOffset = Uniform(draws);
      burst.PhaseRad = kTwoPi * Uniform(draws);
    } else {
      burst.TimingOffset = signal.TimingOffset;
      burst.PhaseRad = signal.InitialPhaseDeg * kTwoPi / 360.0;
    }
    burst.Start = at;
    burst.Samples = BurstSamples(signal, pass.BurstDigits.empty() ? std::string() : pass.BurstDigits[b], burst.TimingOffset);
    burst.LevelDb = static_cast<std::size_t>(b) < pass.BurstLevelsDb.size() ? pass.BurstLevelsDb[b] : 0.0;
    Bursts_.push_back(burst);
    at += burst.Samples;
  }
  Total_ = at + std::llround(signal.TrailingSilence * fs);
  Sweep_ = TCarrierSweep(signal.CarrierHz + signal.OffsetHz, pass, fs, static_cast<double>(Total_) / fs);
  if (pass.PassbandLowHz != 0.0 || pass.PassbandHighHz != 0.0)
    Passband_.emplace(pass.PassbandLowHz, pass.PassbandHighHz, fs);
  if (signal.EsN0dB) {
    Sigma_ = NoiseSigma(signal.Amplitude, signal.SymbolRate * (1.0 + signal.ClockOffsetPpm * 1e-6), *signal.EsN0dB, fs);
    // The complex signal has twice the power of its real part, so the noise variance of each
    // component doubles to keep Es/N0.
    if (signal.Iq) Sigma_ *= std::sqrt(2.0);
  }
}

std::size_t TPassSource::Next(std::span<double> out, std::string& digits) {
  if (Plain_) return Plain_->Next(out, digits);
  if (Signal_.Iq) throw std::logic_error("TPassSource: complex recording read as real");
  return Make(out, digits);
}

std::size_t TPassSource::Next(std::span<std::complex<double>> out, std::string& digits) {
  if (Plain_) return Plain_->Next(out, digits);
  if (!Signal_.Iq) throw std::logic_error("TPassSource: real recording read as complex");
  return Make(out, digits);
}

template <class T>
std::size_t TPassSource::Make(std::span<T> out, std::string& digits) {
  const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), Total_ - Time_));
  // Zeros stand for silence, so gaps need no work here and still get noise in the loop below.
  Block_.assign(n, {0.0, 0.0});
  // The bursts' baseband over this block, each from its own source.
  for (std::size_t i = 0; i < n;) {
    const std::int64_t t = Time_ + static_cast<std::int64_t>(i);
    if (Current_ >= Bursts_.size()) break;
    const TBurst& burst = Bursts_[Current_];
    if (t < burst.Start) {
      // Skips to the burst's first sample or the block's end: with Time_ 1000 and Start 1200, i
      // becomes 200.
      i = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), burst.Start - Time_));
      continue;
    }
    if (!Burst_) {
      // The source gives bare baseband: carrier, phase and noise are left to the second loop,
      // which applies them across the whole recording. It is made at the burst's first sample and
      // kept between calls until the burst ends.
      TPskSettings s = Signal_;
      s.Iq = true;
      s.CarrierHz = s.OffsetHz = s.InitialPhaseDeg = 0.0;
      s.EsN0dB.reset();
      s.LeadingSilence = s.TrailingSilence = 0.0;
      s.TimingOffset = burst.TimingOffset;
      s.SampleCount = burst.Samples;
      s.Amplitude = Signal_.Amplitude * std::pow(10.0, burst.LevelDb / 20.0);
      s.Seed = PassEngine(Signal_.Seed, 16 + Current_)();
      if (!Pass_.BurstDigits.empty()) s.Digits = Pass_.BurstDigits[Current_];
      Burst_ = std::make_unique<TPskSource>(s);
    }
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(n - i), burst.Start + burst.Samples - t));
    const std::size_t made = Burst_->Next(std::span(Block_).subspan(i, count), digits);
    i += made;
    if (Burst_->Position() >= Burst_->TotalSamples()) {
      Burst_.reset();
      ++Current_;
    }
  }
  // On the carrier, with the noise and the receiver's filter.
  std::size_t burst = 0;
  // The search restarts at burst 0 in each block. A gap keeps the phase of the burst before it,
  // which has no effect on zeros.
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t t = Time_ + static_cast<std::int64_t>(i);
    while (burst + 1 < Bursts_.size() && t >= Bursts_[burst + 1].Start) ++burst;
    const double angle = kTwoPi * Sweep_.CycleFraction(t) + Bursts_[burst].PhaseRad;
    const std::complex<double> z = Block_[i] * std::polar(1.0, angle);
    if constexpr (std::is_same_v<T, double>) {
      double v = z.real();
      if (Sigma_ > 0.0) v += Sigma_ * Noise_.Next();
      // The filter sees every sample, silence included, so its ringing runs on into the gaps.
      out[i] = Passband_ ? Passband_->Filter(v) : v;
    } else {
      std::complex<double> v = z;
      if (Sigma_ > 0.0) {
        const double re = Sigma_ * Noise_.Next();
        v += std::complex<double>(re, Sigma_ * Noise_.Next());
      }
      out[i] = v;
    }
  }
  Time_ += static_cast<std::int64_t>(n);
  return n;
}
