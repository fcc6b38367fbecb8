#include "TQtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

std::optional<std::string> TQtDialogs::OpenFile(const std::string& initialDir) {
  // An empty filter: every file is offered, the loader decides by the header.
  const QString chosen =
      QFileDialog::getOpenFileName(Parent_, QStringLiteral("Open File"), QString::fromStdString(initialDir));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void TQtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvane"), QString::fromStdString(text), QMessageBox::Ok,
                  Parent_);
  box.exec();
}

void TQtDialogs::ShowAbout(const std::string& title, const std::string& text) {
  QMessageBox::about(Parent_, QString::fromStdString(title), QString::fromStdString(text));
}
