#include "TfmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "AwaitJob.h"
#include "EstimateText.h"
#include "KorvaneVersion.h"
#include "TBackgroundJob.h"
#include "TCoherentRun.h"
#include "TQtDialogs.h"
#include "TReaderFile.h"
#include "app/FloatText.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "audio/SigMF.h"
#include "audio/TSampleType.h"
#include "audio/ToCoherent.h"
#include "coherent/CoherentReceiver.h"
#include "fourier/Fourier.h"

namespace {

// Milliseconds between two repaints of the images during a run: about the
// refresh period of a screen, which shows no more frames than that anyway.
constexpr qint64 FrameMs = FramePeriod.count();

// A stand-in for the 8-point "MS Sans Serif" of the design at 11 pixels
// (8 points at 96 dots per inch): that font where the system has it, else
// DejaVu Sans, which every machine the program is built on has. Pixels
// rather than points, because every control has a fixed pixel size.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

void SetFontColour(QLabel* label, TColor colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(ToRgb32(colour)));
  label->setPalette(palette);
}

// The designed widths fit the captions in the designed font. A label sizes
// itself to its caption, so where the stand-in font is wider the label grows
// to the right instead of cutting the caption off.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height, const char* text,
                  bool bold = false) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  if (bold) {
    QFont font = parent->font();
    font.setBold(true);
    label->setFont(font);
  }
  const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
  label->setGeometry(left, top, std::max(width, textWidth), height);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setGeometry(left, top, 121, 21);
  // A file dropped on a field opens it, as anywhere on the window, rather
  // than typing its name into the field.
  edit->setAcceptDrops(false);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(left, top, 75, 25);
  // Enter on a focused button clicks that button; elsewhere it reaches the
  // window, which clicks the default button.
  button->setAutoDefault(true);
  return button;
}

// The classic receiver's samples as the coherent receiver takes them: full
// scale 1.0, as the recording reader gives a 16-bit file (exactly).
coherent::TRecording ClassicAsCoherent(const TMainState& state) {
  coherent::TRecording recording;
  recording.SampleRate = state.SampleRate;
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, state.SampleCount));
  recording.Real.resize(std::min(count, state.Samples.size()));
  for (std::size_t i = 0; i < recording.Real.size(); ++i)
    recording.Real[i] = static_cast<float>(state.Samples[i]) * 0x1p-15f;
  return recording;
}

// Writes bytes to path through a file that replaces it only when complete.
// Throws std::runtime_error with the system's words.
void WriteWhole(const std::string& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
    throw std::runtime_error("Не удалось записать " + path + ": " + file.errorString().toStdString());
}

}  // namespace

std::string StartFolder(const std::string& programDir, const std::string& dataFromProgram) {
  namespace fs = std::filesystem;
  std::error_code error;  // an unreadable folder is one without the demo
  for (const fs::path& folder : {fs::path(programDir), fs::path(programDir) / dataFromProgram}) {
    if (fs::is_regular_file(folder / KORVANE_DEMO_NAME, error)) {
      std::string found = folder.lexically_normal().string();
      if (found.empty() || found.back() != '/') found += '/';
      return found;
    }
  }
  return programDir + '/';
}

std::optional<std::string> DroppedFile(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) return QFile::encodeName(url.toLocalFile()).toStdString();
  return std::nullopt;
}

TfmMain::TfmMain(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent), Dialogs_(std::move(dialogs)), SpecBitmap_(400, 200), VecBitmap_(200, 200) {
  if (!Dialogs_) Dialogs_ = std::make_unique<TQtDialogs>(this);
  setObjectName(QStringLiteral("fmMain"));
  // A fixed single border with a system menu and a minimise button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  move(4, 108);
  setFont(WindowFont());
  setWindowTitle(QString::fromUtf8(CaptionPrefix) + QString::fromUtf8(NoFileNotice));
  setAcceptDrops(true);
  // The client area keeps the designed size; the window grows by the menu
  // bar's height (nothing where the desktop shows menus elsewhere).
  Client = new QWidget(this);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setFixedSize(ClientWidth, ClientHeight);
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu);
  layout->addWidget(Client);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  CreateControls();
  CreateMenus();
  layout->activate();
  FormCreate();
  RestoreSettings();
}

TfmMain::~TfmMain() = default;

