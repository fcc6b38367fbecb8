#pragma once
// Any real recording in the classic receiver's form: 8000 Hz, one channel,
// 16-bit integers, as LoadRecording gives for a canonical file.
//
// The samples (one channel, or the mean of two, see TAudioReader) are
// brought to 8000 Hz by TResampler where the file has another rate, scaled
// by 32768, rounded to the nearest integer (ties to even) and clipped to
// -32768..32767; the clipped samples are counted. An 8- or 16-bit PCM file of
// one channel at 8000 Hz is copied exactly.

#include <cstdint>
#include <string>

#include "TAudioReader.h"
#include "dsp/ClassicRecording.h"

inline constexpr double ClassicSampleRate = 8000.0;  // Hz

struct TClassicInput {
  TRecording Recording;      // the samples, SampleCount of them
  std::int64_t Clipped = 0;  // samples beyond the 16-bit range, set to its nearer end
  std::string Shortfall;     // what a cut or damaged file lacks (TAudioReader::ShortfallNote); "" when whole
};

// Reads all of a freshly opened reader. Throws EAudioError for I/Q data,
// for more samples than the 32-bit count holds, for samples that are not
// numbers, and as the reader does.
TClassicInput ReadClassicRecording(TAudioReader& reader);

// Opens path with options and reads it all.
TClassicInput ReadClassicRecording(const std::string& path, const TReadOptions& options);
