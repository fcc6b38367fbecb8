#pragma once
// The phase of a spectral line followed through a whole recording.
//
// The line is a sequence of phasors, one per step, whose mean turns at a
// steady rate and whose phase is the quantity sought: for the carrier, each
// symbol's matched-filter point raised to the M-th power (its phase is M
// times the carrier's); for the symbol clock, the squared envelope's
// component at the symbol rate summed over a few symbols (its phase is the
// clock's). Three steps:
//   1. the line's frequency (FindSpectralLine);
//   2. the phasors turned back by it and summed over blocks just long enough
//      for each block's phase to stand clear of the noise;
//   3. the block phases smoothed forward and backward (SmoothTrack), which
//      unwraps them across the recording and follows slow drift; of a few
//      levels of drift the caller offers, the one under which the block
//      phases are likeliest is kept (a steady line gets the stiffest track,
//      a drifting one a track that can follow it).
// PhaseAt then gives the line's phase at any step, turns included.

#include <algorithm>
#include <complex>
#include <cstdint>
#include <vector>

#include "coherent/common/PowerSpectrum.h"
#include "coherent/demodulate/TrackSmoother.h"

namespace coherent {

struct TLineTrackSettings {
  double MaxFrequency = 0.5;    // cycles per step searched for the line, 0..0.5
  int MaxSegment = 65536;       // steps per segment of the coarse spectrum (a power of two)
  int MinBlock = 8;             // steps per block at least (a power of two; 8 or more)
  int MaxBlock = 1024;          // steps per block at most (a power of two)
  double TargetBlockSnr = 8.0;  // the shortest block whose line stands this far above its noise
  struct TWander {
    double Phase = 0.0;         // the line's phase wander, rad^2 per step
    double Rate = 0.0;          // its frequency wander, (rad/step)^2 per step
  };
  std::vector<TWander> Wander;  // the levels to choose from (none: a steady line)
};

class TLineTrack {
 public:
  // The count phasors come from a source (PowerSpectrum.h) as they are
  // needed: a caller need not hold them all.
  TLineTrack(const TComplexSource& phasors, std::int64_t count, const TLineTrackSettings& settings);

  // The line's phase at a step (fractions allowed), radians, unwrapped.
  double PhaseAt(double step) const noexcept;
  // Between two block centres the phase runs straight: the slope of the
  // piece that holds a step (radians per step) and the first whole step
  // past that piece, so that a caller can turn a phasor step by step.
  struct TPiece {
    double Slope = 0.0;
    std::int64_t End = 0;
  };
  TPiece PieceAt(std::int64_t step) const noexcept;
  // The same piece around any step (fractions allowed): where it starts
  // and ends, steps (infinite past the first and last block centres), and
  // its slope, radians per step.
  struct TSegment {
    double From = 0.0, Until = 0.0, Slope = 0.0;
  };
  TSegment SegmentAt(double step) const noexcept;
  // The block holding a step: whether its own phase stood clear of the noise
  // and agreed with the smoothed track (within three of its deviations, or
  // an eighth of a turn).
  bool SeenAt(std::int64_t step) const noexcept {
    // Block_ is a power of two: a shift for the division (floor for a
    // negative step, which the clamp makes 0 either way).
    const auto b = std::clamp<std::int64_t>(step >> BlockShift_, 0, static_cast<std::int64_t>(Seen_.size()) - 1);
    return Seen_[static_cast<std::size_t>(b)];
  }

  double Frequency() const noexcept { return Frequency_; }   // cycles per step, mean over the recording
  // Informative blocks whose phase the track overruled by more than a
  // quarter turn: where the unwrapping had to choose against a measurement.
  std::int64_t Overruled() const noexcept { return Overruled_; }

 private:
  std::size_t BlockOf(double step, double& frac) const noexcept;

  double Search_ = 0.0;              // cycles per step turned back before blocking
  double Frequency_ = 0.0;           // Search_ plus the smoothed mean rate
  int Block_ = 1;                    // steps per block, a power of two
  double PerBlock_ = 1.0;            // 1 / Block_, exact: a product by it is the division
  int BlockShift_ = 0;               // log2 Block_
  std::int64_t Overruled_ = 0;       // see Overruled
  std::vector<TTrackState> Track_;   // one state per block, at the block's centre
  std::vector<bool> Seen_;           // per block, see SeenAt
};

}  // namespace coherent
