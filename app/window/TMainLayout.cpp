#include "TMainLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "TImageView.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The designed widths fit the captions in the designed font. A label sizes
// itself to its caption, so where the stand-in font is wider the label grows
// to the right instead of cutting the caption off.
QWidget* MakeLabel(QWidget* parent, const TControlRow& row) {
  auto* label = new QLabel(Text(row.Text), parent);
  if (row.Kind == TControlKind::Lamp) {
    QFont font = parent->font();
    font.setBold(true);
    label->setFont(font);
    SetFontColour(label, clGray);
  }
  const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
  label->setGeometry(row.Left, row.Top, std::max(row.Width, textWidth), row.Height);
  return label;
}

QWidget* MakeMemo(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The result is one line of digits with no spaces. Wrapping at word
  // boundaries first looks for a break across the whole line and took 50 s
  // for a million digits; wrapping anywhere lays them out in 0.2 to 0.5 s.
  memo->setWordWrapMode(QTextOption::WrapAnywhere);
  memo->setReadOnly(true);
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setFocusPolicy(Qt::StrongFocus);
  return memo;
}

// One control of the design, at its place in parent.
QWidget* MakeControl(QWidget* parent, const TControlRow& row) {
  QWidget* control = nullptr;
  switch (row.Kind) {
    case TControlKind::Image:
      control = new TImageView(row.Width, row.Height, parent);
      break;
    case TControlKind::Label:
    case TControlKind::Lamp:
      control = MakeLabel(parent, row);
      break;
    case TControlKind::Edit:
      control = new QLineEdit(Text(row.Text), parent);
      break;
    case TControlKind::Button: {
      auto* button = new QPushButton(Text(row.Text), parent);
      // Enter on a focused button clicks that button; elsewhere it reaches
      // the window, which clicks the default button.
      button->setAutoDefault(true);
      control = button;
      break;
    }
    case TControlKind::CheckBox:
      control = new QCheckBox(Text(row.Text), parent);
      break;
    case TControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      for (const char* item : ModulationItems) combo->addItem(Text(item));
      combo->setCurrentText(Text(row.Text));
      control = combo;
      break;
    }
    case TControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      control = bar;
      break;
    }
    case TControlKind::Memo:
      control = MakeMemo(parent);
      break;
  }
  control->setObjectName(Text(row.Name));
  if (row.Kind != TControlKind::Label && row.Kind != TControlKind::Lamp)
    control->setGeometry(row.Left, row.Top, row.Width, row.Height);
  // A file dropped on a field or the memo opens, as anywhere on the window,
  // rather than landing in it as text.
  if (row.Kind == TControlKind::Edit || row.Kind == TControlKind::Memo) control->setAcceptDrops(false);
  return control;
}

bool TakesFocus(TControlKind kind) {
  return kind != TControlKind::Image && kind != TControlKind::Label && kind != TControlKind::Lamp &&
         kind != TControlKind::ProgressBar;
}

// The child of parent (at any depth) that the design names so.
template <class T>
T* Named(QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(Text(name));
  if (found == nullptr) throw std::logic_error(std::string("the window's design has no ") + name);
  return found;
}

}  // namespace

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

void TMainLayout::SetupLayout(QWidget* window) {
  // A fixed single border with a system menu and a minimise button only.
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window->move(WindowLeft, WindowTop);
  window->setFont(WindowFont());
  // The client area keeps the designed size; the window grows by the menu
  // bar's height (nothing where the desktop shows menus elsewhere).
  Client = new QWidget(window);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setFixedSize(ClientWidth, ClientHeight);
  MainMenu = new QMenuBar(window);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu);
  layout->addWidget(Client);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  CreateControls();
  CreateMenus(window);
  layout->activate();
}

