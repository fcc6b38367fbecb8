// The first pass: what the recording holds, from the whole of it.
//
//   1. level and length: silence, or too little to look at;
//   2. the averaged spectrum at the input rate: the band above the noise
//      floor (or only noise, or one pure tone);
//   3. where in time the signal is: the band's power in blocks, streamed
//      through a short filter at a low rate and never kept;
//   4. on the band at complex baseband (TBasebandCache: made only where
//      the searches read it): the symbol rate from the squared envelope's
//      line, the carrier and the number of phases from the smallest power
//      M in 2, 4, 8 whose signal^M shows a line (with a Doppler sweep
//      taken out where one makes the line stand clearly higher), the
//      pulse, roll-off and Es/N0 from the spectrum's shape;
//   5. the whole baseband for the demodulator made once, around the
//      carrier found, at the rate and width it needs.
// The carrier handed on is Params.CarrierHz, and TBaseband::CenterHz is
// that carrier.

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "coherent/estimate/BandFinder.h"
#include "coherent/estimate/BasebandCache.h"
#include "coherent/estimate/BasebandConverter.h"
#include "coherent/estimate/BasebandPlan.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/EInputError.h"
#include "coherent/estimate/FilteredSeries.h"
#include "coherent/common/LaneDot.h"
#include "coherent/common/PowerSpectrum.h"
#include "coherent/estimate/PulseFilter.h"
#include "coherent/estimate/PulseFit.h"
#include "coherent/common/SignalActivity.h"
#include "coherent/common/ProgressRange.h"
#include "coherent/common/SpectralLine.h"
#include "coherent/estimate/SweepSearch.h"
#include "base/Pi.h"
#include "base/SampleRates.h"

