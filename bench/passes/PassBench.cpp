// Frames recovered from satellite passes: korvane-demod --auto against
// gr-satellites, run in this bench on the same files.
//
//   1. Generated passes: 1200 Bd at 1500 +- 150 Hz through a 300-2900 Hz
//      receiver filter, and 9600 Bd at 12000 +- 1500 Hz; three bursts of 2 to
//      4 AX.25 frames (G3RUH scrambler, NRZI, HDLC) with gaps of noise, a
//      Doppler ramp within +-40 Hz/s, a sender's clock within +-3000 ppm,
//      each burst with its own carrier phase and timing; at Es/N0 7, 9, 11
//      and 13 dB. The same passes at every Es/N0 (only the noise differs).
//   2. The real recordings in ../shared/recordings (their README): frames
//      from --auto (no value given) against gr-satellites' own command.
//
// A frame counts once, when its bytes match a frame sent (generated) or its
// check holds (real; distinct frames). Frames are made and found by the
// framing library (frames/): AX.25 UI frames, HDLC, G3RUH-scrambled NRZI.
// gr-satellites is a Debian package:
//   apt-get install gr-satellites gnuradio
// (the package does not pull in GNU Radio's Python modules itself); without
// it the bench says so and leaves its columns out.
//
// Usage: bench_passes [--files N] [--recordings DIR] [--keep DIR] [--only gen|real]

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frames/Ax25Frame.h"
#include "frames/DigitEncoder.h"
#include "frames/Fcs16.h"
#include "frames/HdlcFramer.h"
#include "frames/TFrameDecoder.h"
#include "synth/TGenJob.h"
#include "synth/GenRun.h"

namespace {

namespace fs = std::filesystem;

using TBenchFrame = std::vector<std::uint8_t>;  // a frame without its check

// The line codes as a receiver undoes them: NRZI, then the G3RUH
// descrambler where the sender scrambled.
std::vector<frames::TLineCode> LineOf(bool scrambled) {
  if (scrambled) return {frames::TLineCode::Nrzi, frames::TLineCode::G3ruh};
  return {frames::TLineCode::Nrzi};
}

// A UI frame from BENCH-1 to KORVAN with `length` random information bytes.
TBenchFrame UiFrame(std::mt19937_64& random, std::size_t length) {
  frames::TAx25Frame f;
  f.Destination.Call = "KORVAN";
  f.Source.Call = "BENCH";
  f.Source.Ssid = 1;
  f.Control = 0x03;
  f.Pid = 0xF0;
  for (std::size_t i = 0; i < length; ++i) f.Info.push_back(static_cast<std::uint8_t>(random()));
  return frames::Ax25Bytes(f);
}

// One transmission's digits: `preamble` flags, the frames with `between`
// flags between them, `postamble` flags, through the line codes.
std::string BurstDigits(const std::vector<TBenchFrame>& sent, int preamble, int between, int postamble,
                        bool scrambled) {
  std::vector<std::uint8_t> bits;
  frames::AppendFlags(static_cast<std::size_t>(preamble), bits);
  for (std::size_t f = 0; f < sent.size(); ++f) {
    if (f > 0) frames::AppendFlags(static_cast<std::size_t>(between), bits);
    frames::AppendStuffedFrame(sent[f].data(), sent[f].size(), bits);
  }
  frames::AppendFlags(static_cast<std::size_t>(postamble), bits);
  return frames::EncodeDigits(bits, 2, frames::TBitMapping::Gray, LineOf(scrambled));
}

// Every frame whose check holds in a line of two-phase digits (a blank
// between transmissions), without its check.
std::vector<TBenchFrame> FramesOf(std::string_view digits, bool scrambled) {
  frames::TFrameDecoder decoder({2, frames::TBitMapping::Gray, LineOf(scrambled), frames::TFraming::Hdlc});
  std::string line(digits);
  std::replace(line.begin(), line.end(), '\n', ' ');  // the program's line end is no digit
  decoder.Push(line);
  std::vector<TBenchFrame> found;
  for (frames::TFoundFrame& f : decoder.Frames()) found.push_back(std::move(f.Bytes));
  return found;
}

struct TRateCase {
  double Rate;         // baud
  double Carrier;      // nominal, Hz
  double CarrierSpread;  // the carrier drawn within nominal +- this
  bool Passband;       // through the 300-2900 Hz receiver filter
  const char* SatYaml; // gr-satellites' description of such a transmitter
};

constexpr double kEsN0[] = {7.0, 9.0, 11.0, 13.0};
constexpr double kSampleRate = 48000.0;
constexpr double kMaxSweep = 40.0;     // Hz per second
constexpr double kMaxClockPpm = 3000.0;
constexpr int kBursts = 3;

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 65536> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

bool HaveGrSatellites() {
  return std::system("gr_satellites --version >/dev/null 2>&1") == 0;
}

// korvane-demod --auto's digits for one file (its line, "FILE: " taken off
// when present).
std::string KorvaneDigits(const std::string& file) {
  std::string line = Run(std::string("'") + KORVANE_DEMOD + "' --auto '" + file + "' 2>/dev/null");
  if (const std::size_t colon = line.find(": "); colon != std::string::npos && line.compare(0, colon, file) == 0)
    line = line.substr(colon + 2);
  return line;
}

// The frames gr-satellites prints with --hexdump: after "pdu vector
// contents", lines of "OFFSET: hex bytes" up to the closing row of stars.
// (Its --kiss_out fails with the GNU Radio that Debian 12 ships.)
std::vector<TBenchFrame> HexdumpFrames(const std::string& text) {
  std::vector<TBenchFrame> list;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  TBenchFrame frame;
  while (std::getline(in, line)) {
    if (line.find("pdu vector contents") != std::string::npos) {
      inside = true;
      frame.clear();
      continue;
    }
    if (!inside) continue;
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || line.compare(0, 1, "*") == 0) {
      if (!frame.empty()) list.push_back(frame);
      inside = false;
      continue;
    }
    std::istringstream bytes(line.substr(colon + 2));
    std::string hex;
    while (bytes >> hex) frame.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
  }
  return list;
}