void TMainLayout::CreateControls() {
  QWidget* previous = nullptr;
  for (const TControlRow& row : ControlRows) {
    QWidget* control = MakeControl(Client, row);
    if (!TakesFocus(row.Kind)) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  imSpec = Named<TImageView>(Client, "imSpec");
  imVec = Named<TImageView>(Client, "imVec");
  Label1 = Named<QLabel>(Client, "Label1");
  Label2 = Named<QLabel>(Client, "Label2");
  Label3 = Named<QLabel>(Client, "Label3");
  Label4 = Named<QLabel>(Client, "Label4");
  Label5 = Named<QLabel>(Client, "Label5");
  Label6 = Named<QLabel>(Client, "Label6");
  Label8 = Named<QLabel>(Client, "Label8");
  Label9 = Named<QLabel>(Client, "Label9");
  Label10 = Named<QLabel>(Client, "Label10");
  ProgressBar1 = Named<QProgressBar>(Client, "ProgressBar1");
  edFreq = Named<QLineEdit>(Client, "edFreq");
  edRate = Named<QLineEdit>(Client, "edRate");
  btFileOpen = Named<QPushButton>(Client, "btFileOpen");
  btStart = Named<QPushButton>(Client, "btStart");
  cbPLL = Named<QCheckBox>(Client, "cbPLL");
  cbModul = Named<QComboBox>(Client, "cbModul");
  edBand = Named<QLineEdit>(Client, "edBand");
  Memo1 = Named<QPlainTextEdit>(Client, "Memo1");
  btStart->setEnabled(false);
  btStart->setDefault(true);
}

void TMainLayout::CreateMenus(QWidget* window) {
  grReceiver = new QActionGroup(window);
  grReceiver->setExclusive(true);
  for (const TMenuRow& row : MenuRows) {
    QMenu* menu = MainMenu->addMenu(Text(row.Title));
    menu->setObjectName(Text(row.Name));
    for (const TMenuItemRow& item : row.Items) {
      if (item.SeparatorBefore) menu->addSeparator();
      if (!item.Choices.empty()) {
        QMenu* choices = menu->addMenu(Text(item.Text));
        choices->setObjectName(Text(item.Name));
        grFrames = new QActionGroup(window);
        grFrames->setExclusive(true);
        for (const TMenuItemRow& choice : item.Choices) {
          QAction* action = choices->addAction(Text(choice.Text));
          action->setObjectName(Text(choice.Name));
          action->setCheckable(true);
          grFrames->addAction(action);
        }
        grFrames->actions().front()->setChecked(true);
        continue;
      }
      QAction* action = menu->addAction(Text(item.Text));
      action->setObjectName(Text(item.Name));
      if (*item.Keys != '\0') action->setShortcut(QKeySequence(Text(item.Keys)));
      if (row.Exclusive) {
        action->setCheckable(true);
        grReceiver->addAction(action);
      }
    }
  }
  miFile = Named<QMenu>(MainMenu, "miFile");
  miOpen = Named<QAction>(MainMenu, "miOpen");
  miSaveResult = Named<QAction>(MainMenu, "miSaveResult");
  miSaveImages = Named<QAction>(MainMenu, "miSaveImages");
  miSaveFrames = Named<QAction>(MainMenu, "miSaveFrames");
  miExit = Named<QAction>(MainMenu, "miExit");
  miReceiver = Named<QMenu>(MainMenu, "miReceiver");
  miClassic = Named<QAction>(MainMenu, "miClassic");
  miCoherent = Named<QAction>(MainMenu, "miCoherent");
  miSignal = Named<QMenu>(MainMenu, "miSignal");
  miEstimate = Named<QAction>(MainMenu, "miEstimate");
  miFrames = Named<QMenu>(MainMenu, "miFrames");
  miFramesNone = Named<QAction>(MainMenu, "miFramesNone");
  miFramesHdlc = Named<QAction>(MainMenu, "miFramesHdlc");
  miFramesAx25 = Named<QAction>(MainMenu, "miFramesAx25");
  miFramesPsk31 = Named<QAction>(MainMenu, "miFramesPsk31");
  miView = Named<QMenu>(MainMenu, "miView");
  miSpectrogram = Named<QAction>(MainMenu, "miSpectrogram");
  miEye = Named<QAction>(MainMenu, "miEye");
  miHelp = Named<QMenu>(MainMenu, "miHelp");
  miAbout = Named<QAction>(MainMenu, "miAbout");
  miExit->setMenuRole(QAction::QuitRole);
  miAbout->setMenuRole(QAction::AboutRole);
  miClassic->setChecked(true);
}
