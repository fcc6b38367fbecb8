#pragma once
// Opening a recording for the coherent receiver in the window: what the
// file leaves open is asked through the dialogs first (the sample rate of
// raw I/Q, then, for a sound file of several channels, which channel or
// pair to read).

#include <memory>
#include <string>

#include "TDialogs.h"
#include "TReaderFile.h"

// The recording at path opened as the user answered; null when the user
// cancelled a question. Throws what TReaderFile throws, and EConvertError
// for a rate that is not a number.
std::unique_ptr<TReaderFile> OpenRecordingAsked(const std::string& path, TDialogs& dialogs);
