// The window's coherent run against korvane-demod's on the same 30-minute
// recordings, every display shown (on Qt's offscreen platform, or the
// display the environment names). Prints one row per recording: the command
// line's wall time (reading included), the window's Start Dem alone and
// its open + Start Dem, each the median of a few runs, the differences to
// the command line, and the frames the window showed. The target: the
// window's run at most 1 s more than the command line's.
//
//   bench_window [seconds]     (default 1800)

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TfmMain.h"
#include "synth/GenRun.h"
#include "synth/TGenJob.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

// Dialogs nobody answers: the bench opens files by name and asks nothing.
class TSilentDialogs : public TDialogs {
 public:
  std::optional<std::string> OpenFile(const std::string&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&, bool) override {
    return std::nullopt;
  }
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "bench_window: %s\n", text.c_str()); }
  bool Confirm(const std::string&) override { return false; }
  std::optional<int> ChooseItem(const std::string&, const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void ShowAbout(const std::string&, const std::string&) override {}
};

// Counts the frames in which the window showed the run.
class TCountingForm : public TfmMain {
 public:
  using TfmMain::TfmMain;
  int Frames = 0;
  void ProcessMessages() override {
    TfmMain::ProcessMessages();
    ++Frames;
  }
};

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct TRow {
  std::string Name;
  double SampleRate;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const fs::path dir = fs::temp_directory_path() / ("korvane-bench-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The receiver choice the window remembers goes here, not to the user's settings.
  qputenv("XDG_CONFIG_HOME", dir.string().c_str());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.string()));
  QApplication application(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1800.0;

  std::printf("%-24s %8s %13s %13s %12s %12s %7s\n", "recording", "demod s", "window run s", "open + run s",
              "run - demod", "open + run -", "frames");
  for (const TRow& row : {TRow{"four phases, 8000 Hz", 8000.0}, TRow{"four phases, 48000 Hz", 48000.0}}) {
    TGenJob job;
    job.Signal.Phases = 4;
    job.Signal.CarrierHz = 1500.0;
    job.Signal.SymbolRate = 300.0;
    job.Signal.SampleRate = row.SampleRate;
    job.Signal.SampleCount = static_cast<std::int64_t>(seconds * row.SampleRate);
    job.Signal.EsN0dB = 20.0;
    job.Signal.Seed = 7;
    job.Output = (dir / "long.wav").string();
    RunGenJob(job);

    std::vector<double> demod, run, openRun;
    int frames = 0;
    const std::string command = std::string("\"") + KORVANE_DEMOD +
                                "\" --receiver coherent --freq 1500 --rate 300 --mod 4 \"" + job.Output + "\" >/dev/null";
    for (int i = 0; i < kRuns; ++i) {
      demod.push_back(Seconds([&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "bench_window: korvane-demod failed\n");
      }));
      TCountingForm form(std::make_unique<TSilentDialogs>());
      form.show();
      form.SetReceiver(TReceiverChoice::Coherent);
      form.edFreq->setText(QStringLiteral("1500"));
      form.edRate->setText(QStringLiteral("300"));
      form.cbModul->setCurrentIndex(1);
      const double open = Seconds([&] { form.OpenFile(job.Output); });
      form.Frames = 0;
      run.push_back(Seconds([&] { form.btStartClick(); }));
      openRun.push_back(open + run.back());
      frames = form.Frames;
      form.close();
    }
    std::printf("%-24s %8.2f %13.2f %13.2f %+12.2f %+12.2f %7d\n", row.Name.c_str(), Median(demod), Median(run),
                Median(openRun), Median(run) - Median(demod), Median(openRun) - Median(demod), frames);
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