void TfmMain::CreateControls() {
  // In the order of the window's design, which is also the stacking order.
  imSpec = new TImageView(400, 200, Client);
  imSpec->setObjectName(QStringLiteral("imSpec"));
  imSpec->move(0, 240);
  imVec = new TImageView(200, 200, Client);
  imVec->setObjectName(QStringLiteral("imVec"));
  imVec->move(0, 16);
  Label1 = MakeLabel(Client, "Label1", 208, 0, 107, 13, "Частота несущей, Гц");
  Label2 = MakeLabel(Client, "Label2", 208, 80, 73, 13, "Скорость, Бод");
  Label3 = MakeLabel(Client, "Label3", 208, 120, 56, 13, "Модуляция");
  Label4 = MakeLabel(Client, "Label4", 8, 0, 114, 13, "Векторная диаграмма");
  Label5 = MakeLabel(Client, "Label5", 0, 224, 80, 13, "Спектр сигнала");
  Label6 = MakeLabel(Client, "Label6", 208, 40, 102, 13, "Полоса фильтра, Гц");
  Label8 = MakeLabel(Client, "Label8", 337, 12, 49, 13, "ЗАХВАТ", true);
  Label9 = MakeLabel(Client, "Label9", 400, 0, 122, 13, "Результат демодуляции");
  Label10 = MakeLabel(Client, "Label10", 337, 97, 49, 13, "ЗАХВАТ", true);
  SetFontColour(Label8, clGray);
  SetFontColour(Label10, clGray);

  ProgressBar1 = new QProgressBar(Client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(0, 442, 682, 16);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  edFreq = MakeEdit(Client, "edFreq", 208, 16, "1800");
  edRate = MakeEdit(Client, "edRate", 208, 96, "200");
  btFileOpen = MakeButton(Client, "btFileOpen", 229, 163, "Open File");
  btStart = MakeButton(Client, "btStart", 230, 195, "Start Dem");
  btStart->setEnabled(false);
  btStart->setDefault(true);

  cbPLL = new QCheckBox(QStringLiteral("АПЧ"), Client);
  cbPLL->setObjectName(QStringLiteral("cbPLL"));
  cbPLL->setGeometry(339, 32, 49, 17);

  // Only the three modulations: a run always has a decision block.
  cbModul = new QComboBox(Client);
  cbModul->setObjectName(QStringLiteral("cbModul"));
  cbModul->setGeometry(208, 136, 121, 21);
  cbModul->setEditable(false);
  cbModul->addItems({QStringLiteral("ФМ2"), QStringLiteral("ФМ4"), QStringLiteral("ФМ8")});
  cbModul->setCurrentIndex(0);

  edBand = MakeEdit(Client, "edBand", 208, 56, "400");

  Memo1 = new QPlainTextEdit(Client);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(400, 16, 281, 425);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The result is one line of digits with no spaces. Wrapping at word
  // boundaries first looks for a break across the whole line and took 50 s
  // for a million digits; wrapping anywhere lays them out in 0.2 to 0.5 s.
  Memo1->setWordWrapMode(QTextOption::WrapAnywhere);
  Memo1->setReadOnly(true);
  Memo1->setAcceptDrops(false);  // a dropped file opens, as anywhere on the window
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { UpdateActions(); });

  QWidget::setTabOrder(edFreq, edRate);
  QWidget::setTabOrder(edRate, btFileOpen);
  QWidget::setTabOrder(btFileOpen, btStart);
  QWidget::setTabOrder(btStart, cbPLL);
  QWidget::setTabOrder(cbPLL, cbModul);
  QWidget::setTabOrder(cbModul, edBand);
  QWidget::setTabOrder(edBand, Memo1);

  connect(btFileOpen, &QPushButton::clicked, this, [this] { btFileOpenClick(); });
  connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
}

