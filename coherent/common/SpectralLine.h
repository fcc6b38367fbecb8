#pragma once
// Finding one spectral line in a long series and measuring its frequency
// far more finely than a spectrum's bins: the carrier in the M-th power of
// the signal, the symbol rate in its squared envelope.
//
// Coarse: an averaged power spectrum of a sample of segments; the strongest
// bin in the searched interval (or, for a line on a sloping continuum, the
// bin that stands highest over the median of the bins around it),
// interpolated (parabola through the log powers), scored against that
// median. The carrier's M-th power line comes with side lines a symbol
// rate apart (the signal's statistics repeat with the symbol clock), a
// comb whose teeth are equal in pairs about the carrier's (the pulse is
// symmetric and so is the constellation); noise can lift a side line above
// the centre one, so the comb's centre of mass over two teeth each side
// picks the centre tooth.
// Fine (for a line that scored as one): over the whole series, the line is mixed down by the coarse
// frequency and every B samples summed (a decimator with nulls at multiples
// of rate / B, flat enough near 0 Hz), and the peak of the magnitude of the
// sums' Fourier transform is found: first on a four-times zero-padded FFT,
// then by golden-section search between its neighbours. Over T seconds the
// line's frequency comes out to a small fraction of 1/T; the fine pass
// reads at most 2^18 samples from the middle of the series, which at a few
// samples per symbol is already tens of thousands of symbols.
//
// Score: the peak bin's power over the local floor, turned into standard
// normal units (Wilson-Hilferty for an average of K segments), so the
// same threshold holds for short and long series: noise alone stays below
// about 4.5 over a thousand bins.

#include <cstddef>

#include "coherent/CoherentTypes.h"
#include "coherent/common/PowerSpectrum.h"
#include "coherent/common/ProgressRange.h"

namespace coherent {

inline constexpr double kLineMinScore = 6.5;  // a line, not a noise peak

struct TSpectralLineSearch {
  double LowHz = 0.0, HighHz = 0.0;  // searched interval of the series' frequencies
  std::size_t FftSize = 1024;        // coarse segment length (power of two, <= series length)
  std::size_t MaxSegments = 128;     // coarse segments read at most
  bool OverNeighbourhood = false;    // rank bins by their height over the local median
  double CombSpacingHz = 0.0;        // > 0: the line is the centre of a comb with this spacing
};

struct TSpectralLine {
  double FrequencyHz = 0.0;         // fine estimate
  double CoarseHz = 0.0;            // interpolated coarse peak
  double OverFloor = 0.0;           // coarse peak power / local floor
  double Score = 0.0;               // standard normal units; >= kLineMinScore: a line
  bool Found() const noexcept { return Score >= kLineMinScore; }
};

// Progress for the fine pass is reported through the range; throws
// TStopped when asked to stop. Throws std::invalid_argument for an empty
// interval or a segment longer than the series.
TSpectralLine FindSpectralLine(const TComplexSource& series, std::size_t length, double rate,
                               const TSpectralLineSearch& search, const TProgressRange& progress = {});

// Confidence 0..1 from a line's score: 0 below the threshold, 0.63 five
// units above it, 0.95 fifteen above.
double LineConfidence(double score) noexcept;

}  // namespace coherent
