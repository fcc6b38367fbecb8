#pragma once
// The main window's design: a menu bar above a client area of fixed size,
// the controls at their places in it, and the menus with their items and
// keys. The rows below are the design itself: SetupLayout builds the window
// from them, and the layout test checks the built window against them.
//
// As with a form made in Qt's designer (the "multiple inheritance"
// approach), the window inherits this class: the pointers are its controls
// by name, and the window connects its handlers to them.
//
// Rules of the design that are not rows:
// - the controls are made in the order of the rows, which is also their
//   stacking order and, for those that take the focus (fields, buttons, the
//   check box, the combo box, the memo), the tab order;
// - a label sizes itself to its caption: where the font on this system is
//   wider than the designed one it grows to the right, never cuts it off;
// - the lamps are labels in bold, grey until a run lights them.

#include <span>

#include "plot/TBitmap.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TImageView;

// The size of the client area of the design, below the menu bar.
inline constexpr int ClientWidth = 682;
inline constexpr int ClientHeight = 458;
// Where the window first appears on the screen.
inline constexpr int WindowLeft = 4;
inline constexpr int WindowTop = 108;

enum class TControlKind { Image, Label, Lamp, Edit, Button, CheckBox, ComboBox, ProgressBar, Memo };

struct TControlRow {
  const char* Name;   // the control's object name, as the member's
  TControlKind Kind;
  int Left, Top;      // pixels in the client area
  int Width, Height;  // pixels (a label's is its least width)
  const char* Text;   // caption or start value; a combo box: its item shown at start
};

inline constexpr TControlRow ControlRows[] = {
    {"imSpec", TControlKind::Image, 0, 240, 400, 200, ""},
    {"imVec", TControlKind::Image, 0, 16, 200, 200, ""},
    {"Label1", TControlKind::Label, 208, 0, 107, 13, "Частота несущей, Гц"},
    {"Label2", TControlKind::Label, 208, 80, 73, 13, "Скорость, Бод"},
    {"Label3", TControlKind::Label, 208, 120, 56, 13, "Модуляция"},
    {"Label4", TControlKind::Label, 8, 0, 114, 13, "Векторная диаграмма"},
    {"Label5", TControlKind::Label, 0, 224, 80, 13, "Спектр сигнала"},
    {"Label6", TControlKind::Label, 208, 40, 102, 13, "Полоса фильтра, Гц"},
    {"Label8", TControlKind::Lamp, 337, 12, 49, 13, "ЗАХВАТ"},
    {"Label9", TControlKind::Label, 400, 0, 122, 13, "Результат демодуляции"},
    {"Label10", TControlKind::Lamp, 337, 97, 49, 13, "ЗАХВАТ"},
    {"ProgressBar1", TControlKind::ProgressBar, 0, 442, 682, 16, ""},
    {"edFreq", TControlKind::Edit, 208, 16, 121, 21, "1800"},
    {"edRate", TControlKind::Edit, 208, 96, 121, 21, "200"},
    {"btFileOpen", TControlKind::Button, 229, 163, 75, 25, "Open File"},
    {"btStart", TControlKind::Button, 230, 195, 75, 25, "Start Dem"},
    {"cbPLL", TControlKind::CheckBox, 339, 32, 49, 17, "АПЧ"},
    {"cbModul", TControlKind::ComboBox, 208, 136, 121, 21, "ФМ2"},
    {"edBand", TControlKind::Edit, 208, 56, 121, 21, "400"},
    {"Memo1", TControlKind::Memo, 400, 16, 281, 425, ""},
};

// The modulation box's items, in the order of their index (phases 2 << index):
// only the three modulations, so that a run always has a decision block.
inline constexpr const char* ModulationItems[] = {"ФМ2", "ФМ4", "ФМ8"};

struct TMenuItemRow {
  const char* Text;  // with its mnemonic
  const char* Name;  // the item's object name, as the member's
  const char* Keys;  // its shortcut in portable text ("Ctrl+O"); "" for none
  bool SeparatorBefore = false;
  // A submenu of choices instead of an item: checkable items without keys,
  // one checked at a time, the first at start.
  std::span<const TMenuItemRow> Choices = {};
};

struct TMenuRow {
  const char* Title;  // with its mnemonic
  const char* Name;   // the menu's object name, as the member's
  std::span<const TMenuItemRow> Items;
  bool Exclusive = false;  // the items are checkable, one checked at a time
};

