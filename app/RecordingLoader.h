#pragma once
// Reading a recording: the canonical 44-byte WAV header followed directly by
// 16-bit little-endian mono samples at 8000 Hz. The loader does not walk RIFF
// chunks; the sample count comes from the file size, not from the header.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "TMainState.h"

// Shown when a file's header does not describe mono 16-bit PCM at 8000 Hz.
extern const char* const RefusalText;  // "Входной файл должен быть в формате:\n\r - моно, 8000 Гц, 16-бит"

// The platform-style file errors: "File not found", "File access denied",
// "I/O error %d" (with the system's error code), "Out of memory", and a
// clear message for a file too long for the 32-bit sample count.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code) : std::runtime_error(message), Code(code) {}
  int Code;  // the system's error code, 0 where none applies
};

enum class TLoadOutcome { Accepted, Refused };

struct TRecording {
  std::vector<std::int16_t> Samples;
  std::int32_t SampleCount = 0;
};

// True when the 44 header bytes describe what the receiver accepts: sample
// rate 8000, byte rate 16000, format tag 1, one channel, tested in that order
// as whole little-endian words.
bool HeaderAccepted(const unsigned char (&header)[44]) noexcept;

// Reads the file read-only into `into` (replacing what it held) when its
// header is accepted; a refused file (wrong header, or 42 bytes or fewer)
// leaves `into` untouched. Throws EInOutError.
TLoadOutcome LoadRecording(const std::string& path, TRecording& into);

// The same decision and decoding over the bytes of a whole file held in
// memory (used by the fuzz target and by tests): size is the file's size.
TLoadOutcome DecodeRecording(const unsigned char* bytes, std::size_t size, TRecording& into);

// The load handler's state changes: FileName := path and LastDir := its
// folder (without a trailing separator) whatever the outcome; on acceptance
// the recording replaces the held one and SampleRate := 8000. A refused or
// unreadable file leaves the held recording untouched.
TLoadOutcome OpenRecording(TMainState& state, const std::string& path);
