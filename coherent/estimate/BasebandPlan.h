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
// - for estimation, decimate by the largest whole D with
//   Fs / D >= max(6 Rs, 3 PassHz), so the searches get at least 6 samples
//   per nominal symbol (4 even if the nominal rate is a third too low) and
//   the carrier's M-th power line, up to 8 times the largest carrier error
//   searched, stays below Nyquist;
// - for the demodulator, which knows the rate and carrier by then and only
//   needs the band itself, by the largest D with
//   Fs / D >= max(1.6 Rs, 2.5 PassHz), or 2.1 PassHz where 2.5 allows no
//   decimation: its matched filter reads any instant of a band-limited
//   series, so fewer samples lose nothing, and every sample dropped is one
//   less to store and to filter;
// - suppress |f| >= StopHz by at least kBasebandStopDb, where StopHz is as
//   far out as aliasing allows (Fs/D - PassHz: nothing folds into the kept
//   band) and, for a real input, no farther than the near edge of the
//   signal's mirror image (which sits 2 x centre away after mixing).

#include <cstddef>

namespace coherent {

inline constexpr double kBasebandStopDb = 60.0;        // attenuation of the decimating filter's stop band
inline constexpr double kBasebandSamplesPerSymbol = 6.0;        // for estimation
inline constexpr double kDemodBasebandSamplesPerSymbol = 1.6;   // for the demodulator

// What the baseband is for (see the rule above).
enum class TBasebandUse { Estimation, Demodulation };

struct TBasebandPlan {
  double CenterHz = 0.0;            // input frequency brought to 0 Hz
  std::size_t Decimation = 1;       // input samples per baseband sample
  double PassHz = 0.0;              // baseband |f| <= PassHz passes flat
  double StopHz = 0.0;              // baseband |f| >= StopHz is suppressed

  double OutputRate(double inputRate) const noexcept { return inputRate / static_cast<double>(Decimation); }
};

// keepHz: the half-width the caller wants kept around centerHz. Values
// outside what the input allows are clamped, never refused.
TBasebandPlan PlanBaseband(double inputRate, bool complexInput, double centerHz, double symbolRate, double keepHz,
                           TBasebandUse use = TBasebandUse::Estimation);

}  // namespace coherent
