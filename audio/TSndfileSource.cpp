#include "TSndfileSource.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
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

// Bytes per sample of the codings whose width is fixed; 0 for the others
// (compressed, ADPCM).
std::int64_t SampleBytes(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// The frames a cut file's header promised: those it holds and the missing
// bytes' worth, a frame cut short counted as missing (for a coding of no
// fixed width, in proportion).
std::int64_t PromisedByCut(const SF_INFO& info, std::int64_t claimed, std::int64_t held) {
  const std::int64_t frameBytes = SampleBytes(info.format) * info.channels;
  if (frameBytes > 0) return info.frames + (claimed - held + frameBytes - 1) / frameBytes;
  if (held <= 0) return info.frames;
  return info.frames + static_cast<std::int64_t>(static_cast<double>(info.frames) * static_cast<double>(claimed - held) /
                                                 static_cast<double>(held));
}

// libsndfile reads a file whose header claims more data than the file holds
// as a shorter recording, and says so only in its log: "data : 16000
// (should be 9956)" (WAV; "SSND" for AIFF, "Data Size" for AU, the whole
// "riff" for W64), or for RF64 "Calculated frame count 4978 does not match
// value from 'ds64' chunk of 8000". The frames the header promised, or 0
// for a whole file. A claim of 0 or 0xFFFFFFFF bytes is a writer's
// placeholder for "unknown" (a recording written to a pipe), not a cut.
std::int64_t PromisedInLog(SNDFILE* file, const SF_INFO& info) {
  char log[16384] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    long long c = 0, h = 0;
    if (std::sscanf(line.c_str(), " data : %lld (should be %lld)", &c, &h) == 2 ||
        std::sscanf(line.c_str(), " SSND : %lld (should be %lld)", &c, &h) == 2 ||
        std::sscanf(line.c_str(), " Data Size : %lld (should be %lld)", &c, &h) == 2 ||
        std::sscanf(line.c_str(), "riff : %lld (should be %lld)", &c, &h) == 2) {
      if (c == 0 || c == 0xFFFFFFFFLL || c <= h) continue;
      return PromisedByCut(info, c, h);
    }
    if (std::sscanf(line.c_str(), "*** Calculated frame count %lld does not match value from 'ds64' chunk of %lld",
                    &h, &c) == 2 &&
        c > h)
      return c;
  }
  return 0;
}

// A stream's header claims a frame count that libsndfile takes on trust. No
// promise: 0, a count that fills a 32-bit size field (0xFFFFFFFF bytes, what
// writers to a pipe leave there), or one made of the stream's unknown
// length (see kOpenLength).
bool PlaceholderCount(const SF_INFO& info) {
  constexpr std::int64_t kFromUnknownLength = std::int64_t{1} << 40;
  const std::int64_t frames = info.frames;
  if (frames <= 0 || frames >= kFromUnknownLength) return true;
  const std::int64_t frameBytes = SampleBytes(info.format) * info.channels;
  return frameBytes > 0 && frames * frameBytes > 0xFFFFFFFFLL - frameBytes;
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

[[noreturn]] void OpenFailed(const std::string& name) {
  const int code = sf_error(nullptr);
  const std::string why = Words(sf_strerror(nullptr));
  if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_UNSUPPORTED_ENCODING)
    throw EAudioError(name, "unsupported format (" + why + ")");
  if (code == SF_ERR_SYSTEM) throw EAudioError(name, "cannot read (" + why + ")");
  throw EAudioError(name, "damaged or unsupported (" + why + ")");
}

// Formats whose header declares the length of their data and which
// libsndfile reads front to back once that header is parsed (a seek past
// the data to look for chunks after it stops where the data ends): read
// from a stream only as far as the decoder asks. Every other format wants
// the whole stream first (Ogg and MP3 look for their last page or tag; W64
// takes its length from the file's).
bool DeclaresItsLength(const unsigned char* head, std::size_t size) {
  const auto is = [&](std::size_t at, const char* tag) {
    return size >= at + 4 && std::memcmp(head + at, tag, 4) == 0;
  };
  return ((is(0, "RIFF") || is(0, "RIFX") || is(0, "RF64")) && is(8, "WAVE")) ||
         (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) || is(0, ".snd") || is(0, "caff") || is(0, "fLaC");
}

// The length libsndfile is told for an open-ended stream: larger than any
// recording, so it neither clamps the sizes a header declares nor looks
// for the end, and small enough that no position sum overflows.
constexpr sf_count_t kOpenLength = sf_count_t{1} << 62;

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

// libsndfile's virtual I/O over the spool. The calls come from C, so
// nothing may be thrown through them: a failure (a read error, the input
// limit) is kept, reported to libsndfile as an end or an error, and thrown
// once libsndfile has returned.
struct TSndfileSource::TStreamIo {
  static TStreamView& View(void* user) { return *static_cast<TStreamView*>(user); }

