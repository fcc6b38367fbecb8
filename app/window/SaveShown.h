#pragma once
// Saving what the window shows: the memo's last line as a text file, and
// the spectrum and the vector diagram as two PNG files. Each asks through
// the dialogs where, proposing a path; a file is replaced only once its new
// contents are complete. Throws EWindowError ("Не удалось записать PATH:
// ...") when a file cannot be written.

#include <cstdint>
#include <string>
#include <vector>

#include "TDialogs.h"

class QImage;

// What the save dialogs propose: folder/stem + ending, "korvane" for the
// stem when there is no recording (recording is its full path, or empty).
std::string SaveProposal(const std::string& folder, const std::string& recording, const char* ending);

// line with a newline, to the file chosen (the dialog asks before replacing one).
void SaveResultLine(TDialogs& dialogs, const std::string& proposal, const std::string& line);

// bytes (the frames as KISS) to the file chosen.
void SaveFramesFile(TDialogs& dialogs, const std::string& proposal, const std::vector<std::uint8_t>& bytes);

// NAME-spectrum.png and NAME-vector.png for the NAME chosen (".png" typed
// or not); files already there are replaced only when the user agrees.
void SaveImages(TDialogs& dialogs, const std::string& proposal, const QImage& spectrum, const QImage& vector);
