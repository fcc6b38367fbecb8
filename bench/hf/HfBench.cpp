// The coherent receiver on HF channels: generated recordings through
// korvane-gen's channel model (TChannelSettings.h), scored against the
// digits sent. Prints the tables; every row says PASS or FAIL against its
// target.
//
//   bench_hf [--seconds S] [--only static|fading|slips|speed] [--no-peer]
//
// Recordings: 8000 Hz, carrier 1800 Hz, root-raised-cosine roll-off 0.35,
// 60 s of random digits (--seconds), a random carrier phase and timing
// offset. The receiver is given the nominal values (carrier, rate, phases,
// pulse, roll-off), as GNU Radio is, and runs with --equalizer auto. The first 2 s of decided symbols are
// left out; the rest are compared with ONE rotation and lag for the whole
// file, so a slip of the rotation counts as errors. "resync" is the
// scorer's second count, an alignment per window of 100 symbols, and
// "slips" the windows whose alignment differs from the one before.
//
// Sections:
//   static   static2 (a fixed 1 ms echo at -3 dB), 2, 4, 8 phases at
//            2400 and 300 Bd: the Es/N0 at which SER = 1e-3, within 1.5 dB of
//            AWGN theory's; AWGN rows beside them (300 Bd files as long as
//            it takes for as many symbols as half a file at 2400 Bd)
//   fading   good, moderate, poor at 2400 Bd, 4 and 8 phases: the Es/N0 at
//            which SER = 1e-2, at least 3 dB below GNU Radio 3.10's blind
//            receiver (band-edge FLL, polyphase clock sync, linear_equalizer
//            CMA then decision-directed LMS, Costas loop; its settings
//            chosen per row from a few by its resync SER at 25 dB); "no
//            slip from" the lowest Es/N0 from which every file up the
//            grid decodes without a slip
//   slips    60 s of poor at 20 dB: no slip of the rotation
//   speed    10 minutes of poor at 2400 Bd, 8 phases, 25 dB: input samples
//            per second of the whole run on one core (CPU time), at least 10
//            million
//
// The Es/N0 where a curve crosses its SER is interpolated between grid
// points on log SER; "> X" when the grid's top did not reach it.
// GNU Radio: apt-get install -y gnuradio (its row is skipped without it).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GrPeer.h"
#include "cli/score/SymbolScore.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"
#include "synth/PskGenerator.h"

