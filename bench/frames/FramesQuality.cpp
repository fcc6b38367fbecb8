// The framing's figures on generated recordings, through the coherent
// receiver with nothing given (as --auto): AX.25 frames sent against frames
// back byte for byte, and PSK31 text's character errors, each next to what
// the symbol error rate of coherent PSK at the same Es/N0 leaves whole.
// Prints the table; each target row says PASS or FAIL.
//
//   bench_frames_quality
//
// Recordings (korvane-gen's signal, synth/FrameSignal.h): a random carrier
// phase and timing offset, a sample clock 20 ppm off, half a second of
// noise before and after. "sym.errs" counts the receiver's wrong digits
// (against those sent, one rotation and lag for all): a frame can only be
// lost where the receiver got a symbol wrong.
//   ax25   UI frames of 1..200 random bytes after a quarter second of flags,
//          at 12 dB. Theory: the frames expected whole if every symbol must
//          be right, sum over frames of (1 - SER)^symbols. Target: every
//          frame back on two phases.
//   psk31  a 400-character text at 31.25 Bd, Es/N0 in 31.25 Hz. Character
//          errors: the edit distance between the text sent and read, over
//          its length. Theory (approximate): each character and its two
//          separating zeros sent right, a differentially decoded bit wrong
//          with 2 p (1 - p), p = Q(sqrt(2 Es/N0)). Target: at most 1 % at
//          10 dB.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cli/score/SymbolScore.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/SymbolErrorTheory.h"
#include "frames/DigitEncoder.h"
#include "frames/HdlcFramer.h"
#include "frames/TFrameDecoder.h"
#include "frames/Varicode.h"
#include "synth/FrameSignal.h"
#include "synth/PskGenerator.h"