void TfmMain::CreateMenus() {
  // Menu texts in Russian like the rest of the window; each menu and item
  // with a mnemonic of its own, the usual keys where Qt users expect them,
  // given outright: the platform's standard bindings leave some out (Quit
  // has none outside KDE and GNOME).
  miFile = AddMenu("&Файл", "miFile");
  miOpen = AddItem(miFile, "&Открыть…", "miOpen", &TfmMain::btFileOpenClick);
  miOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  miSaveResult = AddItem(miFile, "Сохранить &результат…", "miSaveResult", &TfmMain::miSaveResultClick);
  miSaveResult->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  miSaveImages = AddItem(miFile, "Сохранить &изображения…", "miSaveImages", &TfmMain::miSaveImagesClick);
  miSaveImages->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  miFile->addSeparator();
  miExit = miFile->addAction(QStringLiteral("&Выход"));
  miExit->setObjectName(QStringLiteral("miExit"));
  miExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  miExit->setMenuRole(QAction::QuitRole);
  connect(miExit, &QAction::triggered, this, &QWidget::close);

  miReceiver = AddMenu("&Приёмник", "miReceiver");
  grReceiver = new QActionGroup(this);
  grReceiver->setExclusive(true);
  const auto addReceiver = [this](const char* text, const char* name, Qt::Key key, TReceiverChoice receiver) {
    QAction* action = miReceiver->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(name));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(Qt::CTRL | key));
    grReceiver->addAction(action);
    connect(action, &QAction::triggered, this, [this, receiver] { SetReceiver(receiver); });
    return action;
  };
  miClassic = addReceiver("&Классический", "miClassic", Qt::Key_1, TReceiverChoice::Classic);
  miCoherent = addReceiver("К&огерентный", "miCoherent", Qt::Key_2, TReceiverChoice::Coherent);
  miClassic->setChecked(true);

  miSignal = AddMenu("С&игнал", "miSignal");
  miEstimate = AddItem(miSignal, "&Определить параметры", "miEstimate", &TfmMain::miEstimateClick);
  // Not Ctrl+E: under X11 a line edit takes it for the end of the line.
  miEstimate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

  miHelp = AddMenu("&Справка", "miHelp");
  miAbout = AddItem(miHelp, "&О программе", "miAbout", &TfmMain::miAboutClick);
  miAbout->setMenuRole(QAction::AboutRole);
  UpdateActions();
}

QMenu* TfmMain::AddMenu(const char* title, const char* name) {
  QMenu* menu = MainMenu->addMenu(QString::fromUtf8(title));
  menu->setObjectName(QString::fromUtf8(name));
  return menu;
}

QAction* TfmMain::AddItem(QMenu* menu, const char* text, const char* name, void (TfmMain::*handler)()) {
  QAction* action = menu->addAction(QString::fromUtf8(text));
  action->setObjectName(QString::fromUtf8(name));
  connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  return action;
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
  } catch (const std::bad_alloc&) {
    Dialogs_->ShowMessage("Out of memory");
  } catch (const std::exception& error) {
    Dialogs_->ShowMessage(error.what());
  }
}

template <class Body>
void TfmMain::Busy(Body&& body) {
  const QPointer<QWidget> focused = focusWidget();
  SetRunning(true);
  FrameClock_.invalidate();
  Guarded(body);
  ShowImages();
  SetRunning(false);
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
  Displays_ = std::make_unique<TRunDisplays>(SpecBitmap_, VecBitmap_);
  ShowImages();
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
  if (Receiver_ == TReceiverChoice::Classic)
    LoadChosen(path);
  else
    LoadCoherent(path);
}

void TfmMain::LoadChosen(const std::string& path) {
  ProgressBar1->setValue(0);
  // FileName and LastDir follow the choice whatever the outcome.
  TLoadOutcome outcome;
  try {
    outcome = OpenRecording(State_, path);
  } catch (const ENotRegularFile&) {
    Dialogs_->ShowMessage(NotRegularFileText + path);
    return;
  }
  if (outcome == TLoadOutcome::Accepted) {
    const std::string name = std::filesystem::path(path).filename().string();
    setWindowTitle(QString::fromUtf8(CaptionPrefix) + QString::fromStdString(name));
    btStart->setEnabled(true);
    ClassicFile_ = path;
    ClassicSerial_ = ++Loads_;
    ClassicRefused_.clear();
    UpdateActions();
  } else {
    ClassicRefused_ = path;
    Dialogs_->ShowMessage(RefusalText);
  }
}

void TfmMain::LoadCoherent(const std::string& path) {
  ProgressBar1->setValue(0);
  // As with the classic receiver, FileName and LastDir follow the choice
  // whatever the outcome; a recording that is not read leaves the held one.
  State_.FileName = path;
  State_.LastDir = std::filesystem::path(path).parent_path().string();
  std::optional<TReadOptions> options = AskRawRate(path);
  if (!options) return;
  std::unique_ptr<TReaderFile> file;
  try {
    // A file of sound channels is first opened at its first channel, which
    // every such file has, to learn how many there are.
    const bool soundFile = !IsSigMFName(path) && !RawSampleTypeOfPath(path);
    TReadOptions first = *options;
    if (soundFile) first.Channel = 1;
    file = std::make_unique<TReaderFile>(path, first);
    if (soundFile && file->Reader().Info().Channels > 1) {
      options = AskChannel(path, file->Reader().Info());
      if (!options) return;
      file = std::make_unique<TReaderFile>(path, *options);
    }
  } catch (const ENotRegularFile&) {
    Dialogs_->ShowMessage(NotRegularFileText + path);
    return;
  }
  Busy([&] {
    // How long reading takes is not known in advance: the bar shows that it goes on.
    ProgressBar1->setRange(0, 0);
    coherent::TRecording recording;
    TBackgroundJob job([&](const TBackgroundJob::TReport&) { recording = ReadCoherentRecording(file->Reader()); });
    bool stopped = true;
    try {
      stopped = AwaitJob(job, *this, {});
    } catch (...) {
      ProgressBar1->setRange(0, 100);
      throw;
    }
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    if (stopped) return;
    Coherent_ = TCoherentLoad{std::move(recording), path, ++Loads_};
    ShowRecordingName();
  });
}

