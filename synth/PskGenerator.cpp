/*
 * Collects a whole recording in memory from a block-by-block source. Drain is the shared loop: it
 * converts each sample as it stores it, while the digits gather in the result's string.
 * GeneratePsk runs it with 16-bit rounding; both GeneratePskWave overloads go through WaveOf,
 * which then asks the source for symbol centres and noise level.
 */
#include "PskGenerator.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "TChannelSource.h"
#include "TPskSource.h"

namespace {

constexpr std::size_t BlockSamples = 4096;  // samples made per call of the source

template <typename TSource, typename T, typename Convert>
void Drain(TSource& source, std::vector<T>& samples, std::string& digits, Convert convert) {
  using TBlock = std::conditional_t<std::is_same_v<T, std::complex<float>>, std::complex<double>, double>;
  // The block's type selects the overload of Next: complex double for complex float samples, plain
  // double for the rest.
  std::vector<TBlock> block(BlockSamples);
  samples.reserve(static_cast<std::size_t>(source.TotalSamples()));
  while (const std::size_t n = source.Next(block, digits))
    for (std::size_t i = 0; i < n; ++i) samples.push_back(convert(block[i]));
}

template <typename TSource>
TPskWave WaveOf(TSource& source, bool iq) {
  TPskWave out;
  if (iq)
    Drain(source, out.Complex, out.Digits, [](std::complex<double> z) { return std::complex<float>(z); });
  else
    Drain(source, out.Real, out.Digits, [](double v) { return static_cast<float>(v); });
  // Sized from the digits, one per symbol, so this has to follow Drain.
  out.SymbolCentres.reserve(out.Digits.size());
  for (std::int64_t k = 0; k < source.SymbolCount(); ++k) out.SymbolCentres.push_back(source.SymbolCentre(k));
  out.NoiseSigma = source.NoiseSigma();
  return out;
}

}  // namespace

TPskSignal GeneratePsk(const TPskSettings& s) {
  if (s.Iq) throw std::invalid_argument("a 16-bit recording is real; complex output needs GeneratePskWave");
  TPskSource source(s);
  TPskSignal out;
  Drain(source, out.Samples, out.Digits, RoundToPcm16);
  return out;
}

TPskWave GeneratePskWave(const TPskSettings& s) {
  TPskSource source(s);
  return WaveOf(source, s.Iq);
}

TPskWave GeneratePskWave(const TPskSettings& s, const TChannelSettings& channel) {
  TChannelSource source(s, channel);
  return WaveOf(source, s.Iq);
}
