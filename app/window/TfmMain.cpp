#include "TfmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <clocale>
#include <filesystem>
#include <optional>
#include <utility>

#include "AboutText.h"
#include "CoherentJobs.h"
#include "OpenRecordingAsked.h"
#include "SaveShown.h"
#include "TCoherentRun.h"
#include "TQtDialogs.h"
#include "TWorkingBar.h"
#include "WindowErrorText.h"
#include "app/RecordingLoader.h"
#include "fourier/Fourier.h"

TfmMain::TfmMain(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent), Dialogs_(std::move(dialogs)) {
  if (!Dialogs_) Dialogs_ = std::make_unique<TQtDialogs>(this);
  setObjectName(QStringLiteral("fmMain"));
  SetupLayout(this);
  Images_ = std::make_unique<TRunImages>(imSpec, imVec);
  AcceptFileDrops(*this, [this] { return !Running_; }, [this](const std::string& file) { OpenFile(file); });
  ConnectHandlers();
  ShowState();
  FormCreate();
  RestoreSettings();
}

TfmMain::~TfmMain() = default;

void TfmMain::ConnectHandlers() {
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { ShowState(); });
  connect(btFileOpen, &QPushButton::clicked, this, [this] { btFileOpenClick(); });
  connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
  const std::pair<QAction*, void (TfmMain::*)()> items[] = {
      {miOpen, &TfmMain::btFileOpenClick},       {miSaveResult, &TfmMain::miSaveResultClick},
      {miSaveImages, &TfmMain::miSaveImagesClick}, {miEstimate, &TfmMain::miEstimateClick},
      {miAbout, &TfmMain::miAboutClick}};
  for (const auto& [item, handler] : items)
    connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
  connect(miExit, &QAction::triggered, this, &QWidget::close);
  connect(miClassic, &QAction::triggered, this, [this] { SetReceiver(TReceiverChoice::Classic); });
  connect(miCoherent, &QAction::triggered, this, [this] { SetReceiver(TReceiverChoice::Coherent); });
}

void TfmMain::RestoreSettings() {
  // Nothing stored: everything stays as FormCreate left it.
  if (const std::optional<std::string> folder = Settings_.LastFolder()) State_.LastDir = *folder;
  if (Settings_.Receiver() == TReceiverChoice::Coherent) SetReceiver(TReceiverChoice::Coherent);
}

template <class Body>
void TfmMain::Guarded(Body&& body) {
  // The one place where a handler's errors end up: conversion errors of the
  // fields, floating-point faults, file errors, and anything else the engine
  // throws. The handler ends at the failing step; the window stays usable.
  try {
    body();
  } catch (const std::exception& error) {
    Dialogs_->ShowMessage(ErrorText(error));
  }
}

template <class Body>
void TfmMain::Busy(Body&& body) {
  const QPointer<QWidget> focused = focusWidget();
  Running_ = true;
  ShowState();
  Images_->StartRun();
  Guarded(body);
  Images_->Show();
  Running_ = false;
  ShowState();
  if (focused && focused->isEnabled()) focused->setFocus();
  if (CloseAfterRun_) close();
}

void TfmMain::FormCreate() {
  // 1. Fields are read with a point as the decimal separator. StrToFloat
  //    never consults the locale; the C library's numeric locale, which
  //    QApplication set from the environment, goes back to "C" so that no
  //    other conversion in the process reads a comma either.
  std::setlocale(LC_NUMERIC, "C");
  // 2. Recordings are opened read-only: the loader never asks for more.
  // 3. The run's block length, also the transform length.
  Fourier::FFTSize = 1024;
  // 4. Both plots (which paint the images black) and the FFT tables.
  Displays_ = std::make_unique<TRunDisplays>(Images_->Spec(), Images_->Vec());
  Images_->Show();
  // 5. The open dialog starts where the demo recording is.
  State_.LastDir = StartFolder(QCoreApplication::applicationDirPath().toStdString(), KORVANE_DATA_FROM_PROGRAM);
}

void TfmMain::FormClose() {
  if (Closed_) return;
  Closed_ = true;
  Displays_->TearDown();
}

void TfmMain::btFileOpenClick() {
  if (Running_) return;
  Guarded([this] {
    const std::optional<std::string> chosen = Dialogs_->OpenFile(State_.LastDir);
    if (!chosen) return;
    LoadFile(*chosen);
  });
}

void TfmMain::OpenFile(const std::string& path) {
  if (Running_ || Closed_) return;
  Guarded([&] { LoadFile(std::filesystem::absolute(path).string()); });
}

void TfmMain::LoadFile(const std::string& path) {
  // The next dialog, in this run of the program or the next, starts here.
  Settings_.SetLastFolder(std::filesystem::path(path).parent_path().string());
  if (Receiver() == TReceiverChoice::Classic)
    LoadChosen(path);
  else
    LoadCoherent(path);
}

void TfmMain::LoadChosen(const std::string& path) {
  ProgressBar1->setValue(0);
  try {
    if (Recordings_.OpenClassic(State_, path) == TLoadOutcome::Refused) Dialogs_->ShowMessage(RefusalText);
  } catch (const ENotRegularFile&) {
    Dialogs_->ShowMessage(NotRegularFileText + path);
  }
  ShowState();
}