std::vector<TBenchFrame> GrSatellitesFrames(const std::string& satellite, const std::string& file,
                                            const std::string& extra) {
  std::vector<TBenchFrame> list = HexdumpFrames(Run("GR_SATELLITES_SUBMIT_TLM=0 timeout 600 gr_satellites '" +
                                                      satellite + "' --wavfile '" + file + "' --hexdump " + extra +
                                                      " 2>/dev/null"));
  // Frames may come with their check still on: drop it where it holds.
  for (TBenchFrame& f : list)
    if (frames::FcsHolds(f.data(), f.size())) f.resize(f.size() - 2);
  return list;
}

// Frames as text, for sets of them.
std::set<std::string> Distinct(const std::vector<TBenchFrame>& list) {
  std::set<std::string> set;
  for (const TBenchFrame& f : list) set.emplace(f.begin(), f.end());
  return set;
}

std::size_t Matched(const std::vector<TBenchFrame>& sent, const std::vector<TBenchFrame>& got) {
  const std::set<std::string> seen = Distinct(got);
  return static_cast<std::size_t>(std::count_if(
      sent.begin(), sent.end(), [&](const TBenchFrame& f) { return seen.count(std::string(f.begin(), f.end())) > 0; }));
}

struct TPass {
  std::vector<TBenchFrame> Frames;  // every frame sent
  std::string Path;
};

// One generated pass: the k-th of its rate, the same at every Es/N0 but for the noise.
TPass MakePass(const TRateCase& rc, int k, double esn0, const std::string& dir) {
  std::mt19937_64 random(static_cast<std::uint64_t>(rc.Rate) * 1000 + static_cast<std::uint64_t>(k));
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(random() >> 11) * 0x1p-53); };
  TGenJob job;
  TPskSettings& s = job.Signal;
  TPassSettings& p = job.Pass;
  s.Phases = 2;
  s.SampleRate = kSampleRate;
  s.SymbolRate = rc.Rate;
  s.CarrierHz = rc.Carrier + uniform(-rc.CarrierSpread, rc.CarrierSpread);
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Rolloff = 0.35;
  s.ClockOffsetPpm = uniform(-kMaxClockPpm, kMaxClockPpm);
  s.TimingOffset = uniform(0.0, 1.0);
  s.InitialPhaseDeg = uniform(-180.0, 180.0);
  s.Amplitude = 6000.0;
  s.EsN0dB = esn0;
  s.LeadingSilence = uniform(0.3, 1.0);
  s.TrailingSilence = uniform(0.3, 1.0);
  s.Seed = static_cast<std::uint64_t>(k) * 7919 + static_cast<std::uint64_t>(esn0 * 10.0) + static_cast<std::uint64_t>(rc.Rate);
  p.Bursts = kBursts;
  p.GapMinSeconds = 0.5;
  p.GapMaxSeconds = 2.5;
  p.DopplerRate = uniform(-kMaxSweep, kMaxSweep);
  if (rc.Passband) p.PassbandLowHz = 300.0, p.PassbandHighHz = 2900.0;
  TPass pass;
  for (int b = 0; b < kBursts; ++b) {
    const int count = 2 + static_cast<int>(random() % 3);
    std::vector<TBenchFrame> list;
    for (int f = 0; f < count; ++f) list.push_back(UiFrame(random, 32 + random() % 97));
    // Flags before, between and after: about 0.1 s of preamble at either rate.
    const int preamble = static_cast<int>(rc.Rate / 80.0);
    p.BurstDigits.push_back(BurstDigits(list, preamble, 2, 4, true));
    pass.Frames.insert(pass.Frames.end(), list.begin(), list.end());
  }
  pass.Path = dir + "/pass" + std::to_string(static_cast<int>(rc.Rate)) + "-" + std::to_string(k) + "-" +
              std::to_string(static_cast<int>(esn0)) + ".wav";
  job.Output = pass.Path;
  job.Format = TGenFormat::Wav16;
  RunGenJob(job);
  return pass;
}

