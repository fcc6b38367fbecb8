#include "coherent/demodulate/DecisionStage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "base/Pi.h"
#include "coherent/common/PointMoments.h"

namespace coherent {

namespace {

// Symbols per block of the gain's decision-directed average; blocks are
// joined by straight lines.
constexpr std::int64_t kGainBlock = 256;
// Symbols between fresh starts of the carrier's turning phasor (see TurnAndDecide).
constexpr std::int64_t kExactEvery = 1024;

// The constellation: digit k at angle 2 pi k / M.
using TConstellation = std::array<TSample, 8>;
TConstellation Constellation(int m) {
  TConstellation ideal{};
  for (int k = 0; k < m; ++k) ideal[static_cast<std::size_t>(k)] = TSample(std::polar(1.0, kTwoPi * k / m));
  return ideal;
}

// Points turned by the carrier phase and decided (the decisions do not
// depend on the gain) into digits; returns each gain block's sum of
// Re(p conj(ideal)) over its decided points.
std::vector<double> TurnAndDecide(std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int m,
                                  const TConstellation& ideal, std::string& digits) {
  const std::int64_t count = static_cast<std::int64_t>(points.size());
  const std::int64_t gainBlocks = (count + kGainBlock - 1) / kGainBlock;
  std::vector<double> gain(static_cast<std::size_t>(gainBlocks), 0.0);
  // The loops below write digits, chars that may alias anything: through
  // members and vectors, every store made them load the pointers, the
  // options and the counts afresh. Local copies stay in registers.
  TSample* const pointAt = points.data();
  char* const digitAt = digits.data();
  std::int64_t exactAt = 0;                  // the turn is set afresh from the phase at the first piece from here
  std::complex<double> turn;                 // e^(-j phase) at the next symbol
  // The points of [i, end) turned on from `turn` by `step` a symbol, and
  // decided; their Re(p conj(ideal)) summed in four lanes (symbol i in lane
  // i mod 4). Four symbols at a time, each from the turn at the first by
  // its own power of the step: one turn multiplied on at every symbol was
  // a chain the whole loop waited on.
  std::array<double, 4> lanes{};
  // A product in real arithmetic: std::complex's checks each result for NaN.
  const auto times = [](std::complex<double> a, std::complex<double> b) {
    return std::complex<double>{a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
  };
  auto turnRun = [&](std::int64_t i, std::int64_t end, std::complex<double> step) {
    const std::array<std::complex<double>, 4> powers{1.0, step, times(step, step), times(times(step, step), step)};
    const std::complex<double> step4 = times(powers[2], powers[2]);
    auto one = [&](std::int64_t at, std::complex<double> t) {
      TSample& p = pointAt[at];
      const float cr = static_cast<float>(t.real()), ci = static_cast<float>(t.imag());
      p = {p.real() * cr - p.imag() * ci, p.real() * ci + p.imag() * cr};
      const int digit = Decide(p, m);
      digitAt[at] = static_cast<char>('0' + digit);
      const TSample ideal1 = ideal[static_cast<std::size_t>(digit)];
      lanes[static_cast<std::size_t>(at & 3)] += p.real() * ideal1.real() + p.imag() * ideal1.imag();
    };
    for (; i + 4 <= end; i += 4) {
      for (std::size_t k = 0; k < 4; ++k) one(i + static_cast<std::int64_t>(k), times(turn, powers[k]));
      turn = times(turn, step4);
    }
    for (; i < end; ++i) {
      one(i, turn);
      turn = times(turn, step);
    }
  };
  for (std::int64_t i = 0; i < count;) {
    const TLineTrack::TPiece piece = carrier.PieceAt(i);
    // Between fresh starts the turn runs on across pieces: the phase
    // joins them at half-symbol centres, so a piece's first symbol takes
    // half a symbol of the old slope where the new one was due. Those
    // errors cancel in pairs down the run (it ends less than a slope's
    // change away from the true phase), and each fresh start costs a sine,
    // a cosine and a remainder: per piece of 8 symbols, they added a
    // seventh to this loop.
    if (i >= exactAt) {
      turn = std::polar(1.0, -std::remainder(carrier.PhaseAt(static_cast<double>(i)) - removed, kTwoPi));
      exactAt = i + kExactEvery;
    }
    const std::complex<double> step = std::polar(1.0, -piece.Slope);
    const std::int64_t pieceEnd = std::min(count, std::max(i + 1, piece.End));
    // The piece in runs that end at the gain blocks' ends, where the
    // block's sum is taken from the lanes.
    while (i < pieceEnd) {
      const std::int64_t blockEnd = std::min(count, (i / kGainBlock + 1) * kGainBlock);
      const std::int64_t end = std::min(pieceEnd, blockEnd);
      turnRun(i, end, step);
      i = end;
      if (i == blockEnd) {
        gain[static_cast<std::size_t>((i - 1) / kGainBlock)] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        lanes = {};
      }
    }
  }
  return gain;
}

// The gain at symbols in turn, from the blocks' sums: each block's mean (the
// whole run's where a block's is not above 0), straight between block
// centres, flat before the first and after the last.
class TGainCurve {
 public:
  TGainCurve(std::vector<double> sums, std::int64_t count) : Gain_(std::move(sums)) {
    double gainSum = 0.0;
    for (double g : Gain_) gainSum += g;
    const double meanGain = gainSum / static_cast<double>(count);
    for (std::size_t b = 0; b < Gain_.size(); ++b) {
      const auto n = static_cast<double>(std::min(kGainBlock, count - static_cast<std::int64_t>(b) * kGainBlock));
      double& g = Gain_[b];
      g = g > 0.0 ? g / n : meanGain;
    }
  }
  // Symbol i, for i in increasing order.
  double At(std::int64_t i) {
    if (Gain_.size() == 1) return Gain_[0];
    const double pos = (static_cast<double>(i) - (kGainBlock - 1) / 2.0) / kGainBlock;
    while (Lo_ + 2 < Gain_.size() && pos >= static_cast<double>(Lo_ + 1)) ++Lo_;
    const double f = std::clamp(pos - static_cast<double>(Lo_), 0.0, 1.0);
    return Gain_[Lo_] + (Gain_[Lo_ + 1] - Gain_[Lo_]) * f;
  }

 private:
  std::vector<double> Gain_;        // per block: its mean Re(p conj(ideal))
  std::size_t Lo_ = 0;              // the segment from block Lo_'s centre to the next one's
};

}  // namespace

// By the signs and sizes of the point's parts rather than its angle: turned
// on by half a step, the point's sector is the digit, and sectors are
// bounded by the axes (and, for eight phases, the diagonals). Worked out
// from the flags without branches: the digits are random, so branches on
// them were mispredicted half the time.
int Decide(TSample p, int phases) {
  static const TSample kHalfStep4 = TSample(std::polar(1.0, std::numbers::pi / 4.0));
  static const TSample kHalfStep8 = TSample(std::polar(1.0, std::numbers::pi / 8.0));
  if (phases == 2) return !(p.real() >= 0.0f);
  const TSample q = p * (phases == 4 ? kHalfStep4 : kHalfStep8);
  const float x = q.real(), y = q.imag();
  // Quadrants counter-clockwise from the positive real axis: 0 up and
  // right, 1 up and left, 2 down and left, 3 down and right.
  const int down = !(y >= 0.0f), left = !(x >= 0.0f);
  const int quadrant = 2 * down + (down ^ left);
  if (phases == 4) return quadrant;
  // Octants: the quadrant's first or second half, counter-clockwise; the
  // steep half comes second in quadrants 0 and 2, first in 1 and 3.
  const int steep = std::abs(y) > std::abs(x);
  return 2 * quadrant + (steep ^ (quadrant & 1));
}

void DecideSymbols(std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int m,
                   const std::vector<TLamp>& clockLocked, const TDemodOptions& options, TCoherentResult& result) {
  const std::int64_t count = static_cast<std::int64_t>(points.size());
  const TConstellation ideal = Constellation(m);
  result.Digits.resize(static_cast<std::size_t>(count));  // the decided digits first, shown ones below
  TGainCurve gain(TurnAndDecide(points, carrier, removed, m, ideal, result.Digits), count);

  // The digits, the points on the unit circle and the figures of quality.
  TSample* const pointAt = points.data();
  char* const digitAt = result.Digits.data();
  int previous = 0;
  // Sums over all symbols, and over those without both lamps (few): the
  // figures over the lit ones are the difference.
  double allErrorPower = 0.0, unlitErrorPower = 0.0;
  TMoments allMoments, unlitMoments;
  std::int64_t unlit = 0, carrierLit = 0, clockLit = 0;
  const bool differential = options.Differential;
  const bool keepSymbols = options.KeepSymbols;
  const TLamp* const clockAt = clockLocked.data();
  for (std::int64_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float g = static_cast<float>(gain.At(i));
    const TSample p = g > 0.0f ? pointAt[at] * (1.0f / g) : pointAt[at];
    const int digit = digitAt[at] - '0';
    const TSample point = ideal[static_cast<std::size_t>(digit)];
    const int shown = differential ? ((digit - previous) % m + m) % m : digit;
    previous = digit;
    digitAt[at] = static_cast<char>('0' + shown);

    const bool carrierLocked = carrier.LockedAt(i);
    const bool clock = clockAt[at].Lit;
    carrierLit += carrierLocked;
    clockLit += clock;
    const double e = std::norm(p - point);
    allErrorPower += e;
    allMoments.Add(p);
    if (!(carrierLocked && clock)) {
      unlitErrorPower += e;
      unlitMoments.Add(p);
      ++unlit;
    }
    if (keepSymbols) {
      TSymbol& s = result.Symbols[at];
      s.I = p.real();
      s.Q = p.imag();
      s.PhaseError = std::arg(p * std::conj(point));
      s.Digit = static_cast<char>('0' + shown);
      s.CarrierLocked = carrierLocked;
      s.ClockLocked = clock;
    }
  }
  result.CarrierLocked = carrierLit;
  result.ClockLocked = clockLit;
  // Figures over the symbols where both lamps were lit, or over all when none was.
  const std::int64_t locked = count - unlit;
  const auto n = static_cast<double>(locked > 0 ? locked : count);
  double errorPower = allErrorPower;
  TMoments moments = allMoments;
  if (locked > 0) {
    errorPower -= unlitErrorPower;
    moments.M2 -= unlitMoments.M2, moments.M4 -= unlitMoments.M4, moments.Quad -= unlitMoments.Quad;
  }
  result.EvmPercent = 100.0 * std::sqrt(std::max(0.0, errorPower) / n);
  if (const auto powers = MomentsPowers(moments, n, m == 2))
    result.Estimate.EsN0dB = 10.0 * std::log10(powers->Signal / powers->Noise);
}

}  // namespace coherent
