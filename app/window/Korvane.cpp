// The program: the application object, the command line, the main window
// and the message loop.
//   korvane [FILE]   opens FILE at start as the open dialog would, for the
//                    receiver chosen (the one remembered from the last start)

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMetaObject>
#include <cstdio>

#include "KorvaneVersion.h"
#include "TfmMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("korvane"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(KorvaneVersionText));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Demodulates two-, four- and eight-phase PSK signals from recordings in a window: "
                     "the classic receiver reads WAV files (mono, 16-bit, 8000 Hz), the coherent one "
                     "(menu Приёмник) any recording of 4000 to 192000 Hz, real or I/Q."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A recording to open at start."),
                               QStringLiteral("[FILE]"));
  parser.process(application);  // --help, --version and unknown options end here
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    std::fputs("korvane: one FILE at most\n", stderr);
    return 1;
  }

  TfmMain fmMain;  // runs FormCreate once all its controls exist
  fmMain.show();
  // Once the window is up, so that a message about the file shows over it.
  if (!files.isEmpty())
    QMetaObject::invokeMethod(&fmMain, [&fmMain, file = QFile::encodeName(files.front()).toStdString()] { fmMain.OpenFile(file); },
                              Qt::QueuedConnection);
  return application.exec();
}
