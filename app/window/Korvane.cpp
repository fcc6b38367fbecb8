// The program: the application object, the main window, the message loop.

#include <QApplication>

#include "TfmMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TfmMain fmMain;  // runs FormCreate once all its controls exist
  fmMain.show();
  return application.exec();
}
