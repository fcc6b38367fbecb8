#pragma once
// What the window remembers between starts, in the user's settings
// (QSettings: ~/.config/korvane/korvane.conf): the receiver chosen and the
// folder of the last recording opened. Nothing stored: the window starts as
// it always did.

#include <optional>
#include <string>

#include "app/TReceiverChoice.h"

class TWindowSettings {
 public:
  std::optional<TReceiverChoice> Receiver() const;
  void SetReceiver(TReceiverChoice receiver);
  // The folder, when one is stored and still exists.
  std::optional<std::string> LastFolder() const;
  void SetLastFolder(const std::string& folder);
};
