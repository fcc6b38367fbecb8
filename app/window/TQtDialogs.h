#pragma once
// The dialogs of the real program: Qt's file dialog and message box, modal
// to the main window.

#include "TDialogs.h"

class QWidget;

class TQtDialogs : public TDialogs {
 public:
  // parent: the window the dialogs are modal to; it must outlive this object.
  explicit TQtDialogs(QWidget* parent) : Parent_(parent) {}

  std::optional<std::string> OpenFile(const std::string& initialDir) override;
  void ShowMessage(const std::string& text) override;
  void ShowAbout(const std::string& title, const std::string& text) override;

 private:
  QWidget* Parent_;  // owner window of the dialogs
};
