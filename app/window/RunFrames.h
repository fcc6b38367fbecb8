#pragma once
// What the window's framing menu makes of a run's digits (Сигнал → Кадры):
// nothing, HDLC or AX.25 frames, or PSK31 text, and the one memo line that
// tells it. The window has no choice of line code: HDLC and AX.25 are tried
// as packet radio sends them (NRZI; G3RUH-scrambled NRZI at 9600 Bd; plain)
// and the code that gives the most frames is kept; PSK31 reads the phase
// changes.

#include <cstdint>
#include <string>
#include <vector>

// In the order of the menu's items (TMainLayout.h FramingItems).
enum class TFramingChoice { None, Hdlc, Ax25, Psk31 };

struct TRunFrames {
  std::string MemoLine;                           // empty for None
  std::vector<std::vector<std::uint8_t>> Frames;  // the frames whose check held, without it
};

// digits: the run's line ('0' + d, blanks between transmissions); phases:
// 2, 4 or 8. PSK31 on other than two phases gives a line saying so.
TRunFrames FrameRunDigits(TFramingChoice choice, const std::string& digits, int phases);

// The frames as KISS, one after another.
std::vector<std::uint8_t> KissBytes(const std::vector<std::vector<std::uint8_t>>& frames);