std::optional<TReadOptions> TfmMain::AskRawRate(const std::string& path) {
  TReadOptions options;
  if (!RawSampleTypeOfPath(path)) return options;
  // Raw I/Q says nothing of its rate.
  const std::string name = std::filesystem::path(path).filename().string();
  const std::optional<std::string> rate =
      Dialogs_->AskText("Частота дискретизации", name + ": запись I/Q без заголовка.\nЧастота дискретизации, Гц:", "");
  if (!rate) return std::nullopt;
  options.SampleRate = StrToFloat(*rate);
  return options;
}

std::optional<TReadOptions> TfmMain::AskChannel(const std::string& path, const TRecordingInfo& info) {
  std::vector<std::string> items;
  std::vector<TReadOptions> choices;
  const auto add = [&](std::string item, int channel, bool iq) {
    items.push_back(std::move(item));
    TReadOptions options;
    options.Channel = channel;
    options.Iq = iq;
    choices.push_back(options);
  };
  if (info.Channels == 2) {
    add("Среднее двух каналов", 0, false);
    add("Канал 1 (левый)", 1, false);
    add("Канал 2 (правый)", 2, false);
    add("I/Q: канал 1 — I, канал 2 — Q", 0, true);
  } else {
    for (int channel = 1; channel <= info.Channels; ++channel) add("Канал " + std::to_string(channel), channel, false);
  }
  const std::string name = std::filesystem::path(path).filename().string();
  const std::optional<int> chosen =
      Dialogs_->ChooseItem("Канал записи", name + ": " + info.Describe() + ".\nЧто читать:", items);
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(choices.size())) return std::nullopt;
  return choices[static_cast<std::size_t>(*chosen)];
}

void TfmMain::SetReceiver(TReceiverChoice receiver) {
  if (Running_ || Closed_) return;
  Receiver_ = receiver;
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
    else
      TakeCoherentRecording();
  });
  ShowRecordingName();
  btStart->setEnabled(RecordingReady());
  UpdateActions();
}

void TfmMain::TakeCoherentRecording() {
  // A recording the classic receiver refused last is read now: the user
  // chose it, and most likely chose this receiver for it.
  if (!ClassicRefused_.empty()) {
    LoadCoherent(std::exchange(ClassicRefused_, {}));
    return;
  }
  // Else the coherent receiver reads whatever the classic one accepted.
  if (ClassicSerial_ <= Coherent_.Serial || ClassicFile_.empty()) return;
  Coherent_ = TCoherentLoad{ClassicAsCoherent(State_), ClassicFile_, ClassicSerial_};
}

void TfmMain::TakeClassicRecording() {
  // The classic receiver takes the coherent one's recording only when its
  // loader accepts the file; it is asked once per recording.
  if (Coherent_.Serial <= ClassicSerial_) return;
  ClassicSerial_ = Coherent_.Serial;
  const std::string fileName = State_.FileName;
  const std::string lastDir = State_.LastDir;
  TLoadOutcome outcome = TLoadOutcome::Refused;
  try {
    outcome = OpenRecording(State_, Coherent_.File);
  } catch (const ENotRegularFile&) {
    State_.FileName = fileName;
    State_.LastDir = lastDir;
    Dialogs_->ShowMessage(NotRegularFileText + Coherent_.File);
    return;
  } catch (...) {
    State_.FileName = fileName;
    State_.LastDir = lastDir;
    throw;
  }
  State_.FileName = fileName;
  State_.LastDir = lastDir;
  if (outcome == TLoadOutcome::Accepted)
    ClassicFile_ = Coherent_.File;
  else
    Dialogs_->ShowMessage(RefusalText);
}

