#pragma once
// korvane-demod's framing (--frames): a file's decided digits turned into
// HDLC or AX.25 frames or PSK31 text (frames/TFrameDecoder.h), each frame
// placed in time by the symbols that carry it.

#include <cstdint>
#include <string>
#include <vector>

#include "frames/TFrameDecoder.h"

// What --frames, --bits, --line and --kiss ask for.
struct TFrameRequest {
  frames::TFraming Framing = frames::TFraming::Hdlc;
  frames::TBitMapping Mapping = frames::TBitMapping::Gray;
  std::vector<frames::TLineCode> Line;  // undone in this order
  std::string KissPath;                 // the KISS file for every file's frames; empty for none
};

struct TTimedFrame {
  frames::TFoundFrame Frame;
  double StartS = 0.0;  // the time of the symbol carrying its first bit, seconds from the recording's start
  double EndS = 0.0;    // the time of the symbol carrying its closing flag's last bit
};

struct TFrameOutcome {
  frames::TFraming Framing = frames::TFraming::Hdlc;
  std::vector<TTimedFrame> Frames;  // the frames whose check held, in time order
  std::int64_t Failed = 0;          // candidates whose check failed
  std::string Text;                 // PSK31: the text read
};

// Frames the digits of `phases` phases; samples[i] is the sample index at
// which digit i was decided, sampleRate the recording's rate. Throws
// std::invalid_argument when the framing cannot read these digits (PSK31
// on other than two phases).
TFrameOutcome FindFrames(const std::string& digits, const std::vector<std::int64_t>& samples, double sampleRate,
                         int phases, const TFrameRequest& request);

// The text for a terminal: line ends (CR LF, CR, LF) as one line feed, tabs
// kept, every other control character dropped.
std::string TerminalText(const std::string& text);

// The frames as lines "FILE: TIME_S LENGTH HEX", with " SRC>DST,DIGI: text"
// after an AX.25 frame's hex; PSK31 text as it is, each line after "FILE: "
// when prefixed.
std::string FrameLines(const std::string& file, const TFrameOutcome& outcome, bool prefixText);

// One line for stderr: "3 frames, 1 failed the check", "no valid frame (2
// failed the check)", "120 characters of text", "no text".
std::string FrameSummary(const TFrameOutcome& outcome);