namespace coherent {

namespace {

constexpr double kSilenceRms = 1e-6;           // below 16-bit quantisation at any usual scale
constexpr std::size_t kMinSamples = 256;       // fewer: nothing to analyse
constexpr double kMinSymbols = 100.0;          // a shorter signal is not decoded
constexpr double kBandBinHz = 4.0;             // the input spectrum's bins at most this wide
constexpr std::size_t kBandSegments = 1024;    // input spectrum: segments read at most
constexpr std::size_t kLineSegments = 64;      // line searches: coarse segments read at most
constexpr std::size_t kLineFftSize = 4096;     // line searches: coarse segment length at most
constexpr std::size_t kPulseSegments = 256;    // baseband spectrum: segments read at most
constexpr double kPulseBinsPerSymbolRate = 48.0;  // baseband spectrum resolution for the pulse's shape
constexpr double kHintRateRange = 0.02;        // a given symbol rate is refined within +-2 %
constexpr double kMinCarrierPull = 300.0;      // Hz: a given carrier is nominal, searched at least this far...
constexpr double kCarrierPullShare = 0.15;     // ...and this share of the symbol rate either way
constexpr double kPullMargin = 1.1;            // a little beyond, so offsets right at the limit are found
constexpr double kFreeCarrierShare = 0.25;     // no carrier given: searched +- this share of Rs around the band's centre
constexpr double kActivityStopDb = 30.0;       // the activity's filter: the mirror 30 dB down is 0.1 % of the power
constexpr std::size_t kOutputCostInTaps = 8;    // the converter's work per output beside its taps
constexpr std::size_t kActivityChunk = 1 << 15;  // activity: baseband samples made at once
constexpr double kRectKeepShare = 2.5;         // rectangular pulses: keep +-2.5 Rs (96 % of the energy)
constexpr double kKeepMargin = 1.15;           // kept band over the band seen above the floor
constexpr double kBandFilterRolloff = 0.5;     // of the filter that picks out the band before the rate is known,
constexpr double kBandFilterWidening = 1.15;   // made for a rate this much above the band's half-power width
constexpr double kMaxSweep = 150.0;            // Hz per second: a satellite's Doppler at its steepest, and more
constexpr double kSweptLineMargin = 1.5;       // a swept line's score over a line's least, and over the unswept one's
constexpr double kMaxSweptSeconds = 16.0;      // longer stretches are not searched for a sweep: a transmission
                                               // that long is no burst, and its drift the carrier track follows
constexpr double kSweptBandRate = 0.3;         // a swept band's rate may lie this far below its width
constexpr double kGivenUnverified = 0.5;       // confidence of a given value no line confirmed
// Spectrum sizes: at least this many segments of the series, and at least
// this many bins (fewer make no usable spectrum).
constexpr std::size_t kBandMinSegments = 3, kBandMinFft = 64;
constexpr std::size_t kLineMinSegments = 4, kLineMinFft = 256;
constexpr std::size_t kPulseMinSegments = 4, kPulseMinFft = 64;
// A given carrier: the band is looked for within twice the carrier's pull
// and half a given symbol rate of it. Without a rate the pull is its least.
constexpr double kNearPulls = 2.0;
constexpr double kNearHalfBand = 0.5;
// A real recording's bins below this many bins from 0 Hz hold the window's
// lobe of any offset, not a band.
constexpr double kDcBins = 2.5;
// A given carrier replaces the band's centre when the two lie farther apart
// than the pull plus this share of the band.
constexpr double kCentreSlack = 0.1;
// The kept half-band, as shares of the band's nominal rate, before the rate
// is known; a given rate with no given roll-off keeps the widest pulse's band.
constexpr double kMinKeepShare = 0.75, kMaxKeepShare = 1.3;
constexpr double kWidestRolloff = 1.0;
// No rate given: its line is searched from this share of the band's width
// to this one (the half-power width is about Rs, 0.89 Rs for rectangular
// pulses, and a width measured in noise is off either way).
constexpr double kRateSearchLow = 0.6, kRateSearchHigh = 1.6;
// Lines are searched below this share of the series' rate, clear of its
// Nyquist frequency.
constexpr double kLineNyquistShare = 0.45;
// A line one power down makes the count of phases less sure: its score
// from kLowerScoreFrom over kLowerScoreSpan takes up to kLowerLineDoubt off.
constexpr double kLowerScoreFrom = 3.0, kLowerScoreSpan = 3.5, kLowerLineDoubt = 0.5;
// The signal's share of the active span at least this (no division by 0).
constexpr double kMinPresence = 1e-6;

// Progress: shares of the first pass.
constexpr double kSpectrumDone = 0.08, kBasebandDone = 0.3, kRateDone = 0.45, kPulseDone = 0.5, kCarrierDone = 0.6;

std::string Printf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void CheckInput(const TRecording& r, const THints& h) {
  if (!(r.SampleRate >= MinSampleRate && r.SampleRate <= MaxSampleRate))
    throw EInputError(TInputFault::SampleRate, "sample rate must be 4000 to 192000 Hz");
  const double nyquist = r.SampleRate / 2.0;
  if (h.CarrierHz) {
    const double c = *h.CarrierHz;
    if (r.Complex && !(std::abs(c) < nyquist))
      throw EInputError(TInputFault::CarrierIq, "carrier must lie within +-half the sample rate");
    if (!r.Complex && !(c > 0.0 && c < nyquist))
      throw EInputError(TInputFault::Carrier, "carrier must be above 0 Hz and below half the sample rate");
  }
  if (h.SymbolRate && !(*h.SymbolRate > 0.0 && *h.SymbolRate <= nyquist))
    throw EInputError(TInputFault::SymbolRate, "symbol rate must be above 0 and at most half the sample rate");
  if (h.Phases && *h.Phases != 2 && *h.Phases != 4 && *h.Phases != 8)
    throw EInputError(TInputFault::Phases, "phases must be 2, 4 or 8");
  if (h.Rolloff && !(*h.Rolloff >= 0.0 && *h.Rolloff <= 1.0))
    throw EInputError(TInputFault::Rolloff, "roll-off must be 0 to 1");
}

// What a recording of one value throughout is: silence when that value is
// 0, a constant (DC) level otherwise; none when the samples differ. Exact,
// where the spread in float would leave a constant level a little noise.
std::optional<std::string> ConstantSeen(const TRecording& r) {
  const auto same = [](const auto& v) { return std::all_of(v.begin(), v.end(), [&v](auto x) { return x == v.front(); }); };
  if (r.Complex ? !same(r.Iq) : !same(r.Real)) return std::nullopt;
  const bool zero = r.Complex ? r.Iq.front() == TSample{} : r.Real.front() == 0.0f;
  return zero ? "silence" : "a constant level (DC), no signal";
}

// RMS about the mean; refuses samples that are not finite numbers (a NaN
// or infinity makes the sum of squares one too). Sums in float over short
// blocks, eight lanes wide (even lanes I, odd lanes Q for a complex input),
// each block's added into double: 7 ms for 14.4 million samples where
// summing in double took 28. A block whose squares overflow float is
// summed again in double, where finite floats cannot overflow.
double SpreadOf(const TRecording& r) {
  constexpr std::size_t kBlock = 1024;  // floats summed in float at a time
  const auto* x = r.Complex ? reinterpret_cast<const float*>(r.Iq.data()) : r.Real.data();
  const std::size_t n = r.Complex ? 2 * r.Iq.size() : r.Real.size();
  double sum[2] = {}, sum2[2] = {};  // even, odd positions
  auto addInDouble = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const double v = x[i];
      sum[i % 2] += v;
      sum2[i % 2] += v * v;
    }
  };
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    TQuad s0 = {}, s1 = {}, q0 = {}, q1 = {};
    for (std::size_t k = i; k < i + kBlock; k += 8) {
      TQuad a, b;
      std::memcpy(&a, x + k, sizeof a);
      std::memcpy(&b, x + k + 4, sizeof b);
      s0 += a;
      s1 += b;
      q0 += a * a;
      q1 += b * b;
    }
    const TQuad s = s0 + s1, q = q0 + q1;
    const double blockSquares = (static_cast<double>(q[0]) + q[2]) + (static_cast<double>(q[1]) + q[3]);
    if (!std::isfinite(blockSquares)) {
      addInDouble(i, i + kBlock);
      continue;
    }
    sum[0] += static_cast<double>(s[0]) + s[2];
    sum[1] += static_cast<double>(s[1]) + s[3];
    sum2[0] += static_cast<double>(q[0]) + q[2];
    sum2[1] += static_cast<double>(q[1]) + q[3];
  }
  addInDouble(i, n);
  const double total2 = sum2[0] + sum2[1];
  if (!std::isfinite(total2)) throw EInputError(TInputFault::NotFinite, "recording holds a sample that is not a finite number");
  const double samples = static_cast<double>(r.Size());
  if (r.Complex) {
    const double meanI = sum[0] / samples, meanQ = sum[1] / samples;
    return std::sqrt(std::max(0.0, total2 / samples - meanI * meanI - meanQ * meanQ));
  }
  const double mean = (sum[0] + sum[1]) / samples;
  return std::sqrt(std::max(0.0, total2 / samples - mean * mean));
}

