// A reference read once for several recordings: each asks for the digits it
// can compare, in any order, and its answer does not depend on the others'.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/demod/TSharedReference.h"

namespace {

// The reference's text through a pipe, which can be read only once.
class TPipedText {
 public:
  explicit TPipedText(const std::string& text) {
    EXPECT_EQ(::pipe(Ends_), 0);
    EXPECT_EQ(::write(Ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(Ends_[1]);
  }
  ~TPipedText() { ::close(Ends_[0]); }
  std::string Path() const { return "/dev/fd/" + std::to_string(Ends_[0]); }

 private:
  int Ends_[2];
};

// The digits for count, or "error: " and the message.
std::string Answer(TSharedReference& reference, std::size_t count) {
  try {
    return reference.Digits(count);
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(TSharedReference, AnswersEachCountAlikeWhateverTheOrderOfRequests) {
  struct Case {
    std::string Text;
    std::vector<std::string> Answers;  // for the counts 2, 4 and 10
  };
  const std::string brokenAt4 = "error: 'x' at offset 4: transmitted digits are 0..1";
  const Case cases[] = {
      {"0101\n", {"01", "0101", "0101"}},
      {"010101010101", {"01", "0101", "0101010101"}},
      {"0101x", {"01", "0101", brokenAt4}},                                   // broken after four digits
      {"01\n1", {"01", "error: '1' at offset 3", "error: '1' at offset 3"}},  // digits after the blanks
      {"", {"", "", ""}},
  };
  const std::vector<std::size_t> counts = {2, 4, 10};
  for (const Case& c : cases) {
    std::vector<std::size_t> order = {0, 1, 2};
    do {
      SCOPED_TRACE(testing::PrintToString(c.Text) + " asked in the order " + testing::PrintToString(order));
      const TPipedText piped(c.Text);
      TSharedReference reference(piped.Path(), 2);
      for (const std::size_t k : order) {
        const std::string answer = Answer(reference, counts[k]);
        EXPECT_EQ(answer.substr(0, c.Answers[k].size()), c.Answers[k]) << answer;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(TSharedReference, AFileThatCannotBeReadFailsEveryRequest) {
  TSharedReference reference("/nonexistent/reference.txt", 4);
  for (int i = 0; i < 2; ++i) EXPECT_THROW(reference.Digits(10), std::system_error);
  EXPECT_EQ(reference.Digits(0), "");
}

TEST(TSharedReference, APathGivenTwiceSharesOneReader) {
  const auto readers = ShareReferences({"a.txt", "b.txt", "a.txt"}, 2);
  ASSERT_EQ(readers.size(), 3u);
  EXPECT_EQ(readers[0], readers[2]);
  EXPECT_NE(readers[0], readers[1]);
  EXPECT_EQ(readers[1]->Path(), "b.txt");
}

}  // namespace
