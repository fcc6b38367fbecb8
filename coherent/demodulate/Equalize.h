#pragma once
// The equalizer's part of the second pass (Demodulate.cpp): whether the
// plain points need it, the matched filter read twice a symbol, the
// equalizer run over them, and the paths it saw.

#include <cstdint>
#include <span>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/demodulate/CarrierPhase.h"
#include "coherent/demodulate/MatchedFilter.h"
#include "coherent/demodulate/TimingTrack.h"

namespace coherent {

// Symbols the equalizer reaches either way at this symbol rate: echoes up
// to 2.5 ms on either side of the symbol the clock locked to, and a symbol
// more for the pulse's own tails (at 2400 Bd 7, a span of 5.8 ms).
int EqualizerReach(double symbolRate);

// How smeared the plain points are: the power of the decided symbols found
// at the neighbouring symbols (up to reach either way) over that found at
// the symbol itself, measured in short blocks so that fading paths count
// too, less what the noise alone leaves there. Near 0 for a clean
// matched filter; a second path 3 dB down gives about 0.5. Call before the
// decision stage turns the points. removed: as for DecideSymbols.
double SmearingOf(const std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int phases,
                  int reach);

// The plain pass's points spread this much or more are equalized in auto mode.
inline constexpr double kSmeared = 0.1;

// The matched filter read at symbols first .. first + count - 1 and halfway
// to each next one (2 count points), from samples already turned by the
// first pass's carrier; each turned by a further phase0 + slope k at symbol
// k (radians), the straight part of the plain pass's carrier phase.
std::vector<TSample> ReadHalfSymbols(std::span<const TSample> samples, TMatchedFilter& filter,
                                     const TTimingTrack& timing, std::int64_t first, std::size_t count, double phase0,
                                     double slope);

struct TEqualized {
  std::vector<TSample> Points;  // one a symbol, near the unit circle, turned near the plain pass's phase
  std::vector<TPath> Paths;     // what the decisions show of the channel
};

// halfPoints from ReadHalfSymbols: constant modulus over the first seconds
// to open the eye, the decisions run back over them to the first symbol and
// forward again (now with their feedback) to settle the taps, then forward
// over all from the first symbol. The paths are the peaks of the channel's
// profile at half-symbol lags, so two paths closer than about a symbol and
// a half (0.6 ms at 2400 Bd) show as one.
TEqualized EqualizeSymbols(std::vector<TSample> halfPoints, int phases, double symbolRate);

}  // namespace coherent
