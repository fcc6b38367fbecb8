// The window's handlers driven in-process: the open dialog and the message
// boxes are answered by a double, and a subclass watches each block's
// message processing, where the user sees the run and may act on it.

#include "TMainLayout.h"
#include "TfmMain.h"
#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "KorvaneVersion.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "fourier/Fourier.h"
#include "synth/PskGenerator.h"
#include "synth/WavFile.h"

namespace fs = std::filesystem;

namespace {

// The run as the command line sees it: no window, no displays.
class TPlainHost : public TRunHost {
 public:
  explicit TPlainHost(bool tracking) : Tracking_(tracking) {}
  bool CarrierTrackingOn() override { return Tracking_; }
  void SetCarrierLamp(TColor) override {}
  void SetClockLamp(TColor) override {}
  void ClearResult() override {}
  void AppendResultLine(const std::string&) override {}

 private:
  bool Tracking_;
};

// The window is built from the design's rows (TMainLayout.h): each row's
// control is in the client area where its row puts it, with its text, and
// covers no other; then the rules of the design that are not rows.
TEST_F(WindowTest, StartsAsDesigned) {
  const QRect client(0, 0, ClientWidth, ClientHeight);
  std::vector<QWidget*> built;
  std::vector<QWidget*> tabOrder;
  for (const TControlRow& row : ControlRows) {
    SCOPED_TRACE(row.Name);
    QWidget* control = Form->Client->findChild<QWidget*>(QString::fromUtf8(row.Name), Qt::FindDirectChildrenOnly);
    ASSERT_NE(control, nullptr);
    const QRect designed(row.Left, row.Top, row.Width, row.Height);
    const QRect g = control->geometry();
    EXPECT_TRUE(client.contains(designed));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label may grow to the right where the font on this system is
      // wider than the designed one, never cut its caption off.
      EXPECT_EQ(g.topLeft(), designed.topLeft());
      EXPECT_EQ(g.height(), designed.height());
      EXPECT_GE(g.width(), designed.width());
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), g.width());
      EXPECT_EQ(label->font().bold(), row.Kind == TControlKind::Lamp);
    } else {
      EXPECT_EQ(g, designed);
    }
    for (const QWidget* other : built) EXPECT_FALSE(g.intersects(other->geometry())) << "covers " << other->objectName().toStdString();
    built.push_back(control);
    EXPECT_EQ(TextOf(control), row.Text);
    EXPECT_EQ(control->isEnabled(), control != Form->btStart) << "Start waits for a recording";
    if (control->focusPolicy() & Qt::TabFocus) tabOrder.push_back(control);
  }
  EXPECT_EQ(built.size(), Form->Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());

  // Tab walks the focusable controls in the order of the rows.
  EXPECT_EQ(tabOrder.size(), 8u);
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
    SCOPED_TRACE(tabOrder[i]->objectName().toStdString());
    QWidget* next = tabOrder[i]->nextInFocusChain();
    while (next != tabOrder[i] && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, tabOrder[i + 1]);
  }

  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + NoFileNotice);
  EXPECT_EQ(Form->pos(), QPoint(WindowLeft, WindowTop));
  // The designed client area under the menu bar; the window grows by the bar.
  EXPECT_EQ(Form->Client->geometry(), QRect(0, Form->MainMenu->height(), ClientWidth, ClientHeight));
  EXPECT_GT(Form->MainMenu->height(), 10);
  EXPECT_EQ(Form->MainMenu->geometry(), QRect(0, 0, ClientWidth, Form->MainMenu->height()));
  EXPECT_EQ(Form->minimumSize(), QSize(ClientWidth, ClientHeight + Form->MainMenu->height()));
  EXPECT_EQ(Form->maximumSize(), Form->minimumSize());
  EXPECT_TRUE(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Form->btStart->isDefault());

  // Only the three modulations, in the order of their index: a run always
  // has a decision block, and a run's phases are 2 << index.
  ASSERT_EQ(Form->cbModul->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Form->cbModul->itemText(i).toStdString(), "ФМ" + std::to_string(2 << i));
  EXPECT_EQ(Form->cbModul->currentIndex(), 0);
  EXPECT_FALSE(Form->cbModul->isEditable());
  EXPECT_FALSE(Form->cbPLL->isChecked());
  EXPECT_EQ(Form->ProgressBar1->minimum(), 0);
  EXPECT_EQ(Form->ProgressBar1->maximum(), 100);
  EXPECT_EQ(Form->ProgressBar1->value(), 0);
  for (const QLabel* lamp : {Form->Label8, Form->Label10}) EXPECT_EQ(FontColour(lamp), ToRgb32(clGray));
  for (const TImageView* image : {Form->imSpec, Form->imVec})
    EXPECT_EQ(CountPixels(image->Image(), ToRgb32(clBlack)), image->width() * image->height());

  EXPECT_EQ(Form->State().SampleRate, 0);
  EXPECT_EQ(Form->State().LastDir, ExecutableDir());
  EXPECT_EQ(Fourier::FFTSize, 1024);
}

