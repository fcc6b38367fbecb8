// korvane-gen: writes a PSK test recording in the receiver's WAV format and,
// on request, the transmitted digits for scoring.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/gen/PskGenerator.h"

namespace {

constexpr const char* EsN0Help =
    "Es/N0 is the energy of one symbol of the noiseless signal over the noise density:\n"
    "  Es = (A^2/2) * (8000/Rs), the mean power A^2/2 times the samples per symbol;\n"
    "  N0/2 = sigma^2, the variance per sample of the real white Gaussian noise;\n"
    "so sigma^2 = A^2 * 8000 / (4 * Rs * 10^(EsN0/10)), A the amplitude, Rs the symbol rate.\n"
    "Samples are rounded to integers (ties to even) and clipped to 16 bits.";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a recording of random PSK symbols on a carrier (mono, 16-bit, 8000 Hz WAV)."};
  app.footer(EsN0Help);
  TPskSettings s;
  double seconds = 10.0;
  std::int64_t samples = -1;
  double esn0 = 0.0;
  std::string output, digitsPath;

  app.add_option("--mod", s.Phases, "Phases: 2, 4 or 8")->check(CLI::IsMember({2, 4, 8}))->capture_default_str();
  app.add_option("--freq", s.CarrierHz, "Carrier frequency, Hz")->capture_default_str();
  app.add_option("--rate", s.SymbolRate, "Symbol rate, baud (0 < rate <= 8000)")->capture_default_str();
  app.add_option("--amplitude", s.Amplitude, "Carrier amplitude, sample units")->capture_default_str();
  auto* secondsOpt = app.add_option("--seconds", seconds, "Length, seconds")->capture_default_str();
  app.add_option("--samples", samples, "Length in samples (instead of --seconds)")->excludes(secondsOpt);
  app.add_option("--seed", s.Seed, "Seed of the symbols and the noise")->capture_default_str();
  auto* esn0Opt = app.add_option("--esn0", esn0, "Es/N0 of added white Gaussian noise, dB (omit for none)");
  app.add_option("--offset", s.OffsetHz, "Carrier frequency offset, Hz")->capture_default_str();
  app.add_option("--phase", s.InitialPhaseDeg, "Initial carrier phase, degrees")->capture_default_str();
  app.add_option("-o,--output", output, "The WAV file to write")->required();
  app.add_option("--digits", digitsPath, "Also write the transmitted digits, one line, to this file");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 1;  // --help is a success; every other parse error a bad option
  }

  try {
    if (*esn0Opt) s.EsN0dB = esn0;
    if (samples >= 0) {
      s.SampleCount = samples;
    } else {
      if (!(seconds >= 0.0 && seconds * GenSampleRate < 2147483647.0))
        throw std::invalid_argument("--seconds must be from 0 to 268435 seconds");
      s.SampleCount = std::llround(seconds * GenSampleRate);
    }
    const TPskSignal signal = GeneratePsk(s);
    WriteWav(output, signal.Samples);
    if (!digitsPath.empty()) {
      std::ofstream digits(digitsPath, std::ios::binary);
      digits << signal.Digits << '\n';
      if (!digits.flush()) throw std::runtime_error("cannot write '" + digitsPath + "'");
    }
  } catch (const std::invalid_argument& e) {
    std::cerr << "korvane-gen: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "korvane-gen: " << e.what() << '\n';
    return 2;
  }
  return 0;
}