// Spectrum sizes: `wanted` bins, but at least `segments` segments of the series.
std::size_t SpectrumSize(std::size_t wanted, std::size_t length, std::size_t segments, std::size_t smallest) {
  std::size_t size = std::min(PowerOfTwoAbove(wanted), PowerOfTwoBelow(std::max<std::size_t>(1, length / segments)));
  size = std::max(size, smallest);
  return std::min(size, PowerOfTwoBelow(length));
}

// |z|^2 e^{j M arg z}: the M-th power's phase with a magnitude that grows
// only like the signal's power, so noise peaks do not dominate and nothing
// overflows.
TSample PowerPhasor(TSample z, int m) {
  const float mag2 = std::norm(z);
  if (!(mag2 > 0.0f)) return {0.0f, 0.0f};
  TSample u = z / std::sqrt(mag2);
  for (int k = 1; k < m; k *= 2) u *= u;
  return u * mag2;
}

double CarrierPull(double symbolRate) { return kPullMargin * std::max(kMinCarrierPull, kCarrierPullShare * symbolRate); }

// A series for the line searches: the filtered stretch mapped sample by sample.
template <class TMap>
TComplexSource MappedSource(TFilteredSeries& series, TMap map) {
  return [&series, map](std::size_t at, std::span<TSample> out) {
    series.Read(at, out);
    for (TSample& v : out) v = map(v);
  };
}

