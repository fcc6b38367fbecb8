/*
 * Builds test signals as strings of symbol digits, together with the content a receiver should
 * recover from them. The AX.25 paths collect one run of bits, flags first and then stuffed frames
 * each followed by flags, and turn it into digits in a single step at the end. RandomAx25Signal
 * also fits its run to an exact number of symbols, while Psk31Signal goes straight from text to
 * digits.
 */
#include "FrameSignal.h"

#include <random>

#include "frames/Ax25Frame.h"
#include "frames/DigitEncoder.h"
#include "frames/HdlcFramer.h"
#include "frames/HexText.h"

namespace {

constexpr std::size_t kMaxRandomInfo = 200;  // bytes

// The bits of a frame as sent between flags.
std::vector<std::uint8_t> StuffedBits(const std::vector<std::uint8_t>& frame) {
  std::vector<std::uint8_t> bits;
  frames::AppendStuffedFrame(frame.data(), frame.size(), bits);
  return bits;
}

std::string Digits(const std::vector<std::uint8_t>& bits, const TFrameSignalSettings& s) {
  return frames::EncodeDigits(bits, s.Phases, s.Mapping, s.Line);
}

}  // namespace

// Addresses depend on index alone, so a frame can be rebuilt from its position and info. The
// source's number cycles through 0 to 15, and frames 2, 5, 8 and so on also carry a digipeater,
// which varies the header's length.
std::vector<std::uint8_t> TestAx25Frame(std::size_t index, const std::vector<std::uint8_t>& info) {
  frames::TAx25Frame f;
  f.Destination = {"CQ", 0, true};
  f.Source = {"N0CALL", static_cast<int>(index % 16), false};
  if (index % 3 == 2) f.Digipeaters = {{"RELAY", 1, true}};
  f.Control = 0x03;
  f.Pid = 0xF0;
  f.Info = info;
  return frames::Ax25Bytes(f);
}

TFrameSignal Ax25Signal(const std::vector<std::vector<std::uint8_t>>& infos, const TFrameSignalSettings& s) {
  TFrameSignal out;
  std::vector<std::uint8_t> bits;
  frames::AppendFlags(s.PreambleFlags, bits);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    out.Frames.push_back(TestAx25Frame(i, infos[i]));
    const auto frame = StuffedBits(out.Frames.back());
    bits.insert(bits.end(), frame.begin(), frame.end());
    // At least one flag follows each frame even when GapFlags is 0; without it nothing would mark
    // where one frame ends and the next begins.
    frames::AppendFlags(std::max<std::size_t>(s.GapFlags, 1), bits);
  }
  out.Digits = Digits(bits, s);
  return out;
}

TFrameSignal RandomAx25Signal(std::size_t symbols, std::uint64_t seed, const TFrameSignalSettings& s) {
  // The length is budgeted in bits: at 2 bits per symbol, 1000 symbols allow 2000 bits.
  const std::size_t budget = symbols * static_cast<std::size_t>(frames::BitsPerSymbol(s.Phases));
  std::mt19937_64 random(seed ^ 0x4B4F5256414E4546ULL);  // a stream of its own, apart from the symbols' and the noise's
  TFrameSignal out;
  std::vector<std::uint8_t> bits;
  frames::AppendFlags(s.PreambleFlags, bits);
  std::vector<std::uint8_t> gap;
  frames::AppendFlags(std::max<std::size_t>(s.GapFlags, 1), gap);
  for (;;) {
    // Gives 1 to 200 bytes, so the info is never empty.
    std::vector<std::uint8_t> info(1 + random() % kMaxRandomInfo);
    for (auto& b : info) b = static_cast<std::uint8_t>(random());
    const auto frame = TestAx25Frame(out.Frames.size(), info);
    const auto frameBits = StuffedBits(frame);
    // The first frame that does not fit with its closing flags ends the loop and is dropped, so
    // Frames lists only frames sent whole. Nothing shorter is tried in its place.
    if (bits.size() + frameBits.size() + gap.size() > budget) break;
    out.Frames.push_back(frame);
    bits.insert(bits.end(), frameBits.begin(), frameBits.end());
    bits.insert(bits.end(), gap.begin(), gap.end());
  }
  while (bits.size() < budget) frames::AppendFlags(1, bits);
  // Padding goes in by whole flags and may overshoot, so the last one can be cut short: 1990 bits
  // with a budget of 2000 grow to 2006 and are trimmed. A preamble longer than the budget is
  // trimmed here too.
  bits.resize(budget);
  out.Digits = Digits(bits, s);
  return out;
}

TFrameSignal Psk31Signal(std::string_view text, std::size_t idleSymbols, std::size_t tailSymbols) {
  TFrameSignal out;
  out.Digits = frames::Psk31Digits(text, idleSymbols, tailSymbols);
  out.Text = text;
  return out;
}

// Every frame's line ends with a newline, the last included; no frames give an empty string.
std::string FrameHexLines(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::string lines;
  for (const auto& f : frames) lines += frames::HexText(f) + '\n';
  return lines;
}