TEST_F(WindowTest, LoadsAcceptedRecordingsAndRefusesOthers) {
  const std::string good = WritePsk("good.wav", 2, 0.5);
  std::vector<unsigned char> stereo = WavBytes(std::vector<std::int16_t>(100, 0));
  stereo[22] = 2;  // two channels
  const std::string refused = WriteBytes("other/stereo.wav", stereo);
  const std::string noFile = CaptionPrefix + std::string(NoFileNotice);

  // Cancelled: nothing changes; the first dialog starts beside the program.
  Form->ProgressBar1->setValue(37);
  Form->btFileOpenClick();
  EXPECT_EQ(Dialogs->InitialDirs.back(), ExecutableDir());
  EXPECT_EQ(Form->ProgressBar1->value(), 37);

  // Refused before any acceptance: the message, Start stays disabled.
  Load(refused);
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{RefusalText});
  EXPECT_EQ(Caption(), noFile);
  EXPECT_FALSE(Form->btStart->isEnabled());
  EXPECT_EQ(Form->State().SampleRate, 0);
  EXPECT_EQ(Form->ProgressBar1->value(), 0);

  // Accepted: the file's name in the caption, Start enabled.
  Form->ProgressBar1->setValue(37);
  Load(good);
  EXPECT_EQ(Dialogs->InitialDirs.back(), (Dir / "other").string());
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "good.wav");
  EXPECT_TRUE(Form->btStart->isEnabled());
  EXPECT_EQ(Form->State().SampleRate, 8000);
  EXPECT_EQ(Form->State().SampleCount, 4000);
  EXPECT_EQ(Form->ProgressBar1->value(), 0);
  EXPECT_EQ(Dialogs->Messages.size(), 1u);

  // Refused after it: the caption keeps the accepted name, Start stays enabled.
  Load(refused);
  EXPECT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "good.wav");
  EXPECT_TRUE(Form->btStart->isEnabled());

  // Whatever the outcome, the next dialog starts in the chosen file's folder.
  Form->btFileOpenClick();
  EXPECT_EQ(Dialogs->InitialDirs.back(), (Dir / "other").string());

  // A file error is shown and the window stays as it was.
  Load((Dir / "missing.wav").string());
  EXPECT_EQ(Dialogs->Messages.back(), "Файл не найден");
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "good.wav");
  EXPECT_TRUE(Form->btFileOpen->isEnabled());
  EXPECT_TRUE(Form->btStart->isEnabled());
}

struct RunCase {
  int ModulIndex;  // 0: two phases, 1: four, 2: eight
  bool Tracking;   // "АПЧ" checked
};

// Test names carry the parameter's printout: keep it readable and free of padding bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << (2 << c.ModulIndex) << " phases" << (c.Tracking ? ", tracking" : "");
}

class WindowRunTest : public WindowTest, public testing::WithParamInterface<RunCase> {};

