/*
 * Keeps three choices as strings in Qt's per-user settings. Each access opens the store anew, so
 * nothing is cached here. The readers return an empty optional for a missing or unusable value and
 * leave the default to the caller.
 */
#include "TWindowSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// These keys and words are what is on disk: changing one makes choices already stored under it
// unreadable.
const QString ReceiverKey = QStringLiteral("receiver");
const QString FolderKey = QStringLiteral("lastFolder");
const QString ClassicValue = QStringLiteral("classic");
const QString CoherentValue = QStringLiteral("coherent");

const QString FramingKey = QStringLiteral("frames");
// The framing's stored words, in the order of TFramingChoice.
const QString FramingValues[] = {QStringLiteral("none"), QStringLiteral("hdlc"), QStringLiteral("ax25"),
                                 QStringLiteral("psk31")};

// The returned object lives until the end of the calling statement; its destructor then writes out
// a changed value.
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

std::optional<TFramingChoice> TWindowSettings::Framing() const {
  const QString value = Store().value(FramingKey).toString();
  // The position in FramingValues is the enum's value: "ax25" is found at 2 and becomes choice 2.
  // The bound must match the length of that array.
  for (int i = 0; i < 4; ++i)
    if (value == FramingValues[i]) return static_cast<TFramingChoice>(i);
  return std::nullopt;
}

void TWindowSettings::SetFraming(TFramingChoice framing) {
  // The choice is used as an index unchecked, so it must lie in 0..3.
  Store().setValue(FramingKey, FramingValues[static_cast<int>(framing)]);
}

std::optional<std::string> TWindowSettings::LastFolder() const {
  const QString folder = Store().value(FolderKey).toString();
  // A folder since removed counts as not stored, though its entry stays in the settings.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
  return folder.toStdString();
}

void TWindowSettings::SetLastFolder(const std::string& folder) {
  Store().setValue(FolderKey, QString::fromStdString(folder));
}
