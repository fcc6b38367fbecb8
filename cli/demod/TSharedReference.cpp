#include "TSharedReference.h"

#include <map>
#include <utility>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 16;  // bytes per read

}  // namespace

TSharedReference::TSharedReference(std::string path, int phases) : Path_(std::move(path)), Reader_(phases, 0) {}

std::string TSharedReference::Digits(std::size_t count) {
  const std::lock_guard lock(Mutex_);
  Reader_.Allow(count);
  while (Reader_.Digits().size() < count && !Ended_ && !Error_) Step(count);
  const std::string& digits = Reader_.Digits();
  if (digits.size() >= count) return digits.substr(0, count);
  if (Error_) std::rethrow_exception(Error_);
  return digits;
}

void TSharedReference::Step(std::size_t count) {
  try {
    if (Pending_.empty()) {
      if (!File_) File_.emplace(Path_);
      Pending_.resize(kPiece);
      Pending_.resize(File_->Read(Pending_.data(), Pending_.size()));
      Ended_ = Pending_.empty();
      return;
    }
    const std::uint64_t before = Reader_.Offset();
    const bool more = Reader_.Feed(Pending_);
    Pending_.erase(0, static_cast<std::size_t>(Reader_.Offset() - before));
    // Stopped short of count: the blanks after the digits went on long
    // enough, and nothing but blanks may follow them.
    if (!more && Reader_.Digits().size() < count) Ended_ = true;
  } catch (...) {
    Error_ = std::current_exception();
  }
}

std::vector<std::shared_ptr<TSharedReference>> ShareReferences(const std::vector<std::string>& paths, int phases) {
  std::map<std::string, std::shared_ptr<TSharedReference>> byPath;
  std::vector<std::shared_ptr<TSharedReference>> readers;
  for (const std::string& path : paths) {
    std::shared_ptr<TSharedReference>& reader = byPath[path];
    if (!reader) reader = std::make_shared<TSharedReference>(path, phases);
    readers.push_back(reader);
  }
  return readers;
}
