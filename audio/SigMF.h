#pragma once
// SigMF recordings: "X.sigmf-meta", a JSON file, beside "X.sigmf-data", the
// raw numbers. The metadata's global object gives what the reader needs:
// "core:datatype" (how the numbers are stored, e.g. "cf32_le") and
// "core:sample_rate" (Hz). One channel only ("core:num_channels" absent or 1).

#include <istream>
#include <string>

#include "TSampleType.h"

struct TSigMFRecording {
  std::string DataPath;  // the .sigmf-data file
  TSampleType Type;      // how its numbers are stored
  double SampleRate;     // Hz, as stated
};

// True for a name ending in ".sigmf-meta" or ".sigmf-data".
bool IsSigMFName(const std::string& path);

// The metadata and the data file of the recording path names (its meta or
// its data file; IsSigMFName(path) must hold).
std::string SigMFMetaPath(const std::string& path);
std::string SigMFDataPath(const std::string& path);

// Reads the metadata of the recording path names (its meta or its data
// file). Throws EAudioError, naming path, for a missing or unreadable
// metadata file, malformed JSON, a missing or unknown datatype, a missing
// or non-positive sample rate, or more than one channel.
TSigMFRecording ReadSigMF(const std::string& path);

// The metadata's part of it (DataPath left empty), from its JSON text;
// throws EAudioError naming name as ReadSigMF does.
TSigMFRecording ParseSigMF(std::istream& meta, const std::string& name);
