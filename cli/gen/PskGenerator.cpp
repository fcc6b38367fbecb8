#include "PskGenerator.h"

#include <cmath>
#include <random>
#include <stdexcept>

namespace {

constexpr long double TwoPi = 6.28318530717958647692528676655900577L;

// Standard normal deviates by the Box-Muller transform, two per pair of
// uniforms; the second of each pair is kept for the next call.
class TNormalSource {
 public:
  explicit TNormalSource(std::uint64_t seed) : Engine_(seed) {}

  double Next() {
    if (HaveSpare_) {
      HaveSpare_ = false;
      return Spare_;
    }
    // 53 random bits each: u1 in (0, 1] so its logarithm is finite, u2 in [0, 1).
    const double u1 = static_cast<double>((Engine_() >> 11) + 1) * 0x1p-53;
    const double u2 = static_cast<double>(Engine_() >> 11) * 0x1p-53;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    const double angle = static_cast<double>(TwoPi) * u2;
    Spare_ = radius * std::sin(angle);
    HaveSpare_ = true;
    return radius * std::cos(angle);
  }

 private:
  std::mt19937_64 Engine_;
  double Spare_ = 0.0;      // the second deviate of the last pair
  bool HaveSpare_ = false;  // Spare_ not yet handed out
};

// Splits one user seed into independent stream seeds (splitmix64 finaliser).
std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t stream) {
  std::uint64_t z = seed + stream * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::int16_t ToSample(double v) {
  const double r = std::nearbyint(v);  // default rounding mode: ties to even
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<std::int16_t>(r);
}

void Check(const TPskSettings& s) {
  if (s.Phases != 2 && s.Phases != 4 && s.Phases != 8)
    throw std::invalid_argument("phases must be 2, 4 or 8");
  if (!(s.SymbolRate > 0.0 && s.SymbolRate <= GenSampleRate))
    throw std::invalid_argument("symbol rate must be above 0 and at most 8000 baud");
  if (!(std::isfinite(s.Amplitude) && s.Amplitude >= 0.0))
    throw std::invalid_argument("amplitude must be a finite value of at least 0");
  if (s.SampleCount < 0) throw std::invalid_argument("sample count must be at least 0");
  if (!std::isfinite(s.CarrierHz) || !std::isfinite(s.OffsetHz) || !std::isfinite(s.InitialPhaseDeg))
    throw std::invalid_argument("carrier, offset and phase must be finite");
  if (s.EsN0dB && !std::isfinite(*s.EsN0dB)) throw std::invalid_argument("Es/N0 must be finite");
}

}  // namespace

double NoiseSigma(double amplitude, double symbolRate, double esN0dB) {
  const long double esN0 = std::pow(10.0L, static_cast<long double>(esN0dB) / 10.0L);
  const long double variance = static_cast<long double>(amplitude) * amplitude * GenSampleRate /
                               (4.0L * symbolRate * esN0);
  return static_cast<double>(std::sqrt(variance));
}

TPskSignal GeneratePsk(const TPskSettings& s) {
  Check(s);
  TPskSignal out;
  out.Samples.resize(static_cast<std::size_t>(s.SampleCount));

  std::mt19937_64 symbolEngine(DeriveSeed(s.Seed, 1));
  TNormalSource noise(DeriveSeed(s.Seed, 2));
  const double sigma = s.EsN0dB ? NoiseSigma(s.Amplitude, s.SymbolRate, *s.EsN0dB) : 0.0;

  const double cyclesPerSample = (s.CarrierHz + s.OffsetHz) / GenSampleRate;
  const double phi0 = static_cast<double>(static_cast<long double>(s.InitialPhaseDeg) * TwoPi / 360.0L);
  const double symbolsPerSample = s.SymbolRate / GenSampleRate;
  const auto m = static_cast<std::uint64_t>(s.Phases);

  std::int64_t symbol = -1;  // index of the symbol whose phase is current
  double symbolPhase = 0.0;  // phi0 + 2 pi k / M of that symbol, radians
  for (std::int64_t t = 0; t < s.SampleCount; ++t) {
    // Computed from t rather than accumulated, so no drift over long recordings.
    const auto n = static_cast<std::int64_t>(std::floor(static_cast<double>(t) * symbolsPerSample));
    while (symbol < n) {  // n advances by at most one per sample since Rs <= Fs
      const auto k = static_cast<int>(symbolEngine() % m);  // M divides 2^64: no bias
      out.Digits.push_back(static_cast<char>('0' + k));
      symbolPhase = phi0 + static_cast<double>(TwoPi * k / s.Phases);
      ++symbol;
    }
    // Only the fraction of the carrier's cycle count matters; dropping the
    // whole cycles keeps the argument small and the cosine exact to the end.
    const double cycles = static_cast<double>(t) * cyclesPerSample;
    const double angle = static_cast<double>(TwoPi) * (cycles - std::floor(cycles)) + symbolPhase;
    double v = s.Amplitude * std::cos(angle);
    if (sigma > 0.0) v += sigma * noise.Next();
    out.Samples[static_cast<std::size_t>(t)] = ToSample(v);
  }
  return out;
}
