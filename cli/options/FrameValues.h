#pragma once
// The framing values korvane-demod and korvane-gen both take, read in the
// voice of the other value readers (OptionValue.h).

#include <string_view>
#include <vector>

#include "frames/LineCode.h"
#include "frames/SymbolBits.h"

// --bits: gray or natural.
frames::TBitMapping ReadBitMapping(std::string_view text);

// --line: line codes separated by commas (nrzi, diff, g3ruh, ccsds, none).
std::vector<frames::TLineCode> ReadLineCodes(std::string_view text);
