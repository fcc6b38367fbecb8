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
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "AboutText.h"
#include "CoherentJobs.h"
#include "OpenRecordingAsked.h"
#include "SaveShown.h"
#include "TCoherentRun.h"
#include "StretchRuns.h"
#include "TQtDialogs.h"
#include "TWorkingBar.h"
#include "WindowErrorText.h"
#include "app/FloatText.h"
#include "coherent/CoherentReceiver.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "fourier/Fourier.h"

TfmMain::TfmMain(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent), Dialogs_(std::move(dialogs)) {
  if (!Dialogs_) Dialogs_ = std::make_unique<TQtDialogs>(this);
  setObjectName(QStringLiteral("fmMain"));
  SetupLayout(this);
  Images_ = std::make_unique<TRunImages>(imSpec, imVec);
  Views_ = std::make_unique<TRunViews>(this);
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
      {miSaveImages, &TfmMain::miSaveImagesClick}, {miSaveFrames, &TfmMain::miSaveFramesClick},
      {miEstimate, &TfmMain::miEstimateClick},     {miAbout, &TfmMain::miAboutClick},
      {miSpectrogram, &TfmMain::miSpectrogramClick}, {miEye, &TfmMain::miEyeClick}};
  for (const auto& [item, handler] : items)
    connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
  connect(miExit, &QAction::triggered, this, &QWidget::close);
  connect(miClassic, &QAction::triggered, this, [this] { SetReceiver(TReceiverChoice::Classic); });
  connect(miCoherent, &QAction::triggered, this, [this] { SetReceiver(TReceiverChoice::Coherent); });
  const QList<QAction*> framings = grFrames->actions();
  for (qsizetype i = 0; i < framings.size(); ++i)
    connect(framings[i], &QAction::triggered, this, [this, i] { SetFraming(static_cast<TFramingChoice>(i)); });
}

void TfmMain::RestoreSettings() {
  // Nothing stored: everything stays as FormCreate left it.
  if (const std::optional<std::string> folder = Settings_.LastFolder()) State_.LastDir = *folder;
  if (Settings_.Receiver() == TReceiverChoice::Coherent) SetReceiver(TReceiverChoice::Coherent);
  if (const std::optional<TFramingChoice> framing = Settings_.Framing()) SetFraming(*framing);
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
  Displays_ = std::make_unique<TRunDisplays>(Images_->Spectrum(), Images_->Vector());
  Images_->Show();
  // The spectrum zooms in frequency about the wheel's column; a double click shows it whole.
  imSpec->OnWheel = [this](int notches, int x) {
    const int count = Displays_->ZoomCount(), next = static_cast<int>(count * std::pow(0.8, notches));
    Displays_->ZoomSpectrum(Displays_->ZoomFirst() + x * (count - next) / imSpec->width(), next);
    Images_->Show();
  };
  imSpec->OnDoubleClick = [this] {
    Displays_->ResetSpectrumZoom();
    Images_->Show();
  };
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
  Views_->Forget();  // the last run's recording is about to go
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
  Views_->Forget();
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

void TfmMain::SetFraming(TFramingChoice framing) {
  if (Running_ || Closed_) return;
  Framing_ = framing;
  grFrames->actions()[static_cast<qsizetype>(framing)]->setChecked(true);
  Settings_.SetFraming(framing);
}

void TfmMain::ShowFrames(const std::string& digits, int phases) {
  TRunFrames found = FrameRunDigits(Framing_, digits, phases);
  Frames_ = std::move(found.Frames);
  if (!found.MemoLine.empty()) AppendResultLine(found.MemoLine);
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
  miSaveFrames->setEnabled(idle && !Frames_.empty());
  grReceiver->setEnabled(idle);
  grFrames->setEnabled(idle);
  miEstimate->setEnabled(idle && Recordings_.Ready());
  miSpectrogram->setEnabled(idle && Views_->HasRun());
  miEye->setEnabled(idle && Views_->HasRun());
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

void TfmMain::miSaveFramesClick() {
  if (Running_ || Frames_.empty()) return;
  Guarded([this] { SaveFramesFile(*Dialogs_, SaveProposal(State_.LastDir, Recordings_.File(), ".kiss"), KissBytes(Frames_)); });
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

void TfmMain::miSpectrogramClick() { Views_->ShowSpectrogram(); }
void TfmMain::miEyeClick() { Views_->ShowEye(); }

void TfmMain::btStartClick() {
  if (Running_ || Closed_) return;
  if (Receiver() == TReceiverChoice::Classic) {
    btStartClassic();
    return;
  }
  if (!Recordings_.Ready()) return;
  Frames_.clear();
  Busy([this] {
    // A stretch chosen on the spectrogram runs alone, as a recording of its own.
    const coherent::TRecording& whole = Recordings_.Coherent();
    const std::optional<TStretch> stretch = ChosenStretch(whole.SampleRate, static_cast<std::int64_t>(whole.Size()));
    const coherent::TRecording part = stretch ? CoherentStretch(whole, *stretch) : coherent::TRecording{};
    TCoherentRunOutcome outcome = RunCoherent(stretch ? part : whole, CoherentHints(), *this, *Displays_);
    if (!outcome.Stopped && !outcome.Result.Estimate.Found)
      Dialogs_->ShowMessage(NoSignalText(outcome.Result.Estimate.Seen));
    if (outcome.Stopped || !outcome.Result.Estimate.Found) return;
    ShowFrames(coherent::DigitsLine(outcome.Result), outcome.Result.Estimate.Params.Phases);
    ShiftSymbols(outcome.Result, stretch ? stretch->First : 0);
    Views_->SetRun(CoherentSeen(Recordings_.File(), TSamplesView::Of(whole), outcome.Result), TSamplesView::Of(whole));
  });
}

void TfmMain::btStartClassic() {
  const TRunFields fields = ClassicFields();
  // After the last block the vector diagram has been cleared; after an
  // error what was drawn up to the fault stays. A stretch chosen on the
  // spectrogram runs alone, as a recording of its own.
  const std::optional<TStretch> stretch = ChosenStretch(static_cast<double>(State_.SampleRate), State_.SampleCount);
  Frames_.clear();
  Busy([&] {
    TMainState part = stretch ? ClassicStretch(State_, *stretch) : TMainState{};
    const TRunResult run = RunDemodulation(stretch ? part : State_, fields, *this, Displays_.get());
    if (stretch) State_.CarrierFreq = part.CarrierFreq, State_.SymbolRate = part.SymbolRate;
    if (run.Stopped) return;
    ShowFrames(run.Text, 2 << fields.ModulIndex);
    ShiftStrobes(Strobes(), stretch ? stretch->First : 0);
    const TClassicSettings settings{State_.CarrierFreq, State_.SymbolRate, StrToFloat(fields.Band)};
    Views_->SetRun(ClassicSeen(State_.FileName, ClassicSamples(State_), settings, 2 << fields.ModulIndex, Strobes()),
                   ClassicSamples(State_));
  });
}

std::optional<TStretch> TfmMain::ChosenStretch(double sampleRate, std::int64_t size) const {
  const auto chosen = Views_->Chosen();
  return chosen ? StretchOf(chosen->first, chosen->second, sampleRate, size) : std::nullopt;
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
