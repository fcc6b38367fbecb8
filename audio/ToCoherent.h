#pragma once
// A whole recording in the coherent receiver's form: real samples or I/Q at
// the file's own rate (that receiver takes any rate from 4000 to 192000 Hz).
// Only this side knows both: the coherent receiver does not depend on the
// reader.

#include <string>

#include "TAudioReader.h"
#include "coherent/CoherentTypes.h"

// Reads all of a freshly opened reader. Throws EAudioError as the reader does,
// and for samples that are not finite numbers ("damaged", as ToClassic.h).
coherent::TRecording ReadCoherentRecording(TAudioReader& reader);

// Opens path with options and reads it all.
coherent::TRecording ReadCoherentRecording(const std::string& path, const TReadOptions& options);
