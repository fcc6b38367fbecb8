/*
 * Appends the stream to a temporary file piece by piece and serves reads from that file. Fill
 * alone takes from the stream; ReadAt and ReadToEnd tell it how far to go. Held_ is both the
 * length spooled and the offset of the next write.
 */
#include "TStreamSpool.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "EAudioError.h"
#include "InputLimit.h"
#include "NamelessFile.h"

TStreamSpool::TStreamSpool(std::unique_ptr<TSourceFile> input, std::int64_t limit)
    : Input_(std::move(input)), Limit_(limit) {
  Spool_ = OpenNamelessFile(Input_->Name());
}

TStreamSpool::~TStreamSpool() { ::close(Spool_); }

void TStreamSpool::Fill(std::int64_t bytes) {
  unsigned char piece[kPiece];
  while (Held_ < bytes && !Ended_) {
    const std::size_t got = Input_->Read(piece, kPiece);
    if (got == 0) {
      Ended_ = true;
      break;
    }
    // Tested before the write, so a stream of exactly Limit_ bytes passes and one byte more
    // throws.
    if (Held_ + static_cast<std::int64_t>(got) > Limit_) throw EAudioError(Name(), BeyondLimitText(Limit_));
    WriteNameless(Spool_, piece, got, Held_, Name());
    Held_ += static_cast<std::int64_t>(got);
    if (got < kPiece) {
      // TSourceFile::Read fills the piece unless the stream ended.
      Ended_ = true;
    }
  }
}

std::size_t TStreamSpool::ReadAt(std::int64_t position, void* buffer, std::size_t size) {
  if (position < 0 || size == 0) return 0;
  Fill(position + static_cast<std::int64_t>(size));
  if (position >= Held_) return 0;
  // With 65535 bytes held at the stream's end, 10 bytes asked at position 65530 give 5.
  const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), Held_ - position));
  ReadNameless(Spool_, buffer, want, position, Name());
  return want;
}

std::int64_t TStreamSpool::ReadToEnd() {
  // Held_ cannot reach Limit_ + 1, so Fill stops only at the stream's end or with an exception.
  Fill(Limit_ + 1);
  return Held_;
}
