/*
 * Replays the classic receiver's front end around a sample of the run's strobes and gathers the
 * envelope as traces of 2 * kEyeSteps + 1 readings. The filters, gain control and carrier are
 * built anew for each stretch, so no state passes from one trace to the next. The traces lie end
 * to end in eye.Values, and a last pass scales them all together, since the sum at the strobes is
 * known only then.
 */
#include "ClockView.h"

#include <algorithm>
#include <cmath>

#include "dsp/ReceiverDesign.h"
#include "dsp/TAru.h"
#include "dsp/TFIRFilter.h"
#include "dsp/TGenSinCosUpr.h"
#include "dsp/TIirLPF.h"

TEyeSeen ClockView(const TSamplesView& samples, const TClassicSettings& settings,
                   const std::vector<std::int32_t>& strobes) {
  using namespace ReceiverDesign;
  TEyeSeen eye;
  eye.Kind = TEyeSeen::TKind::ClockView;
  eye.StepsPerSymbol = kEyeSteps;
  const double fs = samples.SampleRate;
  const double perSymbol = fs / settings.SymbolRate;
  const auto n = static_cast<std::int64_t>(samples.Size());
  // The negated comparison also turns away a NaN; the eye then goes back without values.
  if (strobes.empty() || !(perSymbol >= 1.0)) return eye;
  const std::size_t traces = std::min(kEyeTracesAtMost, strobes.size());
  const auto settle = static_cast<std::int64_t>(std::ceil(kSettleSymbols * perSymbol));
  const auto reach = static_cast<std::int64_t>(std::ceil(perSymbol)) + 1;
  std::vector<double> envelope;
  std::vector<float> one(1);
  double sumAtStrobes = 0.0;
  for (std::size_t j = 0; j < traces; ++j) {
    // With 1000 strobes and 400 traces, j = 0, 1, 2, 3 takes strobes 0, 2, 5, 7, and the last
    // trace takes strobe 997.
    const std::int64_t strobe = strobes[j * strobes.size() / traces];
    const std::int64_t from = std::max<std::int64_t>(0, strobe - settle), to = std::min(n, strobe + reach + 1);
    if (strobe - reach < from || strobe + reach >= to) continue;  // too near an end to show two symbols
    TFIRFilter bandPass(BandPassKind, (settings.CarrierHz - settings.BandHz / 2) / fs,
                        (settings.CarrierHz + settings.BandHz / 2) / fs, BandPassTransitionPercent, BandPassTaps);
    TAru agc(settings.SymbolRate, fs, AgcLevel);
    TGenSinCosUpr carrier(settings.CarrierHz, CarrierAmplitude, fs);
    TIirLPF lowI(LowPassSections, settings.SymbolRate, fs, LowPassQuality, LowPassGain);
    TIirLPF lowQ(LowPassSections, settings.SymbolRate, fs, LowPassQuality, LowPassGain);
    envelope.assign(static_cast<std::size_t>(to - from), 0.0);
    for (std::int64_t i = from; i < to; ++i) {
      samples.ReadReal(static_cast<std::size_t>(i), one);
      double a, b, c, s;
      agc.Process(bandPass.Filter(one[0] * 32768.0), a, b);
      carrier.Next(0.0, c, s);
      // The real and imaginary parts of (a + jb)(c - js), each through its own low-pass.
      const double re = lowI.Filter(a * c + b * s), im = lowQ.Filter(b * c - a * s);
      envelope[static_cast<std::size_t>(i - from)] = std::sqrt(re * re + im * im);
    }
    for (int k = -kEyeSteps; k <= kEyeSteps; ++k) {
      // At 40 samples per symbol, k = 1 falls 2.5 samples after the strobe, so the reading is
      // halfway between two envelope samples.
      const double t = static_cast<double>(strobe - from) + perSymbol * k / kEyeSteps;
      const auto i0 = static_cast<std::size_t>(std::floor(t));
      const double f = t - static_cast<double>(i0);
      const double v = envelope[i0] + (i0 + 1 < envelope.size() ? (envelope[i0 + 1] - envelope[i0]) * f : 0.0);
      eye.Values.emplace_back(static_cast<float>(v), 0.0f);
    }
    sumAtStrobes += envelope[static_cast<std::size_t>(strobe - from)];
  }
  const std::size_t made = eye.Traces();
  if (made > 0 && sumAtStrobes > 0.0) {
    const auto scale = static_cast<float>(static_cast<double>(made) / sumAtStrobes);
    for (auto& v : eye.Values) v *= scale;
  }
  return eye;
}
