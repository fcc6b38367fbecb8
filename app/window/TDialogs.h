#pragma once
// The modal dialogs the window needs, behind an interface so that tests can
// answer them without a user: the open-file dialog, the message box and the
// About box.

#include <optional>
#include <string>

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // Shows the open-file dialog (title "Open File", no file-type filter)
  // starting in initialDir; the chosen file's full path, or nothing when the
  // user cancels.
  virtual std::optional<std::string> OpenFile(const std::string& initialDir) = 0;
  // A modal message box with one text and an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The About box: the program's icon, a title and a text.
  virtual void ShowAbout(const std::string& title, const std::string& text) = 0;
};
