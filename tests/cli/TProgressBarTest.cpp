// The progress bar and the report's lines share a terminal: no line written
// while the bar is kept aside may land on the bar's line, even when a worker
// reports progress at that very moment.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "cli/demod/TProgressBar.h"

namespace {

TEST(TProgressBar, NoLineSharesTheBarsLine) {
  std::FILE* screen = std::tmpfile();
  ASSERT_NE(screen, nullptr);
  constexpr int Lines = 20;
  {
    TProgressBar bar(2, true, screen);
    for (int i = 0; i < Lines; ++i) {
      bar.Update(i % 2, i / double(Lines));  // on screen again after the previous line
      bar.WithoutBar([&] {
        // A worker's report arriving while the line is being written.
        std::thread([&] { bar.Update(1, 0.5); }).join();
        std::fputs("line\n", screen);
      });
    }
    bar.Clear();
  }
  std::rewind(screen);
  std::string text;
  for (int c; (c = std::fgetc(screen)) != EOF;) text += static_cast<char>(c);
  std::fclose(screen);

  // Each line starts at the beginning of the line: after a line end, or
  // after the bar was erased ("\r" and erase-to-end-of-line).
  int lines = 0;
  for (std::size_t at = text.find("line\n"); at != std::string::npos; at = text.find("line\n", at + 1)) {
    ++lines;
    const bool fresh = at == 0 || text[at - 1] == '\n' || (at >= 4 && text.compare(at - 4, 4, "\r\x1b[K") == 0);
    ASSERT_TRUE(fresh) << "a line after " << testing::PrintToString(text.substr(at > 60 ? at - 60 : 0, 60));
  }
  EXPECT_EQ(lines, Lines);
  EXPECT_NE(text.find("files"), std::string::npos);  // the bar was drawn in between
}

}  // namespace
