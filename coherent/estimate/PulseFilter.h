#pragma once
// TPulseFilter: filters the baseband with the pulse's own shape (a
// root-raised-cosine with the estimated roll-off, or a one-symbol boxcar),
// centred so that output n sits at input n. Estimation only: at the symbol
// instants the output is free of inter-symbol interference and noise is
// cut to the signal's band, which makes the carrier's M-th power line
// many times stronger than on the unfiltered baseband (30 to 40 times for
// eight phases at 12 to 15 dB).
//
// The root-raised-cosine comes from liquid-dsp on a grid of 32 points per
// baseband sample, read every 32nd point: the pulse's time scale is off by
// at most 1 / (64 samples per symbol), nothing that matters to a line's
// strength.

#include <span>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

class TPulseFilter {
 public:
  // Throws std::invalid_argument for samplesPerSymbol below 1 or above
  // 10000, or a roll-off outside [0, 1].
  TPulseFilter(TPulse pulse, double rolloff, double samplesPerSymbol);

  // out[j] = y[first + j], y[n] = sum_i h[i] z[n - c + i] with c the
  // centre tap and z zero outside its span. Outputs are made on demand:
  // estimation reads only parts of a long recording.
  void Fill(std::span<const TSample> z, std::size_t first, std::span<TSample> out) const;

  const std::vector<float>& Taps() const noexcept { return Taps_; }
  // Samples of z one output reads, from c before it (the taps padded to
  // the dot product's lane count).
  std::size_t Span() const noexcept { return Interleaved_.size() / 2; }

 private:
  std::vector<float> Taps_;         // h, odd length, unit sum
  std::vector<float> Interleaved_;  // each tap twice (I and Q), padded to the lane count
};

}  // namespace coherent
