// The coherent receiver's quality table: symbol error rates measured on
// generated recordings next to coherent theory at the same Es/N0, and the
// speed and memory of a whole run. Prints the table; every row says PASS
// or FAIL against its target.
//
//   bench_coherent_quality           Es/N0 in steps of 3 dB (a few minutes)
//   bench_coherent_quality --full    steps of 1 dB
//   bench_coherent_quality --speed   the speed and memory rows alone
//
// Recordings: korvane-gen's signal at 8000 Hz, 20,000 symbols (60 s for the
// carrier rows), root-raised-cosine roll-off 0.35 unless said otherwise, a
// random initial phase, a timing offset, and a sample clock 20 ppm off. The
// first 1,000 decided symbols are left out; the rest are compared with ONE
// rotation and lag for the whole recording, so a slip counts as errors.
// "slips" is the scorer's count of windows of 100 symbols whose best
// alignment differs from the one before.
//
// An error count is a random count: a row passes when it is no larger than
// what the target's error rate would give plus three of its standard
// deviations (a row at 12 dB with less than one error expected does not
// fail on two). The measured and target rates stand in the table.
//
// Sections:
//   known   Receive with the nominal values given (carrier, rate, phases,
//           pulse, roll-off): SER <= theory at Es/N0 - 0.5 dB
//   offset  the carrier 10..50 Hz off its nominal value, 15 dB, 60 s: no slip
//   rect    rectangular pulses: SER <= theory at Es/N0 - 1 dB
//   auto    nothing given (carriers and rates where the band fits between 0 Hz
//           and half the sample rate): carrier within 0.5 Hz, rate within 0.1 %, the
//           phases right, SER <= theory at Es/N0 - 1 dB
//   speed   a 30-minute recording, nothing given: input samples per second
//           of the whole run (estimation included) on one core (CPU time;
//           the first and second pass also apart),
//           and the peak memory above the recording's own
//
// Theory: 2 phases Q(sqrt(2 Es/N0)); 4 phases 2Q(x) - Q(x)^2 with
// x = sqrt(Es/N0); 8 phases Craig's integral, exact (SymbolErrorTheory.h).

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cli/score/SymbolScore.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"
#include "synth/PskGenerator.h"

