#pragma once
// korvane-gen's options for a satellite pass (TPassSettings.h), read from
// their texts with the same strict rules as the others (OptionValue.h).

#include <optional>
#include <string>

#include "synth/TPassSettings.h"
#include "synth/TPskSettings.h"

struct TPassOptionTexts {
  std::optional<std::string> Bursts;        // N
  std::optional<std::string> Gap;           // S or LO:HI, seconds
  std::optional<std::string> DopplerRate;   // Hz per second
  std::optional<std::string> PassDoppler;   // Hz
  std::optional<std::string> FrequencyStep; // HZ@S
  std::optional<std::string> Passband;      // LO:HI, Hz
};

// Throws std::invalid_argument naming the option and what it allows.
TPassSettings MakePassSettings(const TPassOptionTexts& texts, const TPskSettings& signal);
