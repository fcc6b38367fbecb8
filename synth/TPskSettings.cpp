/*
 * Validates one recording's settings and derives its noise level and length. CheckPskSettings
 * throws at the first broken rule, and later tests rest on earlier ones: the sample rate is known
 * to be finite and positive before the symbol rate limit, silence limit and total length are
 * worked out from it. NoiseSigma and TotalSampleCount check nothing themselves, so they need
 * settings that are already in range.
 */
#include "TPskSettings.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "NumberText.h"

namespace {

constexpr std::int64_t MaxTotalSamples = std::int64_t{1} << 48;  // far beyond any file format's reach
constexpr double MaxClockOffsetPpm = 10000.0;

}  // namespace

// The variance is A^2 Fs / (4 Rs' Es/N0). With A = 8000, Rs' = 200, 10 dB and Fs = 8000 that is
// 5.12e11 / 8000 = 6.4e7, so sigma is 8000.
double NoiseSigma(double amplitude, double symbolRate, double esN0dB, double sampleRate) {
  const long double esN0 = std::pow(10.0L, static_cast<long double>(esN0dB) / 10.0L);
  const long double variance = static_cast<long double>(amplitude) * amplitude * static_cast<long double>(sampleRate) /
                               (4.0L * symbolRate * esN0);
  return static_cast<double>(std::sqrt(variance));
}

void CheckPskSettings(const TPskSettings& s) {
  if (s.Phases != 2 && s.Phases != 4 && s.Phases != 8)
    throw std::invalid_argument("phases must be 2, 4 or 8");
  // Ranges are tested as "not inside" because every comparison with NaN is false: written this
  // way, NaN is refused too.
  if (!(s.SampleRate >= MinSampleRate && s.SampleRate <= (s.Iq ? MaxIqSampleRate : MaxSampleRate)))
    throw std::invalid_argument(s.Iq ? "the sample rate must be from 4000 to 20000000 Hz for I/Q"
                                     : "the sample rate must be from 4000 to 192000 Hz");
  if (!(std::isfinite(s.ClockOffsetPpm) && std::abs(s.ClockOffsetPpm) <= MaxClockOffsetPpm))
    throw std::invalid_argument("the clock offset must be from -10000 to 10000 ppm");
  if (s.Pulse == TGenPulse::RootRaisedCosine && !(s.Rolloff > 0.0 && s.Rolloff <= 1.0))
    throw std::invalid_argument("the roll-off must be above 0 and at most 1");
  if (s.Pulse == TGenPulse::Rect) {
    if (!(s.SymbolRate > 0.0 && s.SymbolRate <= s.SampleRate))
      throw std::invalid_argument("the symbol rate must be above 0 and at most " + NumberText(s.SampleRate) +
                                  " baud (the sample rate)");
  } else {
    // The shaped signal occupies Rs' (1 + a) hertz; sampled at Fs it must not fold onto itself.
    // PSK31's cosine pulse spreads as far as a roll-off of 1.
    const bool psk31 = s.Pulse == TGenPulse::Psk31;
    // At 8000 Hz a roll-off of 0.35 allows 5925.9 baud and PSK31 4000. The clock offset counts
    // against the limit: 4000 baud at +10000 ppm is sent at 4040 and refused for PSK31.
    const double limit = s.SampleRate / (1.0 + (psk31 ? 1.0 : s.Rolloff));
    if (!(s.SymbolRate > 0.0 && s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6) <= limit))
      throw std::invalid_argument(std::string(psk31 ? "with PSK31 pulses" : "with root-raised-cosine pulses") +
                                  " the symbol rate must be above 0 and at most " + NumberText(limit) +
                                  (psk31 ? " baud (half the sample rate)" : " baud (the sample rate / (1 + roll-off))"));
  }
  // With 4 phases '0' to '3' pass and '4' throws; an empty string passes.
  for (const char c : s.Digits)
    if (c < '0' || c >= '0' + s.Phases)
      throw std::invalid_argument("a digit of " + std::to_string(s.Phases) + " phases is 0 to " +
                                  std::to_string(s.Phases - 1));
  if (!(std::isfinite(s.Amplitude) && s.Amplitude >= 0.0))
    throw std::invalid_argument("the amplitude must be a finite value of at least 0");
  if (s.SampleCount < 0) throw std::invalid_argument("the sample count must be at least 0");
  if (!std::isfinite(s.CarrierHz) || !std::isfinite(s.OffsetHz) || !std::isfinite(s.InitialPhaseDeg))
    throw std::invalid_argument("carrier, offset and phase must be finite");
  if (s.EsN0dB && !std::isfinite(*s.EsN0dB)) throw std::invalid_argument("Es/N0 must be finite");
  if (!(s.TimingOffset >= 0.0 && s.TimingOffset < 1.0))
    throw std::invalid_argument("the timing offset must be at least 0 and below 1 symbol");
  // Bounding each silence first keeps the products in TotalSampleCount within what llround can
  // return.
  const double limitSeconds = static_cast<double>(MaxTotalSamples) / s.SampleRate;
  if (!(s.LeadingSilence >= 0.0 && s.LeadingSilence <= limitSeconds && s.TrailingSilence >= 0.0 &&
        s.TrailingSilence <= limitSeconds))
    throw std::invalid_argument("silence must be from 0 to " + NumberText(std::floor(limitSeconds)) + " seconds");
  // SampleCount is tested before the sum: with all three terms at most 2^48, the addition cannot
  // overflow 64 bits.
  if (s.SampleCount > MaxTotalSamples || TotalSampleCount(s) > MaxTotalSamples)
    throw std::invalid_argument("a recording holds at most 2^48 samples");
}

std::int64_t TotalSampleCount(const TPskSettings& s) {
  // Each silence is rounded on its own, as TPskSource does for its lead: two of 0.4 samples give
  // 0, not 1.
  return std::llround(s.LeadingSilence * s.SampleRate) + s.SampleCount + std::llround(s.TrailingSilence * s.SampleRate);
}
