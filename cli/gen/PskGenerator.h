#pragma once
// Test signals for the receiver: random PSK symbols on a carrier, sampled at
// 8000 Hz as 16-bit integers, with optional white Gaussian noise.
//
//   s(t) = A cos(2 pi (fc + df) t / Fs + phi0 + 2 pi k(t) / M) + w(t)
//
// t is the sample index, Fs = 8000 Hz, and k(t) = the code of symbol
// floor(t Rs / Fs): symbols are rectangular (constant phase over a symbol,
// jumps at the boundaries), and the boundaries lie at multiples of Fs / Rs
// samples, a fractional symbol clock, so rates that do not divide 8000 keep
// their exact mean rate. Code k sits at angle 2 pi k / M, counter-clockwise.
//
// Noise: w(t) is white Gaussian with variance sigma^2 per sample, set from
// Es/N0 where
//   Es = (A^2 / 2) (Fs / Rs)  the energy of one symbol of the noiseless
//                              signal (mean power A^2/2 times samples/symbol)
//   N0 / 2 = sigma^2          the two-sided noise density per sample
// so sigma^2 = A^2 Fs / (4 Rs 10^(EsN0/10)).
//
// Each sample is rounded to the nearest integer (ties to even) and clipped
// to -32768..32767. The symbols and the noise come from two std::mt19937_64
// streams derived from the seed, so the same seed gives the same digits with
// or without noise, and the normal deviates use our own Box-Muller transform
// (std::normal_distribution differs between standard libraries).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WavFile.h"

inline constexpr int GenSampleRate = 8000;  // Hz, the only rate the receiver accepts

enum class TGenPulse { Rect, RootRaisedCosine };

struct TPskSettings {
  int Phases = 2;                  // M: 2, 4 or 8
  double CarrierHz = 1800.0;       // fc, Hz
  double SymbolRate = 200.0;       // Rs, baud, 0 < Rs <= 8000
  double Amplitude = 8000.0;       // A, sample units, >= 0
  std::int64_t SampleCount = 0;    // samples to make, >= 0
  std::uint64_t Seed = 1;          // selects the symbols and the noise
  std::optional<double> EsN0dB;    // symbol energy to noise density, dB; none: no noise
  double OffsetHz = 0.0;           // df, carrier frequency offset, Hz
  double InitialPhaseDeg = 0.0;    // phi0, degrees
  // Real-world impairments; the defaults give exactly the original signal.
  double SampleRate = 8000.0;      // Fs, Hz
  TGenPulse Pulse = TGenPulse::Rect;  // symbol pulse shape
  double Rolloff = 0.35;           // excess bandwidth of the root-raised-cosine pulse, 0 < a <= 1
  double ClockOffsetPpm = 0.0;     // symbol clock error against the sample clock, parts per million
  double TimingOffset = 0.0;       // first symbol boundary delayed by this fraction of a symbol, 0..1
  double LeadingSilence = 0.0;     // seconds of silence (noise only) before the signal
  double TrailingSilence = 0.0;    // seconds of silence (noise only) after it
};

struct TPskSignal {
  std::vector<std::int16_t> Samples;  // SampleCount samples
  std::string Digits;  // '0' + k for every symbol that starts in the recording, the last maybe partial
};

// Noise standard deviation per sample for the given Es/N0 (see above).
double NoiseSigma(double amplitude, double symbolRate, double esN0dB);

// Makes the signal. Throws std::invalid_argument for phases other than 2, 4
// or 8, a symbol rate outside (0, 8000], a negative or non-finite amplitude,
// a negative sample count, or a non-finite frequency, phase or Es/N0.
TPskSignal GeneratePsk(const TPskSettings& settings);
