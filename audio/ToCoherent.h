#pragma once
// A whole recording in the coherent receiver's form: real samples or I/Q at
// the file's own rate (that receiver takes any rate from 4000 to 192000 Hz),
// or, for I/Q faster than that, brought down by the decimating front end
// while it is read (IqFrontEnd.h). Only this side knows both: the coherent
// receiver does not depend on the reader.

#include <cstdint>
#include <string>

#include "IqFrontEnd.h"
#include "TAudioReader.h"
#include "coherent/CoherentTypes.h"

struct TCoherentInput {
  coherent::TRecording Recording;  // at most MaxSampleRate
  TIqFrontEnd FrontEnd;            // how the recording was brought there (Decimation 1: as it is)
  std::int64_t InputSamples = 0;   // samples read from the recording
};

// Reads all of a freshly opened reader; I/Q above MaxSampleRate goes through
// the front end, planned with the caller's nominal values (in the
// recording's terms). Throws as ReadCoherentRecording.
TCoherentInput ReadCoherentInput(TAudioReader& reader, const coherent::THints& hints);

// Reads all of a freshly opened reader. Throws EAudioError as the reader does,
// and for samples that are not finite numbers ("damaged", as ToClassic.h).
// Fast I/Q goes through the front end with no nominal values: its carrier is
// then an offset from the chosen centre (ReadCoherentInput says which).
coherent::TRecording ReadCoherentRecording(TAudioReader& reader);

// Opens path with options and reads it all.
coherent::TRecording ReadCoherentRecording(const std::string& path, const TReadOptions& options);
