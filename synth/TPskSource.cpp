/*
 * Computes a recording sample by sample from the running index Time_, through leading silence,
 * signal section and trailing silence, so the block sizes a caller picks do not change the result.
 * Symbols are made on demand and in order by NewSymbol, which advances Made_ and appends the
 * digit. Rectangular pulses need just the current symbol's phase; shaped ones sum the symbols held
 * in the ring. Symbols and noise draw from separately seeded generators. State only moves forward,
 * so a recording can be read once per object.
 */
#include "TPskSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "SeedStream.h"

namespace {

constexpr long double TwoPi = 6.28318530717958647692528676655900577L;

// The ring holds every symbol a pulse of 2 Span symbols can reach at once,
// twice over: each symbol also at its index + RingSize, so the symbols under
// the pulse are always contiguous (no wrap test in the sum).
constexpr std::size_t RingSize = 64;
// A power of two lets a mask stand in for the modulus. At most 2 * 16 + 1 = 33 symbols lie under a
// pulse, so a new one never overwrites one still needed.
static_assert(RingSize > 2 * TRrcPulse::Span + 1 && (RingSize & (RingSize - 1)) == 0);

}  // namespace

// The comma expression checks the settings before they are copied, and Settings_ is the first
// member, so bad settings throw before anything else is built.
TPskSource::TPskSource(const TPskSettings& s)
    : Settings_((CheckPskSettings(s), s)),
      SymbolEngine_(DeriveSeed(s.Seed, kSymbolStream)),
      Noise_(DeriveSeed(s.Seed, kNoiseStream)) {
  Lead_ = std::llround(s.LeadingSilence * s.SampleRate);
  Total_ = TotalSampleCount(s);
  SymbolsPerSample_ = s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6) / s.SampleRate;
  CyclesPerSample_ = (s.CarrierHz + s.OffsetHz) / s.SampleRate;
  Phi0_ = static_cast<double>(static_cast<long double>(s.InitialPhaseDeg) * TwoPi / 360.0L);
  if (s.EsN0dB) {
    Sigma_ = ::NoiseSigma(s.Amplitude, s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6), *s.EsN0dB, s.SampleRate);
    if (s.Iq) Sigma_ *= std::sqrt(2.0);
  }
  // The symbols are those whose boundary falls inside the signal section:
  // up to the one under its last sample.
  if (s.SampleCount > 0) {
    // With 8000 samples at 0.025 symbols each and no timing offset, 7999 * 0.025 = 199.975 gives
    // 200 symbols. A section that ends before the delayed first boundary gives -1 here, hence
    // none.
    const double last = std::floor(static_cast<double>(s.SampleCount - 1) * SymbolsPerSample_ - s.TimingOffset);
    Symbols_ = last >= 0.0 ? static_cast<std::int64_t>(last) + 1 : 0;
  }
  if (s.Pulse == TGenPulse::RootRaisedCosine) Pulse_ = std::make_unique<TRrcPulse>(s.Rolloff);
  if (s.Pulse == TGenPulse::Psk31) Cosine_ = std::make_unique<TCosinePulse>();
  if (s.Pulse != TGenPulse::Rect) Ring_.assign(2 * RingSize, {0.0, 0.0});
}

double TPskSource::SymbolCentre(std::int64_t k) const noexcept {
  // Solves Next's formula for u at u = k + 1/2. With no lead or offset and 0.025 symbols per
  // sample, symbol 0 is centred at sample 20.
  return static_cast<double>(Lead_) + (Settings_.TimingOffset + static_cast<double>(k) + 0.5) / SymbolsPerSample_;
}

int TPskSource::NewSymbol(std::string& digits) {
  const std::string& given = Settings_.Digits;
  const auto k = given.empty()
                     ? static_cast<int>(SymbolEngine_() % static_cast<std::uint64_t>(Settings_.Phases))  // M divides 2^64: no bias
                     : given[static_cast<std::size_t>(Made_) % given.size()] - '0';
  digits.push_back(static_cast<char>('0' + k));
  ++Made_;
  return k;
}

double TPskSource::CarrierAngle(std::int64_t t) const noexcept {
  // At 1800 Hz and 8000 Hz sampling, t = 10 gives 2.25 cycles, of which 0.25 is kept. Since floor
  // rounds down, negative frequencies work too: -0.25 becomes 0.75.
  const double cycles = static_cast<double>(t) * CyclesPerSample_;
  return static_cast<double>(TwoPi) * (cycles - std::floor(cycles));
}

