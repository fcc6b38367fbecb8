#pragma once
// Bench-only AX.25 framing, to count frames until the project's framing
// library serves the bench: the transmit side (UI frames, HDLC flags and
// bit stuffing, CRC-16/X.25, the G3RUH scrambler x^17 + x^12 + 1, NRZI with
// a 0 as a change) and the receive side (the same undone, frames whose
// check holds). Two phases only: digit k is bit k.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using TBenchFrame = std::vector<std::uint8_t>;  // an AX.25 frame without its check

// A UI frame from BENCH-1 to KORVAN with an information field of `length`
// random bytes.
TBenchFrame BenchUiFrame(std::mt19937_64& random, std::size_t length);

// The digits of one transmission: `preamble` flags, the frames with
// `between` flags between them, `postamble` flags; scrambled when asked,
// then NRZI.
std::string BenchBurstDigits(const std::vector<TBenchFrame>& frames, int preamble, int between, int postamble,
                             bool scrambled);

// Every frame whose check holds in a line of digits (transmissions
// separated by blanks, each decoded from a fresh state), without its check.
std::vector<TBenchFrame> BenchFramesOf(std::string_view digits, bool scrambled);

// CRC-16/X.25 of bytes (reflected 0x1021, start 0xFFFF, complemented).
std::uint16_t BenchCrc16(const std::uint8_t* bytes, std::size_t count);
