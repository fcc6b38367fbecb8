// The progress bar and the report's lines share a terminal: no line written
// while the bar is kept aside may land on the bar's line.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/demod/TProgressBar.h"

namespace {

TEST(TProgressBar, NoLineSharesTheBarsLine) {
  std::FILE* screen = std::tmpfile();
  ASSERT_NE(screen, nullptr);
  constexpr int Lines = 300;
  {
    TProgressBar bar(2, true, screen);
    std::atomic<bool> done{false};
    std::atomic<long> reports{0};
    // A worker reporting progress as fast as it can: every report after a
    // line draws the bar again at once, so lines and bars interleave often.
    std::thread worker([&] {
      for (int k = 0; !done; ++k, ++reports) bar.Update(k % 2, (k % 1000) / 1000.0);
    });
    for (int i = 0; i < Lines; ++i) {
      // Let the worker report (and so draw the bar) before every line.
      for (const long seen = reports; reports < seen + 2;) std::this_thread::yield();
      bar.WithoutBar([&] { std::fputs("line\n", screen); });
    }
    done = true;
    worker.join();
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
  EXPECT_NE(text.find('['), std::string::npos);  // the bar was drawn in between
}

}  // namespace
