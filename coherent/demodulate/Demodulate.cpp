// The second pass: matched filter, symbol clock, carrier phase, decisions.
//
//   1. walk the baseband once for the symbol clock (TTimingTrack), turning
//      it in place by what the first pass left of the carrier;
//   2. walk it again, reading the matched filter at every symbol's instant,
//      the points taking the place of the samples left behind;
//   3. the carrier phase over all those points (TCarrierPhase), the
//      rotation, the gain, the decisions, the quality figures.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "coherent/demodulate/CarrierPhase.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/demodulate/DemodulatorFeed.h"
#include "coherent/demodulate/MatchedFilter.h"
#include "base/PageAdvice.h"
#include "coherent/common/SignalActivity.h"
#include "coherent/demodulate/TimingTrack.h"
#include "base/Pi.h"

namespace coherent {

namespace {

// Symbols per block of the gain's decision-directed average; blocks are
// joined by straight lines.
constexpr std::int64_t kGainBlock = 256;
// Symbols between fresh starts of the carrier's turning phasor (see below).
constexpr std::int64_t kExactEvery = 1024;
// Progress: the clock's walk, then the symbols' walk, then the rest.
constexpr double kClockDone = 0.45;
constexpr double kSymbolsDone = 0.9;

void Check(const TBaseband& baseband, const TSignalParams& p) {
  if (p.Phases != 2 && p.Phases != 4 && p.Phases != 8) throw std::invalid_argument("phases must be 2, 4 or 8");
  if (!(p.SymbolRate > 0.0 && std::isfinite(p.SymbolRate)))
    throw std::invalid_argument("symbol rate must be a finite value above 0");
  if (!std::isfinite(p.CarrierHz) || !std::isfinite(baseband.CenterHz) || !std::isfinite(baseband.DelayInput))
    throw std::invalid_argument("carrier, centre and delay must be finite");
  if (!(baseband.SampleRate > 0.0 && std::isfinite(baseband.SampleRate)) ||
      !(baseband.InputRate > 0.0 && std::isfinite(baseband.InputRate)))
    throw std::invalid_argument("sample rates must be finite values above 0");
}

// The digit nearest a point's angle (digit k at 2 pi k / M), by the signs
// and sizes of its parts rather than its angle: turned on by half a step,
// the point's sector is the digit, and sectors are bounded by the axes (and,
// for eight phases, the diagonals). Worked out from the flags without
// branches: the digits are random, so branches on them were mispredicted
// half the time.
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

// Moments of the points, for Es/N0 without decisions.
struct TMoments {
  double M2 = 0.0;      // sum of |p|^2
  double M4 = 0.0;      // sum of |p|^4
  double Quad = 0.0;    // sum of Im(p)^2: noise alone for two phases on the real axis
  void Add(TSample p) {
    const double p2 = std::norm(p);
    M2 += p2, M4 += p2 * p2;
    Quad += static_cast<double>(p.imag()) * p.imag();
  }
};

// Signal and noise power of the points, or nullopt. Points of constant
// modulus in complex Gaussian noise give them from the second and fourth
// moments (the M2M4 estimator): S = sqrt(2 M2^2 - M4), N = M2 - S. Two
// phases lie on the real axis once the carrier is removed, so there the
// quadrature part holds half the noise and nothing else: N = 2 E[Im^2],
// S = M2 - N, which scatters far less at low Es/N0 (twoPhasesTurned).
struct TPowers {
  double Signal = 0.0, Noise = 0.0;
};
std::optional<TPowers> MomentsPowers(const TMoments& sums, double count, bool twoPhasesTurned) {
  const double m2 = sums.M2 / count, m4 = sums.M4 / count;
  TPowers p;
  if (twoPhasesTurned) {
    p.Noise = 2.0 * sums.Quad / count;
    p.Signal = m2 - p.Noise;
  } else {
    const double s2 = 2.0 * m2 * m2 - m4;
    if (!(s2 > 0.0)) return std::nullopt;
    p.Signal = std::sqrt(s2);
    p.Noise = m2 - p.Signal;
  }
  if (!(p.Noise > 0.0 && p.Signal > 0.0)) return std::nullopt;
  return p;
}

// The symbols that carry the signal, [first, end), so that leading and
// trailing silence gives no digits; all of them when that cannot be told.
//   1. Signal and noise power from the strongest quarter of 16-symbol
//      blocks (signal wherever there is any).
//   2. The first pass's activity rule (FindActivity) over the points, in
//      blocks long enough that noise alone stays four deviations below its
//      threshold (a third of the way from the noise to the signal): a
//      block of B symbols scatters by N / sqrt(B), so B >= (12 N / S)^2.
//   3. Each edge moved to the symbol where the power steps: the split of
//      the two blocks around it that best parts "noise" from "signal"
//      (the largest sum of |z|^2 - m on the signal's side), m halfway
//      between the mean power outside the span found and inside it (the
//      strongest blocks alone overstate the signal at low Es/N0).
std::pair<std::size_t, std::size_t> ActiveSpan(const std::vector<TSample>& points, double symbolRate) {
  constexpr std::size_t kBlock = 16;
  constexpr std::size_t kMaxBlock = 256;
  const std::size_t n = points.size();
  const std::size_t blocks = n / kBlock;
  const std::pair<std::size_t, std::size_t> all{0, n};
  if (blocks < 8) return all;
  // Each block's sums of |z|^2 (in float within the block) and of |z|^4
  // (in double), four points at a time in lanes, so that the sums run in
  // vector registers; then the lanes.
  std::vector<double> power(blocks), fourth(blocks);
  const float* parts = reinterpret_cast<const float*>(points.data());
  for (std::size_t b = 0; b < blocks; ++b) {
    std::array<float, 4> lane{};
    std::array<double, 4> lane4{};
    const float* x = parts + 2 * kBlock * b;
    for (std::size_t k = 0; k < kBlock; k += lane.size())
      for (std::size_t l = 0; l < lane.size(); ++l) {
        const float re = x[2 * (k + l)], im = x[2 * (k + l) + 1];
        const float p2 = re * re + im * im;
        lane[l] += p2;
        lane4[l] += static_cast<double>(p2) * p2;
      }
    power[b] = (lane[0] + lane[1]) + (lane[2] + lane[3]);
    fourth[b] = (lane4[0] + lane4[1]) + (lane4[2] + lane4[3]);
  }
  // The strongest quarter: the blocks above the quarter's weakest power (and
  // as many as it takes at that power), their moments from the block sums
  // (reading their points again, scattered through the recording, missed
  // the cache at every block).
  const std::size_t strongest = blocks / 4;
  std::vector<double> order(power);
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(strongest - 1), order.end(),
                   std::greater<>());
  const double weakest = order[strongest - 1];
  std::size_t ties = strongest - static_cast<std::size_t>(std::count_if(power.begin(), power.end(),
                                                                          [&](double p) { return p > weakest; }));
  TMoments moments;
  for (std::size_t b = 0; b < blocks; ++b) {
    if (!(power[b] > weakest || (power[b] == weakest && ties > 0 && ties--))) continue;
    moments.M2 += power[b];
    moments.M4 += fourth[b];
  }
  const auto powers = MomentsPowers(moments, static_cast<double>(strongest * kBlock), false);
  if (!powers) return all;

