#include "coherent/demodulate/LineTrack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "coherent/common/PowerSpectrum.h"
#include "coherent/common/SpectralLine.h"
#include "base/Pi.h"

namespace coherent {

namespace {

// A block shorter than this leaves too few steps to measure its own noise.
constexpr int kMinBlock = 8;
// Blocks of at most this many steps sample the recording when the block
// length is chosen, so the choice costs the same for any length.
constexpr int kSampleChunks = 64;
// Segments of the coarse spectrum at most: far more than a line that will
// be tracked needs to stand out (the recordings that reach it have
// millions of steps, half a million in 8 segments); at 2400 Bd the
// carrier's search takes a seventh of its time over all 66.
constexpr std::size_t kSearchSegments = 8;
// A candidate line is weighed over segments of at most this many steps.
constexpr std::int64_t kStrengthSegment = 65536;
// How far past the largest peak noise alone would give, in its own
// deviations, a candidate must stand: noise passes about once in 400 tries.
constexpr double kStrengthMargin = 6.0;
// A block phase is trusted (SeenAt) while its deviation stays below this.
constexpr double kSeenStd = std::numbers::pi / 4.0;

// Sums of one block of turned-back phasors.
struct TBlockSum {
  std::complex<double> Sum;  // the phasors' sum
  double Power = 0.0;        // sum of their squared magnitudes
  int Count = 0;
};

// Phasors from the source a chunk at a time, for walks that mostly go
// forward: the sequence need not be held whole (the carrier's is made from
// the symbols as it is read).
class TReader {
 public:
  TReader(const TComplexSource& source, std::int64_t size) : Source_(source), Size_(size), Chunk_(kChunk) {}
  // Phasors [start, start + count), count <= kChunk; valid until the next
  // call. A walk forward reads a whole chunk ahead, a sample just those.
  const std::complex<float>* Get(std::int64_t start, std::int64_t count, bool ahead = true) {
    if (start < First_ || start + count > First_ + Loaded_) {
      First_ = start;
      Loaded_ = std::min<std::int64_t>(ahead ? kChunk : count, Size_ - start);
      Source_(static_cast<std::size_t>(start), std::span(Chunk_).first(static_cast<std::size_t>(Loaded_)));
    }
    return Chunk_.data() + (start - First_);
  }
  static constexpr std::int64_t kChunk = 65536;