TEST_P(WindowRunTest, PutsTheEngineLineIntoTheMemo) {
  const RunCase c = GetParam();
  const int phases = 2 << c.ModulIndex;
  const std::string path = WritePsk("run.wav", phases, 3.0);
  Load(path);
  Form->cbModul->setCurrentIndex(c.ModulIndex);
  Form->cbPLL->setChecked(c.Tracking);
  Form->btStartClick();

  TMainState state;
  ASSERT_EQ(OpenRecording(state, path), TLoadOutcome::Accepted);
  TPlainHost host(c.Tracking);
  TRunFields fields;
  fields.ModulIndex = c.ModulIndex;
  const std::string expected = RunDemodulation(state, fields, host, nullptr).Text;
  ASSERT_GT(expected.size(), 100u);  // the recording does decode to symbols
  EXPECT_EQ(Form->Memo1->toPlainText().toStdString(), expected);
  EXPECT_EQ(Form->Memo1->blockCount(), 1);
  EXPECT_TRUE(Dialogs->Messages.empty());

#ifdef KORVANE_DEMOD
  const std::string command = std::string("\"") + KORVANE_DEMOD + "\" --mod " + std::to_string(phases) +
                              (c.Tracking ? " --afc" : "") + " \"" + path + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(printed, expected + "\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(Modulations, WindowRunTest,
                         testing::Values(RunCase{0, false}, RunCase{1, true}, RunCase{2, false}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                           return "Phases" + std::to_string(2 << info.param.ModulIndex) +
                                  (info.param.Tracking ? "Tracking" : "");
                         });

TEST_F(WindowTest, ShowsEachBlockWhileTheButtonsRest) {
  Load(WritePsk("run.wav", 4, 3.0));
  const std::int32_t sampleCount = Form->State().SampleCount;
  const QRgb red = ToRgb32(clRed);
  const QRgb yellow = ToRgb32(clYellow);
  int strobes = 0;
  Form->OnMessages = [&](int block) {
    SCOPED_TRACE(block);
    EXPECT_TRUE(Form->Running());
    EXPECT_FALSE(Form->btStart->isEnabled());
    EXPECT_FALSE(Form->btFileOpen->isEnabled());
    // The carrier marker with the defaults: the whole of column 180.
    const QImage& spectrum = Form->imSpec->Image();
    for (int y = 0; y < spectrum.height(); ++y) ASSERT_EQ(spectrum.pixel(180, y), red) << "row " << y;
    EXPECT_EQ(Form->ProgressBar1->value(),
              static_cast<int>(std::nearbyint(block * 1024.0 / sampleCount * 100.0)));
    // Exactly this block's strobe points are yellow on black.
    std::set<std::pair<int, int>> points;
    for (const TStrobeEvent& strobe : Form->BlockStrobes) {
      const long x = 100 + std::lrint(strobe.I / VectorScale);
      const long y = 100 - std::lrint(strobe.Q / VectorScale);
      if (x >= 0 && x < 200 && y >= 0 && y < 200) points.insert({static_cast<int>(x), static_cast<int>(y)});
    }
    strobes += static_cast<int>(Form->BlockStrobes.size());
    const QImage& vec = Form->imVec->Image();
    EXPECT_EQ(CountPixels(vec, yellow), static_cast<int>(points.size()));
    for (const auto& [x, y] : points) EXPECT_EQ(vec.pixel(x, y), yellow);
    // A click now starts neither a second run nor a load.
    Form->btStart->click();
    Form->btFileOpen->click();
  };
  Form->btStartClick();

  EXPECT_EQ(Form->Blocks, BlocksFor(sampleCount));
  EXPECT_GT(strobes, 100);
  EXPECT_EQ(Dialogs->InitialDirs.size(), 1u);  // the load's own dialog only
  EXPECT_FALSE(Form->Running());
  EXPECT_TRUE(Form->btStart->isEnabled());
  EXPECT_TRUE(Form->btFileOpen->isEnabled());
  for (const QLabel* lamp : {Form->Label8, Form->Label10}) EXPECT_EQ(FontColour(lamp), ToRgb32(clGray));
  EXPECT_EQ(CountPixels(Form->imVec->Image(), ToRgb32(clBlack)), 200 * 200);
}

TEST_F(WindowTest, ClosingDuringARunStopsItBeforeTheTearDown) {
  Load(WritePsk("run.wav", 2, 3.0));
  RunAndCloseWhen([](int block) { return block == 2; });
  EXPECT_EQ(Form->Blocks, 3);
}

TEST_F(WindowTest, ShowsRunErrorsAndStaysUsable) {
  struct Case {
    const char* Freq;
    const char* Band;
    const char* Message;
  };
  const Case cases[] = {
      {"abc", "400", "«abc» — не число (числа пишутся с точкой: 1800.5)"},
      {"1800,5", "400", "«1800,5» — не число (числа пишутся с точкой: 1800.5)"},
      {"1800", "", "«» — не число (числа пишутся с точкой: 1800.5)"},
      {"1800", "0", "Недопустимая операция с плавающей точкой"},
  };
  Load(WritePsk("run.wav", 2, 1.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    Dialogs->Messages.clear();
    Form->edFreq->setText(QString::fromUtf8(c.Freq));
    Form->edBand->setText(QString::fromUtf8(c.Band));
    Form->Memo1->setPlainText(QStringLiteral("earlier"));
    Form->btStartClick();
    EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{c.Message});
    EXPECT_EQ(Form->Memo1->toPlainText().toStdString(), "earlier");  // failed before the memo was cleared
    EXPECT_EQ(Form->Blocks, 0);
    EXPECT_FALSE(Form->Running());
    EXPECT_TRUE(Form->btStart->isEnabled());
    EXPECT_TRUE(Form->btFileOpen->isEnabled());
  }

  // A fractional value with a point is a number, and the next run goes ahead.
  Dialogs->Messages.clear();
  Form->edFreq->setText(QStringLiteral("1800.5"));
  Form->edBand->setText(QStringLiteral("400"));
  Form->btStartClick();
  EXPECT_TRUE(Dialogs->Messages.empty());
  EXPECT_DOUBLE_EQ(Form->State().CarrierFreq, 1800.5);
  EXPECT_GT(Form->Memo1->toPlainText().size(), 50);
}

TEST_F(WindowTest, EnterStartsARunExceptInTheMemo) {
  Load(WritePsk("run.wav", 2, 1.0));
  Form->show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);

  Form->Memo1->setFocus();
  QApplication::sendEvent(Form->Memo1, &enter);
  EXPECT_EQ(Form->Blocks, 0);

  Form->edFreq->setFocus();
  QApplication::sendEvent(Form->edFreq, &enter);
  EXPECT_EQ(Form->Blocks, BlocksFor(Form->State().SampleCount));
  EXPECT_GT(Form->Memo1->toPlainText().size(), 50);
}

}  // namespace

