#pragma once
// An equalizer spaced at half a symbol, started blind and then led by its
// own decisions, with decision feedback on the way forward.
//
// Its input x is the matched filter read twice a symbol (x[2k] at symbol k's
// instant, x[2k + 1] half a symbol later), of mean power about 1, with the
// carrier's offset already taken off. Symbol k's output is
//   z_k = sum_i w_i x[2k - 2R + i]
// with 4R + 1 taps w reaching R symbols either way: two taps a symbol see
// the whole band, so a timing error or an echo between symbols costs
// nothing. Every step is divided by the taps' count (x's power over the
// window being about that count).
//   Blind: constant modulus, e = z (|z|^2 - 1), w_i -= mu_b e conj(x_i); it
//     needs neither the carrier's phase nor a decision.
//   Led by decisions: y_k = z_k exp(-j theta) decided to a_k,
//     e = a_k exp(j theta) - z_k, w_i += mu e conj(x_i); and a second-order
//     loop on the phase, phi = Im(y_k conj(a_k)), theta += alpha phi + nu,
//     nu += beta phi. phi is not normalized: in a deep fade the points
//     shrink and the loop coasts on instead of chasing noise.
//   Feedback (forward only): z_k also holds sum_j b_j d_(k-j), j = 1..R,
//     the last R decisions in x's frame, b_j += mu e conj(d_(k-j)). An
//     echo's tail on the symbols after it is taken off by what was decided
//     instead of being undone by the taps: a linear filter undoing a 3 dB
//     echo 1 ms late needs taps far beyond its span (the inverse decays by
//     only 0.7 an echo's delay), and lifts the noise besides.
// Either way through the symbols; only the forward run feeds decisions back.

#include <cstdint>
#include <span>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

class TFractionalEqualizer {
 public:
  // reach: R, symbols either way of the symbol; the centre tap starts at 1
  // (the plain matched filter).
  TFractionalEqualizer(int phases, int reach);

  // One constant-modulus pass over symbols [from, to).
  void Blind(std::span<const TSample> x, std::int64_t from, std::int64_t to);

  // Decision-led over symbols from, from + step, ... up to (not including)
  // to; step +1 or -1. For each symbol, out[k] the output turned by the
  // loop's phase and reference[k] the decided point in x's own frame
  // (a_k exp(j theta)); either may be empty.
  void Follow(std::span<const TSample> x, std::int64_t from, std::int64_t to, int step, std::span<TSample> out,
            std::span<TSample> reference);

  int Reach() const noexcept { return Reach_; }

 private:
  TSample Output(std::span<const TSample> x, std::int64_t k) const noexcept;
  void Adapt(std::span<const TSample> x, std::int64_t k, TSample e, float step) noexcept;

  int Phases_;
  int Reach_;
  std::vector<TSample> Taps_;      // w, 4R + 1
  std::vector<TSample> Feedback_;  // b, R
  std::vector<TSample> Past_;      // the last R decisions in x's frame, Past_[Head_] the oldest
  std::size_t Head_ = 0;
  double Theta_ = 0.0, Nu_ = 0.0;  // the loop's phase and its step per symbol, radians
};

}  // namespace coherent
