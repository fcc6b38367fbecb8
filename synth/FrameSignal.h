#pragma once
// The digits of framed test signals, for korvane-gen, the tests and the
// benchmarks: AX.25 UI frames in HDLC after a preamble of flags, or PSK31
// text, through the line codes and bit mapping asked for (the sending side
// of frames/TFrameDecoder.h), with what was sent, to compare the
// receiving side's result with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frames/LineCode.h"
#include "frames/SymbolBits.h"

struct TFrameSignalSettings {
  int Phases = 2;                                  // 2, 4 or 8
  frames::TBitMapping Mapping = frames::TBitMapping::Gray;
  std::vector<frames::TLineCode> Line;             // as the receiving side undoes them
  std::size_t PreambleFlags = 32;                  // flags before the first frame
  std::size_t GapFlags = 4;                        // flags after each frame (the first closes it)
};

struct TFrameSignal {
  std::string Digits;                              // the symbols, '0' + d
  std::vector<std::vector<std::uint8_t>> Frames;   // every frame sent whole: AX.25 bytes without the check
  std::string Text;                                // PSK31: the text sent
};

// The AX.25 UI frame number `index` sends with this information field:
// from N0CALL (SSID index mod 16) to CQ, every third one through RELAY-1
// (marked as repeated), PID F0.
std::vector<std::uint8_t> TestAx25Frame(std::size_t index, const std::vector<std::uint8_t>& info);

// One frame per information field, in order. Throws std::invalid_argument
// for phases other than 2, 4 or 8.
TFrameSignal Ax25Signal(const std::vector<std::vector<std::uint8_t>>& infos, const TFrameSignalSettings& settings);

// Frames with random information fields (1 to 200 bytes) from seed, as
// many as fit whole in `symbols` symbols after the preamble; flags fill
// the rest, so the digits are exactly `symbols` long.
TFrameSignal RandomAx25Signal(std::size_t symbols, std::uint64_t seed, const TFrameSignalSettings& settings);

// PSK31 on two phases: idleSymbols phase reversals, the text, tailSymbols
// of steady carrier. Throws std::invalid_argument for a byte above 127.
TFrameSignal Psk31Signal(std::string_view text, std::size_t idleSymbols, std::size_t tailSymbols);

// The frames as lines of lower-case hex, one per frame, as korvane-demod
// prints them.
std::string FrameHexLines(const std::vector<std::vector<std::uint8_t>>& frames);
