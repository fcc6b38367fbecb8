/*
 * Turns an opened recording into real or complex float samples. The constructors choose a source
 * from the path and options, then Check validates rate and channels and fixes, for the reader's
 * lifetime, the sample form, the channel to take and which scratch buffer exists. The Read calls
 * rely on those settings: complex and plain mono float samples go straight into the caller's span,
 * while the other float reads pass through a scratch block to be mixed or scaled. Asking for the
 * wrong form is a logic_error; a recording that cannot be taken is an EAudioError.
 */
#include "TAudioReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "EAudioError.h"
#include "InputLimit.h"
#include "SigMF.h"
#include "TRawSource.h"
#include "TSndfileSource.h"

namespace {

constexpr int kMean = -1;

// The raw or SigMF rate, checked against what the user gave.
double StatedRate(const std::string& name, std::optional<double> given, std::optional<double> stated) {
  // The rates are compared as exact doubles. Raw data states none, so there the given rate is
  // required and returned as it is.
  if (stated && given && *given != *stated)
    throw EAudioError(
        name, "--sample-rate " + RateText(*given) + " disagrees with the " + RateText(*stated) + " the file states");
  if (stated) return *stated;
  if (!given) throw EAudioError(name, "raw I/Q needs --sample-rate");
  return *given;
}

// The file is the container the user named, or is refused saying what it is.
void CheckContainer(const std::string& name, const TRecordingInfo& info, const std::string& container) {
  // Only the first word counts, lower-cased: a Format of "WAV x" gives "wav". The container is
  // compared as given, so it must be in lower case to match.
  std::string first = info.Format.substr(0, info.Format.find(' '));
  std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return std::tolower(c); });
  if (first != container) throw EAudioError(name, "not " + container + " as --format says: " + info.Describe());
}

// An explicit raw type wins, a raw file ending comes next but yields to a named container, and the
// rest goes to libsndfile.
std::unique_ptr<TFrameSource> OpenSource(std::unique_ptr<TSourceFile> input, const std::string& path,
                                         const TReadOptions& options) {
  const std::string name = input->Name();
  if (!options.RawType.empty()) {
    const auto type = RawSampleType(options.RawType);
    if (!type) throw EAudioError(name, "unsupported format (raw I/Q type \"" + options.RawType + "\")");
    return std::make_unique<TRawSource>(std::move(input), *type, StatedRate(name, options.SampleRate, {}), "raw I/Q");
  }
  if (const auto type = RawSampleTypeOfPath(path); type && options.Container.empty())
    return std::make_unique<TRawSource>(std::move(input), *type, StatedRate(name, options.SampleRate, {}), "raw I/Q");
  auto source = std::make_unique<TSndfileSource>(std::move(input), InputLimit());
  if (!options.Container.empty()) CheckContainer(name, source->Info(), options.Container);
  // The rates differ inside this branch, so StatedRate is called for its throw, not its result.
  if (options.SampleRate && *options.SampleRate != source->Info().SampleRate)
    StatedRate(name, options.SampleRate, source->Info().SampleRate);
  return source;
}

std::unique_ptr<TFrameSource> OpenPath(const std::string& path, const TReadOptions& options) {
  // A SigMF name is settled before RawType or Container is looked at, and its metadata is read
  // before the data file is opened.
  if (path != "-" && IsSigMFName(path)) {
    const TSigMFRecording sigmf = ReadSigMF(path);
    auto input = std::make_unique<TSourceFile>(sigmf.DataPath);
    return std::make_unique<TRawSource>(std::move(input), sigmf.Type,
                                        StatedRate(path, options.SampleRate, sigmf.SampleRate), "SigMF");
  }
  return OpenSource(std::make_unique<TSourceFile>(path), path, options);
}

}  // namespace

TAudioReader::TAudioReader(const std::string& path, const TReadOptions& options)
    : Name_(path == "-" ? "standard input" : path), Source_(OpenPath(path, options)) {
  Check(options);
}

TAudioReader::TAudioReader(int fd, const std::string& name, const TReadOptions& options)
    : Name_(name), Source_(OpenSource(std::make_unique<TSourceFile>(fd, name), name, options)) {
  Check(options);
}

TAudioReader::~TAudioReader() = default;

