// The window tests need one QApplication for the whole process; they run on
// the offscreen platform unless the environment names another. What the
// window remembers between starts goes to a folder of this run's own, never
// to the user's settings, for the windows made here and for the programs
// started from here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path settings =
      std::filesystem::temp_directory_path() / ("korvane-window-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(settings);
  qputenv("XDG_CONFIG_HOME", settings.string().c_str());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.string()));
  int status;
  {
    QApplication application(argc, argv);
    // Closing a test's window must not end the application under the next test.
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::filesystem::remove_all(settings);
  return status;
}