  const double need = std::pow(12.0 * powers->Noise / powers->Signal, 2.0);
  std::size_t block = kBlock;
  while (block < kMaxBlock && static_cast<double>(block) < need) block *= 2;
  const double blockRate = symbolRate * static_cast<double>(block) / static_cast<double>(kBlock);
  // The activity rule over blocks of `block` points, their powers from the
  // short blocks' sums (the last block runs to the end), not from another
  // walk through the points.
  const std::size_t per = block / kBlock;
  std::vector<double> means(std::max<std::size_t>(1, n / block), 0.0);
  for (std::size_t b = 0; b < means.size(); ++b) {
    const bool last = b + 1 == means.size();
    const std::size_t end = last ? blocks : (b + 1) * per;
    double sum = 0.0;
    for (std::size_t j = b * per; j < end; ++j) sum += power[j];
    if (last)
      for (std::size_t i = blocks * kBlock; i < n; ++i) sum += std::norm(points[i]);
    const std::size_t count = last ? n - b * block : block;
    means[b] = sum / static_cast<double>(count);
  }
  const TActivity activity = ActivityOfBlocks(means, block, n, blockRate, powers->Noise);
  if (activity.End <= activity.First) return all;

  // Mean power over [from, to): whole blocks from their sums.
  auto meanPower = [&](std::size_t from, std::size_t to) {
    double sum = 0.0;
    std::size_t i = from;
    for (; i < to && i % kBlock != 0; ++i) sum += std::norm(points[i]);
    for (; i + kBlock <= to; i += kBlock) sum += power[i / kBlock];
    for (; i < to; ++i) sum += std::norm(points[i]);
    return sum / static_cast<double>(std::max<std::size_t>(1, to - from));
  };
  const std::size_t outside = n - (activity.End - activity.First);
  const double noise = outside >= kBlock ? (meanPower(0, activity.First) * static_cast<double>(activity.First) +
                                            meanPower(activity.End, n) * static_cast<double>(n - activity.End)) /
                                               static_cast<double>(outside)
                                         : powers->Noise;
  const double middle = (noise + meanPower(activity.First, activity.End)) / 2.0;
  auto excess = [&](std::size_t i) { return static_cast<double>(std::norm(points[i])) - middle; };
  std::size_t first = activity.First, end = activity.End;
  if (first > 0) {  // the signal starts where the sum from there on peaks
    const std::size_t lo = first - std::min(first, block), hi = std::min(n, first + block);
    double sum = 0.0, best = -INFINITY;
    for (std::size_t i = hi; i-- > lo;) {
      sum += excess(i);
      if (sum > best) best = sum, first = i;
    }
  }
  if (end < n) {  // and ends where the sum up to there peaks
    const std::size_t lo = end - std::min(end, block), hi = std::min(n, end + block);
    double sum = 0.0, best = -INFINITY;
    for (std::size_t i = lo; i < hi; ++i) {
      sum += excess(i);
      if (sum > best) best = sum, end = i + 1;
    }
  }
  return end > first ? std::pair{first, end} : all;
}

// Every symbol's matched-filter point, in place of the samples: point j
// goes to samples[j] once no later reading needs that sample (the readings
// move on by at least 1.5 samples a symbol, so the points soon catch up
// with a short queue). Calls each(t) with each symbol's instant in turn.
// Returns the points in the samples' own storage (of which they fill two
// thirds at most).
template <class TEach>
std::vector<TSample> ReadSymbols(std::vector<TSample>& samples, TMatchedFilter& filter, const TTimingTrack& timing,
                                 std::int64_t first, TDemodulatorFeed& feed, TEach&& each) {
  const std::span<const TSample> series(samples);
  const double lastInstant = static_cast<double>(samples.size() - 1);
  std::vector<TSample> queue;  // points [written, count), from queue[head]
  std::size_t head = 0;
  std::size_t count = 0, written = 0;
  // In batches: first the instants, then the readings one after another,
  // which do not wait on each other (one reading per instant in turn left
  // each reading's sums waiting on the last: the walk a quarter slower).
  constexpr std::size_t kBatch = 64;
  std::array<TMatchedFilter::TFine, kBatch> batch;
  TTimingTrack::TWalk walk(timing, first);
  for (bool more = true; more;) {
    std::size_t n = 0;
    while (n < kBatch) {
      const double t = walk.Next();
      if (t > lastInstant) {
        more = false;
        break;
      }
      batch[n++] = filter.Locate(t);
      each(t);
    }
    if (n == 0) break;
    feed.ReadyUntil(batch[n - 1].Sample);
    for (std::size_t j = 0; j < n; ++j) queue.push_back(filter.Read(series, batch[j]));
    count += n;
    // The last reading's window starts here, and every later one after it.
    const std::int64_t needed = batch[n - 1].Sample - filter.TapsPerBranch() + 1;
    for (; written < count && static_cast<std::int64_t>(written) < needed; ++written) samples[written] = queue[head++];
    if (head == queue.size()) queue.clear(), head = 0;
  }
  if (count > samples.size()) samples.resize(count);  // not at 1.5 samples a symbol or more; for safety
  for (; written < count; ++written) samples[written] = queue[head++];
  samples.resize(count);
  return std::move(samples);
}

}  // namespace