bool TfmMain::RecordingReady() const noexcept {
  return Receiver_ == TReceiverChoice::Classic ? State_.SampleRate != 0 : !Coherent_.File.empty();
}

void TfmMain::ShowRecordingName() {
  const std::string& file = Receiver_ == TReceiverChoice::Classic ? ClassicFile_ : Coherent_.File;
  const std::string name = file.empty() ? NoFileNotice : std::filesystem::path(file).filename().string();
  setWindowTitle(QString::fromUtf8(CaptionPrefix) + QString::fromStdString(name));
}

void TfmMain::UpdateActions() {
  const bool idle = !Running_;
  miOpen->setEnabled(idle);
  miSaveResult->setEnabled(idle && !Memo1->document()->isEmpty());
  miSaveImages->setEnabled(idle);
  grReceiver->setEnabled(idle);
  miEstimate->setEnabled(idle && RecordingReady());
}

std::string TfmMain::SaveProposal(const char* ending) const {
  const std::string& file = Receiver_ == TReceiverChoice::Classic ? ClassicFile_ : Coherent_.File;
  const std::string stem = file.empty() ? "korvane" : std::filesystem::path(file).stem().string();
  return (std::filesystem::path(State_.LastDir) / (stem + ending)).string();
}

void TfmMain::miSaveResultClick() {
  if (Running_ || Memo1->document()->isEmpty()) return;
  Guarded([this] {
    const std::string line = Memo1->document()->lastBlock().text().toStdString() + "\n";
    const std::optional<std::string> path =
        Dialogs_->SaveFile("Сохранить результат", SaveProposal("-result.txt"), "Текст (*.txt);;Все файлы (*)", true);
    if (!path) return;
    WriteWhole(*path, [&](QIODevice& out) {
      return out.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size());
    });
  });
}