struct TCarrierFind {
  int Phases = 0;                   // 0: no line
  double OffsetHz = 0.0;            // carrier from the baseband's centre, at the stretch's middle
  double SweepHzPerS = 0.0;         // its rate of change
  double Score = 0.0;               // of the chosen power's line
  double LowerScore = 0.0;          // of the power below it (no line expected there)
};

// The carrier and the number of phases: the smallest M of 2, 4, 8 whose
// M-th power shows a line within the searched offsets (low, high), on the
// baseband filtered with the pulse.
TCarrierFind FindCarrier(TFilteredSeries& series, double rate, double symbolRate, std::optional<int> phases,
                         double low, double high, const TProgressRange& progress) {
  const std::size_t n = series.Size();
  TSpectralLineSearch search;
  search.CombSpacingHz = symbolRate;
  search.FftSize = SpectrumSize(kLineFftSize, n, kLineMinSegments, kLineMinFft);
  search.MaxSegments = kLineSegments;
  TCarrierFind found;
  double lowerScore = 0.0;
  const std::vector<int> powers = phases ? std::vector<int>{*phases} : std::vector<int>{2, 4, 8};
  for (std::size_t j = 0; j < powers.size(); ++j) {
    const int m = powers[j];
    // The line sits at M times the offset; keep it clear of the baseband's Nyquist frequency.
    const double limit = kLineNyquistShare * rate;
    search.LowHz = std::max(m * low, -limit);
    search.HighHz = std::min(m * high, limit);
    if (!(search.HighHz > search.LowHz)) continue;
    const TComplexSource power = MappedSource(series, [m](TSample v) { return PowerPhasor(v, m); });
    TSpectralLine line = FindSpectralLine(power, n, rate, search,
                                          progress.Part(static_cast<double>(j), static_cast<double>(powers.size())));
    // A Doppler sweep smears the line: a sweep found is taken out about the
    // stretch's middle, and kept where it leaves a line that stands clearly
    // higher (the many sweeps tried give noise more chances).
    TSweepSearch sweepSearch;
    sweepSearch.LowHz = search.LowHz;
    sweepSearch.HighHz = search.HighHz;
    sweepSearch.MaxRate = m * kMaxSweep;
    double sweep = static_cast<double>(n) / rate <= kMaxSweptSeconds ? FindSweep(power, n, rate, sweepSearch) : 0.0;
    if (sweep != 0.0) {
      const double middle = static_cast<double>(n) / 2.0;
      const TComplexSource chirped = [&power, sweep, middle, rate](std::size_t at, std::span<TSample> out) {
        power(at, out);
        for (std::size_t i = 0; i < out.size(); ++i) {
          const double t = (static_cast<double>(at + i) - middle) / rate;
          out[i] *= TSample(std::polar(1.0, -0.5 * kTwoPi * sweep * t * t));
        }
      };
      const TSpectralLine swept = FindSpectralLine(chirped, n, rate, search);
      if (swept.Score >= kLineMinScore + kSweptLineMargin && swept.Score >= line.Score + kSweptLineMargin)
        line = swept;
      else
        sweep = 0.0;
    }
    if (line.Found() || phases) {
      found.Phases = line.Found() ? m : 0;
      found.SweepHzPerS = sweep / m;
      found.OffsetHz = line.FrequencyHz / m;
      found.Score = line.Score;
      found.LowerScore = lowerScore;
      if (line.Found()) return found;
    }
    lowerScore = line.Score;
  }
  return found;
}

