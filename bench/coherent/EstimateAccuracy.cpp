// How well the first pass estimates, over many generated recordings: for
// each kind of signal, the share found, the worst carrier and symbol-rate
// errors, the share with the right phases and pulse, the roll-off's and
// Es/N0's mean error and spread, and the smallest confidence given.
// Prints one table; the arguments are the recordings per row (default 20)
// and the symbols per recording (default 20000, as in the targets).
//
//   bench_estimate_accuracy [runs] [symbols]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "coherent/CoherentReceiver.h"
#include "synth/PskGenerator.h"

namespace {

using coherent::TPulse;

// One kind of signal to measure. SampleRate and Iq come last with defaults, so a row names them
// only when it departs from real samples at 8000 Hz.
struct TRow {
  int Phases;
  TPulse Pulse;
  double Rolloff;
  double CarrierHz;
  double SymbolRate;
  double EsN0dB;
  double SampleRate = 8000.0;
  bool Iq = false;
};

constexpr TPulse kRrc = TPulse::RootRaisedCosine;
constexpr TPulse kRect = TPulse::Rect;

// Rectangular rows carry a roll-off of 0 as a filler, which main neither generates with nor
// scores. A negative carrier appears only in the I/Q row, where frequencies lie on both sides of
// zero.
const TRow kRows[] = {
    {2, kRrc, 0.35, 1800, 200, 6},   {4, kRrc, 0.35, 1800, 200, 6},   {8, kRrc, 0.35, 1800, 200, 12},
    {2, kRrc, 0.35, 500, 50, 6},     {4, kRrc, 0.35, 3000, 600, 6},   {8, kRrc, 0.35, 2000, 2400, 12},
    {4, kRrc, 0.2, 1000, 300, 6},    {8, kRrc, 0.5, 2500, 1200, 12},  {2, kRect, 0, 1800, 200, 6},
    {4, kRect, 0, 1200, 150, 6},     {8, kRect, 0, 2200, 600, 12},    {4, kRrc, 0.35, 1800, 200, 3},
    {2, kRrc, 0.35, 1800, 200, 0},   {8, kRrc, 0.35, 1800, 200, 9},   {4, kRrc, 0.35, 1800, 300, 6, 48000},
    {4, kRrc, 0.35, -600, 300, 6, 8000, true},
};

// Running totals for one row. Sums and sums of squares are enough for mean and spread, so no error
// is stored per run; except for Runs, the fields cover found recordings only.
struct TStats {
  int Runs = 0, Found = 0, PhasesRight = 0, PulseRight = 0;
  double WorstCarrier = 0.0, WorstRatePercent = 0.0;
  double RolloffSum = 0.0, RolloffSum2 = 0.0, EsN0Sum = 0.0, EsN0Sum2 = 0.0;
  double LeastConfidence = 1.0;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  const double symbols = argc > 2 ? std::atof(argv[2]) : 20000.0;
  std::printf("%-34s %5s %6s %9s %9s %6s %6s %13s %13s %6s\n", "signal", "runs", "found", "carrier", "rate %",
              "phases", "pulse", "rolloff err", "Es/N0 err", "conf");
  for (const TRow& row : kRows) {
    TStats st;
    for (int run = 0; run < runs; ++run) {
      TPskSettings s;
      s.Phases = row.Phases;
      s.Pulse = row.Pulse == kRect ? TGenPulse::Rect : TGenPulse::RootRaisedCosine;
      s.Rolloff = row.Pulse == kRect ? 0.35 : row.Rolloff;
      s.CarrierHz = row.CarrierHz;
      s.SymbolRate = row.SymbolRate;
      s.EsN0dB = row.EsN0dB;
      s.SampleRate = row.SampleRate;
      s.Iq = row.Iq;
      // Keeps the symbol count equal across rows, whatever their rates: 20000 symbols at 8000 Hz
      // and 200 Bd take 800000 samples, at 2400 Bd 66667.
      s.SampleCount = std::llround(symbols * row.SampleRate / row.SymbolRate);
      // The seed depends on the run alone, so results repeat between invocations and every row
      // uses the same series of seeds.
      s.Seed = 1000 + static_cast<std::uint64_t>(run);
      // Starting phases are spread evenly over the circle, 18 degrees apart with 20 runs, while
      // the timing offset below steps through 0, 0.37, 0.74, 0.11 and so on.
      s.InitialPhaseDeg = 360.0 * run / runs;
      s.TimingOffset = std::fmod(0.37 * run, 1.0);
      TPskWave w = GeneratePskWave(s);
      coherent::TRecording r;
      r.SampleRate = row.SampleRate;
      r.Complex = row.Iq;
      r.Real = std::move(w.Real);
      r.Iq = std::move(w.Complex);
      // Empty hints make the estimator work out everything itself; no baseband is asked for, since
      // no demodulation follows.
      const coherent::TEstimate e = coherent::EstimateSignal(r, coherent::THints{}, nullptr);
      ++st.Runs;
      // A miss lowers the found share but leaves the error figures untouched.
      if (!e.Found) continue;
      ++st.Found;
      st.WorstCarrier = std::max(st.WorstCarrier, std::abs(e.Params.CarrierHz - row.CarrierHz));
      st.WorstRatePercent = std::max(st.WorstRatePercent, 100.0 * std::abs(e.Params.SymbolRate / row.SymbolRate - 1.0));
      st.PhasesRight += e.Params.Phases == row.Phases;
      st.PulseRight += e.Params.Pulse == row.Pulse;
      const double rolloffError = row.Pulse == kRect ? 0.0 : e.Params.Rolloff - row.Rolloff;
      st.RolloffSum += rolloffError;
      st.RolloffSum2 += rolloffError * rolloffError;
      const double esn0Error = e.EsN0dB - row.EsN0dB;
      st.EsN0Sum += esn0Error;
      st.EsN0Sum2 += esn0Error * esn0Error;
      st.LeastConfidence = std::min(st.LeastConfidence, e.Confidence);
    }
    char pulse[16];
    if (row.Pulse == kRect)
      std::snprintf(pulse, sizeof pulse, "rect");
    else
      std::snprintf(pulse, sizeof pulse, "rrc %.2f", row.Rolloff);
    char name[64];
    std::snprintf(name, sizeof name, "%d %s %.0f Hz %.0f Bd %.0f dB%s%s", row.Phases, pulse, row.CarrierHz, row.SymbolRate,
                  row.EsN0dB, row.SampleRate != 8000.0 ? " 48k" : "", row.Iq ? " I/Q" : "");
    // With nothing found the sums are all zero, and a divisor of 1 prints them as 0 instead of
    // NaN.
    const double n = std::max(1, st.Found);
    // Square root of the mean square less the squared mean: errors 0.1 and 0.3 give 0.05 - 0.04 =
    // 0.01, a spread of 0.1. Rounding can push the difference just below zero, hence the clamp.
    auto spread = [n](double sum, double sum2) { return std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n))); };
    std::printf("%-34s %5d %5.0f%% %9.4f %9.5f %5.0f%% %5.0f%% %+6.3f±%5.3f %+6.2f±%5.2f %6.2f\n", name, st.Runs,
                100.0 * st.Found / st.Runs, st.WorstCarrier, st.WorstRatePercent, 100.0 * st.PhasesRight / n,
                100.0 * st.PulseRight / n, st.RolloffSum / n, spread(st.RolloffSum, st.RolloffSum2), st.EsN0Sum / n,
                spread(st.EsN0Sum, st.EsN0Sum2), st.Found ? st.LeastConfidence : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
