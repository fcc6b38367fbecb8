// I/Q captures at a radio's rates through `korvane-demod --auto`, run as a
// program on one core (pinned to the first CPU): the wall and CPU time of
// the whole decode (reading, the front end's survey and decimation, both
// passes of the coherent receiver), its peak resident size against the
// size of the capture, and what it found: the carrier offset in the
// capture's terms and the symbol error rate against the sent digits.
//
// The captures are written once by korvane-gen (QPSK, 9600 Bd,
// root-raised-cosine pulses, Es/N0 15 dB, the carrier far off the centre)
// and kept in the temporary folder for later runs: making the 60-second
// one takes a minute or two.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TCapture {
  const char* Label;
  long Rate;        // Hz
  int Seconds;
  long CarrierHz;   // offset from the centre
};

const TCapture Captures[] = {
    {"60 s, 2.4 MS/s cu8", 2400000, 60, 350000},
    {"6 s, 10 MS/s cu8", 10000000, 6, -3700000},
};

// Runs program with args, its standard output to `out`; its status and usage.
int RunChild(const std::vector<std::string>& args, const std::string& out, rusage& usage) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    ::sched_setaffinity(0, sizeof one, &one);
    if (!out.empty() && !std::freopen(out.c_str(), "w", stdout)) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Stem(const TCapture& c) {
  return (fs::temp_directory_path() / ("korvane_bench_radio_" + std::to_string(c.Rate) + "_" +
                                       std::to_string(c.Seconds) + "_" + std::to_string(c.CarrierHz)))
      .string();
}

// The capture and its digits, made unless a whole one is there already.
bool MakeCapture(const TCapture& c) {
  const std::string stem = Stem(c);
  std::error_code error;
  if (fs::file_size(stem + ".cu8", error) == static_cast<std::uintmax_t>(2) * c.Rate * c.Seconds && !error &&
      fs::exists(stem + ".txt"))
    return true;
  rusage usage{};
  return RunChild({KORVANE_GEN_PATH, "--iq", "--sample-rate", std::to_string(c.Rate), "--mod", "4", "--pulse", "rrc",
                   "--rate", "9600", "--freq", std::to_string(c.CarrierHz), "--seconds", std::to_string(c.Seconds),
                   "--esn0", "15", "-o", stem + ".cu8", "--digits", stem + ".txt"},
                  "", usage) == 0;
}

void BM_DecodeCapture(benchmark::State& state) {
  const TCapture& c = Captures[state.range(0)];
  state.SetLabel(c.Label);
  if (!MakeCapture(c)) {
    state.SkipWithError("korvane-gen could not write the capture");
    return;
  }
  const std::string stem = Stem(c), json = stem + ".json";
  rusage usage{};
  for (auto _ : state) {
    if (RunChild({KORVANE_DEMOD_PATH, "--auto", "--json", "--sample-rate", std::to_string(c.Rate), "--reference",
                  stem + ".txt", stem + ".cu8"},
                 json, usage) != 0)
      state.SkipWithError("korvane-demod failed");
  }
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  state.counters["cpu_s"] = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = 2.0 * static_cast<double>(c.Rate) * c.Seconds / 1e6;
  std::ifstream in(json);
  std::stringstream text;
  text << in.rdbuf();
  try {
    const nlohmann::json j = nlohmann::json::parse(text.str());
    state.counters["carrier_Hz"] = j["estimate"]["carrier_hz"].get<double>();
    state.counters["SER"] = j["score"]["ser"].get<double>();
  } catch (const std::exception&) {
    state.SkipWithError("no result from korvane-demod");
  }
}
BENCHMARK(BM_DecodeCapture)->DenseRange(0, 1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