// Where the signal is, in blocks of the estimation baseband. Their power is
// measured on a baseband of its own, made piece by piece and dropped once
// summed (the estimation baseband is never made whole), with a short
// filter: the band's half-width extentHz without margin, a wide transition
// and 30 dB (a power needs no more), at the estimation rate or the
// demodulator's lower one, whichever costs fewer multiplications.
TActivity StreamActivity(const TRecording& r, double centre, double width, double extentHz, double floorDensity,
                         const TBasebandCache& z, std::size_t estimationDecimation, const TProgressRange& progress) {
  const TBasebandConverter dense(r.SampleRate, r.Complex, PlanBaseband(r.SampleRate, r.Complex, centre, width, extentHz),
                                 kActivityStopDb);
  const TBasebandConverter sparse(
      r.SampleRate, r.Complex,
      PlanBaseband(r.SampleRate, r.Complex, centre, width, extentHz, TBasebandUse::Demodulation), kActivityStopDb);
  auto cost = [](const TBasebandConverter& c) {  // per input sample, in taps (an output costs as much as 8)
    return static_cast<double>(c.LowPass().size() + kOutputCostInTaps) / static_cast<double>(c.Plan().Decimation);
  };
  const TBasebandConverter& converter = cost(dense) <= cost(sparse) ? dense : sparse;
  const TBasebandPlan& plan = converter.Plan();
  const std::size_t size = converter.OutputCount(r.Size());
  // The blocks' grid in input samples: estimation block b covers inputs
  // [b B De, (b + 1) B De), and this baseband's sample k lies at input k Da.
  const std::size_t block = ActivityBlock(z.Rate(), width);
  TBlockPowers powers(z.Size() * estimationDecimation, block * estimationDecimation, plan.Decimation);
  std::vector<float> chunk(kActivityChunk);
  TBasebandConverter::TWorkspace workspace = converter.MakeWorkspace();
  for (std::size_t at = 0; at < size; at += chunk.size()) {
    progress.Report(static_cast<double>(at), static_cast<double>(size));
    const std::span<float> part(chunk.data(), std::min(chunk.size(), size - at));
    converter.PowerRange(r, at, part, workspace);
    powers.AddPowers(part);
  }
  return ActivityOfBlocks(powers.Means(), block, z.Size(), z.Rate(), floorDensity * converter.NoiseBandwidthHz());
}

// What the hints give, the rest at its defaults.
TEstimate FromHints(const THints& hints) {
  TEstimate e;
  e.Params.CarrierHz = hints.CarrierHz.value_or(e.Params.CarrierHz);
  e.Params.SymbolRate = hints.SymbolRate.value_or(e.Params.SymbolRate);
  e.Params.Phases = hints.Phases.value_or(e.Params.Phases);
  e.Params.Pulse = hints.Pulse.value_or(e.Params.Pulse);
  e.Params.Rolloff = hints.Rolloff.value_or(e.Params.Rolloff);
  return e;
}

// The band, from the input's spectrum.
TBand FindSignalBand(const TRecording& recording, const THints& hints) {
  const double fs = recording.SampleRate;
  const std::size_t n = recording.Size();
  const std::size_t size = SpectrumSize(static_cast<std::size_t>(fs / kBandBinHz), n, kBandMinSegments, kBandMinFft);
  const TPowerSpectrum spectrum = recording.Complex ? ComplexPowerSpectrum(recording.Iq, fs, size, kBandSegments)
                                                    : RealPowerSpectrum(recording.Real, fs, size, kBandSegments);
  const double nearRange =
      hints.CarrierHz ? kNearPulls * CarrierPull(hints.SymbolRate.value_or(0.0)) +
                            kNearHalfBand * hints.SymbolRate.value_or(0.0)
                      : 0.0;
  return FindBand(spectrum, hints.CarrierHz, nearRange, recording.Complex ? -fs : kDcBins * spectrum.BinHz);
}