void TAudioReader::Check(const TReadOptions& options) {
  const TRecordingInfo& info = Info();
  if (options.Iq && options.Channel != 0) throw EAudioError(Name_, "--channel and --iq exclude each other");
  // I/Q from a radio comes faster than any sound card: up to MaxIqSampleRate,
  // brought down by the decimating front end. Real samples stay in the
  // receivers' own range.
  const bool iq = info.ComplexData || options.Iq;
  const double most = iq ? MaxIqSampleRate : MaxSampleRate;
  // Written as a negated range so that a NaN rate is refused too.
  if (!(info.SampleRate >= MinSampleRate && info.SampleRate <= most))
    throw EAudioError(Name_, "sample rate " + RateText(info.SampleRate) + " is outside the " + RateText(MinSampleRate) +
                                 " to " + RateText(most) + " the receivers take" +
                                 (iq ? std::string(" for I/Q") : std::string()));
  if (info.ComplexData) {
    if (options.Channel != 0) throw EAudioError(Name_, "--channel does not apply to I/Q data");
    Complex_ = true;
    return;
  }
  if (options.Iq) {
    if (info.Channels != 2) throw EAudioError(Name_, "--iq needs two channels");
    Complex_ = true;
    return;
  }
  if (options.Channel < 0 || options.Channel > info.Channels)
    throw EAudioError(
        Name_, "no channel " + std::to_string(options.Channel) + "; the file has " + std::to_string(info.Channels));
  if (options.Channel == 0 && info.Channels > 2)
    throw EAudioError(Name_, std::to_string(info.Channels) + " channels; choose one with --channel");
  // Options count channels from 1, with 0 for no choice, while Pick_ counts from 0. Channel 2
  // gives 1; no choice gives 0 for a mono file and kMean for a stereo one.
  Pick_ = options.Channel == 0 ? (info.Channels == 1 ? 0 : kMean) : options.Channel - 1;
  // Two empty buffers are the sign by which the float Read knows to skip mixing. A mono 16-bit
  // file still gets Scratch16_, since its integers need scaling.
  if (info.Channels == 1 && !Source_->ExactInt16()) return;  // read straight into the caller's samples
  if (Source_->ExactInt16())
    Scratch16_.resize(kBlockFrames * static_cast<std::size_t>(info.Channels));
  else
    Scratch_.resize(kBlockFrames * static_cast<std::size_t>(info.Channels));
}

namespace {

// One block of frames of the file to one sample each: the one channel, the
// mean of two, or the channel picked. From 16-bit integers the result is the
// same float as through libsndfile's floats (every sum is exact), with half
// the memory traffic: 10 times faster on a mono 16-bit file in bench_audio.
template <typename T>
void Mix(const T* frames, std::size_t count, std::size_t channels, int pick, float* to) noexcept {
  // 0x1p-15f is 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
  constexpr float scale = std::is_same_v<T, float> ? 1.0f : 0x1p-15f;
  if (channels == 1) {
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<float>(frames[i]) * scale;
  } else if (pick == kMean) {
    // The fixed stride of 2 holds because Check gives kMean only to two-channel files. For 16-bit
    // values 16384 and 8192, the sum 24576 times 0.5/32768 gives 0.375.
    for (std::size_t i = 0; i < count; ++i)
      to[i] = (static_cast<float>(frames[2 * i]) + static_cast<float>(frames[2 * i + 1])) * (0.5f * scale);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      to[i] = static_cast<float>(frames[i * channels + static_cast<std::size_t>(pick)]) * scale;
  }
}

}  // namespace

std::size_t TAudioReader::Read(std::span<float> out) {
  if (Complex_) throw std::logic_error("real samples asked of a complex recording");
  if (Scratch_.empty() && Scratch16_.empty()) return Source_->Read(out.data(), out.size());
  const auto channels = static_cast<std::size_t>(Info().Channels);
  std::size_t done = 0;
  while (done < out.size()) {
    // The scratch holds kBlockFrames frames, so a request for 40000 is served as 16384, 16384 and
    // 7232.
    const std::size_t want = std::min(kBlockFrames, out.size() - done);
    std::size_t got;
    if (Scratch16_.empty()) {
      got = Source_->Read(Scratch_.data(), want);
      Mix(Scratch_.data(), got, channels, Pick_, out.data() + done);
    } else {
      got = Source_->Read(Scratch16_.data(), want);
      Mix(Scratch16_.data(), got, channels, Pick_, out.data() + done);
    }
    done += got;
    // A short block is taken as the end of the recording, so the source is not asked again within
    // this call.
    if (got < want) break;
  }
  return done;
}

std::size_t TAudioReader::Read(std::span<std::complex<float>> out) {
  if (!Complex_) throw std::logic_error("complex samples asked of a real recording");
  // std::complex<float> is laid out as two floats, real then imaginary: the
  // interleaved I/Q frames land in place.
  return Source_->Read(reinterpret_cast<float*>(out.data()), out.size());
}

bool TAudioReader::CanReadAt() const noexcept { return Complex_ && Source_->CanReadAt(); }

std::size_t TAudioReader::ReadAt(std::int64_t first, std::span<std::complex<float>> out) {
  if (!CanReadAt()) throw std::logic_error("this recording cannot be read at a position");
  return Source_->ReadAt(first, reinterpret_cast<float*>(out.data()), out.size());
}

// One channel is required because a mean may fall between integers: 1 and 2 give 1.5.
bool TAudioReader::ExactInt16() const noexcept { return !Complex_ && Info().Channels == 1 && Source_->ExactInt16(); }

std::size_t TAudioReader::Read(std::span<std::int16_t> out) {
  if (!ExactInt16()) throw std::logic_error("16-bit samples asked of a recording without an exact 16-bit form");
  return Source_->Read(out.data(), out.size());
}

// The leading :: picks the free function, which the member of the same name hides here.
std::string TAudioReader::ShortfallNote() const { return ::ShortfallNote(Source_->Shortfall()); }
