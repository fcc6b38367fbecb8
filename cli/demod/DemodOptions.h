#pragma once
// korvane-demod's options: the texts as typed, and the run they ask for,
// built through the value readers korvane-gen uses too, so that every rule
// can be tested without a process and both tools refuse in one voice.

#include <optional>
#include <string>
#include <vector>

#include "DemodJob.h"
#include "FrameOptions.h"

struct TDemodOptions {
  TDemodSettings Settings;              // everything a file's run needs except its reference
  std::vector<std::string> Files;       // recordings, in the order given; at least one
  std::vector<std::string> References;  // none, one for every file, or one per file
  bool Json = false;                    // a JSON object per file instead of the digit lines
  bool Digits = true;                   // the digit lines on standard output (not when the CSV goes there)
  unsigned Jobs = 1;                    // files worked on at once, >= 1
};

// The options as typed; an absent option is std::nullopt, an absent flag false.
struct TDemodOptionTexts {
  std::optional<std::string> Receiver, Freq, Rate, Band, Mod, Pulse, Rolloff;
  std::optional<std::string> Skip, Symbols, Jobs, Channel, SampleRate, Format;
  std::optional<std::string> Plot, Equalizer;
  bool Auto = false, Afc = false, Differential = false, Json = false, Resample = false, Iq = false;
  std::vector<std::string> References, Files;
  TFrameOptionTexts Frames;  // --frames, --bits, --line, --kiss
};

// Checks every value and their combinations. Throws std::invalid_argument
// whose message names the option and says what it takes. jobsByDefault is
// the number of files worked on at once without -j.
TDemodOptions MakeDemodOptions(const TDemodOptionTexts& texts, unsigned jobsByDefault);
