#pragma once
// Which part of the input the receiver keeps, and at which rate: the rule
// that turns a band (its centre, its symbol rate, how wide it is) into the
// settings of the mixer and decimating filter that bring it to complex
// baseband.
//
// The rule, in baseband frequencies (the centre at 0 Hz):
// - keep |f| <= PassHz flat: what the caller asks for (the signal's
//   half-width with a margin), but for a real input never past 0 Hz or the
//   input's Nyquist frequency on either side of the centre;
// - decimate by the largest whole D with Fs / D >= max(6 Rs, 3 PassHz), so
//   the demodulator gets at least 6 samples per nominal symbol (4 even if
//   the nominal rate is a third too low) and the carrier's M-th power line,
//   up to 8 times the largest carrier error searched, stays below Nyquist;
// - suppress |f| >= StopHz by at least kBasebandStopDb, where StopHz is as
//   far out as aliasing allows (Fs/D - PassHz: nothing folds into the kept
//   band) and, for a real input, no farther than the near edge of the
//   signal's mirror image (which sits 2 x centre away after mixing).

#include <cstddef>

namespace coherent {

inline constexpr double kBasebandStopDb = 60.0;        // attenuation of the decimating filter's stop band
inline constexpr double kBasebandSamplesPerSymbol = 6.0;

struct TBasebandPlan {
  double CenterHz = 0.0;            // input frequency brought to 0 Hz
  std::size_t Decimation = 1;       // input samples per baseband sample
  double PassHz = 0.0;              // baseband |f| <= PassHz passes flat
  double StopHz = 0.0;              // baseband |f| >= StopHz is suppressed

  double OutputRate(double inputRate) const noexcept { return inputRate / static_cast<double>(Decimation); }
};

// keepHz: the half-width the caller wants kept around centerHz. Values
// outside what the input allows are clamped, never refused.
TBasebandPlan PlanBaseband(double inputRate, bool complexInput, double centerHz, double symbolRate, double keepHz);

}  // namespace coherent
