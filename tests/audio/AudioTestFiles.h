#pragma once
// Recordings for the reader's tests, written in the test itself: audio files
// through libsndfile's writer, raw bytes by hand, in a folder of their own
// that goes away with the test.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <complex>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/TAudioReader.h"

// The one test signal: four-phase PSK from the generator, 16-bit, as floats
// of full scale 1.0 (x / 32768), so every lossless format holds it exactly.
std::vector<float> TestSignal(std::size_t count);

// Frames of channels values each, interleaved, from per-channel rows.
std::vector<float> Interleave(const std::vector<std::vector<float>>& channels);

// Every sample of a freshly opened reader, in its form.
std::vector<float> ReadReal(TAudioReader& reader);
std::vector<std::complex<float>> ReadComplex(TAudioReader& reader);

// The bytes of a whole file.
using TBytes = std::vector<unsigned char>;
TBytes FileBytes(const std::string& path);

// A pipe whose write end a thread of its own fills with bytes, then closes
// (or, endless, follows them with zeros until the reader closes its end):
// ReadFd() is what a reader of standard input would get. A reader that
// stops early is fine (the writer sees a closed pipe, not a signal).
class TPipeFeed {
 public:
  explicit TPipeFeed(TBytes bytes, bool endless = false);
  ~TPipeFeed();
  TPipeFeed(const TPipeFeed&) = delete;
  TPipeFeed& operator=(const TPipeFeed&) = delete;
  int ReadFd() const noexcept { return Read_; }

 private:
  TBytes Bytes_;
  bool Endless_;
  int Read_ = -1, Write_ = -1;
  std::thread Writer_;
};

class AudioFilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes frames (interleaved) through libsndfile in format (SF_FORMAT_...)
  // at the highest quality the codec offers; returns the path.
  std::string WriteSound(const std::string& name, int format, int rate, int channels, const std::vector<float>& frames);
  std::string WriteBytes(const std::string& name, const TBytes& bytes);
  std::string Path(const std::string& name) const { return (Dir / name).string(); }

  std::filesystem::path Dir;  // this test's own folder
};
