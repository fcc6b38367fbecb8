#pragma once
// Recordings for the estimation tests: generated PSK (korvane-gen's
// library) and the few non-PSK signals the receiver must recognise.

#include <cstdint>
#include <optional>
#include <ostream>

#include "coherent/CoherentTypes.h"
#include "synth/PskGenerator.h"

namespace coherent::test {

struct TSignalCase {
  int Phases = 4;
  TPulse Pulse = TPulse::RootRaisedCosine;
  double Rolloff = 0.35;
  double CarrierHz = 1800.0;        // with Iq the offset from the centre
  double SymbolRate = 200.0;
  double EsN0dB = 10.0;
  double SampleRate = 8000.0;
  bool Iq = false;
  double Symbols = 3000.0;
  std::uint64_t Seed = 1;
  double OffsetHz = 0.0;            // the true carrier is CarrierHz + OffsetHz
  double ClockPpm = 0.0;
  double TimingOffset = 0.0;
  double Silence = 0.0;             // seconds of noise before and after
};

// For gtest's messages.
void PrintTo(const TSignalCase& c, std::ostream* os);

TPskSettings SettingsOf(const TSignalCase& c);
TRecording RecordingOf(const TSignalCase& c);

// White Gaussian noise of standard deviation sigma (per component for Iq).
TRecording Noise(double sampleRate, bool iq, std::size_t count, double sigma, std::uint64_t seed);
// A pure tone of the given amplitude added to `r`.
void AddTone(TRecording& r, double hz, double amplitude);
// A root-raised-cosine band of `symbolRate` Hz around `centreHz` filled
// with Gaussian noise, over a weak floor. Keyed: one Gaussian value per
// symbol (sampleRate / symbolRate whole), so the envelope shows the symbol
// rate's line but no power of the signal shows a carrier line; else noise
// at every sample, which shows neither.
TRecording GaussianBand(double sampleRate, double centreHz, double symbolRate, std::size_t count, std::uint64_t seed,
                        bool keyed);

}  // namespace coherent::test
