#pragma once
// The main window: the design's layout and controls (TMainLayout, TRunView)
// and the handlers (creation, close, open file, start, the menu's items).
// It draws nothing itself: the engine draws into the window's pictures
// (TRunImages), which reach the screen when a run lets the window process
// its messages. Two receivers, chosen in the menu "Приёмник": the classic
// one (the default; mono 16-bit 8000 Hz WAV files) and the coherent one
// (any recording the reader reads; it runs on a thread of its own while the
// window shows it, TCoherentRun.h). Each keeps the recording last loaded
// for it (TReceiverRecordings); the caption names the one Start runs on.

#include <QWidget>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "RunFrames.h"
#include "StretchRuns.h"
#include "TDialogs.h"
#include "TRunImages.h"
#include "TRunView.h"
#include "TRunViews.h"
#include "TWindowSettings.h"
#include "WindowFiles.h"
#include "WindowTexts.h"
#include "app/TMainState.h"
#include "app/TReceiverRecordings.h"
#include "app/TRunDisplays.h"

class TfmMain : public QWidget, public TRunView {
  Q_OBJECT

 public:
  // Builds the layout and runs FormCreate. dialogs answers the open-file
  // dialog and the message boxes; null means Qt's own.
  explicit TfmMain(std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The handlers, each in the order of its steps.
  void FormCreate();
  void FormClose();
  void btFileOpenClick();
  void btStartClick();
  void miSaveResultClick();
  void miSaveImagesClick();
  void miSaveFramesClick();
  void miEstimateClick();
  void miAboutClick();
  // The menu "Вид": the last run's spectrogram and eye diagram.
  void miSpectrogramClick();
  void miEyeClick();
  TRunViews& Views() noexcept { return *Views_; }
  TRunDisplays& Displays() noexcept { return *Displays_; }
  // The menu "Приёмник": the receiver the open and start handlers use.
  void SetReceiver(TReceiverChoice receiver);
  TReceiverChoice Receiver() const noexcept { return Recordings_.Receiver(); }
  // The menu "Сигнал → Кадры": what a run's digits are read as afterwards.
  void SetFraming(TFramingChoice framing);
  TFramingChoice Framing() const noexcept { return Framing_; }
  // Loads path as the open dialog's choice would (a relative path from the
  // working folder): the program's file argument and a dropped file. Not
  // during a run.
  void OpenFile(const std::string& path);

  // True while btStartClick is executing, and while the coherent receiver's
  // recording is read or its estimate made.
  bool Running() const noexcept { return Running_; }
  // The coherent receiver's recording (empty before the first).
  const coherent::TRecording& CoherentRecording() const noexcept { return Recordings_.Coherent(); }
  const TMainState& State() const noexcept { return State_; }

  // What the run asks of the window besides its controls (TRunView): each
  // block shown and the messages processed, then whether the user has
  // closed the window meanwhile.
  void ProcessMessages() override;
  bool StopRequested() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ConnectHandlers();
  void RestoreSettings();
  // The loading steps of the open handler, for a chosen path, for the receiver chosen.
  void LoadFile(const std::string& path);
  void LoadChosen(const std::string& path);
  void LoadCoherent(const std::string& path);
  // The classic receiver's turn: takes over the coherent one's recording
  // when that is newer and its loader accepts it.
  void TakeClassicRecording();
  // After a run: the framing's memo line, and its frames kept for saving.
  void ShowFrames(const std::string& digits, int phases);
  void btStartClassic();
  // The stretch chosen on the spectrogram, in samples of a recording of size samples.
  std::optional<TStretch> ChosenStretch(double sampleRate, std::int64_t size) const;
  // Runs a handler's body; an error ends it with a message box.
  template <class Body>
  void Guarded(Body&& body);
  // A handler's body that runs the window's message loop until it ends:
  // Running() meanwhile, then the focus back and a close asked for meanwhile done.
  template <class Body>
  void Busy(Body&& body);
  // The caption, and which buttons and menu items can act now.
  void ShowState();

  std::unique_ptr<TDialogs> Dialogs_;     // open dialog and message boxes
  TWindowSettings Settings_;              // what is remembered between starts
  TMainState State_;                      // the classic receiver's recording and the latest run's parameters
  TReceiverRecordings Recordings_;        // the receiver chosen, each receiver's recording
  std::unique_ptr<TRunImages> Images_;    // the spectrum and the vector diagram
  std::unique_ptr<TRunDisplays> Displays_;  // from FormCreate on
  std::unique_ptr<TRunViews> Views_;      // the last run's spectrogram and eye
  bool Running_ = false;                  // a run is in progress
  bool CloseAfterRun_ = false;            // the user closed the window during a run
  bool Closed_ = false;                   // FormClose has run
  TFramingChoice Framing_ = TFramingChoice::None;         // what a run's digits are read as
  std::vector<std::vector<std::uint8_t>> Frames_;         // the last run's frames (HDLC, AX.25)
};
