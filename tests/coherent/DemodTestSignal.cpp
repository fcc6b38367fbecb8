/*
 * Builds the input for demodulator tests from generator settings and scores the digits that come
 * back. Both makers set the sample count, generate the wave and hand it to one helper, which
 * brings it to baseband and fills the estimate straight from the settings. The scorer stands apart
 * and needs only the two digit strings.
 */
#include "DemodTestSignal.h"

#include <cmath>

#include "cli/score/SymbolScore.h"
#include "coherent/estimate/BasebandConverter.h"
#include "coherent/estimate/BasebandPlan.h"

namespace coherent {

namespace {

TDemodTestSignal FromWave(const TPskSettings& settings, const TPskWave& wave) {
  TRecording recording;
  recording.SampleRate = settings.SampleRate;
  recording.Real = wave.Real;
  const bool rect = settings.Pulse == TGenPulse::Rect;
  // Rectangular pulses spread wide: keep three symbol rates either side.
  const double keepHz = rect ? 3.0 * settings.SymbolRate : 0.6 * (1.0 + settings.Rolloff) * settings.SymbolRate;
  // At 200 Bd and rolloff 0.35 keepHz is 162, a fifth beyond the pulse's 135 Hz half-width.
  const TBasebandPlan plan = PlanBaseband(settings.SampleRate, false, settings.CarrierHz, settings.SymbolRate, keepHz);

  TDemodTestSignal s;
  s.Baseband = TBasebandConverter(settings.SampleRate, false, plan).Convert(recording);
  s.Estimate.Found = true;
  // Nominal values: OffsetHz and ClockOffsetPpm are not added, so the receiver meets them as
  // errors in its estimate.
  s.Estimate.Params.CarrierHz = settings.CarrierHz;
  s.Estimate.Params.SymbolRate = settings.SymbolRate;
  s.Estimate.Params.Phases = settings.Phases;
  s.Estimate.Params.Pulse = rect ? TPulse::Rect : TPulse::RootRaisedCosine;
  s.Estimate.Params.Rolloff = settings.Rolloff;
  s.Digits = wave.Digits;
  s.SymbolCentres = wave.SymbolCentres;
  return s;
}

}  // namespace

TDemodTestSignal MakeDemodTestSignal(TPskSettings settings, int symbols) {
  // Rounded up to cover the last symbol: 10 symbols at 8000 Hz and 300 Bd give 267 samples.
  settings.SampleCount = static_cast<std::int64_t>(std::ceil(symbols * settings.SampleRate / settings.SymbolRate));
  return FromWave(settings, GeneratePskWave(settings));
}

TDemodTestSignal MakeDemodTestSignal(TPskSettings settings, int symbols, const TChannelSettings& channel) {
  settings.SampleCount = static_cast<std::int64_t>(std::ceil(symbols * settings.SampleRate / settings.SymbolRate));
  return FromWave(settings, GeneratePskWave(settings, channel));
}

TDemodScore ScoreDemod(const std::string& decided, const std::string& sent, int phases, int skip) {
  TScoreSettings settings;
  settings.Phases = phases;
  settings.SkipSymbols = skip;
  // Bounds the search: digits shifted by more than 20 symbols cannot be lined up.
  settings.MinLag = -20;
  settings.MaxLag = 20;
  const TScore score = ScoreDigits(decided, sent, settings);
  return {static_cast<long>(score.Errors), static_cast<long>(score.Compared), static_cast<long>(score.Slips),
          score.Rotation, score.Lag};
}

}  // namespace coherent
