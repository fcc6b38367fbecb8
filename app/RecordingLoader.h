#pragma once
// Reading a recording: a WAV file whose header describes 16-bit mono PCM at
// 8000 Hz. Acceptance looks only at four header fields at their fixed
// offsets; the samples are found by walking the RIFF chunks to the `data`
// chunk (see DecodeRecording for the rules), so that a LIST chunk, a longer
// `fmt ` chunk or a chunk after the data never reads as samples.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "TMainState.h"
#include "dsp/ClassicRecording.h"

// Shown when a file's header does not describe mono 16-bit PCM at 8000 Hz.
extern const char* const RefusalText;  // "Входной файл должен быть в формате:\n\r - моно, 8000 Гц, 16-бит"

// The platform-style file errors: "File not found", "File access denied",
// "I/O error %d" (with the system's error code), "Out of memory", a clear
// message for a file too long for the 32-bit sample count, and "the file
// shrank while it was read: N of M samples" (or bytes, while the header and
// chunks are read) when a read ends before the size taken at the start.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code) : std::runtime_error(message), Code(code) {}
  int Code;  // the system's error code, 0 where none applies
};

// A path that names neither a regular file nor a folder (a FIFO, a device,
// a socket) where only regular files are read: nothing was read from it.
class ENotRegularFile : public EInOutError {
 public:
  ENotRegularFile() : EInOutError("Not a regular file", 0) {}
};

enum class TLoadOutcome { Accepted, Refused };

// What LoadRecording does with a path that is not a regular file.
enum class TStreams {
  Refuse,  // ENotRegularFile: the window, which must never wait on a pipe
  Read,    // read it as a stream to its end: the command line's pipes and FIFOs
};

// The start of a file as the loader found it, for telling a user what a
// refused file is (its channels, rate and width stand in the header).
struct TFileStart {
  unsigned char Header[44] = {};  // the first min(Size, 44) bytes, zeros past them
  std::int64_t Size = 0;          // bytes; for a stream, those read (no further than a refused header)
  bool Regular = false;           // a regular file, which can be opened and read again
  // Samples the `data` chunk declares when the file holds fewer (a cut
  // file, whose samples up to its end are read); 0 otherwise, and for the
  // placeholders 0 and 0xFFFFFFFF bytes that writers to a pipe leave there.
  std::int64_t Promised = 0;
};

// True when the 44 header bytes describe what the receiver accepts: sample
// rate 8000, byte rate 16000, format tag 1, one channel, tested in that order
// as whole little-endian words.
bool HeaderAccepted(const unsigned char (&header)[44]) noexcept;

// Opens the path read-only without ever blocking (a FIFO without a writer
// opens at once) and reads it into `into` (replacing what it held) when its
// header is accepted. A folder is "I/O error 21"; anything else that is not
// a regular file follows `streams`. A refused file (wrong header, or 42
// bytes or fewer) or any error leaves `into` untouched. Throws EInOutError.
// When given, `start` receives what was read of the file's start, whatever
// the outcome.
TLoadOutcome LoadRecording(const std::string& path, TRecording& into, TStreams streams = TStreams::Refuse,
                           TFileStart* start = nullptr);

// The same from a descriptor the caller opened (standard input, say), read
// from its current position: a regular file by its size as taken now, with
// pread; anything else as a stream to its end, waiting for data as any
// reader of a pipe does. The descriptor stays open.
TLoadOutcome ReadRecording(int fd, TRecording& into, TFileStart* start = nullptr);

// How ReadRecording reads a regular file, as ::pread does. Tests pass one
// that changes the file between the size being taken and the reads.
using TReadAt = ssize_t (*)(int fd, void* buffer, std::size_t size, off_t offset);
TLoadOutcome ReadRecording(int fd, TRecording& into, TReadAt readAt, TFileStart* start = nullptr);

// The decision and decoding over the bytes of a whole file held in memory:
// size is the file's size. Accepted when size > 42 and HeaderAccepted (the
// first 44 bytes, zeros past the end). The samples start after the `data`
// chunk's 8-byte header, found by walking the chunks from byte 12 (each
// chunk's body padded to an even length), and end at the chunk's declared
// size when that is non-zero and fits in the file, else at the end of the
// file (TFileStart::Promised then tells a cut file). Where the walk fails (no "RIFF"/"WAVE", a chunk running past the
// end, no `data` chunk) the samples are every byte after byte 44; a last odd
// byte is no sample. A canonical 44-byte header gives exactly its samples.
TLoadOutcome DecodeRecording(const unsigned char* bytes, std::size_t size, TRecording& into);

// The load handler's state changes: FileName := path and LastDir := its
// folder (without a trailing separator) whatever the outcome; on acceptance
// the recording replaces the held one and SampleRate := 8000. A refused or
// unreadable file leaves the held recording untouched. `start` as for
// LoadRecording.
TLoadOutcome OpenRecording(TMainState& state, const std::string& path, TStreams streams = TStreams::Refuse,
                           TFileStart* start = nullptr);

// OpenRecording's changes for an accepted recording read some other way
// (from standard input, through another reader): FileName := path, LastDir
// := its folder, the samples swapped in, SampleRate := 8000.
void TakeRecording(TMainState& state, const std::string& path, TRecording& recording);