namespace {

using namespace coherent;

constexpr double kSampleRate = 8000.0;
constexpr double kCarrier = 1800.0;
constexpr double kRolloff = 0.35;
constexpr double kSkipSeconds = 2.0;

double gSeconds = 60.0;
int gFailures = 0;

struct TRecipe {
  int Phases = 4;
  double Rate = 2400.0;
  const char* Channel = nullptr;  // a preset, or none for a direct line
  double EsN0dB = 20.0;
  std::uint64_t Seed = 1;
  double Seconds = 0.0;           // 0: gSeconds
};

TPskWave Make(const TRecipe& r) {
  TPskSettings s;
  s.Phases = r.Phases;
  s.SymbolRate = r.Rate;
  s.CarrierHz = kCarrier;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Rolloff = kRolloff;
  s.SampleRate = kSampleRate;
  s.EsN0dB = r.EsN0dB;
  s.Seed = r.Seed;
  std::mt19937_64 draw(r.Seed * 7919 + 17);
  s.InitialPhaseDeg = std::uniform_real_distribution<double>(0.0, 360.0)(draw);
  s.TimingOffset = std::uniform_real_distribution<double>(0.0, 1.0)(draw);
  s.SampleCount = std::llround((r.Seconds > 0.0 ? r.Seconds : gSeconds) * kSampleRate);
  if (!r.Channel) return GeneratePskWave(s);
  return GeneratePskWave(s, *ChannelPreset(r.Channel));
}

// A receiver's digits, and the sent symbol its first digit belongs to: our
// receiver leaves out a stretch at either end where a deep fade looks like
// no signal at all, which moves its digits by thousands of symbols, far
// beyond the scorer's search for the lag.
struct TDecided {
  std::string Digits;
  std::size_t FirstSent = 0;
};

TScore Score(const std::string& decided, const std::string& sent, const TRecipe& r) {
  TScoreSettings s;
  s.Phases = r.Phases;
  s.SkipSymbols = static_cast<int>(kSkipSeconds * r.Rate);
  s.MinLag = -60;
  s.MaxLag = 60;
  return ScoreDigits(decided, sent, s);
}

// A receiver: the digits it decides on a recording.
using TReceiver = std::function<std::optional<TDecided>(const TPskWave&, const TRecipe&)>;

TScore Score(const TDecided& decided, const TPskWave& wave, const TRecipe& r) {
  return Score(decided.Digits, wave.Digits.substr(std::min(decided.FirstSent, wave.Digits.size())), r);
}

std::optional<TDecided> Ours(const TPskWave& wave, const TRecipe& r) {
  TRecording recording;
  recording.SampleRate = kSampleRate;
  recording.Real = wave.Real;
  THints hints;
  hints.CarrierHz = kCarrier;
  hints.SymbolRate = r.Rate;
  hints.Phases = r.Phases;
  hints.Pulse = TPulse::RootRaisedCosine;
  hints.Rolloff = kRolloff;
  TDemodOptions options;
  options.Equalizer = TEqualizer::Auto;  // what korvane-demod runs by default
  options.KeepSymbols = true;            // where the first digit sits
  const TCoherentResult result = Receive(recording, hints, options);
  if (!result.Estimate.Found) return std::nullopt;
  TDecided decided{result.Digits, 0};
  if (!result.Symbols.empty()) {
    const auto at = static_cast<double>(result.Symbols.front().SamplePos);
    const auto next = std::lower_bound(wave.SymbolCentres.begin(), wave.SymbolCentres.end(), at);
    decided.FirstSent = static_cast<std::size_t>(next - wave.SymbolCentres.begin());
    if (next != wave.SymbolCentres.begin() && at - *(next - 1) < *next - at) --decided.FirstSent;
  }
  return decided;
}

std::string gWorkDir;

TReceiver Peer(const TGrSettings& settings) {
  return [settings](const TPskWave& wave, const TRecipe& r) {
    const auto digits = GrDigits(wave.Real, kSampleRate, kCarrier, r.Rate, r.Phases, kRolloff, settings, gWorkDir);
    return digits ? std::optional<TDecided>(TDecided{*digits, 0}) : std::nullopt;
  };
}

struct TPoint {
  double Db = 0.0;
  TScore Score;
  bool Decoded = false;
};

double SerOf(const TPoint& p) {
  if (!p.Decoded || p.Score.Compared == 0) return 1.0;
  // No error at all: half an error, so the curve has a place to cross.
  return p.Score.Errors > 0 ? p.Score.SymbolErrorRate() : 0.5 / static_cast<double>(p.Score.Compared);
}

// A curve: SER over Es/N0 from `from` up in `step`s until two points lie
// below the target (or `to` is passed).
std::vector<TPoint> Curve(TRecipe r, const TReceiver& receiver, double target, double from, double to, double step) {
  std::vector<TPoint> points;
  int below = 0;
  for (double db = from; db <= to + 1e-9 && below < 2; db += step) {
    r.EsN0dB = db;
    const TPskWave wave = Make(r);
    TPoint p;
    p.Db = db;
    if (const auto digits = receiver(wave, r)) {
      p.Decoded = true;
      p.Score = Score(*digits, wave, r);
    }
    points.push_back(p);
    below += SerOf(p) <= target;
  }
  return points;
}

// Where the curve first crosses the target, interpolated on log SER.
std::optional<double> Crossing(const std::vector<TPoint>& points, double target) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (SerOf(points[i]) > target) continue;
    if (i == 0) return points[0].Db;
    const double a = std::log10(SerOf(points[i - 1])), b = std::log10(SerOf(points[i]));
    const double t = (std::log10(target) - a) / (b - a);
    return points[i - 1].Db + t * (points[i].Db - points[i - 1].Db);
  }
  return std::nullopt;
}

// The lowest grid point from which on every point decodes without a slip.
std::optional<double> NoSlipFrom(const std::vector<TPoint>& points) {
  std::optional<double> from;
  for (const TPoint& p : points) {
    if (p.Decoded && p.Score.Slips == 0) {
      if (!from) from = p.Db;
    } else {
      from.reset();
    }
  }
  return from;
}

