#include "coherent/estimate/BandFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coherent {

namespace {

constexpr std::size_t kSmooth = 5;        // bins averaged for the band's outline
constexpr std::size_t kToneHalfWidth = 3;  // a Hann-windowed tone's main lobe is +-2 bins
constexpr double kToneFraction = 0.8;     // of the band's excess within the tone's lobe
constexpr double kMinSpikeRatio = 10.0;   // a tone stands this far above the bins 4..16 away
constexpr std::size_t kSpikeNeighbourhood = 16;  // bins
constexpr int kMaxTones = 4;              // set aside at most
constexpr double kSkirtLevel = 0.02;       // of what a bin holds: a tone's leak below this is left
constexpr std::size_t kMaxSkirt = 256;     // bins
constexpr double kAdjacentBinFactor = 1.5;  // Hann makes neighbouring bins correlated: variance of a sum grows

struct TWork {
  const TPowerSpectrum& S;
  std::vector<double> Raw;     // density, tones already set aside replaced by the floor
  std::vector<double> Smooth;  // kSmooth-bin moving average of Raw
  std::size_t First = 0, Last = 0;  // searched bins [First, Last)
  double RelativeSpread = 0.0;      // standard deviation of a smoothed bin / its mean
  double SegmentsEffective = 1.0;   // independent segments averaged
};

void SmoothBins(TWork& w) {
  const std::size_t n = w.Raw.size();
  w.Smooth.assign(n, 0.0);
  const std::size_t h = kSmooth / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t a = k >= h ? k - h : 0;
    const std::size_t b = std::min(n, k + h + 1);
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += w.Raw[i];
    w.Smooth[k] = sum / static_cast<double>(b - a);
  }
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The contiguous run of bins around `peak` above `level`, bridging dips of
// up to kSmooth bins.
void GrowRegion(const TWork& w, std::size_t peak, double level, std::size_t& low, std::size_t& high) {
  low = peak;
  for (std::size_t k = peak, gap = 0; k > w.First;) {
    --k;
    if (w.Smooth[k] > level) {
      low = k;
      gap = 0;
    } else if (++gap > kSmooth) {
      break;
    }
  }
  high = peak;
  for (std::size_t k = peak + 1, gap = 0; k < w.Last; ++k) {
    if (w.Smooth[k] > level) {
      high = k;
      gap = 0;
    } else if (++gap > kSmooth) {
      break;
    }
  }
}

// Median of the smoothed bins outside [low, high] widened by a guard.
std::optional<double> FloorOutside(const TWork& w, std::size_t low, std::size_t high) {
  const std::size_t guard = std::max<std::size_t>(kSmooth, (high - low) / 4);
  std::vector<double> outside;
  for (std::size_t k = w.First; k < w.Last; ++k)
    if (k + guard < low || k > high + guard) outside.push_back(w.Smooth[k]);
  if (outside.size() < 16) return std::nullopt;
  return Quantile(std::move(outside), 0.5);
}

// Frequency of a Hann-windowed tone from its peak bin and the two beside it
// (amplitude ratio interpolation; exact for one noiseless tone).
double ToneFrequency(const TWork& w, std::size_t k) {
  if (k == 0 || k + 1 >= w.Raw.size()) return w.S.FrequencyOf(static_cast<double>(k));
  const double a = std::sqrt(w.Raw[k - 1]), b = std::sqrt(w.Raw[k]), c = std::sqrt(w.Raw[k + 1]);
  const double delta = 2.0 * (c - a) / (a + 2.0 * b + c);
  return w.S.FrequencyOf(static_cast<double>(k) + std::clamp(delta, -1.0, 1.0));
}

// Replaces a tone and the skirt its window leaks (Hann's side lobes start
// 31.5 dB down at 2.5 bins and fall 18 dB per octave) by a straight line
// between the bins beyond the skirt: the floor for a lone tone, the band's
// level for a tone inside a band. The skirt ends where the leak falls well
// below what the spectrum holds there anyway.
void SetToneAside(TWork& w, std::size_t peak, double floor) {
  const std::size_t n = w.Raw.size();
  std::size_t reach = kToneHalfWidth + 1;
  for (; reach < kMaxSkirt; ++reach) {
    const double leak = w.Raw[peak] * std::pow(10.0, -3.15) * std::pow(2.5 / static_cast<double>(reach), 6.0);
    const double left = reach <= peak ? w.Raw[peak - reach] : floor;
    const double right = peak + reach < n ? w.Raw[peak + reach] : floor;
    if (leak < kSkirtLevel * std::max(floor, std::min(left, right))) break;
  }
  const std::size_t low = peak > reach ? peak - reach : 0;
  const std::size_t high = std::min(n - 1, peak + reach);
  const double a = w.Raw[low], b = w.Raw[high];
  for (std::size_t k = low + 1; k < high; ++k)
    w.Raw[k] = a + (b - a) * static_cast<double>(k - low) / static_cast<double>(high - low);
}

}  // namespace

