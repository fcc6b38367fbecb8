/*
 * Feeds blocks to libsndfile, either straight into the output file or into a spool file. The
 * constructor opens the stream, Write converts and appends, and Finish closes the stream, which
 * completes the header, then copies any spool to the output. Finish must come once, after the last
 * Write, since it gives up File_. The destructor only releases resources: a spooled recording
 * without Finish never reaches the output.
 */
#include "TSndfileSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "WavFile.h"

namespace {

int SndfileFormat(TGenFormat f) {
  switch (f) {
    case TGenFormat::Wav24:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case TGenFormat::Wav32:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_32;
    case TGenFormat::Float:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case TGenFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    default:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  }
}

// An unlinked file in the temporary folder: gone when closed, whatever happens.
int OpenSpool() {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/korvane-gen.XXXXXX";
  // mkostemp replaces the X's in path itself, so the unlink below gets the real name.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw TWriteError("temporary file in " + path.substr(0, path.rfind('/')) + ": " + std::strerror(errno));
  ::unlink(path.c_str());
  return fd;
}

}  // namespace

TSndfileSink::TSndfileSink(TOutputFile& out, TGenFormat format, int channels, int sampleRate)
    : Out_(out), Pcm16_(format == TGenFormat::Wav16 || format == TGenFormat::Flac), Channels_(channels) {
  if (!Out_.OwnFile()) Spool_ = OpenSpool();
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SndfileFormat(format);
  // SF_FALSE keeps sf_close from closing the descriptor: Finish still has to read the spool, and
  // its owner closes it.
  File_ = sf_open_fd(Spool_ >= 0 ? Spool_ : Out_.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!File_) Fail(sf_strerror(nullptr));
  // Without clipping, integer samples above full scale, such as 40000 / 32768 = 1.22, would wrap
  // round.
  if (!Pcm16_) sf_command(File_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The peak chunk of float files carries the time of writing; without it
  // the same options give the same bytes.
  sf_command(File_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

TSndfileSink::~TSndfileSink() {
  if (File_) sf_close(File_);
  if (Spool_ >= 0) ::close(Spool_);
}

void TSndfileSink::Fail(const char* reason) const { throw TWriteError(Out_.Name() + ": " + reason); }

void TSndfileSink::Write(std::span<const double> interleaved) {
  // libsndfile counts frames: 4096 samples in two channels are 2048.
  const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(Channels_));
  sf_count_t written = 0;
  if (Pcm16_) {
    Pcm_.resize(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) Pcm_[i] = RoundToPcm16(interleaved[i]);
    written = sf_writef_short(File_, Pcm_.data(), frames);
  } else {
    Scaled_.resize(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) Scaled_[i] = interleaved[i] / 32768.0;
    written = sf_writef_double(File_, Scaled_.data(), frames);
  }
  if (written != frames) Fail(sf_strerror(File_));
}

void TSndfileSink::Finish() {
  if (sf_error(File_) != SF_ERR_NO_ERROR) Fail(sf_strerror(File_));
  SNDFILE* file = File_;
  // Cleared before closing, so that if Fail throws below, the destructor does not close the stream
  // again.
  File_ = nullptr;
  if (const int error = sf_close(file); error != SF_ERR_NO_ERROR) Fail(sf_error_number(error));
  if (Spool_ < 0) return;
  // Copy the finished spool file out.
  if (::lseek(Spool_, 0, SEEK_SET) != 0) throw TWriteError(std::string("temporary file: ") + std::strerror(errno));
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(Spool_, buffer.data(), buffer.size());
    // A read interrupted by a signal is simply retried; 0 bytes means the end of the spool.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TWriteError(std::string("temporary file: ") + std::strerror(errno));
    if (n == 0) break;
    Out_.Write(buffer.data(), static_cast<std::size_t>(n));
  }
}