  static sf_count_t Length(void* user) {
    TStreamView& v = View(user);
    if (v.OpenEnded) return kOpenLength;
    return v.Spool->Held();
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    TStreamView& v = View(user);
    std::int64_t base = v.Position;
    if (whence == SEEK_SET) {
      base = 0;
    } else if (whence == SEEK_END) {
      if (v.OpenEnded) {
        try {
          v.Spool->ReadToEnd();
        } catch (...) {
          v.Failure = std::current_exception();
          return -1;
        }
      }
      base = v.Spool->Held();
    }
    if (offset < -base) return -1;
    v.Position = base + offset;
    return v.Position;
  }
  static sf_count_t Read(void* to, sf_count_t count, void* user) {
    TStreamView& v = View(user);
    if (count <= 0 || v.Failure) return 0;
    try {
      const std::size_t got = v.Spool->ReadAt(v.Position, to, static_cast<std::size_t>(count));
      v.Position += static_cast<std::int64_t>(got);
      return static_cast<sf_count_t>(got);
    } catch (...) {
      v.Failure = std::current_exception();
      return 0;
    }
  }
  static sf_count_t Tell(void* user) { return View(user).Position; }
};

void TSndfileSource::RethrowStreamFailure() {
  if (View_.Failure) std::rethrow_exception(View_.Failure);
}

TSndfileSource::TSndfileSource(std::unique_ptr<TSourceFile> input, std::int64_t limit)
    : TFrameSource(TRecordingInfo{}), Name_(input->Name()), File_(nullptr), ExactInt16_(false) {
  SF_INFO info{};
  if (input->Size() >= 0) {
    Input_ = std::move(input);
    File_ = sf_open_fd(Input_->Fd(), SFM_READ, &info, SF_FALSE);
  } else {
    Spool_ = std::make_unique<TStreamSpool>(std::move(input), limit);
    unsigned char head[12] = {};
    const std::size_t got = Spool_->ReadAt(0, head, sizeof head);
    View_.Spool = Spool_.get();
    View_.OpenEnded = DeclaresItsLength(head, got);
    if (!View_.OpenEnded) Spool_->ReadToEnd();
    SF_VIRTUAL_IO io{&TStreamIo::Length, &TStreamIo::Seek, &TStreamIo::Read, nullptr, &TStreamIo::Tell};
    File_ = sf_open_virtual(&io, SFM_READ, &info, &View_);
    // libsndfile may open the file though the stream failed under it (the
    // input limit reached while it looked for the end): no destructor runs
    // for a constructor that throws, so the handle is closed here.
    if (View_.Failure && File_) {
      sf_close(File_);
      File_ = nullptr;
    }
    RethrowStreamFailure();
  }
  if (!File_) OpenFailed(Name_);
  Info_ = Describe(info);
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  ExactInt16_ = subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8;
  if (View_.OpenEnded) {
    // What the header declares is all there is to go by; the stream's end
    // tells whether it came.
    Promised_ = PlaceholderCount(info) ? 0 : static_cast<std::int64_t>(info.frames);
    Info_.Frames = -1;
  } else if (const std::int64_t promised = PromisedInLog(File_, info); promised > Info_.Frames) {
    // Known before any read: a reader that stops at Frames sees no short read.
    Promised_ = promised;
    Shortfall_.Read = Info_.Frames;
    Shortfall_.Missing = Promised_ - Info_.Frames;
    Shortfall_.Promised = Promised_;
  } else {
    Promised_ = std::max<std::int64_t>(Info_.Frames, 0);
  }
}

TSndfileSource::~TSndfileSource() { sf_close(File_); }

bool TSndfileSource::InputConsumed() const {
  if (Spool_) return Spool_->Ended() && View_.Position >= Spool_->Held();
  const off_t at = ::lseek(Input_->Fd(), 0, SEEK_CUR);
  return at >= 0 && at >= Input_->Size();
}

void TSndfileSource::CheckEnd(std::size_t got, std::size_t asked) {
  Done_ += static_cast<std::int64_t>(got);
  if (got == asked || Ended_) return;
  Ended_ = true;
  RethrowStreamFailure();
  Shortfall_.Read = Done_;
  if (sf_error(File_) != SF_ERR_NO_ERROR) {
    const std::string words = Words(sf_strerror(File_));
    // Nothing read at all is no recording: refused rather than read as empty.
    if (Done_ == 0) throw EAudioError(Name_, "damaged (" + words + ")");
    // A decoder that fails on a frame cut by the end of the input (FLAC's
    // "lost sync" where the file ends, where a stream's decoder simply sees
    // the end) reports a cut, not damage, when the header said how long.
    if (!(InputConsumed() && Promised_ > Done_)) Shortfall_.Damage = words;
  }
  if (Promised_ > Done_) {
    Shortfall_.Missing = Promised_ - Done_;
    Shortfall_.Promised = Promised_;
  }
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