TCoherentResult DemodulateBaseband(TBaseband baseband, const TEstimate& estimate,
                                   const TDemodOptions& options, const TProgress& progress) {
  const TSignalParams& params = estimate.Params;
  Check(baseband, params);
  const int m = params.Phases;
  const double samplesPerSymbol = baseband.SampleRate / params.SymbolRate;
  TMatchedFilter filter(params.Pulse, params.Rolloff, samplesPerSymbol);

  TCoherentResult result;
  result.Estimate = estimate;
  if (baseband.Samples.empty()) return result;
  const double offsetHz = params.CarrierHz - baseband.CenterHz;
  // A swept carrier: the sweep taken out about its centre, once, before the walks.
  if (params.SweepHzPerS != 0.0) {
    const double rate = baseband.SampleRate, centre = params.SweepCentreS;
    for (std::size_t k = 0; k < baseband.Samples.size(); ++k) {
      const double t = static_cast<double>(k) / rate - centre;
      baseband.Samples[k] *= TSample(std::polar(1.0, -std::numbers::pi * params.SweepHzPerS * t * t));
    }
  }

  // The clock's walk turns the samples by the residual offset as it goes.
  const std::span<const TSample> samples(baseband.Samples);
  TDemodulatorFeed clockFeed(baseband.Samples, baseband.SampleRate, offsetHz, TProgressRange(progress, 0.0, kClockDone));
  const TTimingTrack timing(clockFeed, samples, filter, samplesPerSymbol,
                            TTimingTrack::ReadingsPerSymbol(params.Pulse, params.Rolloff));

  // Every symbol's matched-filter point, its clock lamp and its input position.
  TDemodulatorFeed symbolFeed(baseband.Samples, baseband.SampleRate, 0.0,
                              TProgressRange(progress, kClockDone, kSymbolsDone));
  const double inputPerSample = baseband.InputRate / baseband.SampleRate;
  // A byte per lamp rather than a bit: each bit set in turn was a load and
  // a store of the same word, every symbol waiting on the last one's store.
  // Nor a byte of char type: a store through char may alias any object, so
  // every lamp stored sent the walk back to memory for its state.
  struct TLamp {
    bool Lit;
  };
  std::vector<TLamp> clockLocked;
  clockLocked.reserve(
      static_cast<std::size_t>(static_cast<double>(baseband.Samples.size()) / samplesPerSymbol * 1.01) + 64);
  const bool keepSymbols = options.KeepSymbols;
  const std::int64_t first = timing.FirstSymbol();
  double firstInstant = timing.InstantOf(first);
  // The points take the samples' place as the walk leaves them behind.
  std::vector<TSample> points = ReadSymbols(baseband.Samples, filter, timing, first, symbolFeed, [&](double t) {
    clockLocked.push_back({timing.LockedAt(t)});
    if (keepSymbols) {
      TSymbol s;
      s.SamplePos = std::llround(t * inputPerSample + baseband.DelayInput);
      result.Symbols.push_back(s);
    }
  });

  // Leading and trailing stretches without the signal give no digits.
  // Named copies, not a structured binding: lambdas may not capture those in
  // every compiler we build with (clang 14).
  const auto span = ActiveSpan(points, params.SymbolRate);
  const auto from = span.first, to = span.second;
  if (from > 0 || to < points.size()) {
    const auto keep = [&](auto& v) {
      if (v.empty()) return;
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(to), v.end());
      v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(from));
    };
    keep(points);
    keep(clockLocked);
    keep(result.Symbols);
    firstInstant = timing.InstantOf(first + static_cast<std::int64_t>(from));
  }
  // The samples are done with: what the points do not fill goes back.
  ReleaseTail(points);
  const std::int64_t count = static_cast<std::int64_t>(points.size());
  const double symbolRate = params.SymbolRate * timing.RateFactor();
  result.Estimate.Params.SymbolRate = symbolRate;
  if (count == 0) return result;

  // The carrier phase, and the rotation that puts the phase at the start of
  // the recording (baseband sample 0) within half a step of zero.
  const TCarrierPhase carrier(points, m, symbolRate);
  const double startIndex = -firstInstant / (samplesPerSymbol / timing.RateFactor());
  const long rotation = std::lround(carrier.PhaseAt(startIndex) * m / kTwoPi);
  const double removed = kTwoPi * static_cast<double>(rotation) / m;
  result.Rotation = static_cast<int>((rotation % m + m) % m);
  result.Slips = carrier.Overruled();
  result.Estimate.Params.CarrierHz = params.CarrierHz + carrier.OffsetHz();

  // The constellation: digit k at angle 2 pi k / M.
  std::array<TSample, 8> ideal{};
  for (int k = 0; k < m; ++k) ideal[static_cast<std::size_t>(k)] = TSample(std::polar(1.0, kTwoPi * k / m));

  // Points turned by the carrier phase and decided (the decisions do not
  // depend on the gain); the gain block by block from the decided points.
  const std::int64_t gainBlocks = (count + kGainBlock - 1) / kGainBlock;
  std::vector<double> gain(static_cast<std::size_t>(gainBlocks), 0.0);
  result.Digits.resize(static_cast<std::size_t>(count));  // the decided digits first, shown ones below
  // The loops below write digits, chars that may alias anything: through
  // members and vectors, every store made them load the pointers, the
  // options and the counts afresh. Local copies stay in registers.
  TSample* const pointAt = points.data();
  char* const digitAt = result.Digits.data();
  double gainSum = 0.0;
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
        const double blockGain = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        gain[static_cast<std::size_t>((i - 1) / kGainBlock)] = blockGain;
        gainSum += blockGain;
        lanes = {};
      }
    }
  }
  const double meanGain = gainSum / static_cast<double>(count);
  for (std::int64_t b = 0; b < gainBlocks; ++b) {
    const auto n = static_cast<double>(std::min(kGainBlock, count - b * kGainBlock));
    double& g = gain[static_cast<std::size_t>(b)];
    g = g > 0.0 ? g / n : meanGain;
  }
  // The gain at symbols in turn: straight between block centres, flat
  // before the first and after the last.
  std::size_t lo = 0;  // the segment from block lo's centre to the next one's
  auto gainAt = [&](std::int64_t i) {
    if (gainBlocks == 1) return gain[0];
    const double pos = (static_cast<double>(i) - (kGainBlock - 1) / 2.0) / kGainBlock;
    while (lo + 2 < static_cast<std::size_t>(gainBlocks) && pos >= static_cast<double>(lo + 1)) ++lo;
    const double f = std::clamp(pos - static_cast<double>(lo), 0.0, 1.0);
    return gain[lo] + (gain[lo + 1] - gain[lo]) * f;
  };

  // The digits, the points on the unit circle and the figures of quality.
  int previous = 0;
  // Sums over all symbols, and over those without both lamps (few): the
  // figures over the lit ones are the difference.
  double allErrorPower = 0.0, unlitErrorPower = 0.0;
  TMoments allMoments, unlitMoments;
  std::int64_t unlit = 0, carrierLit = 0, clockLit = 0;
  const bool differential = options.Differential;
  const TLamp* const clockAt = clockLocked.data();
  for (std::int64_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float g = static_cast<float>(gainAt(i));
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
  // The whole as one transmission, from its first decided symbol to its last.
  TBurstResult burst;
  burst.Params = result.Estimate.Params;
  burst.EsN0dB = result.Estimate.EsN0dB;
  burst.Rotation = result.Rotation;
  burst.EvmPercent = result.EvmPercent;
  burst.DigitCount = result.Digits.size();
  const auto seconds = [&](double instant) { return (instant * inputPerSample + baseband.DelayInput) / baseband.InputRate; };
  burst.StartS = seconds(firstInstant);
  burst.EndS = seconds(timing.InstantOf(first + static_cast<std::int64_t>(from) + count - 1));
  result.Bursts.push_back(burst);
  TProgressRange(progress, 0.0, 1.0).Finish();
  return result;
}

}  // namespace coherent
