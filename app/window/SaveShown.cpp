/*
 * Asks for a path, then writes the result line, the KISS frames or the two pictures to it. Each
 * writer passes WriteWhole a callback that fills the open device and returns whether everything
 * went in. A cancelled dialog returns quietly with nothing written, while a failed write leaves as
 * an exception.
 */
#include "SaveShown.h"

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "WindowErrorText.h"

namespace {

// Writes bytes to path through a file that replaces it only when complete.
// Throws std::runtime_error with the system's words.
void WriteWhole(const std::string& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(QString::fromStdString(path));
  // The order matters: commit, which puts the new file in place, is reached only after a complete
  // write. If opening or writing fails, the QSaveFile is destroyed uncommitted and the old file
  // stays as it was.
  if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
    throw EWindowError("Не удалось записать " + path + ": " + file.errorString().toStdString());
}

}  // namespace

std::string SaveProposal(const std::string& folder, const std::string& recording, const char* ending) {
  // Only the last extension is dropped: "/rec/a.b.wav" gives "a.b".
  const std::string stem = recording.empty() ? "korvane" : std::filesystem::path(recording).stem().string();
  return (std::filesystem::path(folder) / (stem + ending)).string();
}

void SaveResultLine(TDialogs& dialogs, const std::string& proposal, const std::string& line) {
  const std::optional<std::string> path =
      dialogs.SaveFile("Сохранить результат", proposal, "Текст (*.txt);;Все файлы (*)", true);
  if (!path) return;
  const std::string text = line + "\n";
  WriteWhole(*path, [&](QIODevice& out) {
    // A short write counts as failure, hence the comparison with the full size.
    return out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  });
}

void SaveFramesFile(TDialogs& dialogs, const std::string& proposal, const std::vector<std::uint8_t>& bytes) {
  const std::optional<std::string> path =
      dialogs.SaveFile("Сохранить кадры", proposal, "KISS (*.kiss);;Все файлы (*)", true);
  if (!path) return;
  WriteWhole(*path, [&](QIODevice& out) {
    const auto size = static_cast<qint64>(bytes.size());
    return out.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
  });
}

void SaveImages(TDialogs& dialogs, const std::string& proposal, const QImage& spectrum, const QImage& vector) {
  // The last argument turns off the dialog's own question about replacing, since the name chosen
  // is only a base for the two names made from it.
  const std::optional<std::string> path =
      dialogs.SaveFile("Сохранить изображения: ИМЯ-spectrum.png и ИМЯ-vector.png", proposal, "PNG (*.png)", false);
  if (!path) return;
  std::string base = *path;
  // Without this "x.PNG" would become "x.PNG-spectrum.png"; the ending is four bytes in either
  // case.
  if (QString::fromStdString(base).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) base.resize(base.size() - 4);
  const std::pair<std::string, const QImage*> images[] = {{base + "-spectrum.png", &spectrum},
                                                          {base + "-vector.png", &vector}};
  std::string existing;
  for (const auto& [file, image] : images)
    if (std::filesystem::exists(file)) existing += "\n" + file;
  // One question covers both files, and refusing it writes neither.
  if (!existing.empty() && !dialogs.Confirm("Заменить файлы?" + existing)) return;
  // Each picture is committed separately, so an error on the second leaves the first already
  // written.
  for (const auto& [file, image] : images)
    WriteWhole(file, [image = image](QIODevice& out) { return image->save(&out, "PNG"); });
}
