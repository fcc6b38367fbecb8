#include "RecordingInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "TInputFile.h"
#include "WavDescription.h"

namespace {

constexpr std::size_t HeaderSize = 44;
// A stream longer than this holds more samples than the loader takes
// (2^31 - 1), with room for the chunks before the data; the loader refuses
// it by its size, so reading stops here rather than growing without bound.
constexpr std::uint64_t MaxStreamBytes = (std::uint64_t{1} << 32) + (std::uint64_t{1} << 20);

// The loader's texts for a failed open or read.
EInOutError FileError(const std::system_error& e) {
  const int code = e.code().value();
  if (code == ENOENT) return EInOutError("File not found", code);
  if (code == EACCES || code == EPERM) return EInOutError("File access denied", code);
  return EInOutError("I/O error " + std::to_string(code), code);
}

// Reads up to `limit` bytes of a file or stream; for a stream, stops early
// once the header is there and refused, so /dev/zero or a stray device is
// not read to the end.
std::vector<unsigned char> ReadBytes(const std::string& path, std::uint64_t limit) {
  std::vector<unsigned char> bytes;
  try {
    TInputFile in(path);
    in.ReadAll([&](std::string_view piece) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit - bytes.size()));
      bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
      if (bytes.size() >= limit) return false;
      if (bytes.size() >= HeaderSize) {
        unsigned char header[HeaderSize];
        std::copy_n(bytes.begin(), HeaderSize, header);
        if (!HeaderAccepted(header)) return false;
      }
      return true;
    });
  } catch (const std::system_error& e) {
    throw FileError(e);
  }
  return bytes;
}

}  // namespace

TInputLoad LoadInput(TMainState& state, const std::string& path) {
  TInputLoad load;
  if (!IsStreamPath(path)) {
    load.Outcome = OpenRecording(state, path);
    if (load.Outcome == TLoadOutcome::Refused) {
      const std::vector<unsigned char> header = ReadBytes(path, HeaderSize);
      std::error_code ignored;
      const auto size = std::filesystem::file_size(path, ignored);
      load.Found = DescribeWav(header.data(), ignored ? header.size() : static_cast<std::size_t>(size));
    }
    return load;
  }
  state.FileName = path;
  state.LastDir = std::filesystem::path(path).parent_path().string();
  const std::vector<unsigned char> bytes = ReadBytes(path, MaxStreamBytes);
  TRecording recording;
  load.Outcome = DecodeRecording(bytes.data(), bytes.size(), recording);
  if (load.Outcome == TLoadOutcome::Refused) {
    load.Found = DescribeWav(bytes.data(), bytes.size());
  } else {
    state.Samples.swap(recording.Samples);
    state.SampleCount = recording.SampleCount;
    state.SampleRate = 8000;
  }
  return load;
}