std::complex<double> TPskSource::ShapedBaseband(double u, std::string& digits) {
  // Symbol k's pulse is centred at u = k + 1/2 and reaches Span symbols either side.
  const double first = std::ceil(u - 0.5 - TRrcPulse::Span);
  // For u = 20.5 the window is symbols 4 to 36. It is cut to symbols that exist, so no digit is
  // made past Symbols_; with no symbols kLast is -1 and the result is 0.
  const double last = std::floor(u - 0.5 + TRrcPulse::Span);
  const std::int64_t kFirst = first > 0.0 ? static_cast<std::int64_t>(first) : 0;
  const std::int64_t kLast = std::min(static_cast<std::int64_t>(last), Symbols_ - 1);
  while (Made_ <= kLast) {
    // The slot must be taken before NewSymbol, which advances Made_.
    const auto slot = static_cast<std::size_t>(Made_) & (RingSize - 1);
    const int d = NewSymbol(digits);
    Ring_[slot] = Ring_[slot + RingSize] = std::polar(1.0, static_cast<double>(TwoPi * d / Settings_.Phases));
  }
  if (kLast < kFirst) return {0.0, 0.0};
  // Sum gets the distance from the first symbol's centre and a plain pointer. From slot 60, 33
  // symbols run to 92, within the doubled ring.
  if (Cosine_)
    return Cosine_->Sum(u - static_cast<double>(kFirst) - 0.5, &Ring_[static_cast<std::size_t>(kFirst) & (RingSize - 1)],
                        static_cast<int>(kLast - kFirst + 1));
  return Pulse_->Sum(u - static_cast<double>(kFirst) - 0.5, &Ring_[static_cast<std::size_t>(kFirst) & (RingSize - 1)],
                     static_cast<int>(kLast - kFirst + 1));
}

std::size_t TPskSource::Next(std::span<double> out, std::string& digits) {
  if (Settings_.Iq) throw std::logic_error("TPskSource: complex recording read as real");
  const TPskSettings& s = Settings_;
  const std::int64_t sectionEnd = Lead_ + s.SampleCount;
  std::size_t i = 0;
  for (; i < out.size() && Time_ < Total_; ++i, ++Time_) {
    const std::int64_t t = Time_;
    double v = 0.0;
    if (t >= Lead_ && t < sectionEnd) {
      // From t rather than accumulated, so no drift over long recordings.
      const double u = static_cast<double>(t - Lead_) * SymbolsPerSample_ - s.TimingOffset;
      if (s.Pulse == TGenPulse::Rect) {
        // Before a delayed first boundary n is -1: no symbol is made and the sample stays silent.
        // The loop matters when a fast symbol clock starts two symbols between samples; both
        // digits are recorded and the later one sets the phase.
        const auto n = static_cast<std::int64_t>(std::floor(u));
        while (Made_ <= n) SymbolPhase_ = Phi0_ + static_cast<double>(TwoPi * NewSymbol(digits) / s.Phases);
        if (n >= 0) v = s.Amplitude * std::cos(CarrierAngle(t) + SymbolPhase_);
      } else {
        const std::complex<double> b = ShapedBaseband(u, digits);
        // Phi0_ is added here because the ring holds data phases alone, whereas SymbolPhase_
        // already includes it.
        const double angle = CarrierAngle(t) + Phi0_;
        v = s.Amplitude * (b.real() * std::cos(angle) - b.imag() * std::sin(angle));
      }
    }
    // Noise covers the silences too.
    if (Sigma_ > 0.0) v += Sigma_ * Noise_.Next();
    out[i] = v;
  }
  return i;
}

std::size_t TPskSource::Next(std::span<std::complex<double>> out, std::string& digits) {
  if (!Settings_.Iq) throw std::logic_error("TPskSource: real recording read as complex");
  const TPskSettings& s = Settings_;
  const std::int64_t sectionEnd = Lead_ + s.SampleCount;
  std::size_t i = 0;
  for (; i < out.size() && Time_ < Total_; ++i, ++Time_) {
    const std::int64_t t = Time_;
    std::complex<double> z{0.0, 0.0};
    if (t >= Lead_ && t < sectionEnd) {
      const double u = static_cast<double>(t - Lead_) * SymbolsPerSample_ - s.TimingOffset;
      if (s.Pulse == TGenPulse::Rect) {
        const auto n = static_cast<std::int64_t>(std::floor(u));
        while (Made_ <= n) SymbolPhase_ = Phi0_ + static_cast<double>(TwoPi * NewSymbol(digits) / s.Phases);
        if (n >= 0) z = std::polar(s.Amplitude, CarrierAngle(t) + SymbolPhase_);
      } else {
        z = s.Amplitude * ShapedBaseband(u, digits) * std::polar(1.0, CarrierAngle(t) + Phi0_);
      }
    }
    if (Sigma_ > 0.0) {
      // Drawn in its own statement to fix the order, real part first; the evaluation order of two
      // constructor arguments is unspecified.
      const double re = Sigma_ * Noise_.Next();
      z += std::complex<double>(re, Sigma_ * Noise_.Next());
    }
    out[i] = z;
  }
  return i;
}
