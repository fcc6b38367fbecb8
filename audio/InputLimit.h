#pragma once
// How much of a recording whose length nothing declares the program takes
// in: a stream without a length in its header may never end (/dev/zero),
// and what is read is held in memory or spooled to a temporary file. By
// default the machine's memory less a margin (an eighth, at least 512 MiB);
// the environment variable KORVANE_INPUT_LIMIT sets another, in bytes or
// with a suffix K, M, G or T (binary multiples: "2G" is 2^31 bytes).

#include <cstdint>
#include <optional>
#include <string>

// The limit in bytes. Throws std::invalid_argument when KORVANE_INPUT_LIMIT
// is set to something that is no positive size.
std::int64_t InputLimit();

// A size as KORVANE_INPUT_LIMIT takes it: digits, then K, M, G or T; none
// for anything else or for 0.
std::optional<std::int64_t> ParseByteSize(const std::string& text);

// "1.5 GiB", "512 MiB", "4096 bytes": a size for messages.
std::string ByteSizeText(std::int64_t bytes);

// The reason given when a recording passes the limit: "longer than the input
// limit of 1.5 GiB (KORVANE_INPUT_LIMIT sets it)".
std::string BeyondLimitText(std::int64_t limit);
