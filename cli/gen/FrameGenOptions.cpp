/*
 * Replaces the digits and length of an already checked job with those of a framed signal, either
 * AX.25 frames or PSK31 text. The job arrives with pulse, rate, phases and section length settled;
 * the text branch may change pulse and rate. Both branches then produce digits, from which the
 * sample count is worked out. The frames or text that were sent are kept in the job as a companion
 * to the digits file.
 */
#include "FrameGenOptions.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "cli/options/FrameValues.h"
#include "cli/options/OptionValue.h"
#include "cli/options/TextOption.h"
#include "frames/FrameSettings.h"
#include "synth/FrameSignal.h"

namespace {

constexpr std::size_t kPayloadChunk = 256;    // bytes: the longest AX.25 information field
constexpr double kPreambleSeconds = 0.25;     // of flags before the first frame, for the receiver to settle on
constexpr std::size_t kMinPreambleFlags = 16;
constexpr double kPsk31Rate = 31.25;          // baud
constexpr std::size_t kPsk31IdleSymbols = 64; // reversals before the text: 2 s at 31.25 Bd
constexpr std::size_t kPsk31TailSymbols = 32; // steady carrier after it

double SymbolsPerSample(const TPskSettings& s) { return s.SymbolRate * (1.0 + s.ClockOffsetPpm * 1e-6) / s.SampleRate; }

// The symbols a section of `samples` samples holds (as the signal source counts them).
std::size_t SymbolsIn(std::int64_t samples, const TPskSettings& s) {
  if (samples <= 0) return 0;
  // The last sample, number samples - 1, falls in symbol floor(position - timing offset), counted
  // from 0, hence the 1 added below. At 48000 Hz and 31.25 Bd with no offsets a symbol is 1536
  // samples: 1536 samples reach position 1535/1536 and count 1 symbol, 1537 count 2. A negative
  // result means that no symbol has begun.
  const double last = std::floor(static_cast<double>(samples - 1) * SymbolsPerSample(s) - s.TimingOffset);
  return last >= 0.0 ? static_cast<std::size_t>(last) + 1 : 0;
}

// The shortest section that holds `symbols` symbols.
std::int64_t SamplesFor(std::size_t symbols, const TPskSettings& s) {
  // An estimate, then moved one sample at a time until SymbolsIn agrees, so rounding cannot leave
  // a digit out. At 1536 samples per symbol, 2 symbols start from 3072 and come down to 1537,
  // where the second has just begun.
  auto samples = static_cast<std::int64_t>(std::ceil((static_cast<double>(symbols) + s.TimingOffset) / SymbolsPerSample(s)));
  while (samples > 0 && SymbolsIn(samples - 1, s) >= symbols) --samples;
  while (SymbolsIn(samples, s) < symbols) ++samples;
  return samples;
}

std::vector<std::vector<std::uint8_t>> PayloadChunks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "--payload " + path);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::system_error(errno, std::generic_category(), "--payload " + path);
  if (bytes.empty()) throw std::invalid_argument("--payload " + path + ": the file is empty");
  std::vector<std::vector<std::uint8_t>> chunks;
  // The last chunk takes what remains: 600 bytes give 256, 256 and 88.
  for (std::size_t at = 0; at < bytes.size(); at += kPayloadChunk)
    chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + kPayloadChunk)));
  return chunks;
}

}  // namespace

void AddFrameGenOptions(CLI::App& app, TFrameGenTexts& t) {
  AddTextOption(app, "--frames", "ax25", t.Frames,
                "Send AX.25 frames after a preamble of flags: --payload's, or random ones filling the signal section");
  AddTextOption(app, "--payload", "FILE", t.Payload,
                "With --frames ax25: the information fields, 256 bytes of FILE per frame");
  AddTextOption(app, "--text", "TEXT", t.Text,
                "Send PSK31 text (ASCII; two phases, --pulse psk31 and --rate 31.25 unless given)");
  AddTextOption(app, "--line", "CODES", t.Line,
                "With --frames: the line codes the receiver undoes, in its order: nrzi, diff, g3ruh, ccsds, none "
                "(default none; the 9600-Bd standard is g3ruh,nrzi)");
  AddTextOption(app, "--bits", "gray|natural", t.Bits,
                "With --frames: the bits of a 4- or 8-phase digit (default gray)");
}

