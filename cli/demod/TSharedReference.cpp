/*
 * Serves digits from one file to many requests by keeping every byte read so far. Each request
 * feeds a fresh digit reader from the start of the held bytes, and ReadTo extends them only when a
 * piece goes beyond what is held. A single mutex spans the whole request, so requests run one at a
 * time.
 */
#include "TSharedReference.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "cli/score/TDigitReader.h"

namespace {

// Bytes handed to the digit reader at a time, at the same offsets for every
// request: where it stops depends on the pieces, so all see the same ones.
constexpr std::size_t kPiece = std::size_t{1} << 16;

}  // namespace

TSharedReference::TSharedReference(std::string path) : Path_(std::move(path)) {}

std::string TSharedReference::Digits(int phases, std::size_t maxDigits) {
  TDigitReader reader(phases, maxDigits);
  const std::lock_guard lock(Mutex_);
  for (std::size_t at = 0;; at += kPiece) {
    ReadTo(at + kPiece);
    // Reached when the file ended at or before this offset, including an empty file.
    if (at >= Bytes_.size()) break;
    const std::size_t size = std::min(kPiece, Bytes_.size() - at);
    if (!reader.Feed(std::string_view(Bytes_).substr(at, size))) break;
  }
  return reader.Digits();
}

void TSharedReference::ReadTo(std::size_t size) {
  // Comes before the error check, so bytes read before a failure still serve requests that need no
  // more.
  if (Bytes_.size() >= size || Ended_) return;
  if (Error_) std::rethrow_exception(Error_);
  std::size_t held = Bytes_.size();
  try {
    if (!File_) File_.emplace(Path_);
    // A pipe may return less than asked: 100 bytes of 65536 leave held at 100, and the loop reads
    // on from there.
    for (; held < size && !Ended_; held = Bytes_.size()) {
      Bytes_.resize(size);
      const std::size_t got = File_->Read(Bytes_.data() + held, size - held);
      Bytes_.resize(held + got);
      Ended_ = got == 0;
    }
  } catch (...) {
    // Drops the unfilled tail that the resize added, so Bytes_ holds only bytes really read.
    Bytes_.resize(held);
    Error_ = std::current_exception();
    throw;
  }
}

std::vector<std::shared_ptr<TSharedReference>> ShareReferences(const std::vector<std::string>& paths) {
  std::map<std::string, std::shared_ptr<TSharedReference>> byPath;
  std::vector<std::shared_ptr<TSharedReference>> readers;
  for (const std::string& path : paths) {
    // operator[] creates a null pointer for a new path, and the reference lets the next line fill
    // the map entry itself.
    std::shared_ptr<TSharedReference>& reader = byPath[path];
    if (!reader) reader = std::make_shared<TSharedReference>(path);
    readers.push_back(reader);
  }
  return readers;
}
