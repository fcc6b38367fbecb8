#pragma once
// What a test signal is (see PskGenerator.h for the model the fields enter):
// the settings of one recording, the checks they must pass, and the two
// figures every maker of the signal needs from them.

#include <cstdint>
#include <optional>
#include <string>

#include "base/SampleRates.h"

inline constexpr int GenSampleRate = 8000;  // Hz, the rate the default receiver accepts

enum class TGenPulse { Rect, RootRaisedCosine, Psk31 };

struct TPskSettings {
  int Phases = 2;                  // M: 2, 4 or 8
  double CarrierHz = 1800.0;       // fc, Hz (with Iq the offset from the centre, any sign)
  double SymbolRate = 200.0;       // Rs, baud, 0 < Rs <= Fs (RootRaisedCosine: Rs' (1 + a) <= Fs)
  double Amplitude = 8000.0;       // A, sample units, >= 0
  std::int64_t SampleCount = 0;    // samples of the signal section, >= 0
  std::uint64_t Seed = 1;          // selects the symbols and the noise
  std::optional<double> EsN0dB;    // symbol energy to noise density, dB; none: no noise
  double OffsetHz = 0.0;           // df, carrier frequency offset, Hz
  double InitialPhaseDeg = 0.0;    // phi0, degrees
  // Real-world impairments; the defaults give exactly the original signal.
  double SampleRate = 8000.0;      // Fs, Hz, 4000..192000 (with Iq up to 20 MHz, a radio's rates)
  TGenPulse Pulse = TGenPulse::Rect;  // symbol pulse shape
  double Rolloff = 0.35;           // excess bandwidth of the root-raised-cosine pulse, 0 < a <= 1
  double ClockOffsetPpm = 0.0;     // symbol clock error against the sample clock, ppm, |ppm| <= 10000
  double TimingOffset = 0.0;       // first symbol boundary delayed by this fraction of a symbol, 0 <= tau < 1
  double LeadingSilence = 0.0;     // seconds of silence (noise only) before the signal, >= 0
  double TrailingSilence = 0.0;    // seconds of silence (noise only) after it, >= 0
  bool Iq = false;                 // complex baseband output instead of a real pass-band signal
  std::string Digits;              // the symbols to send ('0' + d_k), repeated from the first if the section holds
                                   // more; empty: random symbols
};

// Noise standard deviation per real sample for the given Es/N0 (the noise model in
// PskGenerator.h);
// symbolRate is Rs'. Per component of complex output it is sqrt(2) times this.
double NoiseSigma(double amplitude, double symbolRate, double esN0dB, double sampleRate = GenSampleRate);

// Throws std::invalid_argument, with a message saying what is allowed, for
// phases other than 2, 4 or 8, a sample rate outside 4000..192000 Hz (up
// to 20 MHz with Iq), a
// symbol rate that does not fit the sample rate, a negative or non-finite
// amplitude, a negative sample count, a roll-off outside (0, 1], a clock
// offset beyond +-10000 ppm, a timing offset outside [0, 1), negative or
// non-finite silence, a recording longer than 2^48 samples, a non-finite
// frequency, phase or Es/N0, or a given digit that is no digit of M phases.
void CheckPskSettings(const TPskSettings& settings);

// Leading silence, signal section and trailing silence, in samples.
std::int64_t TotalSampleCount(const TPskSettings& settings);