void TfmMain::LoadCoherent(const std::string& path) {
  ProgressBar1->setValue(0);
  // As with the classic receiver, FileName and LastDir follow the choice
  // whatever the outcome; a recording that is not read leaves the held one.
  State_.FileName = path;
  State_.LastDir = std::filesystem::path(path).parent_path().string();
  std::unique_ptr<TReaderFile> file;
  try {
    file = OpenRecordingAsked(path, *Dialogs_);
  } catch (const ENotRegularFile&) {
    Dialogs_->ShowMessage(NotRegularFileText + path);
    return;
  }
  if (!file) return;
  Busy([&] {
    std::optional<coherent::TRecording> recording;
    {
      const TWorkingBar working(ProgressBar1);  // how long reading takes is not known in advance
      recording = ReadInBackground(file->Reader(), *this);
    }
    if (recording) Recordings_.CoherentRead(std::move(*recording), path);
  });
}

void TfmMain::SetReceiver(TReceiverChoice receiver) {
  if (Running_ || Closed_) return;
  Recordings_.Choose(receiver);
  const bool classic = receiver == TReceiverChoice::Classic;
  (classic ? miClassic : miCoherent)->setChecked(true);
  Settings_.SetReceiver(receiver);
  // The band and the carrier loop belong to the classic receiver; the
  // coherent one finds the band and follows the carrier itself.
  edBand->setEnabled(classic);
  cbPLL->setEnabled(classic);
  Guarded([&] {
    if (classic)
      TakeClassicRecording();
    else if (const std::optional<std::string> refused = Recordings_.CoherentTurn(State_))
      LoadCoherent(*refused);
  });
  ShowState();
}

void TfmMain::TakeClassicRecording() {
  try {
    if (Recordings_.ClassicTurn(State_) == TLoadOutcome::Refused) Dialogs_->ShowMessage(RefusalText);
  } catch (const ENotRegularFile&) {
    Dialogs_->ShowMessage(NotRegularFileText + Recordings_.CoherentFile());
  }
}

void TfmMain::ShowState() {
  // The caption names the recording Start runs on.
  const std::string& file = Recordings_.File();
  const std::string name = file.empty() ? NoFileNotice : std::filesystem::path(file).filename().string();
  setWindowTitle(QString::fromUtf8(CaptionPrefix) + QString::fromStdString(name));
  // No second run inside a running one, and no load that would replace the
  // samples under it: the buttons and the menus rest while a run processes
  // messages.
  const bool idle = !Running_;
  btFileOpen->setEnabled(idle);
  btStart->setEnabled(idle && Recordings_.Ready());
  miOpen->setEnabled(idle);
  miSaveResult->setEnabled(idle && !Memo1->document()->isEmpty());
  miSaveImages->setEnabled(idle);
  grReceiver->setEnabled(idle);
  miEstimate->setEnabled(idle && Recordings_.Ready());
}

void TfmMain::miSaveResultClick() {
  if (Running_ || Memo1->document()->isEmpty()) return;
  Guarded([this] {
    SaveResultLine(*Dialogs_, SaveProposal(State_.LastDir, Recordings_.File(), "-result.txt"),
                   Memo1->document()->lastBlock().text().toStdString());
  });
}

void TfmMain::miSaveImagesClick() {
  if (Running_) return;
  Guarded([this] {
    SaveImages(*Dialogs_, SaveProposal(State_.LastDir, Recordings_.File(), ".png"), imSpec->Image(), imVec->Image());
  });
}

void TfmMain::miEstimateClick() {
  if (Running_ || Closed_ || !Recordings_.Ready()) return;
  Busy([this] {
    coherent::TRecording converted;
    const coherent::TRecording& recording = Receiver() == TReceiverChoice::Coherent
                                                ? Recordings_.Coherent()
                                                : (converted = ClassicAsCoherent(State_));
    const std::optional<coherent::TEstimate> estimate = EstimateInBackground(recording, *this);
    if (!estimate) return;
    if (!estimate->Found) {
      Dialogs_->ShowMessage(NoSignalText(estimate->Seen));
      return;
    }
    ShowEstimate(*estimate, Receiver() == TReceiverChoice::Classic, recording.SampleRate);
  });
}

void TfmMain::miAboutClick() { Dialogs_->ShowAbout("О программе", AboutText()); }

void TfmMain::btStartClick() {
  if (Running_ || Closed_) return;
  if (Receiver() == TReceiverChoice::Classic) {
    // After the last block the vector diagram has been cleared; after an
    // error what was drawn up to the fault stays.
    Busy([this] { RunDemodulation(State_, ClassicFields(), *this, Displays_.get()); });
    return;
  }
  if (!Recordings_.Ready()) return;
  Busy([this] {
    const TCoherentRunOutcome outcome = RunCoherent(Recordings_.Coherent(), CoherentHints(), *this, *Displays_);
    if (!outcome.Stopped && !outcome.Result.Estimate.Found)
      Dialogs_->ShowMessage(NoSignalText(outcome.Result.Estimate.Seen));
  });
}

void TfmMain::ProcessMessages() {
  // What the engine drew for this block reaches the window here.
  Images_->ShowDuringRun();
  QCoreApplication::processEvents();
}

bool TfmMain::StopRequested() { return CloseAfterRun_; }

void TfmMain::closeEvent(QCloseEvent* event) {
  // During a run the window stays until the run has stopped at its next
  // message processing; the FFT tables it transforms with are released only
  // then, when btStartClick closes the window again.
  if (Running_) {
    CloseAfterRun_ = true;
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TfmMain::keyPressEvent(QKeyEvent* event) {
  // btStart is the default button: Enter that no control has taken starts a
  // run. The memo keeps Enter for itself, as a multi-line edit does.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && focusWidget() != Memo1) {
    btStart->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
