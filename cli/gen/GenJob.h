#pragma once
// korvane-gen's options read into the job it runs: every value checked
// before anything is generated or written.

#include <optional>
#include <string>

#include "ChannelOptions.h"
#include "PassOptions.h"
#include "synth/TGenJob.h"

// The options as typed; an absent option is std::nullopt.
struct TGenOptionTexts {
  std::optional<std::string> Mod, Freq, Rate, Amplitude, Seconds, Samples, Seed, EsN0, Offset, Phase;
  std::optional<std::string> Pulse, Rolloff, ClockPpm, Timing, Lead, Trail, SampleRate;
  std::optional<std::string> Format, Channels, SignalChannel;
  bool Iq = false;
  std::optional<std::string> Output, Digits;
  TChannelOptionTexts Channel;
  TPassOptionTexts Pass;
};

// Checks every value and their combinations. Throws std::invalid_argument
// whose message names the option and says what it allows.
TGenJob MakeGenJob(const TGenOptionTexts& texts);
