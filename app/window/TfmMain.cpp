#include "TfmMain.h"

#include <QAction>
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
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>

#include "KorvaneVersion.h"
#include "TQtDialogs.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "fourier/Fourier.h"

namespace {

// Milliseconds between two repaints of the images during a run: about the
// refresh period of a screen, which shows no more frames than that anyway.
constexpr qint64 FrameMs = 15;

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
  miHelp = AddMenu("&Справка");
  miHelp->setObjectName(QStringLiteral("miHelp"));
  miAbout = AddItem(miHelp, "&О программе", &TfmMain::miAboutClick);
  miAbout->setObjectName(QStringLiteral("miAbout"));
}

QMenu* TfmMain::AddMenu(const char* title) { return MainMenu->addMenu(QString::fromUtf8(title)); }

QAction* TfmMain::AddItem(QMenu* menu, const char* text, void (TfmMain::*handler)()) {
  QAction* action = menu->addAction(QString::fromUtf8(text));
  connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  return action;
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
    LoadChosen(*chosen);
  });
}

void TfmMain::OpenFile(const std::string& path) {
  if (Running_ || Closed_) return;
  Guarded([&] { LoadChosen(std::filesystem::absolute(path).string()); });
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
  } else {
    Dialogs_->ShowMessage(RefusalText);
  }
}

std::string TfmMain::AboutText() {
  std::string text = std::string("Korvane ") + KorvaneVersionText +
                     "\nДемодулятор сигналов ФМ2, ФМ4 и ФМ8 из записей WAV\n\n"
                     "Лицензия: GPL-3.0-or-later\n(GNU GPL версии 3 или любой более поздней)\n";
  if (*KORVANE_HOMEPAGE_URL != '\0') text += std::string("Проект: ") + KORVANE_HOMEPAGE_URL + "\n";
  text += "Описание: man korvane, man korvane-demod, man korvane-gen";
  return text;
}

void TfmMain::miAboutClick() { Dialogs_->ShowAbout("О программе", AboutText()); }

void TfmMain::btStartClick() {
  if (Running_ || Closed_) return;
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

void TfmMain::SetRunning(bool running) {
  // No second run inside a running one, and no load that would replace the
  // samples under it: both buttons rest while the run processes messages.
  Running_ = running;
  btFileOpen->setEnabled(!running);
  btStart->setEnabled(!running && State_.SampleRate != 0);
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