namespace {

using namespace coherent;

constexpr double kRate = 8000.0;
constexpr int kSymbols = 20000;
constexpr int kSkip = 1000;
constexpr double kClockPpm = 20.0;

struct TCase {
  int Phases = 4;
  double EsN0dB = 10.0;
  double CarrierHz = 1800.0;
  double SymbolRate = 200.0;
  double OffsetHz = 0.0;        // the true carrier is CarrierHz + OffsetHz
  TGenPulse Pulse = TGenPulse::RootRaisedCosine;
  double Seconds = 0.0;         // 0: kSymbols symbols
  std::uint64_t Seed = 1;
};

struct TRun {
  TCoherentResult Result;
  TScore Score;
  std::string Sent;
};

TPskSettings SettingsOf(const TCase& c) {
  TPskSettings s;
  s.Phases = c.Phases;
  s.EsN0dB = c.EsN0dB;
  s.CarrierHz = c.CarrierHz;
  s.SymbolRate = c.SymbolRate;
  s.OffsetHz = c.OffsetHz;
  s.Pulse = c.Pulse;
  s.Rolloff = 0.35;
  s.SampleRate = kRate;
  s.Seed = c.Seed;
  std::mt19937_64 rng(c.Seed * 7919 + 17);
  s.InitialPhaseDeg = std::uniform_real_distribution<double>(0.0, 360.0)(rng);
  s.TimingOffset = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  s.ClockOffsetPpm = kClockPpm;
  const double seconds = c.Seconds > 0.0 ? c.Seconds : kSymbols / c.SymbolRate;
  s.SampleCount = static_cast<std::int64_t>(std::ceil(seconds * kRate));
  return s;
}

TRun Run(const TCase& c, bool hinted) {
  TPskWave wave = GeneratePskWave(SettingsOf(c));
  TRecording recording;
  recording.SampleRate = kRate;
  recording.Real = std::move(wave.Real);
  THints hints;
  if (hinted) {
    hints.CarrierHz = c.CarrierHz;
    hints.SymbolRate = c.SymbolRate;
    hints.Phases = c.Phases;
    hints.Pulse = c.Pulse == TGenPulse::Rect ? TPulse::Rect : TPulse::RootRaisedCosine;
    if (c.Pulse == TGenPulse::RootRaisedCosine) hints.Rolloff = 0.35;
  }
  TRun run;
  run.Result = Receive(recording, hints, {});
  run.Sent = std::move(wave.Digits);
  if (run.Result.Estimate.Found) {
    TScoreSettings score;
    score.Phases = run.Result.Estimate.Params.Phases;
    score.SkipSymbols = kSkip;
    score.MinLag = -20;
    score.MaxLag = 20;
    run.Score = ScoreDigits(run.Result.Digits, run.Sent, score);
  }
  return run;
}

const char* Verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

// Whether the errors stay within what an error rate would give (see above).
bool WithinRate(const TScore& score, double rate) {
  const double expected = rate * static_cast<double>(score.Compared);
  return score.Compared > 0 && static_cast<double>(score.Errors) <= expected + 3.0 * std::sqrt(expected);
}

int failures = 0;
void Count(bool pass) {
  if (!pass) ++failures;
}

void KnownSection(double step) {
  std::printf("\n## Known nominal values: SER against coherent theory (20,000 symbols, RRC 0.35, 200 Bd)\n\n");
  std::printf("| M | Es/N0 dB | compared | errors | SER | theory | theory -0.5 dB | slips | Es/N0 est | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 100;
  for (const auto& [m, from] : {std::pair{2, 0.0}, std::pair{4, 3.0}, std::pair{8, 6.0}})
    for (double db = from; db <= 15.0 + 1e-9; db += step) {
      TCase c;
      c.Phases = m;
      c.EsN0dB = db;
      c.Seed = ++seed;
      const TRun r = Run(c, true);
      const double ser = r.Score.SymbolErrorRate();
      const double limit = PskSymbolErrorRate(m, db - 0.5);
      const bool pass = r.Result.Estimate.Found && WithinRate(r.Score, limit);
      Count(pass);
      std::printf("| %d | %.1f | %lld | %lld | %.3g | %.3g | %.3g | %lld | %.2f | %s |\n", m, db,
                  static_cast<long long>(r.Score.Compared), static_cast<long long>(r.Score.Errors), ser,
                  PskSymbolErrorRate(m, db), limit, static_cast<long long>(r.Score.Slips), r.Result.Estimate.EsN0dB,
                  Verdict(pass));
      std::fflush(stdout);
    }
}

void OffsetSection() {
  std::printf("\n## Carrier off its nominal value: 15 dB, 60 s at 200 Bd, nominal carrier 1800 Hz given\n\n");
  std::printf("| M | offset Hz | carrier found Hz | compared | errors | SER | slips | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 200;
  for (const int m : {4, 8})
    for (const double offset : {-50.0, -25.0, -10.0, 10.0, 25.0, 50.0}) {
      TCase c;
      c.Phases = m;
      c.EsN0dB = 15.0;
      c.OffsetHz = offset;
      c.Seconds = 60.0;
      c.Seed = ++seed;
      const TRun r = Run(c, true);
      const bool pass = r.Result.Estimate.Found && r.Score.Slips == 0 && WithinRate(r.Score, PskSymbolErrorRate(m, 14.5));
      Count(pass);
      std::printf("| %d | %+.0f | %.3f | %lld | %lld | %.3g | %lld | %s |\n", m, offset,
                  r.Result.Estimate.Params.CarrierHz, static_cast<long long>(r.Score.Compared),
                  static_cast<long long>(r.Score.Errors), r.Score.SymbolErrorRate(),
                  static_cast<long long>(r.Score.Slips), Verdict(pass));
      std::fflush(stdout);
    }
}

void RectSection(double step) {
  std::printf("\n## Rectangular pulses, nominal values given: SER within 1 dB of theory (20,000 symbols, 200 Bd)\n\n");
  std::printf("| M | Es/N0 dB | compared | errors | SER | theory | theory -1 dB | slips | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 300;
  for (const auto& [m, from] : {std::pair{2, 0.0}, std::pair{4, 3.0}, std::pair{8, 6.0}})
    for (double db = from; db <= 12.0 + 1e-9; db += 2.0 * step) {
      TCase c;
      c.Phases = m;
      c.EsN0dB = db;
      c.Pulse = TGenPulse::Rect;
      c.Seed = ++seed;
      const TRun r = Run(c, true);
      const double limit = PskSymbolErrorRate(m, db - 1.0);
      const bool pass = r.Result.Estimate.Found && WithinRate(r.Score, limit);
      Count(pass);
      std::printf("| %d | %.1f | %lld | %lld | %.3g | %.3g | %.3g | %lld | %s |\n", m, db,
                  static_cast<long long>(r.Score.Compared), static_cast<long long>(r.Score.Errors),
                  r.Score.SymbolErrorRate(), PskSymbolErrorRate(m, db), limit, static_cast<long long>(r.Score.Slips),
                  Verdict(pass));
      std::fflush(stdout);
    }
}

void AutoSection(bool full) {
  std::printf("\n## Nothing given (--auto): 20,000 symbols, RRC 0.35\n\n");
  std::printf("| M | Es/N0 dB | carrier Hz | rate Bd | carrier err Hz | rate err %% | M found | SER | theory -1 dB | "
              "slips | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  struct TAuto {
    int M;
    double Db, Carrier, Rate;
  };
  std::vector<TAuto> rows = {{2, 6.0, 1800.0, 200.0},  {4, 6.0, 1800.0, 200.0},  {8, 12.0, 1800.0, 200.0},
                             {2, 6.0, 500.0, 50.0},    {4, 6.0, 3000.0, 600.0},  {8, 12.0, 1000.0, 300.0},
                             {4, 6.0, 2000.0, 2400.0}, {8, 12.0, 2000.0, 1200.0}};
  if (full) {
    rows.insert(rows.end(), {{2, 6.0, 3000.0, 1200.0}, {4, 6.0, 500.0, 100.0}, {8, 12.0, 2500.0, 800.0},
                             {2, 6.0, 1700.0, 2400.0}, {4, 6.0, 700.0, 75.0}, {8, 12.0, 600.0, 50.0}});
  }
  std::uint64_t seed = 400;
  for (const TAuto& a : rows) {
    TCase c;
    c.Phases = a.M;
    c.EsN0dB = a.Db;
    c.CarrierHz = a.Carrier;
    c.SymbolRate = a.Rate;
    c.Seed = ++seed;
    const TRun r = Run(c, false);
    const TSignalParams& p = r.Result.Estimate.Params;
    const double trueRate = a.Rate * (1.0 + kClockPpm * 1e-6);
    const double carrierErr = p.CarrierHz - a.Carrier;
    const double rateErr = 100.0 * (p.SymbolRate / trueRate - 1.0);
    const double limit = PskSymbolErrorRate(a.M, a.Db - 1.0);
    const bool found = r.Result.Estimate.Found;
    const bool pass = found && std::abs(carrierErr) <= 0.5 && std::abs(rateErr) <= 0.1 && p.Phases == a.M &&
                      WithinRate(r.Score, limit);
    Count(pass);
    if (!found) {
      std::printf("| %d | %.1f | %.0f | %.0f | not found: %s | | | | | | FAIL |\n", a.M, a.Db, a.Carrier, a.Rate,
                  r.Result.Estimate.Seen.c_str());
      continue;
    }
    std::printf("| %d | %.1f | %.0f | %.0f | %+.3f | %+.4f | %d | %.3g | %.3g | %lld | %s |\n", a.M, a.Db, a.Carrier,
                a.Rate, carrierErr, rateErr, p.Phases, r.Score.SymbolErrorRate(), limit,
                static_cast<long long>(r.Score.Slips), Verdict(pass));
    std::fflush(stdout);
  }
}

// Resident memory now and at its peak since the last reset, bytes.
std::size_t StatusField(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return static_cast<std::size_t>(std::stoull(line.substr(std::strlen(name)))) * 1024;
  return 0;
}

void SpeedSection() {
  std::printf("\n## Speed and memory: 30 minutes at 8000 Hz (14.4 million samples), nothing given, one core\n\n");
  std::printf("| signal | CPU s | first pass s | second pass s | input samples/s | peak memory above the recording MB "
              "| digits | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const double rate : {200.0, 1200.0, 2400.0}) {
    TCase c;
    c.Phases = 4;
    c.EsN0dB = 12.0;
    c.SymbolRate = rate;
    c.CarrierHz = rate > 1000.0 ? 2000.0 : 1800.0;
    c.Seconds = 1800.0;
    TRecording recording;
    recording.SampleRate = kRate;
    recording.Real = GeneratePskWave(SettingsOf(c)).Real;
    recording.Real.shrink_to_fit();
    // Peak resident size from here on (Linux: writing 5 to clear_refs resets it).
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = StatusField("VmRSS:");
    // The two passes as Receive runs them, timed apart.
    const std::clock_t start = std::clock();
    TBaseband baseband;
    const TEstimate estimate = EstimateSignal(recording, {}, &baseband);
    const std::clock_t between = std::clock();
    TCoherentResult result;
    if (estimate.Found) result = DemodulateBaseband(std::move(baseband), estimate, {});
    const std::clock_t end = std::clock();
    const auto seconds = [](std::clock_t from, std::clock_t to) {
      return static_cast<double>(to - from) / CLOCKS_PER_SEC;
    };
    const double cpu = seconds(start, end);
    const std::size_t peak = StatusField("VmHWM:");
    const double perSecond = static_cast<double>(recording.Real.size()) / cpu;
    const double extraMb = (static_cast<double>(peak) - static_cast<double>(before)) / 1e6;
    const bool pass = perSecond >= 30e6 && extraMb < 100.0 && estimate.Found;
    Count(pass);
    std::printf("| 4 phases, %.0f Bd | %.2f | %.2f | %.2f | %.1f million | %.0f | %zu | %s |\n", rate, cpu,
                seconds(start, between), seconds(between, end), perSecond / 1e6, extraMb, result.Digits.size(),
                Verdict(pass));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
  const bool speedOnly = argc > 1 && std::strcmp(argv[1], "--speed") == 0;
  if (argc > 2 || (argc > 1 && !full && !speedOnly)) {
    std::fprintf(stderr, "usage: bench_coherent_quality [--full | --speed]\n");
    return 2;
  }
  if (speedOnly) {
    SpeedSection();
    std::printf("\n%d row(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
  }
  const double step = full ? 1.0 : 3.0;
  std::printf("# Coherent receiver quality (%s)\n", full ? "full: Es/N0 every 1 dB" : "quick: Es/N0 every 3 dB");
  KnownSection(step);
  OffsetSection();
  RectSection(step);
  AutoSection(full);
  SpeedSection();
  std::printf("\n%d row(s) failed\n", failures);
  return failures == 0 ? 0 : 1;
}
