#pragma once
// The dialogs of the real program: Qt's file dialogs, message boxes and
// input dialogs, modal to the main window.

#include "TDialogs.h"

class QWidget;

class TQtDialogs : public TDialogs {
 public:
  // parent: the window the dialogs are modal to; it must outlive this object.
  explicit TQtDialogs(QWidget* parent) : Parent_(parent) {}

  std::optional<std::string> OpenFile(const std::string& initialDir) override;
  std::optional<std::string> SaveFile(const std::string& title, const std::string& proposedPath,
                                      const std::string& filter, bool confirmOverwrite) override;
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::optional<int> ChooseItem(const std::string& title, const std::string& label,
                                const std::vector<std::string>& items) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                     const std::string& initial) override;
  void ShowAbout(const std::string& title, const std::string& text) override;

 private:
  QWidget* Parent_;  // owner window of the dialogs
};
