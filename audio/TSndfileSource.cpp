#include "TSndfileSource.h"

#include <cstdio>
#include <sstream>

#include "EAudioError.h"

namespace {

// libsndfile's message without its closing full stop, to sit in parentheses.
std::string Words(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '.' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The name libsndfile gives a format, up to its first " (": "AU (Sun/NeXT)" -> "AU".
std::string LibraryName(int format, int command) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, command, &info, sizeof info) != 0 || !info.name) return "unknown";
  std::string name = info.name;
  return name.substr(0, name.find(" ("));
}

std::string FormatName(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      return "WAV";
    case SF_FORMAT_OGG:
      return "Ogg";
    case SF_FORMAT_MPEG:
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III ? "MP3" : "MPEG audio";
    default:
      return LibraryName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO);
  }
}

std::string SubtypeName(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit";
    case SF_FORMAT_PCM_16:
      return "16-bit";
    case SF_FORMAT_PCM_24:
      return "24-bit";
    case SF_FORMAT_PCM_32:
      return "32-bit";
    case SF_FORMAT_FLOAT:
      return "32-bit float";
    case SF_FORMAT_DOUBLE:
      return "64-bit float";
    case SF_FORMAT_VORBIS:
      return "Vorbis";
    case SF_FORMAT_OPUS:
      return "Opus";
    case SF_FORMAT_MPEG_LAYER_I:
      return "Layer I";
    case SF_FORMAT_MPEG_LAYER_II:
      return "Layer II";
    case SF_FORMAT_MPEG_LAYER_III:
      return "Layer III";
    default:
      return LibraryName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
  }
}

// libsndfile reads a WAV or AIFF whose data chunk claims more bytes than the
// file holds as a shorter recording, and says so only in its log:
// "data : 16000 (should be 9956)". A claim of 0 or 0xFFFFFFFF is a writer's
// placeholder for "unknown" (a recording written to a pipe), not a cut.
bool DataChunkCut(SNDFILE* file, std::int64_t& claimed, std::int64_t& held) {
  char log[16384] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    long long c = 0, h = 0;
    if (std::sscanf(line.c_str(), " data : %lld (should be %lld)", &c, &h) == 2 ||
        std::sscanf(line.c_str(), " SSND : %lld (should be %lld)", &c, &h) == 2) {
      if (c == 0 || c == 0xFFFFFFFFLL || c <= h) continue;
      claimed = c;
      held = h;
      return true;
    }
  }
  return false;
}

TRecordingInfo Describe(const SF_INFO& info) {
  TRecordingInfo r;
  r.Format = FormatName(info.format);
  r.Subtype = SubtypeName(info.format);
  r.Channels = info.channels;
  r.SampleRate = info.samplerate;
  r.Frames = info.frames == SF_COUNT_MAX ? -1 : static_cast<std::int64_t>(info.frames);
  return r;
}

SNDFILE* Open(TSourceFile& input, SF_INFO& info) {
  SNDFILE* file = sf_open_fd(input.Fd(), SFM_READ, &info, SF_FALSE);
  if (file) return file;
  const int code = sf_error(nullptr);
  const std::string why = Words(sf_strerror(nullptr));
  if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_UNSUPPORTED_ENCODING)
    throw EAudioError(input.Name(), "unsupported format (" + why + ")");
  if (code == SF_ERR_SYSTEM) throw EAudioError(input.Name(), "cannot read (" + why + ")");
  throw EAudioError(input.Name(), "damaged or unsupported (" + why + ")");
}

}  // namespace

bool SndfileReads(int majorFormat) {
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
        (info.format & SF_FORMAT_TYPEMASK) == (majorFormat & SF_FORMAT_TYPEMASK))
      return true;
  }
  return false;
}

TSndfileSource::TSndfileSource(std::unique_ptr<TSourceFile> input)
    : TFrameSource(TRecordingInfo{}), Input_(std::move(input)), File_(nullptr), ExactInt16_(false) {
  SF_INFO info{};
  File_ = Open(*Input_, info);
  Info_ = Describe(info);
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  ExactInt16_ = subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8;
  std::int64_t claimed = 0, held = 0;
  if (DataChunkCut(File_, claimed, held)) {
    sf_close(File_);
    throw EAudioError(Input_->Name(), "truncated (the header promises " + std::to_string(claimed) +
                                          " bytes of samples, the file holds " + std::to_string(held) + ")");
  }
}

TSndfileSource::~TSndfileSource() { sf_close(File_); }

void TSndfileSource::CheckEnd(std::size_t got, std::size_t asked) {
  Done_ += static_cast<std::int64_t>(got);
  if (got == asked) return;
  if (sf_error(File_) != SF_ERR_NO_ERROR)
    throw EAudioError(Input_->Name(), "damaged (" + Words(sf_strerror(File_)) + ")");
  if (Info_.Frames >= 0 && Done_ < Info_.Frames)
    throw EAudioError(Input_->Name(), "truncated (ends after " + std::to_string(Done_) + " of " +
                                          std::to_string(Info_.Frames) + " samples)");
}

std::size_t TSndfileSource::Read(float* interleaved, std::size_t frames) {
  const auto got = static_cast<std::size_t>(sf_readf_float(File_, interleaved, static_cast<sf_count_t>(frames)));
  CheckEnd(got, frames);
  return got;
}

std::size_t TSndfileSource::Read(std::int16_t* interleaved, std::size_t frames) {
  if (!ExactInt16_) return TFrameSource::Read(interleaved, frames);
  const auto got = static_cast<std::size_t>(sf_readf_short(File_, interleaved, static_cast<sf_count_t>(frames)));
  CheckEnd(got, frames);
  return got;
}
