#pragma once
// The title every picture carries: what it shows, the recording's file name
// (its last component) and the receiver; and printf-style formatting for
// the second line.

#include <string>

#include "TPictureTexts.h"
#include "TRunSeen.h"

std::string PictureTitle(const TRunSeen& seen, const TPictureTexts& texts, const std::string& picture);
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
