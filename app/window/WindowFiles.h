#pragma once
// Where the window finds files besides its open dialog: the folder the
// first dialog starts in, and the file a drop carries.

#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

// Where the first open dialog starts: the folder of the demo recording,
// beside the program in the build tree or in the data folder when installed
// (programDir/dataFromProgram), else beside the program. With a trailing '/'.
std::string StartFolder(const std::string& programDir, const std::string& dataFromProgram);

// The file a drop carries: its first local file, if any.
std::optional<std::string> DroppedFile(const QMimeData& data);

// Makes window open a local file dropped on it (anywhere: its fields leave
// drops to it). A drag is accepted while ready() holds and it carries such
// a file; open(path) runs once the drop has ended, so that a message box
// does not hold up the program the file came from.
void AcceptFileDrops(QWidget& window, std::function<bool()> ready, std::function<void(const std::string&)> open);
