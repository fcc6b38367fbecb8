#pragma once
// A temporary file that never has a name outliving the program: created
// unlinked (O_TMPFILE, or named and unlinked at once where the file system
// cannot) in $TMPDIR or /tmp, so it goes with its descriptor however the
// program ends, a signal included.

#include <cstddef>
#include <cstdint>
#include <string>

// Its descriptor, open for reading and writing; the caller closes it.
// Throws EAudioError naming `about` (the recording it is for) when none
// can be made.
int OpenNamelessFile(const std::string& about);

// pwrite/pread of the whole size at offset, or EAudioError naming `about`
// with the system's words (a full disk, say).
void WriteNameless(int fd, const void* bytes, std::size_t size, std::int64_t offset, const std::string& about);
void ReadNameless(int fd, void* bytes, std::size_t size, std::int64_t offset, const std::string& about);
