/*
 * Runs Qt dialogs over the parent window, converting std::string to QString on the way in and back
 * on the way out. Every call blocks until the user has answered. The file, item and text dialogs
 * return an empty optional when cancelled, so callers can tell that from a real answer.
 */
#include "TQtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace {

const QString Title = QStringLiteral("Korvane");

}  // namespace

std::optional<std::string> TQtDialogs::OpenFile(const std::string& initialDir) {
  // An empty filter: every file is offered, the loader decides by the header.
  const QString chosen =
      QFileDialog::getOpenFileName(Parent_, QStringLiteral("Open File"), QString::fromStdString(initialDir));
  // Qt returns an empty string on cancel, so a path handed to the caller is never empty.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

std::optional<std::string> TQtDialogs::SaveFile(const std::string& title, const std::string& proposedPath,
                                                const std::string& filter, bool confirmOverwrite) {
  // With confirmOverwrite false the dialog accepts an existing file without a question, so the
  // caller has to decide what happens to it.
  const QString chosen = QFileDialog::getSaveFileName(
      Parent_, QString::fromStdString(title), QString::fromStdString(proposedPath), QString::fromStdString(filter),
      nullptr, confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void TQtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Title, QString::fromStdString(text), QMessageBox::Ok, Parent_);
  box.exec();
}

bool TQtDialogs::Confirm(const std::string& text) {
  // Only Yes counts; closing the box in some other way returns false.
  return QMessageBox::question(Parent_, Title, QString::fromStdString(text)) == QMessageBox::Yes;
}

std::optional<int> TQtDialogs::ChooseItem(const std::string& title, const std::string& label,
                                          const std::vector<std::string>& items) {
  QStringList texts;
  for (const std::string& item : items) texts << QString::fromStdString(item);
  bool ok = false;
  // The first item is preselected and the list is not editable, so an accepted text is one of the
  // items.
  const QString chosen = QInputDialog::getItem(Parent_, QString::fromStdString(title), QString::fromStdString(label),
                                               texts, 0, false, &ok);
  if (!ok) return std::nullopt;
  // Qt gives back the text, not the position, so equal items cannot be told apart: with "a", "b",
  // "a", choosing the third returns 0.
  const auto index = texts.indexOf(chosen);
  if (index < 0) return std::nullopt;
  return static_cast<int>(index);
}

std::optional<std::string> TQtDialogs::AskText(const std::string& title, const std::string& label,
                                               const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(Parent_, QString::fromStdString(title), QString::fromStdString(label),
                                             QLineEdit::Normal, QString::fromStdString(initial), &ok);
  // The flag decides, not the text: an empty text that was accepted is returned as an empty
  // string.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void TQtDialogs::ShowAbout(const std::string& title, const std::string& text) {
  QMessageBox::about(Parent_, QString::fromStdString(title), QString::fromStdString(text));
}
