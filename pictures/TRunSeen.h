#pragma once
// What a demodulation run saw, in the form the pictures draw it: plain
// values taken from either receiver's result, so that the pictures know
// nothing of how a receiver works.

#include <complex>
#include <optional>
#include <string>
#include <vector>

enum class TSeenReceiver { Classic, Coherent };

// One transmission: its span and its carrier over it,
//   f(t) = CarrierHz + SweepHzPerS (t - SweepCentreS).
struct TBurstMark {
  double StartS = 0.0, EndS = 0.0;  // seconds from the recording's start
  double CarrierHz = 0.0;
  double SweepHzPerS = 0.0;
  double SweepCentreS = 0.0;
};

// Readings of the receiver's filtered signal around decided symbols,
// overlaid in the eye picture. Each trace holds 2 StepsPerSymbol + 1
// values, from one symbol before its symbol's instant to one after.
struct TEyeSeen {
  enum class TKind {
    MatchedFilter,  // the coherent receiver's matched filter, carrier and gain removed (unit circle)
    ClockView       // the classic receiver's envelope around its clock's strobes, over its mean there
  };
  TKind Kind = TKind::MatchedFilter;
  int StepsPerSymbol = 0;
  std::vector<std::complex<float>> Values;  // trace after trace; the envelope in the real part
  std::size_t Traces() const noexcept {
    return StepsPerSymbol > 0 ? Values.size() / (2 * static_cast<std::size_t>(StepsPerSymbol) + 1) : 0;
  }
};

struct TRunSeen {
  std::string FileName;             // as the user named it (its last component is shown)
  TSeenReceiver Receiver = TSeenReceiver::Classic;
  double SampleRate = 8000.0;       // Hz of the recording
  bool Complex = false;             // I/Q: frequencies run from -rate/2 to rate/2
  double CarrierHz = 0.0;
  double SymbolRate = 0.0;          // baud
  int Phases = 2;
  std::optional<double> BandLowHz, BandHighHz;  // the band found (coherent) or the receive filter's (classic)
  std::vector<std::complex<float>> Points;      // every decided point, the ideal ones on the unit circle
  double EvmPercent = 0.0;
  double EsN0dB = 0.0;
  TEyeSeen Eye;
  std::vector<TBurstMark> Bursts;   // the transmissions, or the one active span
};
