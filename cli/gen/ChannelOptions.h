#pragma once
// korvane-gen's radio channel options (TChannelSettings.h), read with the
// same strict rules as the others (OptionValue.h).

#include <optional>
#include <string>

#include "synth/TChannelSettings.h"

struct TChannelOptionTexts {
  std::optional<std::string> Channel;  // a preset's name
  std::optional<std::string> Delay;    // ms
  std::optional<std::string> Spread;   // Hz
};

// None when no option was given. --delay and --spread replace a preset's
// values; without --channel both are needed (two fading paths of equal mean
// power). Throws std::invalid_argument naming the option and what it allows.
std::optional<TChannelSettings> MakeChannelSettings(const TChannelOptionTexts& texts);

// The footer with the channel's paragraph put before its last paragraph.
std::string WithChannelHelp(const std::string& footer);
