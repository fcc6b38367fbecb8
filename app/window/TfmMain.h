#pragma once
// The main window: a menu bar above the client area of the design, the
// controls, their start values, and the handlers (creation, close, open
// file, start, the menu's items). It draws nothing itself: the engine draws
// the spectrum and the vector diagram into the two bitmaps held here, and
// the window copies them to the screen once per block, when the run lets it
// process its messages.
//
// Two receivers, chosen in the menu "Приёмник": the classic one (the
// default, with the loader of mono 16-bit 8000 Hz WAV files) and the
// coherent one, which reads any recording the recording reader reads and
// runs on a thread of its own while the window shows it (TCoherentRun.h).
// Each keeps the recording last loaded for it; the caption names the one
// that Start runs on.

#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "TDialogs.h"
#include "audio/TReadOptions.h"
#include "audio/TRecordingInfo.h"
#include "TImageView.h"
#include "TWindowSettings.h"
#include "app/TMainState.h"
#include "app/TRunDisplays.h"
#include "app/TRunHost.h"
#include "coherent/CoherentTypes.h"
#include "plot/TBitmap.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The caption: this prefix, then a notice before the first load, the loaded
// file's name after it.
inline constexpr const char* CaptionPrefix = "Korvane - demo - ";
inline constexpr const char* NoFileNotice = "файл не загружен";
// Shown, followed by the path, for a FIFO, a device or a socket: the window
// reads only files, and never waits on a pipe.
inline constexpr const char* NotRegularFileText = "Не обычный файл (канал, устройство или сокет):\n";
// Shown, followed by what the receiver saw in parentheses, when the coherent
// receiver finds no PSK signal (the command line's words).
inline constexpr const char* NoSignalText = "no PSK signal found";
// The size of the client area of the design, below the menu bar.
inline constexpr int ClientWidth = 682;
inline constexpr int ClientHeight = 458;

// Where the first open dialog starts: the folder of the demo recording,
// beside the program in the build tree or in the data folder when installed
// (programDir/dataFromProgram), else beside the program. With a trailing '/'.
std::string StartFolder(const std::string& programDir, const std::string& dataFromProgram);

// The file a drop carries: its first local file, if any.
std::optional<std::string> DroppedFile(const QMimeData& data);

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
  void miSaveResultClick();
  void miSaveImagesClick();
  void miEstimateClick();
  void miAboutClick();
  // The menu "Приёмник": the receiver the open and start handlers use.
  void SetReceiver(TReceiverChoice receiver);
  TReceiverChoice Receiver() const noexcept { return Receiver_; }
  // Loads path as the open dialog's choice would (a relative path from the
  // working folder): the program's file argument and a dropped file. Not
  // during a run.
  void OpenFile(const std::string& path);
  // The text of the About box.
  static std::string AboutText();

  // True while btStartClick is executing, and while the coherent receiver's
  // recording is read or its estimate made.
  bool Running() const noexcept { return Running_; }
  // The coherent receiver's recording (empty before the first).
  const coherent::TRecording& CoherentRecording() const noexcept { return Coherent_.Recording; }
  const TMainState& State() const noexcept { return State_; }
  // The pictures the engine draws into; the image controls show copies.
  const TBitmap& SpecBitmap() const noexcept { return SpecBitmap_; }
  const TBitmap& VecBitmap() const noexcept { return VecBitmap_; }

  // The menu bar and its entries, made by AddMenu and AddItem in CreateMenus.
  QMenuBar* MainMenu;
  QMenu* miFile;            // "Файл"
  QAction* miOpen;          // "Открыть…": btFileOpenClick
  QAction* miSaveResult;    // "Сохранить результат…": the memo's last line
  QAction* miSaveImages;    // "Сохранить изображения…": the spectrum and the vector diagram as PNG
  QAction* miExit;          // "Выход"
  QMenu* miReceiver;        // "Приёмник"
  QActionGroup* grReceiver; // one of:
  QAction* miClassic;       //   "Классический" (checked at start)
  QAction* miCoherent;      //   "Когерентный"
  QMenu* miSignal;          // "Сигнал"
  QAction* miEstimate;      // "Определить параметры"
  QMenu* miHelp;            // "Справка"
  QAction* miAbout;         // "О программе"
  // The client area, which holds the controls.
  QWidget* Client;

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A loaded recording and which load it was: the later of the two
  // receivers' recordings is the one the user chose last.
  struct TCoherentLoad {
    coherent::TRecording Recording;  // as the coherent receiver takes it
    std::string File;                // full path; empty: none loaded
    int Serial = 0;                  // load number, 0 before the first
  };

  void CreateControls();
  void CreateMenus();
  QMenu* AddMenu(const char* title, const char* name);
  QAction* AddItem(QMenu* menu, const char* text, const char* name, void (TfmMain::*handler)());
  void RestoreSettings();
  // The loading steps of the open handler, for a chosen path, for the receiver chosen.
  void LoadFile(const std::string& path);
  void LoadChosen(const std::string& path);
  void LoadCoherent(const std::string& path);
  // The recording's read options, with the user's choices; none when cancelled.
  std::optional<TReadOptions> AskRawRate(const std::string& path);
  std::optional<TReadOptions> AskChannel(const std::string& path, const TRecordingInfo& info);
  // A receiver's turn: takes over the other's recording when that is newer.
  void TakeClassicRecording();
  void TakeCoherentRecording();
  void btStartCoherent();
  // Runs a handler's body; an error ends it with a message box.
  template <class Body>
  void Guarded(Body&& body);
  // A handler's body that runs the window's message loop until it ends:
  // Running() meanwhile, then the focus back and a close asked for meanwhile done.
  template <class Body>
  void Busy(Body&& body);
  void ShowImages();
  void ShowRunImages();
  void SetRunning(bool running);
  // Whether the receiver chosen has a recording to run on.
  bool RecordingReady() const noexcept;
  // The caption for the recording of the receiver chosen.
  void ShowRecordingName();
  void UpdateActions();
  // What the save dialogs offer: the recording's folder and name (without
  // its extension, "korvane" before the first recording), then ending.
  std::string SaveProposal(const char* ending) const;

  std::unique_ptr<TDialogs> Dialogs_;     // open dialog and message boxes
  TWindowSettings Settings_;              // what is remembered between starts
  TReceiverChoice Receiver_ = TReceiverChoice::Classic;
  TMainState State_;                      // the recording and the latest run's parameters
  std::string ClassicFile_;               // full path of the classic receiver's recording; empty: none
  int ClassicSerial_ = 0;                 // its load number
  std::string ClassicRefused_;            // the file the classic loader refused, when that was the last choice
  TCoherentLoad Coherent_;                // the coherent receiver's recording
  int Loads_ = 0;                         // recordings loaded so far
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