std::string DbText(const std::optional<double>& db, double top) {
  char text[32];
  if (db)
    std::snprintf(text, sizeof text, "%.1f", *db);
  else
    std::snprintf(text, sizeof text, "> %.0f", top);
  return text;
}

// The Es/N0 at which theory gives the target SER (bisection; theory falls with Es/N0).
double TheoryDb(int phases, double target) {
  double lo = -10.0, hi = 40.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    (PskSymbolErrorRate(phases, mid) > target ? lo : hi) = mid;
  }
  return (lo + hi) / 2.0;
}

const char* Verdict(bool pass) {
  if (!pass) ++gFailures;
  return pass ? "PASS" : "FAIL";
}

void StaticSection() {
  constexpr double kTarget = 1e-3;
  std::printf("\n## static2 against AWGN theory: Es/N0 for SER 1e-3 (within 1.5 dB)\n\n");
  std::printf("| M | Bd | theory dB | AWGN dB | static2 dB | static2 loss dB | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 100;
  for (const double rate : {2400.0, 300.0})
    for (const int m : {2, 4, 8}) {
      const double theory = TheoryDb(m, kTarget);
      TRecipe r;
      r.Phases = m;
      r.Rate = rate;
      r.Seed = ++seed;
      r.Seconds = gSeconds * 2400.0 / rate / 2.0;  // as many symbols as 30 s at 2400 Bd: enough errors at 1e-3
      const auto awgn = Crossing(Curve(r, Ours, kTarget, std::floor(theory) - 1.0, theory + 6.0, 1.0), kTarget);
      r.Channel = "static2";
      const double top = theory + 8.0;
      const auto echo = Crossing(Curve(r, Ours, kTarget, std::floor(theory) - 1.0, top, 1.0), kTarget);
      const bool pass = echo && *echo - theory <= 1.5;
      std::printf("| %d | %.0f | %.1f | %s | %s | %s | %s |\n", m, rate, theory, DbText(awgn, theory + 6.0).c_str(),
                  DbText(echo, top).c_str(), echo ? DbText(*echo - theory, 0).c_str() : "-", Verdict(pass));
      std::fflush(stdout);
    }
}

// The peer's settings that serve it best on a row: by resync SER at 25 dB.
TGrSettings BestPeerSettings(TRecipe r) {
  r.EsN0dB = 25.0;
  const TPskWave wave = Make(r);
  TGrSettings best;
  double bestSer = 2.0;
  for (const char* order : {"cma-lms-costas", "cma-costas-lms"})
    for (const int taps : {15, 31})
      for (const double step : {1e-3, 4e-3}) {
        TGrSettings s;
        s.Order = order;
        s.CmaTaps = taps;
        s.CmaStep = step;
        s.LmsStep = step;
        const auto digits = Peer(s)(wave, r);
        if (!digits) continue;
        const double ser = Score(*digits, wave, r).ResyncErrorRate();
        if (ser < bestSer) bestSer = ser, best = s;
      }
  return best;
}

void FadingSection(bool peer) {
  constexpr double kTarget = 1e-2;
  constexpr double kFrom = 8.0, kTop = 40.0, kStep = 2.0;
  std::printf("\n## Fading channels at 2400 Bd: Es/N0 for SER 1e-2 (one rotation per file), against GNU Radio\n\n");
  if (!peer) std::printf("GNU Radio not found (apt-get install -y gnuradio): its columns are left out.\n\n");
  std::printf("| channel | M | ours dB | ours no slip from dB | GNU Radio dB | GR no slip from dB | GR resync SER at 25 dB "
              "| GR settings | ours better by dB | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 200;
  for (const char* channel : {"good", "moderate", "poor"})
    for (const int m : {4, 8}) {
      TRecipe r;
      r.Phases = m;
      r.Channel = channel;
      r.Seed = ++seed;
      const auto oursCurve = Curve(r, Ours, kTarget, kFrom, kTop, kStep);
      const auto ours = Crossing(oursCurve, kTarget);
      std::string grDb = "-", grLock = "-", grResync = "-", grText = "-", better = "-";
      bool pass = ours.has_value();
      if (peer) {
        const TGrSettings s = BestPeerSettings(r);
        const auto grCurve = Curve(r, Peer(s), kTarget, kFrom, kTop, kStep);
        const auto gr = Crossing(grCurve, kTarget);
        grDb = DbText(gr, kTop);
        grLock = DbText(NoSlipFrom(grCurve), kTop);
        for (const TPoint& p : grCurve)
          if (p.Db == 24.0 || p.Db == 26.0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3g (%g dB)", p.Score.ResyncErrorRate(), p.Db);
            grResync = text;
          }
        grText = s.Text();
        const double grValue = gr ? *gr : kTop;
        if (ours) better = (gr ? "" : ">= ") + DbText(grValue - *ours, 0);
        pass = ours && grValue - *ours >= 3.0;
      }
      std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |\n", channel, m, DbText(ours, kTop).c_str(),
                  DbText(NoSlipFrom(oursCurve), kTop).c_str(), grDb.c_str(), grLock.c_str(), grResync.c_str(),
                  grText.c_str(), better.c_str(), Verdict(pass));
      std::fflush(stdout);
    }
}

void SlipSection(bool peer) {
  std::printf("\n## 60 s of poor at 20 dB: slips of the rotation\n\n");
  std::printf("| M | ours SER | ours resync SER | ours slips | GR SER | GR resync SER | GR slips | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::uint64_t seed = 300;
  for (const int m : {2, 4, 8}) {
    TRecipe r;
    r.Phases = m;
    r.Channel = "poor";
    r.Seconds = 60.0;
    r.Seed = ++seed;
    const TPskWave wave = Make(r);
    const auto digits = Ours(wave, r);
    const TScore ours = digits ? Score(*digits, wave, r) : TScore{};
    std::string gr = "- | - | -";
    if (peer) {
      TGrSettings s;
      s.Order = "cma-costas-lms";
      if (const auto d = Peer(s)(wave, r)) {
        const TScore g = Score(*d, wave, r);
        char text[96];
        std::snprintf(text, sizeof text, "%.3g | %.3g | %lld", g.SymbolErrorRate(), g.ResyncErrorRate(),
                      static_cast<long long>(g.Slips));
        gr = text;
      }
    }
    std::printf("| %d | %.3g | %.3g | %lld | %s | %s |\n", m, ours.SymbolErrorRate(), ours.ResyncErrorRate(),
                static_cast<long long>(ours.Slips), gr.c_str(), Verdict(digits && ours.Slips == 0));
    std::fflush(stdout);
  }
}

void SpeedSection() {
  std::printf("\n## Speed: 10 minutes of poor, 8000 Hz, 2400 Bd, 8 phases, 25 dB, one core\n\n");
  std::printf("| CPU s | input samples/s | digits | verdict |\n");
  std::printf("|---|---|---|---|\n");
  TRecipe r;
  r.Phases = 8;
  r.Channel = "poor";
  r.EsN0dB = 25.0;
  r.Seconds = 600.0;
  const TPskWave wave = Make(r);
  const std::clock_t start = std::clock();
  const auto digits = Ours(wave, r);
  const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const double perSecond = static_cast<double>(wave.Real.size()) / cpu;
  std::printf("| %.2f | %.1f million | %zu | %s |\n", cpu, perSecond / 1e6, digits ? digits->Digits.size() : 0,
              Verdict(digits && perSecond >= 10e6));
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  bool peer = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      gSeconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (std::strcmp(argv[i], "--no-peer") == 0)
      peer = false;
    else {
      std::fprintf(stderr, "usage: bench_hf [--seconds S] [--only static|fading|slips|speed] [--no-peer]\n");
      return 2;
    }
  }
  if (!(gSeconds >= 10.0)) {
    std::fprintf(stderr, "bench_hf: --seconds must be 10 or more\n");
    return 2;
  }
  char dir[] = "/tmp/bench_hf.XXXXXX";
  if (!mkdtemp(dir)) return 2;
  gWorkDir = dir;
  peer = peer && HaveGnuRadio();
  std::printf("# The coherent receiver on HF channels (%.0f s files)\n", gSeconds);
  if (only.empty() || only == "static") StaticSection();
  if (only.empty() || only == "fading") FadingSection(peer);
  if (only.empty() || only == "slips") SlipSection(peer);
  if (only.empty() || only == "speed") SpeedSection();
  rmdir(dir);
  std::printf("\n%d row(s) failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