// Menu texts in Russian like the rest of the window; each menu and item with
// a mnemonic of its own, the usual keys where Qt users expect them, given
// outright: the platform's standard bindings leave some out (Quit has none
// outside KDE and GNOME). The estimate is not Ctrl+E: under X11 a line edit
// takes that for the end of the line.
inline constexpr TMenuItemRow FileItems[] = {
    {"&Открыть…", "miOpen", "Ctrl+O"},
    {"Сохранить &результат…", "miSaveResult", "Ctrl+S"},
    {"Сохранить &изображения…", "miSaveImages", "Ctrl+Shift+S"},
    {"Сохранить &кадры…", "miSaveFrames", "Ctrl+Shift+K"},
    {"&Выход", "miExit", "Ctrl+Q", true},
};
inline constexpr TMenuItemRow ReceiverItems[] = {
    {"&Классический", "miClassic", "Ctrl+1"},
    {"К&огерентный", "miCoherent", "Ctrl+2"},
};
// What the run's digits are read as after a run: nothing more, HDLC
// frames, AX.25 frames or PSK31 text (in the order of TFramingChoice).
inline constexpr TMenuItemRow FramingItems[] = {
    {"&нет", "miFramesNone", ""},
    {"&HDLC", "miFramesHdlc", ""},
    {"&AX.25", "miFramesAx25", ""},
    {"&PSK31", "miFramesPsk31", ""},
};
inline constexpr TMenuItemRow SignalItems[] = {
    {"&Определить параметры", "miEstimate", "Ctrl+R"},
    {"&Кадры", "miFrames", "", true, FramingItems},
};
inline constexpr TMenuItemRow ViewItems[] = {
    {"&Спектрограмма", "miSpectrogram", "Ctrl+G"},
    {"&Глазковая диаграмма", "miEye", "Ctrl+E"},
};
inline constexpr TMenuItemRow HelpItems[] = {
    {"&О программе", "miAbout", ""},
};
inline constexpr TMenuRow MenuRows[] = {
    {"&Файл", "miFile", FileItems},
    {"&Приёмник", "miReceiver", ReceiverItems, true},
    {"С&игнал", "miSignal", SignalItems},
    {"&Вид", "miView", ViewItems},
    {"&Справка", "miHelp", HelpItems},
};

// A stand-in for the 8-point "MS Sans Serif" of the design at 11 pixels (8
// points at 96 dots per inch): that font where the system has it, else
// DejaVu Sans, which every machine the program is built on has. Pixels
// rather than points, because every control has a fixed pixel size.
QFont WindowFont();

// A label's font colour: how a lamp shows its state.
void SetFontColour(QLabel* label, TColor colour);

class TMainLayout {
 public:
  // Builds the design on window (which must be empty): its frame, font and
  // place, the menu bar, the client area and its controls, the menus. The
  // controls are as at start: Start disabled, the lamps grey, the classic
  // receiver checked.
  void SetupLayout(QWidget* window);

  // The menu bar and its entries.
  QMenuBar* MainMenu;
  QMenu* miFile;            // "Файл"
  QAction* miOpen;          // "Открыть…": as Open File
  QAction* miSaveResult;    // "Сохранить результат…": the memo's last line
  QAction* miSaveImages;    // "Сохранить изображения…": the spectrum and the vector diagram as PNG
  QAction* miSaveFrames;    // "Сохранить кадры…": the last run's frames as KISS
  QAction* miExit;          // "Выход"
  QMenu* miReceiver;        // "Приёмник"
  QActionGroup* grReceiver; // one of:
  QAction* miClassic;       //   "Классический" (checked at start)
  QAction* miCoherent;      //   "Когерентный"
  QMenu* miSignal;          // "Сигнал"
  QAction* miEstimate;      // "Определить параметры"
  QMenu* miFrames;          // "Кадры"
  QActionGroup* grFrames;   // one of, in the order of TFramingChoice:
  QAction* miFramesNone;    //   "нет" (checked at start)
  QAction* miFramesHdlc;    //   "HDLC"
  QAction* miFramesAx25;    //   "AX.25"
  QAction* miFramesPsk31;   //   "PSK31"
  QMenu* miView;            // "Вид"
  QAction* miSpectrogram;   // "Спектрограмма"
  QAction* miEye;           // "Глазковая диаграмма"
  QMenu* miHelp;            // "Справка"
  QAction* miAbout;         // "О программе"
  // The client area, which holds the controls.
  QWidget* Client;

  // The controls, named as in the rows.
  TImageView* imSpec;
  TImageView* imVec;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label8;   // the carrier loop's lamp
  QLabel* Label9;
  QLabel* Label10;  // the symbol clock's lamp
  QProgressBar* ProgressBar1;
  QLineEdit* edFreq;
  QLineEdit* edRate;
  QPushButton* btFileOpen;
  QPushButton* btStart;
  QCheckBox* cbPLL;
  QComboBox* cbModul;
  QLineEdit* edBand;
  QPlainTextEdit* Memo1;

 private:
  void CreateControls();
  void CreateMenus(QWidget* window);
};
