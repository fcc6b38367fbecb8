/*
 * Runs the GNU Radio script as a child process and trades data with it through two files in the
 * caller's work directory: raw floats in, a line of digits out. The settings travel on the command
 * line, and a non-zero exit status makes the run count as failed. The file names are fixed, so
 * runs at the same time need separate directories.
 */
#include "GrPeer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

std::string TGrSettings::Text() const {
  char text[160];
  std::snprintf(text, sizeof text, "%s, CMA %d taps %.0e, LMS %d taps %.0e, Costas %.3g", Order.c_str(), CmaTaps,
                CmaStep, LmsTaps, LmsStep, CostasBw);
  return text;
}

bool HaveGnuRadio() {
  // Python exits non-zero if even one of these imports fails, so a partial installation also gives
  // false.
  const std::string command =
      std::string(kPython) + " -c 'from gnuradio import analog, blocks, digital, filter, gr' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::optional<std::string> GrDigits(const std::vector<float>& real, double sampleRate, double carrierHz,
                                    double symbolRate, int phases, double rolloff, const TGrSettings& s,
                                    const std::string& workDir) {
  const std::string in = workDir + "/peer-in.f32", out = workDir + "/peer-out.txt";
  {
    // The stream lives in its own block so that the samples are flushed and the file closed before
    // the script opens it.
    std::ofstream file(in, std::ios::binary);
    file.write(reinterpret_cast<const char*>(real.data()), static_cast<std::streamsize>(real.size() * sizeof(float)));
    if (!file) return std::nullopt;
  }
  std::ostringstream command;
  command << kPython << " '" << KORVANE_GR_PEER << "' '" << in << "' '" << out << "' --sample-rate " << sampleRate
          << " --carrier " << carrierHz << " --rate " << symbolRate << " --phases " << phases << " --rolloff "
          << rolloff << " --order " << s.Order << " --cma-taps " << s.CmaTaps << " --cma-step " << s.CmaStep
          << " --lms-taps " << s.LmsTaps << " --lms-step " << s.LmsStep << " --costas-bw " << s.CostasBw
          << " >/dev/null 2>&1";
  if (std::system(command.str().c_str()) != 0) return std::nullopt;
  std::ifstream file(out);
  std::string digits;
  std::getline(file, digits);
  std::remove(in.c_str());
  std::remove(out.c_str());
  return digits;
}