namespace {

TEST(StartFolder, IsWhereTheDemoRecordingIs) {
  const fs::path root = fs::temp_directory_path() / "korvane-start-folder";
  fs::remove_all(root);
  const auto demoIn = [](const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "demo-psk4.wav") << "demo";
  };
  demoIn(root / "build");                          // the build tree: beside the program
  fs::create_directories(root / "usr" / "bin");    // installed: under share/korvane
  demoIn(root / "usr" / "share" / "korvane");
  fs::create_directories(root / "bare" / "bin");   // neither: beside the program
  demoIn(root / "bare" / "korvane");               // not where an installation puts it
  struct Case {
    fs::path Program;
    fs::path Expected;
  } cases[] = {
      {root / "build", root / "build"},
      {root / "usr" / "bin", root / "usr" / "share" / "korvane"},
      {root / "bare" / "bin", root / "bare" / "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program.string());
    EXPECT_EQ(StartFolder(c.Program.string(), "../share/korvane"), c.Expected.string() + "/");
  }
  fs::remove_all(root);
}

// A file given at start or dropped: the open dialog's rules and messages.
TEST_F(WindowTest, OpensAFileGivenByPathAsTheDialogWould) {
  const std::string good = WritePsk("good.wav", 2, 0.5);
  const std::string refused = WriteBytes("stereo.wav", std::vector<unsigned char>(100, 0));
  const std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string accepted = std::string(CaptionPrefix) + "good.wav";
  struct Case {
    std::string Path;
    std::string Message;  // none: accepted
    std::string Caption;
  } cases[] = {
      {"good.wav", "", accepted},  // relative to the working folder
      {refused, RefusalText, accepted},
      {fifo, NotRegularFileText + fifo, accepted},  // at once, though no one writes to it
      {(Dir / "missing.wav").string(), "Файл не найден", accepted},
  };
  const fs::path workingFolder = fs::current_path();
  fs::current_path(Dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Dialogs->Messages.clear();
    Form->OpenFile(c.Path);
    EXPECT_EQ(Dialogs->Messages, c.Message.empty() ? std::vector<std::string>{} : std::vector{c.Message});
    EXPECT_EQ(Caption(), c.Caption);
    EXPECT_EQ(Form->State().FileName, fs::absolute(c.Path).string());
    EXPECT_EQ(Form->State().SampleCount, 4000);
    EXPECT_TRUE(Form->btStart->isEnabled());
  }
  fs::current_path(workingFolder);
  EXPECT_TRUE(Dialogs->InitialDirs.empty());  // no dialog was shown
}

TEST_F(WindowTest, OpensARecordingDroppedOnIt) {
  const std::string path = WritePsk("dropped.wav", 2, 0.5);
  const auto drag = [&](const QMimeData& data) {
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    return enter.isAccepted();
  };
  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.org/a.wav"))});
  QMimeData file;
  file.setUrls({QUrl(QStringLiteral("https://example.org/a.wav")), QUrl::fromLocalFile(QString::fromStdString(path))});
  EXPECT_FALSE(drag(text));
  EXPECT_FALSE(drag(remote));
  ASSERT_TRUE(drag(file));
  // Nothing is dropped on the fields: they leave the drop to the window.
  for (QWidget* field : {static_cast<QWidget*>(Form->edFreq), static_cast<QWidget*>(Form->edRate),
                         static_cast<QWidget*>(Form->edBand), static_cast<QWidget*>(Form->Memo1)})
    EXPECT_FALSE(field->acceptDrops()) << field->objectName().toStdString();

  QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  QCoreApplication::processEvents();  // the load follows the drop
  EXPECT_EQ(Caption(), std::string(CaptionPrefix) + "dropped.wav");
  EXPECT_EQ(Form->State().FileName, path);
  EXPECT_TRUE(Dialogs->Messages.empty());

  // During a run a drop is refused, as the Open button is.
  bool acceptedDuringRun = true;
  Form->OnMessages = [&](int block) {
    if (block == 0) acceptedDuringRun = drag(file);
  };
  Form->btStartClick();
  EXPECT_EQ(Form->Blocks, BlocksFor(Form->State().SampleCount));
  EXPECT_FALSE(acceptedDuringRun);
}

TEST_F(WindowTest, TheHelpMenuShowsTheVersionAndLicence) {
  // The help menu comes last, as in every program.
  const QList<QAction*> menus = Form->MainMenu->actions();
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus.back()->menu(), Form->miHelp);

