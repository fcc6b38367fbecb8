#pragma once
// Finding the signal in an averaged power spectrum: the noise floor, the
// band that stands above it (centre, half-power width, extent) and whether
// that band is really one pure tone.
//
// The floor is the median of the spectrum outside the band (first guessed
// from its lowest tenth, corrected for the spread of averaged bins). Tones
// are set aside first, with the skirt their window leaks: a bin ten times
// (10 dB) above the bins 4 to 16 away and 10 dB above the bins 3 away (a
// band is never that narrow), so a tone beside or inside a band neither
// hides nor distorts it. The band grows from the strongest smoothed bin
// while bins stay clearly above the floor (a few bins' dip is bridged). It
// counts only when its excess power is many standard deviations of the
// averaged floor: white noise alone never passes. A band whose excess still
// lies almost all within a few bins of its strongest bin is a tone too.
// With no band left, the strongest tone is what the recording holds.

#include <limits>
#include <optional>

#include "coherent/common/PowerSpectrum.h"

namespace coherent {

struct TBand {
  enum class TKind { Nothing, Tone, Band };
  TKind Kind = TKind::Nothing;
  double FloorDensity = 0.0;        // noise floor, power per hertz
  double CenterHz = 0.0;            // midpoint of the half-power edges
  double WidthHz = 0.0;             // half-power width (about the symbol rate for PSK)
  double LowHz = 0.0, HighHz = 0.0; // where the band sinks into the floor
  double ExcessPower = 0.0;         // power above the floor within the band
  double Significance = 0.0;        // excess in standard deviations of the floor's estimate
  std::optional<double> ToneHz;     // a pure tone seen (the band itself when Kind == Tone)
};

inline constexpr double kBandMinSignificance = 12.0;  // white noise alone stays below ~5

// nearHz / nearRangeHz: look for the band's peak only within that range
// (a caller's nominal carrier). ignoreBelowHz: bins below it are not
// searched (a real recording's DC and hum); by default none is left out,
// a complex spectrum's negative frequencies included.
TBand FindBand(const TPowerSpectrum& spectrum, std::optional<double> nearHz = {}, double nearRangeHz = 0.0,
               double ignoreBelowHz = -std::numeric_limits<double>::infinity());

}  // namespace coherent
