#pragma once
// korvane-demod's framing options, added to its command line in one place:
//   --frames hdlc|ax25|psk31   frames (or text) instead of the digit line
//   --bits gray|natural        the bits of a 4- or 8-phase digit
//   --line CODES               the line codes to undo, in order (nrzi, diff,
//                              g3ruh, ccsds, none; psk31: diff unless given)
//   --kiss FILE                every file's frames in KISS, written when the run succeeds

#include <optional>
#include <string>

#include "FrameJob.h"

namespace CLI {
class App;
}

// The options as typed; an absent option is std::nullopt.
struct TFrameOptionTexts {
  std::optional<std::string> Frames, Bits, Line, Kiss;
};

void AddFrameOptions(CLI::App& app, TFrameOptionTexts& texts);

// The request, none without --frames. phases is --mod's text ("2", "4",
// "8" or "auto"). Throws std::invalid_argument naming the option and what
// it takes.
std::optional<TFrameRequest> ReadFrameOptions(const TFrameOptionTexts& texts, const std::string& phases);
