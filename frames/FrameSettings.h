#pragma once
// What turns a line of digits into frames or text: the bits each digit
// carries, the line codes to undo and the framing to look for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineCode.h"
#include "SymbolBits.h"

namespace frames {

enum class TFraming {
  Hdlc,   // HDLC frames with the CRC-16/X.25 check
  Ax25,   // HDLC frames read as AX.25
  Psk31,  // PSK31 varicode text; a 1 after the line codes is a phase change (PSK31 sends a 0 so)
};

struct TFrameSettings {
  int Phases = 2;                         // 2, 4 or 8
  TBitMapping Mapping = TBitMapping::Gray;
  std::vector<TLineCode> Line;            // undone in this order
  TFraming Framing = TFraming::Hdlc;
};

// "hdlc", "ax25" or "psk31"; none for any other word.
std::optional<TFraming> FramingOf(std::string_view word);
const char* FramingName(TFraming framing);

// The line codes a framing implies when none are given: PSK31 reads the
// phase changes (diff); HDLC and AX.25 nothing.
std::vector<TLineCode> DefaultLine(TFraming framing);

}  // namespace frames