 private:
  const TComplexSource& Source_;
  std::int64_t Size_;
  std::vector<std::complex<float>> Chunk_;
  std::int64_t First_ = 0, Loaded_ = 0;  // the chunk holds [First_, First_ + Loaded_)
};

// Adds count phasors from x turned back by `turn`, which holds
// exp(-j 2 pi f i) for the first and comes back with it for the one after
// the last; step is exp(-j 2 pi f).
TBlockSum SumTurned(const std::complex<float>* x, std::int64_t count, std::complex<double>& turn,
                    std::complex<double> step) {
  // In real arithmetic (std::complex's product checks each result for
  // NaN), and two turns a step apart, each stepping twice: one turn
  // multiplied on at every phasor was a chain the sums waited on.
  const double sr = step.real(), si = step.imag();
  const double s2r = sr * sr - si * si, s2i = 2.0 * sr * si;  // step^2
  double ar = turn.real(), ai = turn.imag();                    // turn at even phasors
  double br = ar * sr - ai * si, bi = ar * si + ai * sr;        // and at odd ones
  double sumRe = 0.0, sumIm = 0.0, power = 0.0;
  std::int64_t i = 0;
  const auto add = [&](std::complex<float> c, double tr, double ti) {
    const double vr = c.real() * tr - c.imag() * ti, vi = c.real() * ti + c.imag() * tr;
    sumRe += vr, sumIm += vi;
    power += vr * vr + vi * vi;
  };
  for (; i + 1 < count; i += 2) {
    add(x[i], ar, ai);
    add(x[i + 1], br, bi);
    const double a = ar * s2r - ai * s2i, b = br * s2r - bi * s2i;
    ai = ar * s2i + ai * s2r, bi = br * s2i + bi * s2r;
    ar = a, br = b;
  }
  if (i < count) {  // an odd count: the last on the even turn, the odd one next
    add(x[i], ar, ai);
    ar = br, ai = bi;
  }
  turn = {ar, ai};
  TBlockSum s;
  s.Sum = {sumRe, sumIm};
  s.Power = power;
  s.Count = static_cast<int>(count);
  return s;
}

// Turns phasors [start, start + count) back by frequency (cycles per step)
// and sums them. The block's first phasor exactly, then a steady turn:
// even 65536 products in double drift by far less than the noise.
TBlockSum SumBlock(TReader& x, std::int64_t start, std::int64_t count, double frequency, bool ahead = true) {
  std::complex<double> turn = std::polar(1.0, -kTwoPi * std::remainder(frequency * static_cast<double>(start), 1.0));
  return SumTurned(x.Get(start, count, ahead), count, turn, std::polar(1.0, -kTwoPi * frequency));
}

// Whether a line stands at a frequency: the phasors turned back by it and
// summed over segments, the sums' power over the phasors' power,
//   D = sum_seg |sum c e^(-j 2 pi f i)|^2 / sum |c|^2,
// is about 1 for noise alone (an average of K exponential variables, K
// segments) and grows with the count for a line. Noise searched over B
// frequencies reaches about 1 + ln(B) / sqrt(K) at most; a line must pass
// that by kStrengthMargin deviations of the average.
bool LineStands(TReader& x, std::int64_t n, double frequency, double searchedSpan) {
  double sums = 0.0, power = 0.0;
  std::int64_t segments = 0;
  for (std::int64_t start = 0; start < n; start += kStrengthSegment, ++segments) {
    const auto count = static_cast<int>(std::min(kStrengthSegment, n - start));
    const TBlockSum s = SumBlock(x, start, count, frequency);
    sums += std::norm(s.Sum);
    power += s.Power;
  }
  if (!(power > 0.0)) return false;
  const double bins = std::max(1.0, searchedSpan * static_cast<double>(std::min(n, kStrengthSegment)));
  const double k = static_cast<double>(segments);
  return sums / power > 1.0 + (std::log(bins) + kStrengthMargin) / std::sqrt(k);
}

// Signal to noise ratio of a block's sum: the mean phasor's power times the
// count squared over the sum's noise.
double BlockSnr(double meanSumPower, double meanSpread, int count) {
  const double noise = meanSpread * count / (count - 1);  // E|B|^2 = |G mu|^2 + G s^2, E spread = (G-1) s^2
  return noise > 0.0 ? (meanSumPower - noise) / noise : 0.0;
}

// The shortest block length (a power of two within [MinBlock, maxBlock],
// and kMinBlock at least) whose sums reach the target, from chunks spread
// over the recording; the best one when none does.
int ChooseBlock(TReader& x, std::int64_t n, double frequency, const TLineTrackSettings& settings) {
  const int maxBlock = static_cast<int>(std::clamp<std::int64_t>(n, kMinBlock, settings.MaxBlock));
  const int minBlock = std::max(kMinBlock, settings.MinBlock);
  int best = minBlock;
  double bestSnr = -1.0;
  for (int g = minBlock; g <= maxBlock; g *= 2) {
    const std::int64_t blocks = n / g;
    if (blocks == 0) break;
    const std::int64_t stride = std::max<std::int64_t>(1, blocks / kSampleChunks);
    double sumPower = 0.0, spread = 0.0;
    int used = 0;
    for (std::int64_t b = 0; b < blocks; b += stride) {
      const TBlockSum s = SumBlock(x, b * g, g, frequency, false);
      const double p = std::norm(s.Sum);
      sumPower += p;
      spread += s.Power - p / g;
      ++used;
    }
    const double snr = BlockSnr(sumPower / used, spread / used, g);
    if (snr >= settings.TargetBlockSnr) return g;
    if (snr > bestSnr) bestSnr = snr, best = g;
  }
  return best;
}

}  // namespace

TLineTrack::TLineTrack(const TComplexSource& phasors, std::int64_t n, const TLineTrackSettings& settings) {
  if (n == 0) {
    Track_.push_back({});
    Seen_.push_back(false);
    return;
  }
  TReader reader(phasors, n);
  // The line's frequency: coarse from the averaged spectrum, fine over the
  // whole sequence. Too short a sequence, or no line standing out: none.
  double bin = 0.5;  // cycles per step of one coarse bin
  if (n >= 8) {
    TSpectralLineSearch search;
    search.LowHz = -settings.MaxFrequency;
    search.HighHz = settings.MaxFrequency;
    search.FftSize = std::min<std::size_t>(PowerOfTwoBelow(static_cast<std::size_t>(n)),
                                           static_cast<std::size_t>(settings.MaxSegment));
    search.MaxSegments = kSearchSegments;
    bin = 1.0 / static_cast<double>(search.FftSize);
    const TSpectralLine line = FindSpectralLine(phasors, static_cast<std::size_t>(n), 1.0, search);
    // A weak line (eight phases near 6 dB) scores low on the scatter of a
    // few segments of the spectrum even where the search found it right;
    // summed coherently over the whole recording it stands clear.
    if (line.Found() || LineStands(reader, n, line.FrequencyHz, 2.0 * settings.MaxFrequency))
      Search_ = line.FrequencyHz;
  }
  Block_ = ChooseBlock(reader, n, Search_, settings);
  PerBlock_ = 1.0 / Block_;
  BlockShift_ = std::countr_zero(static_cast<unsigned>(Block_));

  const std::int64_t blocks = (n + Block_ - 1) / Block_;
  std::vector<TTrackStep> steps(static_cast<std::size_t>(blocks));
  // The turn runs on from block to block, set afresh every 65536 phasors
  // (a sine, a cosine and a remainder per short block cost as much as the sums).
  const std::complex<double> turnStep = std::polar(1.0, -kTwoPi * Search_);
  std::complex<double> turn;
  for (std::int64_t b = 0; b < blocks; ++b) {
    const int count = static_cast<int>(std::min<std::int64_t>(Block_, n - b * Block_));
    if ((b * Block_) % kStrengthSegment < Block_)
      turn = std::polar(1.0, -kTwoPi * std::remainder(Search_ * static_cast<double>(b * Block_), 1.0));
    const TBlockSum s = SumTurned(reader.Get(b * Block_, count), count, turn, turnStep);
    const double p = std::norm(s.Sum);
    TTrackStep& step = steps[static_cast<std::size_t>(b)];
    step.Measured = std::arg(s.Sum);
    // The sum's spread about its mean, over twice its power: the variance of its angle.
    const double spread = count > 1 ? (s.Power - p / count) * count / (count - 1) : s.Power;
    step.Variance = p > 0.0 ? spread / (2.0 * p) : INFINITY;
  }
  // The smoother steps from block to block; the last, shorter block is
  // treated as a whole one (its centre sits a little early, which the
  // interpolation below ignores).
  std::vector<TLineTrackSettings::TWander> levels = settings.Wander;
  if (levels.empty()) levels.push_back({});
  // Each level of drift with the line's rate starting within a coarse bin
  // of the frequency found; then the likeliest level once more with the rate starting
  // anywhere in the searched range, for a line that drifts far.
  auto noiseOf = [&](const TLineTrackSettings::TWander& level, double spread) {
    TTrackNoise noise;
    // Random walks: a phase's variance grows with the steps in a block, a
    // rate's with them too, and the rate per block is Block_ times the rate per step.
    noise.Phase = level.Phase * Block_;
    noise.Rate = level.Rate * Block_ * Block_ * Block_;
    noise.InitialRate = 0.0;
    noise.InitialRateVariance = std::pow(kTwoPi * spread * Block_, 2.0);
    return noise;
  };
  // The levels are weighed by likelihood alone, all in one pass (the wide
  // start for each too, though only the likeliest's counts: the passes run
  // side by side, so that costs less than a pass of its own); only the
  // chosen one is smoothed.
  std::vector<TTrackNoise> noises;
  for (const auto& level : levels) noises.push_back(noiseOf(level, bin));
  for (const auto& level : levels) noises.push_back(noiseOf(level, settings.MaxFrequency));
  const std::vector<double> likelihoods = TrackLikelihoods(steps, noises);
  std::size_t likeliest = 0;
  for (std::size_t i = 1; i < levels.size(); ++i)
    if (likelihoods[i] > likelihoods[likeliest]) likeliest = i;
  const std::size_t wide = levels.size() + likeliest;
  Track_ = SmoothTrack(steps, noises[likelihoods[wide] > likelihoods[likeliest] ? wide : likeliest]).States;

  Seen_.resize(Track_.size());
  for (std::size_t b = 0; b < Track_.size(); ++b) {
    const TTrackState& t = Track_[b];
    const bool clear = t.Measured && steps[b].Variance < kSeenStd * kSeenStd;
    // Short blocks measure their own noise roughly: an eighth of a turn
    // always counts as agreeing.
    const double agree = std::max(kSeenStd, 3.0 * std::sqrt(steps[b].Variance + t.Variance));
    Seen_[b] = clear && std::abs(t.Residual) <= agree;
    if (clear && std::abs(t.Residual) > std::numbers::pi / 2.0) ++Overruled_;
  }
  const double span = static_cast<double>(Track_.size() - 1) * Block_;
  const double meanRate = Track_.size() > 1 ? (Track_.back().Phase - Track_.front().Phase) / span
                                            : Track_.front().Rate / Block_;
  Frequency_ = Search_ + meanRate / kTwoPi;
}

std::size_t TLineTrack::BlockOf(double step, double& frac) const noexcept {
  // Block b's centre sits at b * Block_ + (Block_ - 1) / 2.
  const double pos = (step - (Block_ - 1) / 2.0) * PerBlock_;
  const double last = static_cast<double>(Track_.size() - 1);
  const double clamped = std::clamp(std::floor(pos), 0.0, std::max(0.0, last - 1.0));
  frac = pos - clamped;
  return static_cast<std::size_t>(clamped);
}

double TLineTrack::PhaseAt(double step) const noexcept {
  const double turned = kTwoPi * Search_ * step;
  double frac = 0.0;
  const std::size_t b = BlockOf(step, frac);
  if (Track_.size() == 1) return turned + Track_[0].Phase + Track_[0].Rate * frac;
  const TTrackState& a = Track_[b];
  const TTrackState& c = Track_[b + 1];
  double smoothed;
  if (frac < 0.0)
    smoothed = a.Phase + a.Rate * frac;  // before the first centre
  else if (frac > 1.0)
    smoothed = c.Phase + c.Rate * (frac - 1.0);  // after the last
  else
    smoothed = a.Phase + (c.Phase - a.Phase) * frac;
  return turned + smoothed;
}

TLineTrack::TSegment TLineTrack::SegmentAt(double step) const noexcept {
  const double turned = kTwoPi * Search_;
  const auto centre = [&](std::size_t b) { return static_cast<double>(b) * Block_ + (Block_ - 1) / 2.0; };
  const std::size_t last = Track_.size() - 1;
  if (Track_.size() == 1) return {-INFINITY, INFINITY, turned + Track_[0].Rate / Block_};
  if (step >= centre(last)) return {centre(last), INFINITY, turned + Track_[last].Rate / Block_};
  if (step < centre(0)) return {-INFINITY, centre(0), turned + Track_[0].Rate / Block_};
  double frac = 0.0;
  const std::size_t b = BlockOf(step, frac);
  return {centre(b), centre(b + 1), turned + (Track_[b + 1].Phase - Track_[b].Phase) / Block_};
}

TLineTrack::TPiece TLineTrack::PieceAt(std::int64_t step) const noexcept {
  const TSegment segment = SegmentAt(static_cast<double>(step));
  const std::int64_t end = std::isinf(segment.Until) ? std::numeric_limits<std::int64_t>::max()
                                                     : static_cast<std::int64_t>(std::ceil(segment.Until));
  return {segment.Slope, end};
}

}  // namespace coherent
