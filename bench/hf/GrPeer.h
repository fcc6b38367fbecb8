#pragma once
// GNU Radio's blind PSK receiver (gr_blind_receiver.py beside this file) as
// a peer: a real recording in, its decided digits out. GNU Radio 3.10 is a
// Debian package (apt-get install -y gnuradio); the script runs under the
// system's Python, where Debian puts GNU Radio's modules.

#include <optional>
#include <string>
#include <vector>

// The peer's settings a run may vary (the script's options).
struct TGrSettings {
  std::string Order = "cma-lms-costas";  // or cma-costas-lms
  int CmaTaps = 15;                      // fractionally spaced, two per symbol
  double CmaStep = 1e-3;
  int LmsTaps = 7;                       // symbol spaced
  double LmsStep = 1e-3;
  double CostasBw = 0.0628;              // rad per symbol

  std::string Text() const;              // as the table shows it
};

// Whether GNU Radio's Python modules are there.
bool HaveGnuRadio();

// The digits GNU Radio decides on the recording (real samples at
// sampleRate, any scale), or nullopt when the run failed.
std::optional<std::string> GrDigits(const std::vector<float>& real, double sampleRate, double carrierHz,
                                    double symbolRate, int phases, double rolloff, const TGrSettings& settings,
                                    const std::string& workDir);