void GeneratedTable(int files, const std::string& dir, bool peer) {
  const TRateCase cases[] = {
      {1200.0, 1500.0, 150.0, true, "1200"},
      {9600.0, 12000.0, 1500.0, false, "9600"},
  };
  std::cout << "## Generated passes (" << files << " per row, " << kBursts
            << " bursts of 2-4 AX.25 frames, Doppler ramps within +-40 Hz/s, clock within +-3000 ppm)\n\n";
  std::cout << "| rate | Es/N0 dB | frames sent | --auto | gr-satellites |\n|---|---|---|---|---|\n";
  for (const TRateCase& rc : cases) {
    const std::string yaml = dir + "/bench" + rc.SatYaml + ".yml";
    {
      std::ofstream y(yaml);
      y << "name: KorvaneBench" << rc.SatYaml << "\nnorad: 99999\ndata:\n  &tlm Telemetry:\n    telemetry: ax25\n"
        << "transmitters:\n  bench BPSK downlink:\n    frequency: 435.0e+6\n    modulation: BPSK\n    baudrate: "
        << rc.Rate << "\n    framing: AX.25 G3RUH\n    data:\n    - *tlm\n";
    }
    for (const double esn0 : kEsN0) {
      std::size_t sent = 0, ours = 0, theirs = 0;
      for (int k = 0; k < files; ++k) {
        const TPass pass = MakePass(rc, k, esn0, dir);
        sent += pass.Frames.size();
        ours += Matched(pass.Frames, FramesOf(KorvaneDigits(pass.Path), true));
        if (peer) theirs += Matched(pass.Frames, GrSatellitesFrames(yaml, pass.Path, ""));
      }
      std::cout << "| " << rc.Rate << " | " << esn0 << " | " << sent << " | " << ours << " | "
                << (peer ? std::to_string(theirs) : std::string("-")) << " |\n" << std::flush;
    }
  }
  std::cout << '\n';
}

struct TRecordingCase {
  const char* File;
  bool Scrambled;        // G3RUH under the NRZI
  const char* Satellite; // gr-satellites' name for it
  const char* Extra;     // gr-satellites' options from the README
};

void RecordingsTable(const std::string& recordings, bool peer) {
  const TRecordingCase cases[] = {
      {"entrysat.wav", true, "EntrySat", ""},
      {"duchifat_3.wav", true, "DUCHIFAT-3", ""},
      {"fmn1.wav", true, "FMN-1", ""},
      {"picsat_9k6.wav", true, "PicSat", ""},
      {"itasat1.wav", false, "ITASAT 1", ""},
      {"pwsat2.wav", true, "PW-Sat2", "--clk_limit 0.1"},
      {"mysat1.wav", true, "MYSAT 1", "--f_offset 2000 --disable_fll --clk_limit 0.1"},
      {"picsat.wav", true, "PicSat", ""},
  };
  std::cout << "## Real recordings (distinct frames whose check holds)\n\n";
  std::cout << "| file | --auto | gr-satellites |\n|---|---|---|\n";
  for (const TRecordingCase& rc : cases) {
    const std::string path = recordings + "/" + rc.File;
    if (!fs::exists(path)) {
      std::cout << "| " << rc.File << " | missing | |\n";
      continue;
    }
    const std::set<std::string> distinct = Distinct(FramesOf(KorvaneDigits(path), rc.Scrambled));
    std::string theirs = "-";
    if (peer) {
      const auto got = GrSatellitesFrames(rc.Satellite, path, rc.Extra);
      theirs = std::to_string(Distinct(got).size());
    }
    std::cout << "| " << rc.File << " | " << distinct.size() << " | " << theirs << " |\n" << std::flush;
  }
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  int files = 4;
  std::string recordings = KORVANE_RECORDINGS, keep, only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--files") files = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--recordings") recordings = argv[i + 1];
    else if (a == "--keep") keep = argv[i + 1];
    else if (a == "--only") only = argv[i + 1];
  }
  // --count FILE: the frames --auto recovers from one file (G3RUH, NRZI), and each burst's estimate.
  if (argc == 3 && std::string(argv[1]) == "--count") {
    const std::string file = argv[2];
    std::cout << Distinct(FramesOf(KorvaneDigits(file), true)).size() << " frames\n";
    return 0;
  }
  std::string dir = keep;
  if (dir.empty()) {
    char name[] = "/tmp/korvane-passes-XXXXXX";
    if (!mkdtemp(name)) return 2;
    dir = name;
  } else {
    fs::create_directories(dir);
  }
  const bool peer = HaveGrSatellites();
  if (!peer)
    std::cout << "gr-satellites not found: its columns are left out (apt-get install gr-satellites gnuradio)\n\n";
  if (only != "real") GeneratedTable(files, dir, peer);
  if (only != "gen") RecordingsTable(recordings, peer);
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
