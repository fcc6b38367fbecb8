#include "TWindowSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString ReceiverKey = QStringLiteral("receiver");
const QString FolderKey = QStringLiteral("lastFolder");
const QString ClassicValue = QStringLiteral("classic");
const QString CoherentValue = QStringLiteral("coherent");

QSettings Store() { return QSettings(QStringLiteral("korvane"), QStringLiteral("korvane")); }

}  // namespace

std::optional<TReceiverChoice> TWindowSettings::Receiver() const {
  const QString value = Store().value(ReceiverKey).toString();
  if (value == ClassicValue) return TReceiverChoice::Classic;
  if (value == CoherentValue) return TReceiverChoice::Coherent;
  return std::nullopt;  // nothing stored, or something this version does not know
}

void TWindowSettings::SetReceiver(TReceiverChoice receiver) {
  Store().setValue(ReceiverKey, receiver == TReceiverChoice::Coherent ? CoherentValue : ClassicValue);
}

std::optional<std::string> TWindowSettings::LastFolder() const {
  const QString folder = Store().value(FolderKey).toString();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
  return folder.toStdString();
}

void TWindowSettings::SetLastFolder(const std::string& folder) {
  Store().setValue(FolderKey, QString::fromStdString(folder));
}
