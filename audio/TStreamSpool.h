#pragma once
// TStreamSpool: a stream (a pipe, a FIFO, a device) made readable at any
// position, as libsndfile's decoders expect of a file: FLAC, RF64, W64,
// CAF, Ogg and MP3 seek while they read, and libsndfile's own pipe mode
// loses their data ("flac decoder lost sync", a cut RF64). Bytes that come
// from the stream are written to a temporary file and read back from there.
//
// The temporary file is nameless (see NamelessFile.h): nothing is left
// behind however the program ends.
//
// The stream is read only as far as a read or a seek asks, so a header
// whose declared size ends the data also ends the reading (the rest of an
// endless stream stays unread); ReadToEnd takes everything. Beyond `limit`
// bytes the spool refuses (EAudioError naming the limit).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "TSourceFile.h"

class TStreamSpool {
 public:
  // Takes over input. Throws EAudioError when no temporary file can be made.
  TStreamSpool(std::unique_ptr<TSourceFile> input, std::int64_t limit);
  ~TStreamSpool();
  TStreamSpool(const TStreamSpool&) = delete;
  TStreamSpool& operator=(const TStreamSpool&) = delete;

  const std::string& Name() const noexcept { return Input_->Name(); }

  // Copies up to size bytes from position on into buffer, reading the
  // stream as far as they need; fewer only where the stream has ended.
  // Throws EAudioError for a failing read or write, or beyond the limit.
  std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t size);

  // Reads the whole stream; its length in bytes.
  std::int64_t ReadToEnd();

  // Bytes taken from the stream so far; whether it has ended.
  std::int64_t Held() const noexcept { return Held_; }
  bool Ended() const noexcept { return Ended_; }

 private:
  // Reads the stream until `bytes` are held or it ends.
  void Fill(std::int64_t bytes);

  static constexpr std::size_t kPiece = std::size_t{1} << 16;  // bytes per read of the stream

  std::unique_ptr<TSourceFile> Input_;  // the stream
  std::int64_t Limit_;                  // most bytes taken
  int Spool_ = -1;                      // the temporary file's descriptor
  std::int64_t Held_ = 0;               // bytes in the temporary file
  bool Ended_ = false;                  // the stream has no more
};
