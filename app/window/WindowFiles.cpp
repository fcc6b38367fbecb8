#include "WindowFiles.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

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
