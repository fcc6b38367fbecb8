/*
 * Builds deterministic test recordings, so a failing case repeats exactly from its seed. Keyed
 * signals go from a case through SettingsOf to the generator, and RecordingOf moves the resulting
 * samples into a recording. The other signals start from Noise, onto which AddTone adds in place
 * or which GaussianBand filters and shifts to its centre. No state is shared between calls.
 */
#include "EstimateTestSignals.h"

#include <cmath>
#include <numbers>

#include "coherent/estimate/PulseFilter.h"
#include "synth/TNormalSource.h"

namespace coherent::test {

// Prints the true carrier, so 1800 Hz with an offset of 3.3 reads 1803.3 Hz; clock error, timing
// offset and silence are left out.
void PrintTo(const TSignalCase& c, std::ostream* os) {
  *os << c.Phases << " phases, " << (c.Pulse == TPulse::Rect ? "rect" : "rrc ") ;
  if (c.Pulse != TPulse::Rect) *os << c.Rolloff;
  *os << ", " << c.CarrierHz + c.OffsetHz << " Hz, " << c.SymbolRate << " Bd, " << c.EsN0dB << " dB, " << c.SampleRate
      << " Hz" << (c.Iq ? " I/Q" : "") << ", " << c.Symbols << " symbols, seed " << c.Seed;
}

TPskSettings SettingsOf(const TSignalCase& c) {
  TPskSettings s;
  s.Phases = c.Phases;
  s.Pulse = c.Pulse == TPulse::Rect ? TGenPulse::Rect : TGenPulse::RootRaisedCosine;
  s.Rolloff = c.Rolloff;
  s.CarrierHz = c.CarrierHz;
  s.OffsetHz = c.OffsetHz;
  s.SymbolRate = c.SymbolRate;
  s.EsN0dB = c.EsN0dB;
  s.SampleRate = c.SampleRate;
  s.Iq = c.Iq;
  // Length follows from the nominal rate: 3000 symbols at 8000 Hz and 200 Bd give 120000 samples.
  s.SampleCount = std::llround(c.Symbols * c.SampleRate / c.SymbolRate);
  s.Seed = c.Seed;
  // The start phase varies with the seed, from 37 to 103 degrees: seed 1 gives 48.
  s.InitialPhaseDeg = 37.0 + 11.0 * static_cast<double>(c.Seed % 7);
  s.ClockOffsetPpm = c.ClockPpm;
  s.TimingOffset = c.TimingOffset;
  s.LeadingSilence = c.Silence;
  s.TrailingSilence = c.Silence;
  return s;
}

TRecording RecordingOf(const TSignalCase& c) {
  TPskWave w = GeneratePskWave(SettingsOf(c));
  TRecording r;
  r.SampleRate = c.SampleRate;
  r.Complex = c.Iq;
  r.Real = std::move(w.Real);
  r.Iq = std::move(w.Complex);
  return r;
}

TRecording Noise(double sampleRate, bool iq, std::size_t count, double sigma, std::uint64_t seed) {
  TNormalSource normal(seed);
  TRecording r;
  r.SampleRate = sampleRate;
  r.Complex = iq;
  for (std::size_t i = 0; i < count; ++i) {
    if (iq) {
      // Separate declarators fix the order of the two draws; as call arguments their order would
      // be unspecified.
      const double re = normal.Next(), im = normal.Next();
      r.Iq.emplace_back(static_cast<float>(sigma * re), static_cast<float>(sigma * im));
    } else {
      r.Real.push_back(static_cast<float>(sigma * normal.Next()));
    }
  }
  return r;
}

void AddTone(TRecording& r, double hz, double amplitude) {
  for (std::size_t t = 0; t < r.Size(); ++t) {
    // The phase comes from the index, so no rounding error accumulates. A negative hz matters only
    // for I/Q, since cosine is even.
    const double a = 2.0 * std::numbers::pi * hz * static_cast<double>(t) / r.SampleRate;
    if (r.Complex)
      r.Iq[t] += TSample(static_cast<float>(amplitude * std::cos(a)), static_cast<float>(amplitude * std::sin(a)));
    else
      r.Real[t] += static_cast<float>(amplitude * std::cos(a));
  }
}

TRecording GaussianBand(double sampleRate, double centreHz, double symbolRate, std::size_t count, std::uint64_t seed,
                        bool keyed) {
  TRecording white = Noise(sampleRate, true, count, 1000.0, seed);
  const auto step = static_cast<std::size_t>(std::lround(sampleRate / symbolRate));
  // Keeps one sample per symbol, every 40th at 8000 Hz and 200 Bd; the filter then spreads each
  // into a pulse.
  if (keyed)
    for (std::size_t t = 0; t < count; ++t)
      if (t % step != 0) white.Iq[t] = TSample(0.0f, 0.0f);
  std::vector<TSample> band(count);
  TPulseFilter(TPulse::RootRaisedCosine, 0.35, sampleRate / symbolRate).Fill(white.Iq, 0, band);
  // The next seed keeps the floor from repeating the band's own draws.
  const TRecording floor = Noise(sampleRate, false, count, keyed ? 1.0 : 10.0, seed + 1);
  TRecording r;
  r.SampleRate = sampleRate;
  for (std::size_t t = 0; t < count; ++t) {
    const double a = 2.0 * std::numbers::pi * centreHz * static_cast<double>(t) / sampleRate;
    // The real part of the band turned by the carrier, giving a real recording.
    r.Real.push_back(static_cast<float>(band[t].real() * std::cos(a) - band[t].imag() * std::sin(a)) + floor.Real[t]);
  }
  return r;
}

}  // namespace coherent::test
