// korvane-demod: the window's demodulation run from the command line.
//
// For one file it prints the result memo's line (the digits) and a newline;
// for several, "FILE: digits" per file in argument order, the files worked
// on in parallel, one per thread. Messages go to stderr, as the window would
// show them. Exit status: 0 success, 1 a bad option value or an arithmetic
// fault, 2 a refused, missing or unreadable file; with several files the
// worst of them.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/demod/DemodJob.h"
#include "cli/demod/JsonSummary.h"
#include "cli/demod/TProgressBar.h"
#include "fourier/Fourier.h"

namespace {

constexpr const char* Footer =
    "Scoring (--reference): the decided digits are compared with the transmitted ones after\n"
    "the first --skip decided symbols (the receiver's settling time), trying every rotation r\n"
    "(decided = (sent + r) mod M) and every lag from -20 to 200 (decided symbol i against\n"
    "transmitted symbol i + lag); the best pair's symbol error rate is printed on stderr, or\n"
    "in the JSON summary with --json. A second count realigns every 100 symbols (lag moving by\n"
    "at most 8) and reports clock slips, so one slip does not spoil the rest of the count.\n"
    "Give one reference for all files, or one per file.\n"
    "--symbols writes one CSV row per decided symbol and takes a single input file.\n"
    "--json prints one JSON object per file, one per line, instead of the digit lines.";

// Writes one report line to stdout or stderr with the progress bar out of the way.
void Emit(TProgressBar& bar, std::FILE* stream, const std::string& prefix, const std::string& text) {
  bar.Clear();
  std::fputs(prefix.c_str(), stream);
  std::fputs(text.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Demodulates PSK recordings (mono, 16-bit, 8000 Hz WAV) and prints the decided digits."};
  app.footer(Footer);
  TDemodSettings settings;
  int phases = 2;
  std::vector<std::string> files, references;
  bool json = false;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());

  app.add_option("--freq", settings.Fields.Freq, "Carrier frequency, Hz")->capture_default_str();
  app.add_option("--rate", settings.Fields.Rate, "Symbol rate, baud")->capture_default_str();
  app.add_option("--band", settings.Fields.Band, "Receive filter bandwidth, Hz")->capture_default_str();
  app.add_option("--mod", phases, "Phases: 2, 4 or 8")->check(CLI::IsMember({2, 4, 8}))->capture_default_str();
  app.add_flag("--afc", settings.Tracking, "Switch carrier tracking on");
  app.add_option("--reference", references, "Transmitted digits to score against (once, or once per input)")
      ->allow_extra_args(false);  // one file per --reference, so it cannot swallow the inputs
  app.add_option("--skip", settings.Score.SkipSymbols, "Decided symbols left out of the score at the start")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--symbols", settings.SymbolsPath, "Write every decided symbol to this CSV file");
  app.add_flag("--json", json, "Print a JSON summary per file instead of the digits");
  app.add_option("-j,--jobs", jobs, "Files worked on at once (default: all cores)")->check(CLI::PositiveNumber);
  app.add_option("files", files, "Recordings to demodulate")->required();
  try {
    app.parse(argc, argv);
    if (!references.empty() && references.size() != 1 && references.size() != files.size())
      throw CLI::ValidationError("--reference", "give one reference for all files or one per file");
    if (!settings.SymbolsPath.empty() && files.size() != 1)
      throw CLI::ValidationError("--symbols", "takes exactly one input file");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? ExitOk : ExitBadValue;  // --help succeeds; any other parse error is a bad option
  }
  settings.Fields.ModulIndex = phases == 2 ? 0 : phases == 4 ? 1 : 2;

  // The window sets the run's block length once at start-up; so do we.
  Fourier::FFTSize = 1024;

  const std::size_t count = files.size();
  const bool several = count > 1;
  TProgressBar bar(count, isatty(STDERR_FILENO) == 1);
  std::vector<TDemodOutcome> outcomes(count);
  std::vector<bool> finished(count, false);
  std::mutex mutex;
  std::condition_variable finishedChanged;
  std::atomic<std::size_t> next{0};

  auto worker = [&] {
    for (std::size_t i; (i = next++) < count;) {
      TDemodSettings mine = settings;
      if (!references.empty()) mine.ReferencePath = references[references.size() == 1 ? 0 : i];
      TDemodOutcome outcome = DemodulateFile(files[i], mine, [&bar, i](double f) { bar.Update(i, f); });
      bar.Done(i);
      std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      finished[i] = true;
      finishedChanged.notify_all();
    }
  };
  std::vector<std::thread> threads;
  const std::size_t threadCount = std::min<std::size_t>(jobs, count);
  for (std::size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);

  // Report each file as soon as it and all files before it are done.
  int status = ExitOk;
  for (std::size_t i = 0; i < count; ++i) {
    TDemodOutcome o;
    {
      std::unique_lock lock(mutex);
      finishedChanged.wait(lock, [&] { return finished[i]; });
      o = std::move(outcomes[i]);
    }
    status = std::max(status, o.Status);
    const std::string prefix = several ? files[i] + ": " : "";
    if (o.Status != ExitOk) Emit(bar, stderr, prefix, o.Message);
    if (json) {
      Emit(bar, stdout, "", JsonSummary(files[i], settings, o));
      continue;
    }
    if (o.Status != ExitOk) continue;
    Emit(bar, stdout, prefix, o.ResultLine);
    if (o.Score) Emit(bar, stderr, prefix, ScoreLine(*o.Score, settings.Score));
  }
  for (std::thread& t : threads) t.join();
  bar.Clear();
  return status;
}
