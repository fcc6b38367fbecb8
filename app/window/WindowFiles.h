#pragma once
// Where the window finds files besides its open dialog: the folder the
// first dialog starts in, and the file a drop carries.

#include <optional>
#include <string>

class QMimeData;

// Where the first open dialog starts: the folder of the demo recording,
// beside the program in the build tree or in the data folder when installed
// (programDir/dataFromProgram), else beside the program. With a trailing '/'.
std::string StartFolder(const std::string& programDir, const std::string& dataFromProgram);

// The file a drop carries: its first local file, if any.
std::optional<std::string> DroppedFile(const QMimeData& data);