// The band brought to baseband: its centre and the half-width kept.
struct TBasebandBand {
  double Centre = 0.0;              // Hz of the input at 0 Hz
  double Width = 0.0;               // nominal symbol rate: given, or the band's width
  double Keep = 0.0;                // half-width kept, Hz
};
TBasebandBand BandToKeep(const TBand& band, const THints& hints) {
  TBasebandBand b;
  b.Width = hints.SymbolRate.value_or(band.WidthHz);
  b.Centre = band.CenterHz;
  if (hints.CarrierHz && std::abs(band.CenterHz - *hints.CarrierHz) > CarrierPull(b.Width) + kCentreSlack * b.Width)
    b.Centre = *hints.CarrierHz;
  b.Keep = std::clamp(kKeepMargin * std::max(b.Centre - band.LowHz, band.HighHz - b.Centre), kMinKeepShare * b.Width,
                      kMaxKeepShare * b.Width);
  if (hints.SymbolRate) b.Keep = kKeepMargin * (1.0 + hints.Rolloff.value_or(kWidestRolloff)) / 2.0 * *hints.SymbolRate;
  if (hints.Pulse == TPulse::Rect) b.Keep = kRectKeepShare * b.Width;
  return b;
}

// Symbol rate: the line of the squared envelope, on the baseband filtered
// to about the band (the pulse is not known yet): many times stronger
// there than in the raw baseband's envelope. A Doppler sweep widens the
// band beyond the rate's, so with no rate given and no line found, the
// line is looked for below the band's width too.
TSpectralLine FindRateLine(TBasebandCache& z, const TActivity& activity, std::size_t active, double width,
                           const THints& hints, const TProgressRange& progress) {
  const double fb = z.Rate();
  TSpectralLineSearch rateSearch;
  rateSearch.LowHz = hints.SymbolRate ? *hints.SymbolRate * (1.0 - kHintRateRange) : kRateSearchLow * width;
  rateSearch.HighHz = std::min(hints.SymbolRate ? *hints.SymbolRate * (1.0 + kHintRateRange) : kRateSearchHigh * width,
                               kLineNyquistShare * fb);
  rateSearch.FftSize = SpectrumSize(kLineFftSize, active, kLineMinSegments, kLineMinFft);
  rateSearch.MaxSegments = kLineSegments;
  rateSearch.OverNeighbourhood = true;  // the envelope's continuum falls steeply from 0 Hz
  const TPulseFilter bandFilter(TPulse::RootRaisedCosine, kBandFilterRolloff, fb / (kBandFilterWidening * width));
  TFilteredSeries banded(z, activity.First, active, bandFilter);
  const TComplexSource envelope = MappedSource(banded, [](TSample v) { return TSample(std::norm(v), 0.0f); });
  const TSpectralLine line = FindSpectralLine(envelope, active, fb, rateSearch, progress);
  if (line.Found() || hints.SymbolRate) return line;
  TSpectralLineSearch lower = rateSearch;
  lower.LowHz = kSweptBandRate * width;
  lower.HighHz = rateSearch.LowHz;
  const TSpectralLine below = FindSpectralLine(envelope, active, fb, lower, progress);
  return below.Found() ? below : line;
}

// Carrier and phases into e, from what FindCarrier found (or the hints);
// a sweep about middleS, the searched stretch's middle in seconds.
void TakeCarrier(const TCarrierFind& carrier, double centre, double middleS, const THints& hints, TEstimate& e) {
  if (carrier.Phases != 0) {
    e.Params.CarrierHz = centre + carrier.OffsetHz;
    e.Params.SweepHzPerS = carrier.SweepHzPerS;
    e.Params.SweepCentreS = middleS;
    e.CarrierConfidence = LineConfidence(carrier.Score);
    e.Params.Phases = carrier.Phases;
    e.PhasesConfidence =
        e.CarrierConfidence *
        (1.0 - kLowerLineDoubt * std::clamp((carrier.LowerScore - kLowerScoreFrom) / kLowerScoreSpan, 0.0, 1.0));
  } else {
    e.Params.CarrierHz = hints.CarrierHz.value_or(centre);
    e.CarrierConfidence = hints.CarrierHz ? kGivenUnverified : 0.0;
  }
  if (hints.Phases) e.PhasesConfidence = 1.0;
}

