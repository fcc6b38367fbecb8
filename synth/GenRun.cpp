/*
 * Pumps fixed-size blocks of samples from a source to a sink until the source runs dry. RunGenJob
 * picks the source; Write, a template over its type, opens the outputs, lays each block out as
 * interleaved frames and commits the files last.
 */
#include "GenRun.h"

#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TCanonicalWavSink.h"
#include "TChannelSource.h"
#include "TOutputFile.h"
#include "TPassSource.h"
#include "TRawIqSink.h"
#include "TSndfileSink.h"

namespace {

constexpr std::size_t BlockFrames = 4096;

// The receiver's own format: what the generator wrote before it knew others.
bool IsCanonical(const TGenJob& job) {
  return job.Format == TGenFormat::Wav16 && job.Channels == 1 && job.Signal.SampleRate == GenSampleRate &&
         !job.Signal.Iq;
}

// The canonical test comes first, since such a job is also Wav16 and would otherwise end in
// TSndfileSink. Only the canonical sink is given the frame count, because its header goes out
// before any sample.
std::unique_ptr<TSampleSink> MakeSink(const TGenJob& job, TOutputFile& out, std::int64_t frames) {
  if (IsCanonical(job)) return std::make_unique<TCanonicalWavSink>(out, static_cast<std::uint64_t>(frames));
  if (job.Format == TGenFormat::Cf32 || job.Format == TGenFormat::Cu8) return std::make_unique<TRawIqSink>(out, job.Format);
  return std::make_unique<TSndfileSink>(out, job.Format, job.Channels, static_cast<int>(job.Signal.SampleRate));
}

// Writes what the source makes: TPassSource (a plain signal, or a pass) or
// TChannelSource.
template <class TSource>
void Write(const TGenJob& job, TSource& source) {
  TOutputFile recording(job.Output);
  std::optional<TOutputFile> digitsFile, companionFile;
  if (!job.DigitsPath.empty()) digitsFile.emplace(job.DigitsPath);
  if (!job.CompanionPath.empty()) companionFile.emplace(job.CompanionPath);
  // Declared after recording and so destroyed before it, as TCanonicalWavSink keeps a reference to
  // that file.
  const std::unique_ptr<TSampleSink> sink = MakeSink(job, recording, source.TotalSamples());

  const auto channels = static_cast<std::size_t>(job.Channels);
  std::vector<double> real(job.Signal.Iq ? 0 : BlockFrames);
  std::vector<std::complex<double>> complex(job.Signal.Iq ? BlockFrames : 0);
  std::vector<double> frames(BlockFrames * channels);
  std::string digits;
  for (;;) {
    // Next appends to digits, so without this clear each block would write the earlier digits
    // again.
    digits.clear();
    const std::size_t n = job.Signal.Iq ? source.Next(complex, digits) : source.Next(real, digits);
    if (n == 0) break;
    // SignalChannel counts from 1, and 0 means every channel: with two channels and SignalChannel
    // 2, a real sample v becomes the frame (0, v).
    for (std::size_t i = 0; i < n; ++i) {
      double* frame = &frames[i * channels];
      if (job.Signal.Iq) {
        frame[0] = complex[i].real();
        frame[1] = complex[i].imag();
      } else {
        // Channels without the signal are silent, so the mean of all
        // channels keeps the signal-to-noise ratio of the one with it.
        for (std::size_t c = 0; c < channels; ++c)
          frame[c] = job.SignalChannel == 0 || c + 1 == static_cast<std::size_t>(job.SignalChannel) ? real[i] : 0.0;
      }
    }
    // The last block may be short, so only the filled part goes out: 100 frames of two channels
    // are 200 values.
    sink->Write({frames.data(), n * channels});
    if (digitsFile) digitsFile->Write(digits.data(), digits.size());
  }
  sink->Finish();
  if (digitsFile) digitsFile->Write("\n", 1);
  if (companionFile) companionFile->Write(job.Companion.data(), job.Companion.size());
  recording.Commit();
  if (digitsFile) digitsFile->Commit();
  if (companionFile) companionFile->Commit();
}

}  // namespace

void RunGenJob(const TGenJob& job) {
  // With RadioChannel set, job.Pass is not used here.
  if (job.RadioChannel) {
    TChannelSource source(job.Signal, *job.RadioChannel);
    Write(job, source);
  } else {
    TPassSource source(job.Signal, job.Pass);
    Write(job, source);
  }
}
