#pragma once
// TAudioReader: any recording the receivers take, read in blocks.
//
// Open it by name: an audio file libsndfile reads, a raw I/Q file (.cf32,
// .cs16, .cu8, or any name with TReadOptions::RawType), a SigMF recording
// (its .sigmf-meta or .sigmf-data), or "-" for standard input. The reader
// then gives one stream of samples in one of two forms:
//   real     a mono file as it is; a stereo file's mean (a + b) / 2; or the
//            channel TReadOptions::Channel picks (required beyond two)
//   complex  raw or SigMF I/Q data; or a two-channel file read with
//            TReadOptions::Iq (channel 1 = I, channel 2 = Q)
// Real samples are taken at MinSampleRate to MaxSampleRate, complex ones up
// to MaxIqSampleRate (a radio's rates; see base/SampleRates.h).
// Samples are floats with full scale 1.0 (16-bit PCM: x / 32768).
//
// Memory: one block of scratch, whatever the length of the recording. Every
// refusal is an EAudioError "FILE: reason" raised by the constructor or by
// Read. A recording that ends before its header says, or whose decoder
// fails on the way, is read up to there: ShortfallNote then says so.

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "TFrameSource.h"
#include "TReadOptions.h"
#include "TRecordingInfo.h"

class TAudioReader {
 public:
  // Opens path ("-": standard input) and checks it against options.
  TAudioReader(const std::string& path, const TReadOptions& options);
  // Reads an open descriptor (a pipe), not closing it; name is for messages.
  TAudioReader(int fd, const std::string& name, const TReadOptions& options);
  ~TAudioReader();

  const TRecordingInfo& Info() const noexcept { return Source_->Info(); }
  const std::string& Name() const noexcept { return Name_; }
  bool Complex() const noexcept { return Complex_; }  // which Read gives the samples
  double SampleRate() const noexcept { return Info().SampleRate; }

  // Fills out with the next samples; fewer only at the end, 0 there. The
  // real form for a real reader, the complex form for a complex one (the
  // other throws std::logic_error).
  std::size_t Read(std::span<float> out);
  std::size_t Read(std::span<std::complex<float>> out);

  // True when complex samples can also be read at any position (raw I/Q or
  // SigMF data in a regular file), beside Read and without moving it; then
  // ReadAt gives up to out.size() samples from sample `first` on.
  bool CanReadAt() const noexcept;
  std::size_t ReadAt(std::int64_t first, std::span<std::complex<float>> out);

  // True when the real samples also come exactly as 16-bit integers (an 8-
  // or 16-bit PCM file of one channel): then Read(std::span<std::int16_t>)
  // gives x * 32768 of what the float form gives, with no rounding.
  bool ExactInt16() const noexcept;
  std::size_t Read(std::span<std::int16_t> out);

  // Once Read has given 0: what the recording lacks, for a warning
  // ("truncated: 1500 of 4000 samples missing; the 2500 samples before are
  // decoded"), or "" when it was whole.
  const TFrameSource::TShortfall& Shortfall() const noexcept { return Source_->Shortfall(); }
  std::string ShortfallNote() const;

 private:
  void Check(const TReadOptions& options);

  // Frames of the file per step where channels must be mixed or picked.
  static constexpr std::size_t kBlockFrames = 16384;

  std::string Name_;                      // for messages
  std::unique_ptr<TFrameSource> Source_;  // the file's frames
  bool Complex_ = false;                  // samples are I/Q
  int Pick_ = 0;                          // 0-based channel to take; -1: the mean of two
  // kBlockFrames frames of the file, as 16-bit integers where the file has
  // them exactly, else as floats; neither for a mono float file, read in place.
  std::vector<float> Scratch_;
  std::vector<std::int16_t> Scratch16_;
};
