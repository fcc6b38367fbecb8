#pragma once
// korvane-gen's options for framed signals, added to its command line in
// one place and read after the others:
//   --frames ax25      AX.25 UI frames after a preamble of flags: one per
//                      256 bytes of --payload FILE, else random ones filling
//                      the signal section
//   --text "..."       PSK31 text (two phases, --pulse psk31 and 31.25 Bd
//                      unless given)
//   --line CODES       the line codes the receiving side undoes, in order
//   --bits gray|natural  the bits of a 4- or 8-phase digit
// The frames (hex, one a line) or the text go to the digits file's
// companion, FILE.frames or FILE.text beside --digits FILE.

#include <optional>
#include <string>


#include "GenJob.h"

namespace CLI {
class App;
}

struct TFrameGenTexts {
  std::optional<std::string> Frames, Payload, Text, Line, Bits;
};

void AddFrameGenOptions(CLI::App& app, TFrameGenTexts& texts);

// Turns the job MakeGenJob made from `options` into the framed signal asked
// for: its digits, its length (the payload's or the text's; random frames
// fill the section), and the companion file. Nothing without --frames or
// --text. Throws std::invalid_argument naming the option and what it takes,
// std::system_error ("--payload FILE: reason") when the payload cannot be read.
void ApplyFrameGenOptions(const TFrameGenTexts& texts, const TGenOptionTexts& options, TGenJob& job);
