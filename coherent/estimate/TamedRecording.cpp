#include "coherent/estimate/TamedRecording.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coherent {

namespace {

constexpr std::size_t kLevelSamples = 65536;  // magnitudes the level is read from, at most
constexpr double kLevelQuantile = 0.999;
constexpr std::size_t kNearest = 3, kFarthest = 16;  // the neighbours an outlier stands above
constexpr int kScaleOctaves = 20;                    // levels within 2^+-20 keep their scale

// Squared magnitudes: no square root in the pass over every sample.
float Power(float x) { return x * x; }
float Power(TSample z) { return std::norm(z); }
// In double: finite even for 3.4e38.
double Magnitude(float x) { return std::abs(static_cast<double>(x)); }
double Magnitude(TSample z) { return std::hypot(static_cast<double>(z.real()), static_cast<double>(z.imag())); }

template <class T>
double LevelOf(const std::vector<T>& x) {
  const std::size_t step = std::max<std::size_t>(1, x.size() / kLevelSamples);
  std::vector<double> m;
  m.reserve(x.size() / step + 1);
  for (std::size_t i = 0; i < x.size(); i += step) m.push_back(Magnitude(x[i]));
  if (m.empty()) return 0.0;
  const auto k = static_cast<std::size_t>(kLevelQuantile * static_cast<double>(m.size() - 1));
  std::nth_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(k), m.end());
  return m[k];
}

// Does sample i stand kOutlierRatio above every neighbour 3 to 16 away?
template <class T>
bool Isolated(const std::vector<T>& x, std::size_t i) {
  double around = 0.0;
  for (std::size_t d = kNearest; d <= kFarthest; ++d) {
    if (i >= d) around = std::max(around, Magnitude(x[i - d]));
    if (i + d < x.size()) around = std::max(around, Magnitude(x[i + d]));
  }
  return Magnitude(x[i]) > kOutlierRatio * around;
}

// Tames x in place when it needs it; false when it does not (x untouched).
template <class T>
bool Tame(std::vector<T>& x, const std::vector<T>& original) {
  double level = LevelOf(original);
  // Samples worth a closer look: above both thresholds' smaller one (a
  // level of 0 leaves every non-zero sample to look at).
  const double look = kOutlierRatio * level;
  const float lookPower = static_cast<float>(std::min(look * look, 3.0e38));
  std::vector<std::size_t> outliers, loud;
  for (std::size_t i = 0; i < original.size(); ++i) {
    // Not a finite number: left for the receiver to refuse.
    if (!(Power(original[i]) > lookPower) || !std::isfinite(Magnitude(original[i]))) continue;
    if (Isolated(original, i))
      outliers.push_back(i);
    else if (Magnitude(original[i]) > kClipRatio * level)
      loud.push_back(i);
  }
  if (!(level > 0.0)) {  // a signal in under 0.1 % of the file: its own level
    for (std::size_t i = 0; i < original.size(); ++i)
      if (!std::binary_search(outliers.begin(), outliers.end(), i)) level = std::max(level, Magnitude(original[i]));
    loud.clear();
  }
  const int octaves = level > 0.0 ? std::ilogb(level) : 0;
  const bool rescale = std::abs(octaves) > kScaleOctaves;
  if (outliers.empty() && loud.empty() && !rescale) return false;
  x = original;
  for (std::size_t i : outliers) x[i] = T{};
  const double limit = kClipRatio * level;
  for (std::size_t i : loud) x[i] = x[i] * static_cast<float>(limit / Magnitude(x[i]));
  if (rescale) {
    const float scale = std::ldexp(1.0f, -octaves);
    for (T& v : x) v *= scale;
  }
  return true;
}

}  // namespace

std::optional<TRecording> TamedRecording(const TRecording& recording) {
  TRecording tamed;
  tamed.SampleRate = recording.SampleRate;
  tamed.Complex = recording.Complex;
  const bool changed = recording.Complex ? Tame(tamed.Iq, recording.Iq) : Tame(tamed.Real, recording.Real);
  if (!changed) return std::nullopt;
  return tamed;
}

}  // namespace coherent
