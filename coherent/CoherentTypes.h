#pragma once
// The values the coherent receiver passes between its two passes and hands
// to its callers. The receiver sees the whole recording: the first pass
// estimates what the signal is (carrier, symbol rate, phases, pulse), the
// second demodulates it with those values.
//
// Frequencies are in hertz of the input recording; phases in radians;
// digit k stands for the angle 2 pi k / M counter-clockwise, up to the
// rotation the receiver chose (it knows the carrier only modulo 2 pi / M).

#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace coherent {

using TSample = std::complex<float>;

enum class TPulse { Rect, RootRaisedCosine };

// A recording as the receiver takes it: real samples (a sound card's
// pass-band signal) or complex baseband (I/Q from a radio), at any rate
// from 4000 to 192000 Hz.
struct TRecording {
  double SampleRate = 8000.0;       // Hz
  bool Complex = false;             // Iq holds the samples, not Real
  std::vector<float> Real;          // pass-band samples, any scale
  std::vector<TSample> Iq;          // complex baseband samples, any scale
  std::size_t Size() const noexcept { return Complex ? Iq.size() : Real.size(); }
};

// What the signal is. For a complex recording CarrierHz is the offset from
// its centre and may be negative.
struct TSignalParams {
  double CarrierHz = 1800.0;        // Hz
  double SymbolRate = 200.0;        // baud
  int Phases = 2;                   // M: 2, 4 or 8
  TPulse Pulse = TPulse::RootRaisedCosine;
  double Rolloff = 0.35;            // excess bandwidth of the raised-cosine pulse, 0..1
  // The carrier's sweep (Doppler): CarrierHz + SweepHzPerS (t - SweepCentreS)
  // at t seconds from the recording's start.
  double SweepHzPerS = 0.0;         // Hz per second
  double SweepCentreS = 0.0;        // seconds
};

// What the caller knows; every empty field is estimated. A given carrier or
// symbol rate is nominal: the receiver still refines it within a small range
// (the carrier within +-max(300 Hz, 15 % of the symbol rate), the symbol
// rate within +-2 %).
struct THints {
  std::optional<double> CarrierHz;
  std::optional<double> SymbolRate;
  std::optional<int> Phases;
  std::optional<TPulse> Pulse;
  std::optional<double> Rolloff;
};

// The first pass's answer. Confidence values run from 0 (a guess) to 1
// (certain); Found is false when no PSK signal was seen, and then Seen says
// what was (the strongest tone, the noise level).
struct TEstimate {
  bool Found = false;
  std::string Seen;                 // plain words for the user when !Found
  TSignalParams Params;
  double EsN0dB = 0.0;              // symbol energy over noise density
  double CarrierConfidence = 0.0;
  double RateConfidence = 0.0;
  double PhasesConfidence = 0.0;
  double PulseConfidence = 0.0;
  double Confidence = 0.0;          // the smallest of the four
  double BandLowHz = 0.0;           // where the band seen in the spectrum sinks into the floor (0, 0: none seen)
  double BandHighHz = 0.0;
};

// One decided symbol of the second pass.
struct TSymbol {
  std::int64_t SamplePos = 0;       // input sample index of the symbol's centre
  float I = 0.0f, Q = 0.0f;         // the matched-filter point after carrier and gain correction, unit circle
  float PhaseError = 0.0f;          // radians from the decided point
  char Digit = '0';
  bool CarrierLocked = false;
  bool ClockLocked = false;
  int Burst = 0;                    // the transmission it belongs to, 0 for the first
};

// Whether the second pass equalizes: never (one matched-filter reading a
// symbol, the receiver as it always was), always, or only where the plain
// pass's points show echoes or symbols smeared into their neighbours.
enum class TEqualizer { Off, On, Auto };

struct TDemodOptions {
  bool Differential = false;        // each digit the phase change from the previous symbol
  TEqualizer Equalizer = TEqualizer::Off;  // echoes and fading taken out by an adaptive equalizer
  bool KeepSymbols = false;         // fill TCoherentResult::Symbols (for the CSV log and the window)
  bool KeepEye = false;             // fill TCoherentResult::Eye (for the eye diagram)
};

// The matched filter's output around some decided symbols, for an eye
// diagram: up to kEyeTraces symbols spread evenly over the decided ones,
// each read at 2 StepsPerSymbol + 1 instants from one symbol before its
// instant to one after, turned by the carrier phase and divided by the gain
// as its points are (the ideal points on the unit circle).
struct TEyeTraces {
  static constexpr std::size_t kEyeTraces = 400;
  int StepsPerSymbol = 16;
  std::vector<TSample> Values;      // trace after trace
};

// A propagation path the equalizer saw: its delay behind the earliest path
// and its mean power over the strongest one's.
struct TPath {
  double DelayMs = 0.0;
  double PowerDb = 0.0;
};

// One transmission of a recording, estimated and demodulated on its own.
struct TBurstResult {
  double StartS = 0.0, EndS = 0.0;  // its first and last decided symbol, seconds from the recording's start
  TSignalParams Params;             // its carrier (at its middle), sweep, symbol rate, ...
  double EsN0dB = 0.0;
  int Rotation = 0;
  double EvmPercent = 0.0;
  std::size_t FirstDigit = 0;       // its digits in TCoherentResult::Digits
  std::size_t DigitCount = 0;
};

struct TCoherentResult {
  TEstimate Estimate;               // the values the second pass used, refined by it
  std::string Digits;               // one character per decided symbol
  std::vector<TSymbol> Symbols;     // when asked for
  int Rotation = 0;                 // multiple of 2 pi / M removed from the carrier phase
  double EvmPercent = 0.0;          // RMS error vector over the decided points
  std::int64_t Slips = 0;           // ambiguity jumps the phase unwrapping had to resolve
  std::int64_t CarrierLocked = 0;   // symbols decided with the carrier lock flag set
  std::int64_t ClockLocked = 0;     // symbols decided with the clock lock flag set
  TEyeTraces Eye;                   // when asked for
  std::vector<TPath> Paths;         // the propagation paths seen, when the equalizer ran
  // The transmissions in time order (one for a recording taken whole);
  // Digits holds theirs joined, the figures above are over all of them and
  // Estimate is the first one's.
  std::vector<TBurstResult> Bursts;
};

// The signal brought to complex baseband: Samples[n] is the input around
// CenterHz, shifted to 0 Hz, low-pass filtered and decimated to SampleRate.
// Input sample position of baseband sample n: n * InputRate / SampleRate + DelayInput.
struct TBaseband {
  std::vector<TSample> Samples;
  double SampleRate = 0.0;          // Hz of Samples
  double InputRate = 0.0;           // Hz of the recording
  double CenterHz = 0.0;            // input frequency that sits at 0 Hz
  double DelayInput = 0.0;          // filter delay, input samples
};

// Progress from 0 to 1; returning false asks the receiver to stop (it then
// throws TStopped). May be empty.
using TProgress = std::function<bool(double fraction)>;
struct TStopped {};

}  // namespace coherent
