#pragma once
// The modal dialogs the window needs, behind an interface so that tests can
// answer them without a user: the open and save dialogs, the message box,
// a question, a choice from a list, a line of text and the About box; and
// the questions about how to read a recording, asked through those.

#include <optional>
#include <string>
#include <vector>

#include "audio/TReadOptions.h"
#include "audio/TRecordingInfo.h"

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // Shows the open-file dialog (title "Open File", no file-type filter)
  // starting in initialDir; the chosen file's full path, or nothing when the
  // user cancels.
  virtual std::optional<std::string> OpenFile(const std::string& initialDir) = 0;
  // The save dialog: a title, the proposed path (folder and name) and a
  // file-type filter ("Текст (*.txt)"). confirmOverwrite: the dialog asks
  // before the chosen file is replaced. The chosen path, or nothing.
  virtual std::optional<std::string> SaveFile(const std::string& title, const std::string& proposedPath,
                                              const std::string& filter, bool confirmOverwrite) = 0;
  // A modal message box with one text and an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // A question answered yes or no.
  virtual bool Confirm(const std::string& text) = 0;
  // One of items (shown in order, the first proposed); its index, or nothing.
  virtual std::optional<int> ChooseItem(const std::string& title, const std::string& label,
                                        const std::vector<std::string>& items) = 0;
  // A line of text, proposed as initial; the text typed, or nothing.
  virtual std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                             const std::string& initial) = 0;
  // The About box: the program's icon, a title and a text.
  virtual void ShowAbout(const std::string& title, const std::string& text) = 0;

  // The sample rate of a recording that does not say it (raw I/Q), named
  // fileName: the text typed (hertz), or nothing.
  std::optional<std::string> AskSampleRate(const std::string& fileName);
  // What to read of a recording of several channels (info.Channels > 1),
  // named fileName: for two, their mean, either one, or I/Q (channel 1 the
  // in-phase part); for more, one of them. Nothing when cancelled.
  std::optional<TReadOptions> AskChannel(const std::string& fileName, const TRecordingInfo& info);
};
