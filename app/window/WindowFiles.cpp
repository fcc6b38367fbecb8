/*
 * Looks for the demo recording to choose the first dialog's folder, and turns drops on a window
 * into calls of open. AcceptFileDrops installs a TFileDrops filter, which asks DroppedFile for a
 * path when a drag enters and again when it is dropped.
 */
#include "WindowFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The drops of one window, watched as its events pass.
class TFileDrops : public QObject {
 public:
  // The window is the QObject parent, so it deletes the filter along with itself.
  TFileDrops(QWidget& window, std::function<bool()> ready, std::function<void(const std::string&)> open)
      : QObject(&window), Ready_(std::move(ready)), Open_(std::move(open)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      if (Ready_() && DroppedFile(*enter->mimeData())) enter->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<std::string> path = DroppedFile(*drop->mimeData());
      // Readiness is asked again, as it may have changed since the drag entered.
      if (!Ready_() || !path) return true;
      drop->acceptProposedAction();
      // The lambda holds copies, because it runs from the event loop after this call has returned;
      // with watched as the context, Qt discards the call if the window is destroyed first.
      QMetaObject::invokeMethod(watched, [open = Open_, file = *path] { open(file); }, Qt::QueuedConnection);
      return true;
    }
    return false;
  }

 private:
  std::function<bool()> Ready_;                     // drops are taken now
  std::function<void(const std::string&)> Open_;  // opens a dropped file
};

}  // namespace

std::string StartFolder(const std::string& programDir, const std::string& dataFromProgram) {
  namespace fs = std::filesystem;
  std::error_code error;  // an unreadable folder is one without the demo
  for (const fs::path& folder : {fs::path(programDir), fs::path(programDir) / dataFromProgram}) {
    if (fs::is_regular_file(folder / KORVANE_DEMO_NAME, error)) {
      // Resolves ".." by text alone: "/opt/bin" with "../share" becomes "/opt/share", and the
      // slash is added next.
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

void AcceptFileDrops(QWidget& window, std::function<bool()> ready, std::function<void(const std::string&)> open) {
  window.setAcceptDrops(true);
  window.installEventFilter(new TFileDrops(window, std::move(ready), std::move(open)));
}
