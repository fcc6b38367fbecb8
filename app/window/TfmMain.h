#pragma once
// The main window: the controls, their start values, and the four handlers
// (creation, close, open file, start). It draws nothing itself: the engine
// draws the spectrum and the vector diagram into the two bitmaps held here,
// and the window copies them to the screen once per block, when the run lets
// it process its messages.

#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "TDialogs.h"
#include "TImageView.h"
#include "app/TMainState.h"
#include "app/TRunDisplays.h"
#include "app/TRunHost.h"
#include "plot/TBitmap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The caption: this prefix, then a notice before the first load, the loaded
// file's name after it.
inline constexpr const char* CaptionPrefix = "Korvane - demo - ";
inline constexpr const char* NoFileNotice = "файл не загружен";

class TfmMain : public QWidget, public TRunHost {
  Q_OBJECT

 public:
  // Creates the controls and runs FormCreate. dialogs answers the open-file
  // dialog and the message boxes; null means Qt's own.
  explicit TfmMain(std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The handlers, each in the order of its steps.
  void FormCreate();
  void FormClose();
  void btFileOpenClick();
  void btStartClick();

  // True while btStartClick is executing.
  bool Running() const noexcept { return Running_; }
  const TMainState& State() const noexcept { return State_; }
  // The pictures the engine draws into; the image controls show copies.
  const TBitmap& SpecBitmap() const noexcept { return SpecBitmap_; }
  const TBitmap& VecBitmap() const noexcept { return VecBitmap_; }

  // The controls, named as in the window's design.
  TImageView* imSpec;
  TImageView* imVec;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QProgressBar* ProgressBar1;
  QLineEdit* edFreq;
  QLineEdit* edRate;
  QPushButton* btFileOpen;
  QPushButton* btStart;
  QCheckBox* cbPLL;
  QComboBox* cbModul;
  QLineEdit* edBand;
  QPlainTextEdit* Memo1;

  // What the run asks of the window.
  bool CarrierTrackingOn() override;
  void SetCarrierLamp(TColor colour) override;
  void SetClockLamp(TColor colour) override;
  void ClearResult() override;
  void AppendResultLine(const std::string& line) override;
  void SetProgress(int position) override;
  void ProcessMessages() override;
  bool StopRequested() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  // Runs a handler's body; an error ends it with a message box.
  template <class Body>
  void Guarded(Body&& body);
  void ShowImages();
  void ShowRunImages();
  void SetRunning(bool running);

  std::unique_ptr<TDialogs> Dialogs_;     // open dialog and message boxes
  TMainState State_;                      // the recording and the latest run's parameters
  TBitmap SpecBitmap_;                    // 400 x 200, the spectrum and carrier marker
  TBitmap VecBitmap_;                     // 200 x 200, the vector diagram
  std::unique_ptr<TRunDisplays> Displays_;  // from FormCreate on
  TColor CarrierLamp_ = clGray;           // font colour shown by Label8
  TColor ClockLamp_ = clGray;             // font colour shown by Label10
  QElapsedTimer FrameClock_;              // since the images were last repainted during a run
  bool Running_ = false;                  // a run is in progress
  bool CloseAfterRun_ = false;            // the user closed the window during a run
  bool Closed_ = false;                   // FormClose has run
};