// Steps 1 to 4: the estimate alone. Every stretch of baseband the searches
// made is gone when this returns, before the demodulator's baseband is made.
TEstimate Analyse(const TRecording& recording, const THints& hints, const TProgressRange& progress) {
  TEstimate e = FromHints(hints);
  progress.Start();

  const double fs = recording.SampleRate;
  const std::size_t n = recording.Size();
  // Length first: a single sample has no spread either, but it is no silence.
  if (n < kMinSamples) {
    e.Seen = n == 0 ? "an empty recording"
                    : Printf("a recording too short to analyse (%zu sample%s)", n, n == 1 ? "" : "s");
    return e;
  }
  if (const auto constant = ConstantSeen(recording)) {
    e.Seen = *constant;
    return e;
  }
  if (SpreadOf(recording) <= kSilenceRms) {
    e.Seen = "silence";
    return e;
  }

  // 1. The band.
  const TBand band = FindSignalBand(recording, hints);
  progress.At(kSpectrumDone);
  if (band.Kind == TBand::TKind::Nothing) {
    e.Seen = "noise only (no band stands above the noise floor)";
    return e;
  }
  e.BandLowHz = band.LowHz;
  e.BandHighHz = band.HighHz;
  if (band.Kind == TBand::TKind::Tone) {
    e.Seen = Printf("a pure tone at %.1f Hz, no modulation", *band.ToneHz);
    return e;
  }

  // The band at baseband, and where the signal is; the searches below look only there.
  const TBasebandBand kept = BandToKeep(band, hints);
  const double width = kept.Width, centre = kept.Centre;
  const TBasebandPlan plan = PlanBaseband(fs, recording.Complex, centre, width, kept.Keep);
  const TBasebandConverter converter(fs, recording.Complex, plan);
  TBasebandCache z(recording, converter);
  const double fb = z.Rate();
  const double floorDensity = band.FloorDensity / (recording.Complex ? 1.0 : 2.0);  // one-sided real spectrum
  const TActivity activity = StreamActivity(recording, centre, width, kept.Keep / kKeepMargin, floorDensity, z,
                                            plan.Decimation, progress.Between(kSpectrumDone, kBasebandDone));
  const std::size_t active = activity.End > activity.First ? activity.End - activity.First : 0;
  if (active < kMinSamples) {
    e.Seen = Printf("a signal too short: about %.0f symbols", activity.ActiveSeconds * width);
    return e;
  }

  // 2. The symbol rate.
  const TSpectralLine rateLine =
      FindRateLine(z, activity, active, width, hints, progress.Between(kBasebandDone, kRateDone));
  double symbolRate = width;
  if (rateLine.Found()) {
    symbolRate = rateLine.FrequencyHz;
    e.RateConfidence = LineConfidence(rateLine.Score);
  }
  if (hints.SymbolRate) e.RateConfidence = std::max(e.RateConfidence, kGivenUnverified);
  e.Params.SymbolRate = symbolRate;
  const double symbols = activity.ActiveSeconds * symbolRate;
  if (symbols < kMinSymbols) {
    e.Seen = Printf("a signal too short: about %.0f symbols", symbols);
    return e;
  }
  if (!rateLine.Found() && !hints.SymbolRate) {
    e.Seen = Printf("no symbol-rate line (a band at %.1f Hz, about %.0f Hz wide)", band.CenterHz, band.WidthHz);
    return e;
  }

  // 3. Pulse and roll-off, from the active part's spectrum (the carrier
  // taken at the band's centre for now).
  const std::size_t pulseSize = SpectrumSize(static_cast<std::size_t>(kPulseBinsPerSymbolRate * fb / symbolRate),
                                             active, kPulseMinSegments, kPulseMinFft);
  const TPowerSpectrum zSpectrum = ComplexPowerSpectrum(z.SourceFrom(activity.First), active, fb, pulseSize, kPulseSegments);
  const TFilterGains gains = FilterGains(zSpectrum, converter.LowPass(), fs, fb);
  const TPulseFit shape = FitPulse(zSpectrum, gains, 0.0, symbolRate, hints.Pulse, hints.Rolloff);
  e.Params.Pulse = shape.Pulse;
  e.Params.Rolloff = shape.Pulse == TPulse::Rect ? hints.Rolloff.value_or(e.Params.Rolloff) : shape.Rolloff;
  e.PulseConfidence = shape.Confidence;
  progress.At(kPulseDone);

  // 4. Carrier and phases, on the baseband filtered with that pulse.
  double low = -kFreeCarrierShare * symbolRate, high = kFreeCarrierShare * symbolRate;
  if (hints.CarrierHz) {
    low = *hints.CarrierHz - CarrierPull(symbolRate) - centre;
    high = *hints.CarrierHz + CarrierPull(symbolRate) - centre;
  }
  const TPulseFilter pulseFilter(shape.Pulse, shape.Pulse == TPulse::Rect ? 0.0 : shape.Rolloff, fb / symbolRate);
  TCarrierFind carrier;
  {
    TFilteredSeries matched(z, activity.First, active, pulseFilter);
    carrier = FindCarrier(matched, fb, symbolRate, hints.Phases, low, high, progress.Between(kPulseDone, kCarrierDone));
  }
  if (carrier.Phases == 0 && !hints.Phases) {
    e.Seen = Printf("no PSK line (a band at %.1f Hz, about %.0f Hz wide)", band.CenterHz, band.WidthHz);
    return e;
  }
  TakeCarrier(carrier, centre, (static_cast<double>(activity.First) + static_cast<double>(active) / 2.0) / fb, hints, e);
  progress.At(kCarrierDone);

  // Es/N0 from the same spectrum with the signal at its carrier; the
  // spectrum's segments spread over the active span, gaps included.
  const TPulseFit fit = FitPulse(zSpectrum, gains, e.Params.CarrierHz - centre, symbolRate, e.Params.Pulse,
                                 e.Params.Pulse == TPulse::Rect ? std::optional<double>() : e.Params.Rolloff);
  const double presence = activity.ActiveSeconds * fb / static_cast<double>(active);
  if (fit.FloorDensity > 0.0 && fit.SignalDensity > 0.0)
    e.EsN0dB = 10.0 * std::log10(fit.SignalDensity / fit.FloorDensity / std::clamp(presence, kMinPresence, 1.0));

  e.Found = true;
  e.Confidence = std::min({e.CarrierConfidence, e.RateConfidence, e.PhasesConfidence, e.PulseConfidence});
  return e;
}

}  // namespace