TBand FindBand(const TPowerSpectrum& spectrum, std::optional<double> nearHz, double nearRangeHz, double ignoreBelowHz) {
  TBand band;
  TWork w{spectrum, spectrum.Density, {}, 0, spectrum.Density.size(), 0.0, 1.0};
  if (w.Raw.size() < 4 * kSmooth) return band;
  if (ignoreBelowHz > spectrum.FirstHz) w.First = std::min(w.Last - 1, spectrum.BinOf(ignoreBelowHz) + 1);
  w.SegmentsEffective = static_cast<double>(spectrum.Segments) / kOverlapCorrelation;
  w.RelativeSpread = std::sqrt(kAdjacentBinFactor / (w.SegmentsEffective * static_cast<double>(kSmooth)));
  SmoothBins(w);

  std::vector<double> searched(w.Smooth.begin() + static_cast<std::ptrdiff_t>(w.First),
                               w.Smooth.begin() + static_cast<std::ptrdiff_t>(w.Last));
  double floor = Quantile(searched, 0.1) / std::max(0.3, 1.0 - 1.28 * w.RelativeSpread);
  band.FloorDensity = floor;
  if (!(floor > 0.0)) return band;

  // Narrow spikes far above their neighbourhood are tones, even inside a
  // band (a pilot, a carrier leak): set aside before the band is outlined.
  const double spikeRatio = std::max(kMinSpikeRatio, 1.0 + 15.0 / std::sqrt(w.SegmentsEffective));
  for (int tone = 0; tone < kMaxTones; ++tone) {
    const auto top = std::max_element(w.Raw.begin() + static_cast<std::ptrdiff_t>(w.First),
                                      w.Raw.begin() + static_cast<std::ptrdiff_t>(w.Last));
    const auto k = static_cast<std::size_t>(top - w.Raw.begin());
    std::vector<double> around;
    for (std::size_t d = kToneHalfWidth + 1; d <= kSpikeNeighbourhood; ++d) {
      if (k >= w.First + d) around.push_back(w.Raw[k - d]);
      if (k + d < w.Last) around.push_back(w.Raw[k + d]);
    }
    // Narrow: three bins off, past the window's main lobe, it has fallen 10 dB.
    const double shoulder = std::max(k >= kToneHalfWidth ? w.Raw[k - kToneHalfWidth] : 0.0,
                                     k + kToneHalfWidth < w.Raw.size() ? w.Raw[k + kToneHalfWidth] : 0.0);
    if (around.empty() || !(w.Raw[k] > spikeRatio * Quantile(std::move(around), 0.5)) ||
        !(w.Raw[k] > kMinSpikeRatio * shoulder))
      break;
    if (!band.ToneHz) band.ToneHz = ToneFrequency(w, k);
    SetToneAside(w, k, floor);
  }
  SmoothBins(w);

  std::size_t peakFirst = w.First, peakLast = w.Last;
  if (nearHz) {
    peakFirst = std::max(w.First, spectrum.BinOf(*nearHz - nearRangeHz));
    peakLast = std::min(w.Last, spectrum.BinOf(*nearHz + nearRangeHz) + 1);
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    const auto top = std::max_element(w.Smooth.begin() + static_cast<std::ptrdiff_t>(peakFirst),
                                      w.Smooth.begin() + static_cast<std::ptrdiff_t>(peakLast));
    const auto peak = static_cast<std::size_t>(top - w.Smooth.begin());
    const double threshold = std::max(4.0 * w.RelativeSpread, 0.05);
    std::size_t low = peak, high = peak;
    for (int pass = 0; pass < 2; ++pass) {  // the band, then the floor without it, then the band again
      GrowRegion(w, peak, floor * (1.0 + threshold), low, high);
      if (pass == 0)
        if (const auto outside = FloorOutside(w, low, high)) floor = *outside;
    }
    band.FloorDensity = floor;

    double excess = 0.0;
    std::size_t rawPeak = low;
    for (std::size_t k = low; k <= high; ++k) {
      excess += w.Raw[k] - floor;
      if (w.Raw[k] > w.Raw[rawPeak]) rawPeak = k;
    }
    const double bins = static_cast<double>(high - low + 1);
    band.Significance = excess / (floor * std::sqrt(kAdjacentBinFactor * bins / w.SegmentsEffective));
    band.ExcessPower = excess * spectrum.BinHz;
    if (band.Significance < kBandMinSignificance) {
      band.Kind = band.ToneHz ? TBand::TKind::Tone : TBand::TKind::Nothing;
      return band;
    }

    double tone = 0.0;
    const std::size_t toneLow = rawPeak > kToneHalfWidth ? rawPeak - kToneHalfWidth : 0;
    const std::size_t toneHigh = std::min(w.Raw.size() - 1, rawPeak + kToneHalfWidth);
    for (std::size_t k = toneLow; k <= toneHigh; ++k) tone += w.Raw[k] - floor;
    if (tone >= kToneFraction * excess) {
      // A tone: remember the first (strongest) one, set it aside, look again.
      if (!band.ToneHz) band.ToneHz = ToneFrequency(w, rawPeak);
      SetToneAside(w, rawPeak, floor);
      SmoothBins(w);
      band.Kind = TBand::TKind::Tone;
      continue;
    }

    // Half-power edges, interpolated between bins, of the excess smoothed
    // over a sixteenth of the band: the noise's peaks would otherwise set
    // the reference level high and the edges too close.
    const std::size_t reach = std::max<std::size_t>(kSmooth / 2, (high - low) / 32);
    std::vector<double> outline(high - low + 1);
    for (std::size_t k = low; k <= high; ++k) {
      const std::size_t a = k >= low + reach ? k - reach : low, b = std::min(high, k + reach);
      double sum = 0.0;
      for (std::size_t i = a; i <= b; ++i) sum += w.Raw[i] - floor;
      outline[k - low] = sum / static_cast<double>(b - a + 1);
    }
    const double ref = *std::max_element(outline.begin(), outline.end());
    const double half = ref / 2.0;
    const std::size_t crest = low + static_cast<std::size_t>(std::max_element(outline.begin(), outline.end()) - outline.begin());
    auto crossing = [&](std::size_t outer, std::size_t inner) {
      // first bin from `outer` towards `inner` whose excess reaches half
      const int step = inner >= outer ? 1 : -1;
      std::size_t k = outer;
      while (k != inner && outline[k - low] < half) k = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) + step);
      if (k == outer) return static_cast<double>(k);
      const std::size_t prev = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) - step);
      const double a = outline[prev - low], b = outline[k - low];
      const double t = b > a ? (half - a) / (b - a) : 0.0;
      return static_cast<double>(prev) + static_cast<double>(step) * t;
    };
    const double lowEdge = crossing(low, crest), highEdge = crossing(high, crest);
    band.Kind = TBand::TKind::Band;
    band.CenterHz = spectrum.FrequencyOf((lowEdge + highEdge) / 2.0);
    band.WidthHz = (highEdge - lowEdge) * spectrum.BinHz;
    band.LowHz = spectrum.FrequencyOf(static_cast<double>(low));
    band.HighHz = spectrum.FrequencyOf(static_cast<double>(high));
    return band;
  }
  return band;
}

}  // namespace coherent
