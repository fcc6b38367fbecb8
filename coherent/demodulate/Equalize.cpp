#include "coherent/demodulate/Equalize.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "base/Pi.h"
#include "coherent/demodulate/DecisionStage.h"
#include "coherent/demodulate/FractionalEqualizer.h"

namespace coherent {

namespace {

constexpr double kReachSeconds = 2.5e-3;
constexpr int kPulseTail = 1;
// Symbols a block of the smearing measure holds: long enough that the
// noise's share is small and known (1 / block of the points' power at each
// lag), short enough (0.1 s at 2400 Bd) that a path fading at 1 Hz keeps
// its phase within it.
constexpr std::int64_t kSmearBlock = 256;
// The blind start: this long, in passes over it (an echo as strong as the
// first path took the most: one second thrice left it half open).
constexpr double kBlindSeconds = 3.0;
constexpr int kBlindPasses = 5;
// The paths' profile: blocks of symbols (27 ms at 2400 Bd, short beside a
// 1 Hz fade), and what is a path: a peak of the profile no more than 12 dB
// below the strongest (the pulse's own sidelobes stay 20 dB down).
constexpr std::int64_t kPathBlock = 64;
constexpr double kPathFloorDb = -12.0;

TSample Ideal(int digit, int phases) { return TSample(std::polar(1.0, kTwoPi * digit / phases)); }

// Where a peak at index i of p really is, by the parabola through it and
// its neighbours; offset in index steps, within half a step.
double PeakOffset(const std::vector<double>& p, std::size_t i) {
  if (i == 0 || i + 1 >= p.size()) return 0.0;
  const double a = p[i - 1], b = p[i], c = p[i + 1];
  const double d = a - 2.0 * b + c;
  return d < 0.0 ? std::clamp(0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
}

// The channel as the decisions show it: mean power at each lag of half a
// symbol (the readings x[2k + i - 2R] against symbol k's decided point),
// block by block, less the noise's share; its peaks are the paths.
std::vector<TPath> PathsOf(const std::vector<TSample>& x, const std::vector<TSample>& reference, int reach,
                           double symbolRate) {
  const auto n = static_cast<std::int64_t>(reference.size());
  const int lags = 4 * reach + 1;
  std::vector<double> power(static_cast<std::size_t>(lags), 0.0);
  std::vector<std::complex<double>> sum(static_cast<std::size_t>(lags));
  std::int64_t blocks = 0;
  for (std::int64_t b = reach; b + kPathBlock + reach <= n; b += kPathBlock, ++blocks) {
    std::fill(sum.begin(), sum.end(), std::complex<double>{});
    for (std::int64_t k = b; k < b + kPathBlock; ++k) {
      const std::complex<double> r = std::conj(std::complex<double>(reference[static_cast<std::size_t>(k)]));
      for (int i = 0; i < lags; ++i)
        sum[static_cast<std::size_t>(i)] += std::complex<double>(x[static_cast<std::size_t>(2 * (k - reach) + i)]) * r;
    }
    for (int i = 0; i < lags; ++i)
      power[static_cast<std::size_t>(i)] += std::norm(sum[static_cast<std::size_t>(i)] / double(kPathBlock));
  }
  if (blocks == 0) return {};
  double strongest = 0.0;
  for (double& p : power) {
    p = std::max(0.0, p / static_cast<double>(blocks) - 1.0 / kPathBlock);  // x has power 1
    strongest = std::max(strongest, p);
  }
  if (strongest <= 0.0) return {};
  std::vector<TPath> paths;
  for (std::size_t i = 0; i < power.size(); ++i) {
    const bool peak = (i == 0 || power[i] > power[i - 1]) && (i + 1 == power.size() || power[i] >= power[i + 1]);
    if (!peak || power[i] < strongest * std::pow(10.0, kPathFloorDb / 10.0)) continue;
    const double at = static_cast<double>(i) + PeakOffset(power, i);
    paths.push_back({at / (2.0 * symbolRate) * 1e3, 10.0 * std::log10(power[i] / strongest)});
  }
  for (std::size_t i = paths.size(); i-- > 0;) paths[i].DelayMs -= paths.front().DelayMs;
  return paths;
}

}  // namespace

int EqualizerReach(double symbolRate) {
  return static_cast<int>(std::ceil(kReachSeconds * symbolRate)) + kPulseTail;
}

double SmearingOf(const std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int phases,
                  int reach) {
  const auto n = static_cast<std::int64_t>(points.size());
  if (n < kSmearBlock + 2 * reach) return 0.0;
  std::vector<TSample> turned(points.size()), decided(points.size());
  double power = 0.0;
  for (std::int64_t k = 0; k < n; ++k) {
    const TSample q =
        points[static_cast<std::size_t>(k)] * TSample(std::polar(1.0, -(carrier.PhaseAt(double(k)) - removed)));
    turned[static_cast<std::size_t>(k)] = q;
    decided[static_cast<std::size_t>(k)] = Ideal(Decide(q, phases), phases);
    power += std::norm(q);
  }
  power /= static_cast<double>(n);
  const int lags = 2 * reach + 1;
  std::vector<double> at(static_cast<std::size_t>(lags), 0.0);
  std::vector<std::complex<double>> sum(static_cast<std::size_t>(lags));
  std::int64_t blocks = 0;
  for (std::int64_t b = reach; b + kSmearBlock + reach <= n; b += kSmearBlock, ++blocks) {
    std::fill(sum.begin(), sum.end(), std::complex<double>{});
    for (std::int64_t k = b; k < b + kSmearBlock; ++k) {
      const std::complex<double> a = std::conj(std::complex<double>(decided[static_cast<std::size_t>(k)]));
      for (int l = 0; l < lags; ++l)
        sum[static_cast<std::size_t>(l)] += std::complex<double>(turned[static_cast<std::size_t>(k + l - reach)]) * a;
    }
    for (int l = 0; l < lags; ++l) at[static_cast<std::size_t>(l)] += std::norm(sum[static_cast<std::size_t>(l)] / double(kSmearBlock));
  }
  const double noise = power / kSmearBlock;  // what each lag holds from the noise alone
  double beside = 0.0;
  for (int l = 0; l < lags; ++l)
    if (l != reach) beside += at[static_cast<std::size_t>(l)] / static_cast<double>(blocks) - noise;
  const double own = at[static_cast<std::size_t>(reach)] / static_cast<double>(blocks);
  return own > 0.0 ? beside / own : 0.0;
}

std::vector<TSample> ReadHalfSymbols(std::span<const TSample> samples, TMatchedFilter& filter,
                                     const TTimingTrack& timing, std::int64_t first, std::size_t count, double phase0,
                                     double slope) {
  std::vector<TSample> x(2 * count);
  if (count == 0) return x;
  // The instants on the clock's straight line through the whole recording,
  // not on its track: on fading paths the track follows whichever path is
  // the stronger, and each of its moves would shift the equalizer's taps
  // under it (and its digits by whole symbols once a move adds up). The
  // taps absorb what the line misses.
  const auto n = static_cast<std::int64_t>(count);
  const std::int64_t every = std::max<std::int64_t>(1, n / 256);
  double sk = 0.0, st = 0.0, skk = 0.0, skt = 0.0, points = 0.0;
  for (std::int64_t k = 0; k < n; k += every) {
    const double t = timing.InstantOf(first + k), kk = static_cast<double>(k);
    sk += kk, st += t, skk += kk * kk, skt += kk * t, points += 1.0;
  }
  const double spread = points * skk - sk * sk;
  const double step = spread > 0.0 ? (points * skt - sk * st) / spread : 0.0;
  const double start = (st - step * sk) / points;
  const double lastInstant = static_cast<double>(samples.size()) - 1.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double t = start + step * static_cast<double>(k);
    const double phase = phase0 + slope * static_cast<double>(k);
    x[2 * k] = filter.At(samples, std::min(t, lastInstant)) * TSample(std::polar(1.0, -phase));
    x[2 * k + 1] =
        filter.At(samples, std::min(t + step / 2.0, lastInstant)) * TSample(std::polar(1.0, -(phase + slope / 2.0)));
  }
  return x;
}

TEqualized EqualizeSymbols(std::vector<TSample> x, int phases, double symbolRate) {
  TEqualized done;
  const auto n = static_cast<std::int64_t>(x.size() / 2);
  if (n == 0) return done;
  double power = 0.0;
  for (const TSample& v : x) power += std::norm(v);
  power /= static_cast<double>(x.size());
  if (power > 0.0) {
    const auto scale = static_cast<float>(1.0 / std::sqrt(power));
    for (TSample& v : x) v *= scale;
  }
  const int reach = EqualizerReach(symbolRate);
  TFractionalEqualizer equalizer(phases, reach);
  const std::int64_t start = std::min<std::int64_t>(n, std::llround(kBlindSeconds * symbolRate));
  for (int pass = 0; pass < kBlindPasses; ++pass) equalizer.Blind(x, 0, start);
  equalizer.Follow(x, start - 1, -1, -1, {}, {});
  equalizer.Follow(x, 0, start, 1, {}, {});
  done.Points.resize(static_cast<std::size_t>(n));
  std::vector<TSample> reference(static_cast<std::size_t>(n));
  equalizer.Follow(x, 0, n, 1, done.Points, reference);
  done.Paths = PathsOf(x, reference, reach, symbolRate);
  return done;
}

}  // namespace coherent
