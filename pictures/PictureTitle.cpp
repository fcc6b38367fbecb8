/*
 * Builds the title and the formatted text that the pictures share.
 */
#include "PictureTitle.h"

#include <cstdarg>
#include <cstdio>

std::string PictureTitle(const TRunSeen& seen, const TPictureTexts& texts, const std::string& picture) {
  const std::size_t slash = seen.FileName.find_last_of('/');
  const std::string file = slash == std::string::npos ? seen.FileName : seen.FileName.substr(slash + 1);
  return picture + ": " + file + ", " + (seen.Receiver == TSeenReceiver::Coherent ? texts.Coherent : texts.Classic);
}

std::string Printf(const char* format, ...) {
  // Longer text is cut to 511 characters and the terminator, so a long label shortens the line but
  // cannot overrun the buffer.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