namespace {

constexpr double kClockPpm = 20.0;
constexpr double kSilence = 0.5;  // seconds of noise before and after

struct TAxCase {
  int Phases;
  double SymbolRate, SampleRate, CarrierHz;
  TGenPulse Pulse;
  const char* Line;
  double Seconds;
  double EsN0dB;
  bool Target;  // every frame must come back
};

struct TPskCase {
  double EsN0dB;
  bool Target;  // at most 1 % character errors
};

int failures = 0;

const char* Verdict(bool pass) {
  if (!pass) ++failures;
  return pass ? "PASS" : "FAIL";
}

TPskSettings Signal(int phases, double rate, double sampleRate, double carrier, TGenPulse pulse, double esN0,
                    std::uint64_t seed) {
  TPskSettings s;
  s.Phases = phases;
  s.SymbolRate = rate;
  s.SampleRate = sampleRate;
  s.CarrierHz = carrier;
  s.Pulse = pulse;
  s.EsN0dB = esN0;
  s.Seed = seed;
  std::mt19937_64 rng(seed * 7919 + 17);
  s.InitialPhaseDeg = std::uniform_real_distribution<double>(0.0, 360.0)(rng);
  s.TimingOffset = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  s.ClockOffsetPpm = kClockPpm;
  s.LeadingSilence = s.TrailingSilence = kSilence;
  return s;
}

// Receives the recording with nothing given and frames its digits;
// symbolErrors: the decided digits against those sent (one rotation and
// lag for all).
frames::TFrameDecoder Receive(const TPskSettings& s, const frames::TFrameSettings& framing, int& phasesFound,
                              std::int64_t& symbolErrors) {
  TPskWave wave = GeneratePskWave(s);
  coherent::TRecording recording;
  recording.SampleRate = s.SampleRate;
  recording.Real = std::move(wave.Real);
  const coherent::TCoherentResult result = coherent::Receive(recording, {}, {});
  phasesFound = result.Estimate.Found ? result.Estimate.Params.Phases : 0;
  TScoreSettings score;
  score.Phases = framing.Phases;
  score.SkipSymbols = 0;
  symbolErrors = phasesFound == framing.Phases ? ScoreDigits(result.Digits, wave.Digits, score).Errors : -1;
  frames::TFrameSettings f = framing;
  f.Phases = phasesFound != 0 ? phasesFound : framing.Phases;
  frames::TFrameDecoder decoder(f);
  if (phasesFound == framing.Phases) decoder.Push(result.Digits);
  return decoder;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

void AxSection() {
  const TAxCase cases[] = {
      {2, 1200.0, 48000.0, 1500.0, TGenPulse::RootRaisedCosine, "nrzi", 30.0, 12.0, true},
      {2, 1200.0, 8000.0, 1800.0, TGenPulse::Rect, "g3ruh,nrzi", 30.0, 12.0, true},
      {2, 9600.0, 48000.0, 12000.0, TGenPulse::RootRaisedCosine, "g3ruh,nrzi", 15.0, 12.0, true},
      {4, 4800.0, 48000.0, 12000.0, TGenPulse::RootRaisedCosine, "g3ruh,nrzi", 15.0, 12.0, false},
      {4, 4800.0, 48000.0, 12000.0, TGenPulse::RootRaisedCosine, "g3ruh,nrzi", 15.0, 15.0, false},
  };
  std::printf("ax25: AX.25 frames through --auto, byte for byte\n");
  std::printf("%-6s %-6s %-7s %-4s %-11s %-6s %7s %7s %7s %6s %8s  %-6s %s\n", "phases", "baud", "rate", "pulse", "line",
              "Es/N0", "sent", "back", "theory", "failed", "sym.errs", "target", "lost");
  for (const TAxCase& c : cases) {
    TPskSettings s = Signal(c.Phases, c.SymbolRate, c.SampleRate, c.CarrierHz, c.Pulse, c.EsN0dB, 3);
    TFrameSignalSettings fs;
    fs.Phases = c.Phases;
    fs.Line = frames::ParseLineCodes(c.Line);
    fs.PreambleFlags = static_cast<std::size_t>(std::ceil(0.25 * c.SymbolRate * frames::BitsPerSymbol(c.Phases) / 8));
    const TFrameSignal sent = RandomAx25Signal(static_cast<std::size_t>(c.Seconds * c.SymbolRate), 5, fs);
    s.Digits = sent.Digits;
    s.SampleCount = static_cast<std::int64_t>(std::ceil((static_cast<double>(sent.Digits.size()) + 1.0) / c.SymbolRate *
                                                        c.SampleRate));
    int phases = 0;
    std::int64_t symbolErrors = 0;
    const frames::TFrameDecoder decoder =
        Receive(s, {c.Phases, frames::TBitMapping::Gray, fs.Line, frames::TFraming::Ax25}, phases, symbolErrors);
    const auto got = decoder.Frames();
    std::size_t back = 0;
    std::string lost;  // which frames did not come back
    for (std::size_t i = 0; i < sent.Frames.size(); ++i) {
      const bool found = std::any_of(got.begin(), got.end(), [&](const frames::TFoundFrame& g) { return g.Bytes == sent.Frames[i]; });
      back += found ? 1 : 0;
      if (!found) {
        lost += ' ';
        lost += std::to_string(i);
      }
    }
    const double ser = coherent::PskSymbolErrorRate(c.Phases, c.EsN0dB);
    double expected = 0.0;
    for (const auto& f : sent.Frames) {
      std::vector<std::uint8_t> bits;
      frames::AppendStuffedFrame(f.data(), f.size(), bits);
      expected += std::pow(1.0 - ser, static_cast<double>(bits.size() + 16) / frames::BitsPerSymbol(c.Phases));
    }
    const bool pass = phases == c.Phases && back == sent.Frames.size();
    std::printf("%-6d %-6g %-7g %-4s %-11s %-6g %7zu %7zu %7.1f %6lld %8lld  %-4s %s\n", c.Phases, c.SymbolRate,
                c.SampleRate, c.Pulse == TGenPulse::Rect ? "rect" : "rrc", c.Line, c.EsN0dB, sent.Frames.size(), back,
                expected, static_cast<long long>(decoder.Failed()), static_cast<long long>(symbolErrors),
                c.Target ? Verdict(pass) : "-", lost.c_str());
  }
}

void PskSection() {
  std::string text;
  const std::string passage =
      "CQ CQ CQ de N0CALL N0CALL pse k. Thanks for the report, 599 here in the north; rig is 50 W to a dipole. "
      "The quick brown fox jumps over the lazy dog 0123456789 (QSL via bureau) 73! ";
  while (text.size() < 400) text += passage;
  text.resize(400);
  double bitsPerCharacter = 0.0;
  for (const char c : text) bitsPerCharacter += frames::VaricodeOf(static_cast<unsigned char>(c)).Length + 2;
  bitsPerCharacter /= static_cast<double>(text.size());

  const TPskCase cases[] = {{10.0, true}, {8.0, false}, {6.0, false}};
  std::printf("\npsk31: a %zu-character text at 31.25 Bd through --auto (Es/N0 in 31.25 Hz)\n", text.size());
  std::printf("%-6s %-5s %8s %9s %9s %9s  %s\n", "Es/N0", "seed", "sym.errs", "errors", "CER", "theory", "target");
  for (const TPskCase& c : cases) {
    for (const std::uint64_t seed : {1, 2, 3}) {
      TPskSettings s = Signal(2, 31.25, 8000.0, 1000.0, TGenPulse::Psk31, c.EsN0dB, seed);
      s.Digits = frames::Psk31Digits(text, 64, 32);
      s.SampleCount = static_cast<std::int64_t>(std::ceil((static_cast<double>(s.Digits.size()) + 1.0) / 31.25 * 8000.0));
      int phases = 0;
      std::int64_t symbolErrors = 0;
      const frames::TFrameDecoder decoder =
          Receive(s, {2, frames::TBitMapping::Gray, frames::DefaultLine(frames::TFraming::Psk31), frames::TFraming::Psk31},
                  phases, symbolErrors);
      const std::size_t errors = EditDistance(text, decoder.Text());
      const double cer = static_cast<double>(errors) / static_cast<double>(text.size());
      const double p = Q(std::sqrt(2.0 * std::pow(10.0, c.EsN0dB / 10.0)));
      const double theory = 1.0 - std::pow(1.0 - 2.0 * p * (1.0 - p), bitsPerCharacter);
      std::printf("%-6g %-5llu %8lld %9zu %8.3f%% %8.3f%%  %s\n", c.EsN0dB, static_cast<unsigned long long>(seed),
                  static_cast<long long>(symbolErrors), errors,
                  100.0 * cer, 100.0 * theory, c.Target ? Verdict(phases == 2 && cer <= 0.01) : "-");
    }
  }
}

}  // namespace

int main() {
  AxSection();
  PskSection();
  std::printf("\n%s\n", failures == 0 ? "all targets met" : "targets missed");
  return failures == 0 ? 0 : 1;
}
