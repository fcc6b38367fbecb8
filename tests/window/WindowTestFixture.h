#pragma once
// What the window's tests share: the dialogs answered by a double, a window
// whose message processing and strobes can be watched, and a fixture that
// makes one such window and a folder of its own per test. The settings the
// window remembers start empty in every test.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TfmMain.h"
#include "synth/TGenJob.h"

class QLabel;

// Readable geometry in failure messages.
void PrintTo(const QRect& r, std::ostream* os);

class TFakeDialogs : public TDialogs {
 public:
  std::deque<std::optional<std::string>> Answers;      // the open dialog's choices, in order; none left: cancel
  std::vector<std::string> InitialDirs;                // where each open dialog started
  std::deque<std::optional<std::string>> SaveAnswers;  // the save dialog's choices; none left: cancel
  std::vector<std::string> SaveProposals;              // the paths each save dialog proposed
  std::vector<std::string> Messages;                   // the message boxes shown
  std::deque<bool> ConfirmAnswers;                     // answers to questions; none left: no
  std::vector<std::string> Questions;                  // the questions asked
  std::deque<std::optional<int>> ItemAnswers;          // choices from lists; none left: cancel
  std::vector<std::vector<std::string>> ItemLists;     // the lists offered
  std::deque<std::optional<std::string>> TextAnswers;  // lines typed; none left: cancel
  std::vector<std::string> TextLabels;                 // what each text was asked with
  std::vector<std::string> Abouts;                     // the About boxes shown: title, newline, text

  std::optional<std::string> OpenFile(const std::string& initialDir) override;
  std::optional<std::string> SaveFile(const std::string& title, const std::string& proposedPath,
                                      const std::string& filter, bool confirmOverwrite) override;
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string& text) override;
  std::optional<int> ChooseItem(const std::string& title, const std::string& label,
                                const std::vector<std::string>& items) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                     const std::string& initial) override;
  void ShowAbout(const std::string& title, const std::string& text) override { Abouts.push_back(title + "\n" + text); }
};

// A window whose message processing and strobes can be watched.
class TProbedForm : public TfmMain {
 public:
  using TfmMain::TfmMain;

  std::function<void(int block)> OnMessages;  // after the window has processed its messages
  int Blocks = 0;                             // message processings so far
  std::vector<TStrobeEvent> BlockStrobes;     // strobes since the last message processing

  void ProcessMessages() override;
  void OnStrobe(const TStrobeEvent& event) override {
    BlockStrobes.push_back(event);
    TfmMain::OnStrobe(event);
  }
};

std::string TextOf(QWidget* widget);
QRgb FontColour(const QLabel* label);
int CountPixels(const QImage& image, QRgb colour);
// True while the FFT tables exist.
bool FftTablesAlive();
// The blocks a run processes: starts below sampleCount - 1024.
int BlocksFor(std::int32_t sampleCount);
std::string ExecutableDir();
// What a command prints on standard output, and its exit status.
std::string CommandOutput(const std::string& command, int& status);

class WindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A PSK recording with a little noise, as a user would bring: the
  // classic receiver's canonical file at 8000 Hz.
  std::string WritePsk(const std::string& name, int phases, double seconds);
  // Any recording korvane-gen makes: signal and format as job says (its
  // Output is set to name in this test's folder).
  std::string WriteGen(const std::string& name, TGenJob job);
  std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes);
  void Load(const std::string& path);
  // A new window in place of the old one, as at the program's next start.
  void Reopen();
  // Shows the window, starts a run (or what start does instead) and closes
  // the window at the first message processing for which when(block) is
  // true; then checks that the window stayed until the run had stopped, and
  // that the run left no result line and no message.
  void RunAndCloseWhen(const std::function<bool(int block)>& when, const std::function<void()>& start = {});
  std::string Caption() const { return Form->windowTitle().toStdString(); }

  std::filesystem::path Dir;          // this test's files
  TFakeDialogs* Dialogs = nullptr;    // owned by the form
  std::unique_ptr<TProbedForm> Form;  // the window under test
};
