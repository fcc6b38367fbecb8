#include "coherent/demodulate/FractionalEqualizer.h"

#include <cmath>
#include <algorithm>
#include <complex>
#include <stdexcept>

#include "base/Pi.h"
#include "coherent/demodulate/DecisionStage.h"

namespace coherent {

namespace {

// Steps, times the taps' count. The blind step is small: constant modulus
// only has to open the eye, and a large step leaves it noisy (but ten times
// smaller left an echo of equal power unopened after seconds). The decision
// step follows a path fading at 1 Hz at 300 Bd and above (a time constant of
// some tens of symbols) without letting the noise through.
constexpr double kBlindStep = 0.02;
constexpr double kDecisionStep = 0.08;
// The phase loop: a bandwidth near 1 % of the symbol rate, damped.
constexpr double kLoopAlpha = 0.03;
constexpr double kLoopBeta = 3e-4;
// The fade gate: the readings' power followed with this step a symbol (a
// time constant of 8 symbols), and no learning while it is below this
// share of the mean (1): a quarter, 6 dB down, where on the fading presets
// the decisions start to go wrong in runs.
constexpr double kLevelStep = 0.125;
constexpr double kFadeGate = 0.25;

}  // namespace

TFractionalEqualizer::TFractionalEqualizer(int phases, int reach) : Phases_(phases), Reach_(reach) {
  if (phases != 2 && phases != 4 && phases != 8) throw std::invalid_argument("phases must be 2, 4 or 8");
  if (reach < 1) throw std::invalid_argument("the equalizer reaches at least one symbol either way");
  Taps_.assign(static_cast<std::size_t>(4 * reach + 1), TSample{});
  Taps_[static_cast<std::size_t>(2 * reach)] = TSample{1.0f, 0.0f};
  Feedback_.assign(static_cast<std::size_t>(reach), TSample{});
  Past_.assign(static_cast<std::size_t>(reach), TSample{});
}

TSample TFractionalEqualizer::Output(std::span<const TSample> x, std::int64_t k) const noexcept {
  const std::int64_t start = 2 * (k - Reach_);
  const auto n = static_cast<std::int64_t>(x.size());
  const auto taps = static_cast<std::int64_t>(Taps_.size());
  const std::int64_t from = start < 0 ? -start : 0, to = start + taps > n ? n - start : taps;
  float re = 0.0f, im = 0.0f;
  for (std::int64_t i = from; i < to; ++i) {
    const TSample v = x[static_cast<std::size_t>(start + i)], w = Taps_[static_cast<std::size_t>(i)];
    re += w.real() * v.real() - w.imag() * v.imag();
    im += w.real() * v.imag() + w.imag() * v.real();
  }
  return {re, im};
}

void TFractionalEqualizer::Adapt(std::span<const TSample> x, std::int64_t k, TSample e, float step) noexcept {
  const std::int64_t start = 2 * (k - Reach_);
  const auto n = static_cast<std::int64_t>(x.size());
  const auto taps = static_cast<std::int64_t>(Taps_.size());
  const std::int64_t from = start < 0 ? -start : 0, to = start + taps > n ? n - start : taps;
  const float er = step * e.real(), ei = step * e.imag();
  for (std::int64_t i = from; i < to; ++i) {
    const TSample v = x[static_cast<std::size_t>(start + i)];
    // w += step e conj(v)
    Taps_[static_cast<std::size_t>(i)] += TSample{er * v.real() + ei * v.imag(), ei * v.real() - er * v.imag()};
  }
}

void TFractionalEqualizer::Blind(std::span<const TSample> x, std::int64_t from, std::int64_t to) {
  const auto step = static_cast<float>(kBlindStep / static_cast<double>(Taps_.size()));
  for (std::int64_t k = from; k < to; ++k) {
    const TSample z = Output(x, k);
    Adapt(x, k, -(z * (std::norm(z) - 1.0f)), step);
  }
}

void TFractionalEqualizer::Follow(std::span<const TSample> x, std::int64_t from, std::int64_t to, int step,
                                  std::span<TSample> out, std::span<TSample> reference) {
  const auto mu = static_cast<float>(kDecisionStep / static_cast<double>(Taps_.size()));
  // Running the other way, the phase moves the other way a symbol; and the
  // decisions fed back are those before, so only the forward run has them.
  if (step < 0) Nu_ = -Nu_;
  const bool feedback = step > 0;
  std::fill(Past_.begin(), Past_.end(), TSample{});
  const std::size_t r = Past_.size();
  double level = 1.0;
  for (std::int64_t k = from; k != to; k += step) {
    TSample z = Output(x, k);
    if (feedback)
      for (std::size_t j = 0; j < r; ++j) {
        // b_j (j + 1 symbols back) meets Past_ counted back from the newest.
        const std::size_t at = (Head_ + r - 1 - j) % r;
        z += Feedback_[j] * Past_[at];
      }
    const TSample turn(std::polar(1.0, -Theta_));
    const TSample y = z * turn;
    const TSample a(std::polar(1.0, kTwoPi * Decide(y, Phases_) / Phases_));
    const TSample back = a * std::conj(turn);  // the decision in x's frame
    // The window's power, followed over a few symbols: in a fade the
    // decisions are noise, and learning from them would walk the taps off
    // (onto another path's delay, or a turned constellation).
    const TSample here = x[static_cast<std::size_t>(2 * k)];
    level += kLevelStep * (std::norm(here) - level);
    const bool faded = level < kFadeGate;
    if (!faded) Adapt(x, k, back - z, mu);
    if (feedback && !faded) {
      const TSample e = (back - z) * mu;
      for (std::size_t j = 0; j < r; ++j) Feedback_[j] += e * std::conj(Past_[(Head_ + r - 1 - j) % r]);
    }
    if (feedback) {
      Past_[Head_] = back;  // the oldest makes room for the newest
      Head_ = (Head_ + 1) % r;
    }
    const double phi = std::imag(y * std::conj(a));
    Theta_ += kLoopAlpha * phi + Nu_;
    Nu_ += kLoopBeta * phi;
    if (!out.empty()) out[static_cast<std::size_t>(k)] = y;
    if (!reference.empty()) reference[static_cast<std::size_t>(k)] = back;
  }
  if (step < 0) Nu_ = -Nu_;
}

}  // namespace coherent
