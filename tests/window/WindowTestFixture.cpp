/*
 * Drives the main window without a user and observes what it does. Tests queue answers in the fake
 * dialogs, the window's own handlers take them in order, and what each dialog was asked is
 * recorded for checking. SetUp makes the folder, clears the stored settings and then opens the
 * window; Reopen replaces both window and dialogs. During a run the form's message processing
 * calls back into the test, which is how a test acts in the middle of a run.
 */
#include "WindowTestFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "fourier/Fourier.h"
#include "synth/GenRun.h"
#include "synth/PskGenerator.h"
#include "synth/WavFile.h"

namespace fs = std::filesystem;

void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.left() << "," << r.top() << " " << r.width() << "x" << r.height();
}

namespace {

// Takes the oldest answer, or gives none when the queue is empty. A queued empty optional is an
// answer too: it cancels one dialog and leaves the later answers in place.
template <class T>
T Next(std::deque<T>& answers, T none) {
  if (answers.empty()) return none;
  T answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

std::optional<std::string> TFakeDialogs::OpenFile(const std::string& initialDir) {
  InitialDirs.push_back(initialDir);
  return Next(Answers, std::optional<std::string>{});
}

// Of the arguments only the proposed path is recorded; title, filter and the overwrite flag are
// ignored, so no overwrite question comes from here.
std::optional<std::string> TFakeDialogs::SaveFile(const std::string&, const std::string& proposedPath,
                                                  const std::string&, bool) {
  SaveProposals.push_back(proposedPath);
  return Next(SaveAnswers, std::optional<std::string>{});
}

bool TFakeDialogs::Confirm(const std::string& text) {
  Questions.push_back(text);
  return Next(ConfirmAnswers, false);
}

std::optional<int> TFakeDialogs::ChooseItem(const std::string&, const std::string&,
                                            const std::vector<std::string>& items) {
  ItemLists.push_back(items);
  return Next(ItemAnswers, std::optional<int>{});
}

std::optional<std::string> TFakeDialogs::AskText(const std::string&, const std::string& label, const std::string&) {
  TextLabels.push_back(label);
  return Next(TextAnswers, std::optional<std::string>{});
}

// The callback gets the number of earlier processings, so the first call passes 0. Strobes are
// cleared after it, so it can still read those gathered since the previous processing.
void TProbedForm::ProcessMessages() {
  TfmMain::ProcessMessages();
  if (OnMessages) OnMessages(Blocks);
  ++Blocks;
  BlockStrobes.clear();
}

// The first matching type decides; a widget of another type gives an empty string, just as an
// empty field does.
std::string TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdString();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText().toStdString();
  return {};
}

QRgb FontColour(const QLabel* label) { return label->palette().color(QPalette::WindowText).rgb(); }

// The match is exact and includes alpha, so colour must be opaque for an image without
// transparency.
int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  return count;
}

bool FftTablesAlive() {
  // The transform of an impulse is flat; without tables FFT leaves its argument unchanged.
  TArrComplex a(static_cast<std::size_t>(Fourier::FFTSize));
  a[0] = TComplex{1.0, 0.0};
  Fourier::FFT(a);
  // With tables the impulse spreads to every bin, so bin 1 becomes nonzero whatever the scaling;
  // without them it keeps its initial 0.
  return a[1].Re != 0.0;
}

// For 4096 samples the starts are 0, 1024 and 2048, all below 3072, giving 3 blocks; 1025 samples
// give 1, and 1024 or fewer give 0.
int BlocksFor(std::int32_t sampleCount) {
  int blocks = 0;
  for (std::int64_t pos = 0; pos < std::int64_t{sampleCount} - 1024; pos += 1024) ++blocks;
  return blocks;
}

std::string ExecutableDir() { return QCoreApplication::applicationDirPath().toStdString() + '/'; }

std::string CommandOutput(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return {};
  }
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
  // This is the wait status from pclose, not the bare exit code: 0 means a normal exit with code
  // 0, and -1 a failure, as when the pipe could not be opened.
  status = pclose(pipe);
  return printed;
}

void WindowTest::SetUp() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have slashes in their names, which would otherwise turn into nested
  // folders.
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '-';
  // The process id keeps two test runs on one machine (two build trees) out of each other's files.
  Dir = fs::temp_directory_path() / ("korvane-window-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  // Must come before Reopen, because a new window takes up the stored receiver and folder. The
  // test program's main has already pointed QSettings at a temporary folder.
  QSettings(QStringLiteral("korvane"), QStringLiteral("korvane")).clear();
  Reopen();
}

void WindowTest::Reopen() {
  // The old window is destroyed first; assignment alone would build the new one while the old
  // still lived. Unused answers, recorded calls and OnMessages go with it.
  Form.reset();
  auto dialogs = std::make_unique<TFakeDialogs>();
  Dialogs = dialogs.get();
  Form = std::make_unique<TProbedForm>(std::move(dialogs));
}

void WindowTest::TearDown() {
  Form.reset();
  fs::remove_all(Dir);
}

std::string WindowTest::WritePsk(const std::string& name, int phases, double seconds) {
  TPskSettings settings;
  settings.Phases = phases;
  // The fraction is cut off: at 8000 Hz, 0.5 seconds give 4000 samples. The fixed seed below makes
  // equal arguments give the same recording.
  settings.SampleCount = static_cast<std::int64_t>(seconds * GenSampleRate);
  settings.Seed = 11;
  settings.EsN0dB = 20.0;
  const std::string path = (Dir / name).string();
  WriteWav(path, GeneratePsk(settings).Samples);
  return path;
}

std::string WindowTest::WriteGen(const std::string& name, TGenJob job) {
  job.Output = (Dir / name).string();
  RunGenJob(job);
  return job.Output;
}

std::string WindowTest::WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = (Dir / name).string();
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

void WindowTest::Load(const std::string& path) {
  // Goes to the back of the queue, so an answer left over from earlier would be taken instead of
  // this path.
  Dialogs->Answers.push_back(path);
  Form->btFileOpenClick();
}

void WindowTest::RunAndCloseWhen(const std::function<bool(int block)>& when, const std::function<void()>& start) {
  Form->show();
  bool closed = false;
  bool visibleAfterClose = false;
  bool fftAfterClose = false;
  Form->OnMessages = [&](int block) {
    if (closed || !when(block)) return;
    // Set before close, so that later or nested message processings return at once and the window
    // is closed only once.
    closed = true;
    Form->close();
    visibleAfterClose = Form->isVisible();
    fftAfterClose = FftTablesAlive();
  };
  if (start)
    start();
  else
    Form->btStartClick();
  // The handler refers to this function's locals and must not outlive them.
  Form->OnMessages = nullptr;
  EXPECT_TRUE(closed);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(fftAfterClose);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(FftTablesAlive());
  EXPECT_TRUE(TextOf(Form->Memo1).empty());
  EXPECT_TRUE(Dialogs->Messages.empty());
}