  Form->miAbout->trigger();
  ASSERT_EQ(Dialogs->Abouts.size(), 1u);
  const std::string& about = Dialogs->Abouts[0];
  EXPECT_EQ(about.rfind("О программе\nKorvane " + std::string(KorvaneVersionText) + "\n", 0), 0u) << about;
  EXPECT_NE(about.find("GPL-3.0-or-later"), std::string::npos) << about;
  EXPECT_NE(about.find("man korvane"), std::string::npos) << about;
}

#ifdef KORVANE_WINDOW
// The program's own command line, before any window opens.
TEST(KorvaneCommandLine, AnswersHelpAndVersionAndRefusesTwoFiles) {
  struct Case {
    const char* Arguments;
    int Status;
    const char* Output;  // what standard output starts with
  } cases[] = {
      {"--version", 0, "korvane "},
      {"--help", 0, "Usage: "},
      {"a.wav b.wav 2>/dev/null", 1, ""},
      {"--no-such-option 2>/dev/null", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const std::string command =
        std::string("QT_QPA_PLATFORM=offscreen \"") + KORVANE_WINDOW + "\" " + c.Arguments;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), c.Status);
    EXPECT_EQ(printed.rfind(c.Output, 0), 0u) << printed;
    if (c.Status == 0 && std::string(c.Arguments) == "--version") {
      EXPECT_EQ(printed, std::string("korvane ") + KorvaneVersionText + "\n");
    }
  }
}
#endif

}  // namespace