TEstimate EstimateSignal(const TRecording& recording, const THints& hints, TBaseband* baseband,
                         const TProgress& progress) {
  CheckInput(recording, hints);
  const TProgressRange run(progress, 0.0, 1.0);
  const TEstimate e = Analyse(recording, hints, run);
#ifdef __GLIBC__
  // The searches' stretches were many blocks of tens of kilobytes, which
  // the C library keeps for reuse after a large allocation was freed (as
  // a previous run's baseband): hand them back before the baseband below
  // takes its tens of megabytes.
  malloc_trim(0);
#endif
  if (e.Found && baseband) {
    // The demodulator's baseband, made once, around the carrier: the
    // signal's band with a margin, at the demodulator's lower rate (less
    // to store and to filter). Rectangular pulses keep their side lobes
    // (their matched filter wants them) and the denser estimation rate:
    // the box's edges fall between samples, which costs less there.
    const double fs = recording.SampleRate, rs = e.Params.SymbolRate;
    const bool rect = e.Params.Pulse == TPulse::Rect;
    // A swept carrier moves by up to this much over the recording either way.
    const double reach = std::abs(e.Params.SweepHzPerS) * static_cast<double>(recording.Size()) / fs / 2.0;
    const double keep = (rect ? kRectKeepShare * rs : kKeepMargin * (1.0 + e.Params.Rolloff) / 2.0 * rs) + reach;
    const TBasebandPlan plan = PlanBaseband(fs, recording.Complex, e.Params.CarrierHz, rs, keep,
                                            rect ? TBasebandUse::Estimation : TBasebandUse::Demodulation);
    *baseband = TBasebandConverter(fs, recording.Complex, plan).Convert(recording, run.Between(kCarrierDone, 1.0));
  }
  run.Finish();
  return e;
}

}  // namespace coherent