void TfmMain::miSaveImagesClick() {
  if (Running_) return;
  Guarded([this] {
    const std::optional<std::string> path = Dialogs_->SaveFile(
        "Сохранить изображения: ИМЯ-spectrum.png и ИМЯ-vector.png", SaveProposal(".png"), "PNG (*.png)", false);
    if (!path) return;
    std::string base = *path;
    if (QString::fromStdString(base).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
      base.resize(base.size() - 4);
    const std::pair<std::string, const QImage*> images[] = {{base + "-spectrum.png", &imSpec->Image()},
                                                            {base + "-vector.png", &imVec->Image()}};
    std::string existing;
    for (const auto& [file, image] : images)
      if (std::filesystem::exists(file)) existing += "\n" + file;
    if (!existing.empty() && !Dialogs_->Confirm("Заменить файлы?" + existing)) return;
    for (const auto& [file, image] : images)
      WriteWhole(file, [image = image](QIODevice& out) { return image->save(&out, "PNG"); });
  });
}

void TfmMain::miEstimateClick() {
  if (Running_ || Closed_ || !RecordingReady()) return;
  Busy([this] {
    coherent::TRecording converted;
    const coherent::TRecording& recording =
        Receiver_ == TReceiverChoice::Coherent ? Coherent_.Recording : (converted = ClassicAsCoherent(State_));
    ProgressBar1->setValue(0);
    coherent::TEstimate estimate;
    TBackgroundJob job([&](const TBackgroundJob::TReport& report) {
      estimate = coherent::EstimateSignal(recording, coherent::THints{}, nullptr, report);
    });
    const bool stopped =
        AwaitJob(job, *this, [this](double progress) { SetProgress(static_cast<int>(std::lround(progress * 100.0))); });
    if (stopped) return;
    SetProgress(100);
    if (!estimate.Found) {
      Dialogs_->ShowMessage(std::string(NoSignalText) + " (" + estimate.Seen + ")");
      return;
    }
    edFreq->setText(QString::fromStdString(CarrierField(estimate.Params.CarrierHz)));
    edRate->setText(QString::fromStdString(RateField(estimate.Params.SymbolRate)));
    cbModul->setCurrentIndex(ModulIndexOfPhases(estimate.Params.Phases));
    AppendResultLine(EstimateLine(estimate));
  });
}

std::string TfmMain::AboutText() {
  std::string text = std::string("Korvane ") + KorvaneVersionText +
                     "\nДемодулятор сигналов ФМ2, ФМ4 и ФМ8 из записей: классический приёмник\n"
                     "(WAV, моно, 8000 Гц, 16 бит) и когерентный (любая запись, в том числе I/Q)\n\n"
                     "Лицензия: GPL-3.0-or-later\n(GNU GPL версии 3 или любой более поздней)\n";
  if (*KORVANE_HOMEPAGE_URL != '\0') text += std::string("Проект: ") + KORVANE_HOMEPAGE_URL + "\n";
  text += "Описание: man korvane, man korvane-demod, man korvane-gen";
  return text;
}

void TfmMain::miAboutClick() { Dialogs_->ShowAbout("О программе", AboutText()); }

void TfmMain::btStartClick() {
  if (Running_ || Closed_) return;
  if (Receiver_ == TReceiverChoice::Coherent) {
    btStartCoherent();
    return;
  }
  TRunFields fields;
  fields.Freq = edFreq->text().toStdString();
  fields.Rate = edRate->text().toStdString();
  fields.Band = edBand->text().toStdString();
  fields.ModulIndex = cbModul->currentIndex();

  const QPointer<QWidget> focused = focusWidget();
  SetRunning(true);
  FrameClock_.invalidate();
  Guarded([&] { RunDemodulation(State_, fields, *this, Displays_.get()); });
  // After the last block the vector diagram has been cleared; after an error
  // what was drawn up to the fault stays.
  ShowImages();
  SetRunning(false);
  if (focused && focused->isEnabled()) focused->setFocus();
  if (CloseAfterRun_) close();
}

void TfmMain::btStartCoherent() {
  if (!RecordingReady()) return;
  Busy([this] {
    // The fields are nominal values: the receiver refines the carrier and
    // the symbol rate around them, and finds the pulse itself.
    coherent::THints hints;
    hints.CarrierHz = StrToFloat(edFreq->text().toStdString());
    hints.SymbolRate = StrToFloat(edRate->text().toStdString());
    hints.Phases = 2 << cbModul->currentIndex();
    const TCoherentRunOutcome outcome = RunCoherent(Coherent_.Recording, hints, *this, *Displays_);
    if (!outcome.Stopped && !outcome.Result.Estimate.Found)
      Dialogs_->ShowMessage(std::string(NoSignalText) + " (" + outcome.Result.Estimate.Seen + ")");
  });
}

void TfmMain::SetRunning(bool running) {
  // No second run inside a running one, and no load that would replace the
  // samples under it: both buttons rest while the run processes messages.
  Running_ = running;
  btFileOpen->setEnabled(!running);
  btStart->setEnabled(!running && RecordingReady());
  UpdateActions();
}

void TfmMain::ShowImages() {
  imSpec->ShowBitmap(SpecBitmap_);
  imVec->ShowBitmap(VecBitmap_);
}

void TfmMain::ShowRunImages() {
  // Every block's picture goes into the image controls, but the screen is
  // repainted from them at most once per frame. Repainting and flushing
  // both images for every block cost 0.3 to 0.6 ms per block under an X
  // server, twice the whole run's own work; once per frame it costs nothing
  // that can be measured, and what the screen shows is the same.
  imSpec->CopyBitmap(SpecBitmap_);
  imVec->CopyBitmap(VecBitmap_);
  if (!FrameClock_.isValid() || FrameClock_.elapsed() >= FrameMs) {
    imSpec->update();
    imVec->update();
    FrameClock_.start();
  }
}

bool TfmMain::CarrierTrackingOn() { return cbPLL->isChecked(); }

void TfmMain::SetCarrierLamp(TColor colour) {
  // Called at every strobe; the palette changes only when the lamp does.
  if (colour == CarrierLamp_) return;
  CarrierLamp_ = colour;
  SetFontColour(Label8, colour);
}

void TfmMain::SetClockLamp(TColor colour) {
  if (colour == ClockLamp_) return;
  ClockLamp_ = colour;
  SetFontColour(Label10, colour);
}

void TfmMain::ClearResult() { Memo1->clear(); }

void TfmMain::AppendResultLine(const std::string& line) { Memo1->appendPlainText(QString::fromStdString(line)); }

void TfmMain::SetProgress(int position) { ProgressBar1->setValue(position); }

void TfmMain::ProcessMessages() {
  // What the engine drew for this block reaches the window here.
  ShowRunImages();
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

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!Running_ && DroppedFile(*event->mimeData())) event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent* event) {
  const std::optional<std::string> path = DroppedFile(*event->mimeData());
  if (Running_ || !path) return;
  event->acceptProposedAction();
  // Loaded once the drop has ended: a message box must not hold up the
  // program the file came from.
  QMetaObject::invokeMethod(this, [this, file = *path] { OpenFile(file); }, Qt::QueuedConnection);
}
