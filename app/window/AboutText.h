#pragma once
// The text of the About box: the version, what the program does, its
// licence, where the project lives (when the build names it) and where the
// manual pages are.

#include <string>

std::string AboutText();