void ApplyFrameGenOptions(const TFrameGenTexts& f, const TGenOptionTexts& o, TGenJob& job) {
  if (!f.Frames && !f.Text) {
    for (const auto& [option, given] : {std::pair{"--payload", f.Payload}, {"--line", f.Line}, {"--bits", f.Bits}})
      if (given) throw std::invalid_argument(std::string(option) + " goes with --frames ax25");
    return;
  }
  if (f.Frames && f.Text) throw std::invalid_argument("--frames and --text do not go together: one signal at a time");
  TPskSettings& s = job.Signal;
  if (f.Text) {
    for (const auto& [option, given] : {std::pair{"--payload", f.Payload}, {"--line", f.Line}, {"--bits", f.Bits}})
      if (given) throw std::invalid_argument(std::string(option) + " goes with --frames ax25, not --text");
    if (s.Phases != 2) throw std::invalid_argument("--text sends PSK31 on two phases; got --mod " + *o.Mod);
    if (o.Seconds || o.Samples) throw std::invalid_argument("with --text the signal lasts as long as the text");
    // Only defaults are replaced: a pulse or rate the user typed stays.
    if (!o.Pulse) s.Pulse = TGenPulse::Psk31;
    if (!o.Rate) s.SymbolRate = kPsk31Rate;
    const TFrameSignal signal = Psk31Signal(*f.Text, kPsk31IdleSymbols, kPsk31TailSymbols);
    s.Digits = signal.Digits;
    job.Companion = signal.Text + '\n';
  } else {
    ParseWordOption("--frames", *f.Frames, {"ax25"}, "ax25");
    TFrameSignalSettings settings;
    settings.Phases = s.Phases;
    if (f.Bits) settings.Mapping = ReadBitMapping(*f.Bits);
    if (f.Line) settings.Line = ReadLineCodes(*f.Line);
    const double bitsPerSecond = s.SymbolRate * frames::BitsPerSymbol(s.Phases);
    // A flag is 8 bits. At 1200 bit/s a quarter second is 300 bits, 37.5 flags, rounded up to 38;
    // at 300 bit/s the 10 flags are raised to 16.
    settings.PreambleFlags =
        std::max(kMinPreambleFlags, static_cast<std::size_t>(std::ceil(kPreambleSeconds * bitsPerSecond / 8)));
    TFrameSignal signal;
    if (f.Payload) {
      if (o.Seconds || o.Samples) throw std::invalid_argument("with --payload the signal lasts as long as its frames");
      signal = Ax25Signal(PayloadChunks(*f.Payload), settings);
    } else {
      // SampleCount is still the section the user asked for here; below it is replaced by the
      // length the digits need.
      signal = RandomAx25Signal(SymbolsIn(s.SampleCount, s), s.Seed, settings);
    }
    s.Digits = signal.Digits;
    job.Companion = FrameHexLines(signal.Frames);
  }
  // Depends on the symbol rate, so it has to follow any change made for PSK31.
  s.SampleCount = SamplesFor(s.Digits.size(), s);
  // The companion's name is built on the digits file's: digits.txt gives digits.txt.frames. With
  // no digits file, or with digits on standard output, the path is left as it was.
  if (!job.DigitsPath.empty() && job.DigitsPath != "-") job.CompanionPath = job.DigitsPath + (f.Text ? ".text" : ".frames");
  // MakeGenJob ran this check before the pulse, rate, digits and length were changed here.
  CheckPskSettings(s);
}
