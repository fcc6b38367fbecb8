#pragma once
// A table of turns in float, and the walk that turns a long run of samples
// with it. Sample first + 64 i + l of a run turns by e^{-j 2 pi c (first +
// 64 i + l)} = base_i * table[l]: base_0 comes from the exact phase at the
// run's start, and moves on by the turn over 64 samples from one group to
// the next. The products of a base and the table do not wait on each other
// (one phasor multiplied on at every sample is a chain that sets the pace),
// they run in vector lanes, and no rounding builds up over a run: each run
// starts afresh from its exact phase.
//
// Used where the second pass turns its baseband by the residual carrier,
// where the symbol clock's walk turns the readings' powers, and (with a
// table of its own length) where the first pass brings its outputs to 0 Hz.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Pi.h"

namespace coherent {

class TPhaseTurns {
 public:
  static constexpr std::size_t kGroup = 64;  // samples turned from one base

  TPhaseTurns() = default;

  // table[l] = e^{-j 2 pi cycles l}, l < kGroup; cycles: turns per sample.
  explicit TPhaseTurns(double cycles) : Cycles_(cycles), Re_(kGroup), Im_(kGroup) {
    for (std::size_t l = 0; l < kGroup; ++l) {
      const std::complex<double> w = std::polar(1.0, -kTwoPi * cycles * static_cast<double>(l));
      Re_[l] = static_cast<float>(w.real());
      Im_[l] = static_cast<float>(w.imag());
    }
    Step_ = std::polar(1.0, -kTwoPi * cycles * static_cast<double>(kGroup));
  }

  // Any table of count entries: table[l] = turn(l) (for Each only).
  template <class TTurnAt>
  TPhaseTurns(std::size_t count, TTurnAt turn) : Re_(count), Im_(count) {
    for (std::size_t l = 0; l < count; ++l) {
      const std::complex<double> w = turn(l);
      Re_[l] = static_cast<float>(w.real());
      Im_[l] = static_cast<float>(w.imag());
    }
  }

  std::size_t Size() const noexcept { return Re_.size(); }

  // visit(l, re, im) with re + j im = anchor * table[l] in float, l < count <= Size().
  template <class TVisit>
  [[gnu::always_inline]] void Each(std::complex<double> anchor, std::size_t count, TVisit visit) const {
    const auto ar = static_cast<float>(anchor.real()), ai = static_cast<float>(anchor.imag());
    const float* re = Re_.data();
    const float* im = Im_.data();
    for (std::size_t l = 0; l < count; ++l) visit(l, ar * re[l] - ai * im[l], ar * im[l] + ai * re[l]);
  }

  // visit(j, re, im) with re + j im = e^{-j 2 pi cycles (first + j)}, j < n
  // (a table made from cycles).
  template <class TVisit>
  void Walk(std::int64_t first, std::size_t n, TVisit visit) const {
    std::complex<double> base = std::polar(1.0, -kTwoPi * std::remainder(static_cast<double>(first) * Cycles_, 1.0));
    for (std::size_t j0 = 0; j0 < n; j0 += kGroup, base *= Step_) {
      const std::size_t run = n - j0 < kGroup ? n - j0 : kGroup;  // one bound: the loop runs in vector registers
      Each(base, run, [&](std::size_t l, float re, float im) { visit(j0 + l, re, im); });
    }
  }

 private:
  double Cycles_ = 0.0;              // turns per sample, for Walk
  std::vector<float> Re_, Im_;       // the table: cos and -sin of the turn
  std::complex<double> Step_;        // the turn over kGroup samples, for Walk
};

}  // namespace coherent
