#pragma once
// Smoothing a phase measured modulo one turn, forward and backward over a
// whole recording: a two-state Kalman filter run forward, then the
// Rauch-Tung-Striebel pass backward.
//
// State at step b: phase p[b] (radians, unwrapped) and its rate r[b]
// (radians per step). Model:
//   p[b+1] = p[b] + r[b] + u,    u ~ N(0, PhaseNoise)
//   r[b+1] = r[b] + v,           v ~ N(0, RateNoise)
//   z[b]   = p[b] + w  (mod 2 pi),  w ~ N(0, Variance[b])
// Each measurement is unwrapped to the turn nearest the prediction before it
// updates the state, so the track follows the phase across any number of
// turns as long as one step's change stays well inside half a turn. A
// measurement whose variance is no better than a phase drawn at random
// (pi^2 / 4 and above) carries no information and is skipped.

#include <cstdint>
#include <span>
#include <vector>

namespace coherent {

struct TTrackStep {
  double Measured = 0.0;   // radians, any turn
  double Variance = 0.0;   // of Measured, rad^2
};

struct TTrackState {
  double Phase = 0.0;      // smoothed phase, radians, unwrapped
  double Rate = 0.0;       // radians per step
  double Variance = 0.0;   // of Phase, rad^2
  double Residual = 0.0;   // measurement minus smoothed phase, wrapped to +-pi; 0 when skipped
  bool Measured = false;   // the step's measurement was informative
};

struct TTrackNoise {
  double Phase = 0.0;            // variance of the phase's random walk, rad^2 per step
  double Rate = 0.0;             // variance of the rate's random walk, (rad/step)^2 per step
  double InitialRate = 0.0;      // rad/step the track starts from
  double InitialRateVariance = 0.0;  // (rad/step)^2
};

struct TTrack {
  std::vector<TTrackState> States;  // one per step
  // Log-likelihood of the measurements under the model (from the forward
  // pass's innovations, the first measurement left out): the model whose
  // noise fits the data best scores highest.
  double LogLikelihood = 0.0;
};

TTrack SmoothTrack(const std::vector<TTrackStep>& steps, const TTrackNoise& noise);

// SmoothTrack's LogLikelihood alone under each of several noises, from
// forward passes with nothing stored: a caller weighing noise levels over
// a long recording smooths only the likeliest.
std::vector<double> TrackLikelihoods(const std::vector<TTrackStep>& steps, std::span<const TTrackNoise> noises);

}  // namespace coherent
