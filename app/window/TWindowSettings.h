#pragma once
// What the window remembers between starts, in the user's settings
// (QSettings: ~/.config/korvane/korvane.conf): the receiver chosen, the
// framing chosen and the folder of the last recording opened. Nothing
// stored: the window starts as it always did.

#include <optional>
#include <string>

#include "RunFrames.h"
#include "app/TReceiverChoice.h"

class TWindowSettings {
 public:
  std::optional<TReceiverChoice> Receiver() const;
  void SetReceiver(TReceiverChoice receiver);
  std::optional<TFramingChoice> Framing() const;
  void SetFraming(TFramingChoice framing);
  // The folder, when one is stored and still exists.
  std::optional<std::string> LastFolder() const;
  void SetLastFolder(const std::string& folder);
};
