/*
 * Maps framings to their words and back, and gives the line codes each implies. FramingOf compares
 * exactly with what FramingName returns, so a framing missing from its list is not found.
 */
#include "FrameSettings.h"

namespace frames {

std::optional<TFraming> FramingOf(std::string_view word) {
  for (const TFraming f : {TFraming::Hdlc, TFraming::Ax25, TFraming::Psk31})
    if (word == FramingName(f)) return f;
  return std::nullopt;
}

const char* FramingName(TFraming framing) {
  switch (framing) {
    case TFraming::Hdlc: return "hdlc";
    case TFraming::Ax25: return "ax25";
    case TFraming::Psk31: return "psk31";
  }
  return "";
}

std::vector<TLineCode> DefaultLine(TFraming framing) {
  if (framing == TFraming::Psk31) return {TLineCode::Diff};
  return {};
}

}  // namespace frames
