#pragma once
// The sweep of a spectral line (Doppler on a carrier's M-th power line):
// the rate R at which its frequency moves, found by taking candidate
// sweeps out of the series with a chirp about its middle,
//   e(t) = x(t) exp(-j pi R (t - tc)^2),
// and keeping the one that leaves the strongest line. Coarse to fine: short
// segments' averaged spectra tell sweeps apart only roughly (1 / (2 Ts^2)
// apart for segments Ts long) but cheaply over the whole range; each
// doubling of the segments narrows the range fourfold around the best.
// A sweep that does not lift the line clearly over the unswept one's
// counts as none, so a steady carrier stays as it was.

#include <cstddef>

#include "coherent/common/PowerSpectrum.h"

namespace coherent {

struct TSweepSearch {
  double LowHz = 0.0, HighHz = 0.0;  // where the line lies at the series' middle
  double MaxRate = 0.0;              // Hz per second either way
  double MaxSeconds = 4.0;           // of the series' middle read at most
};

// R in Hz per second of the series' frequency (0: none), tc = length / 2 / rate.
double FindSweep(const TComplexSource& series, std::size_t length, double rate, const TSweepSearch& search);

}  // namespace coherent
