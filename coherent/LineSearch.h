#pragma once
// Finding the frequency of a spectral line in a long sequence of phasors
// (one per step): the averaged power spectrum of the sequence
// (ComplexPowerSpectrum: Hann-windowed segments, half overlapping), its
// highest bin within the searched range, refined by a parabola through the
// logarithms of it and its two neighbours.

#include <complex>
#include <vector>

namespace coherent {

struct TLineSearch {
  double Frequency = 0.0;   // cycles per step, within the searched range; 0 when no line
  double Prominence = 0.0;  // the peak's power over the mean power of the searched range
  double Resolution = 0.0;  // cycles per step of one bin
  double Width = 0.0;       // cycles per step between the half-power points around the peak
};

// Searches |f| <= maxFrequency (cycles per step, at most 0.5). Segments hold
// at most maxSegment steps (a power of two). A sequence of fewer than four
// steps gives no line.
TLineSearch SearchLine(const std::vector<std::complex<float>>& phasors, double maxFrequency, int maxSegment);

}  // namespace coherent
