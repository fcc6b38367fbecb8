// A reference read once for several recordings: each asks for the digits it
// can compare, with its own phase count and in any order, and gets what a
// reader of its own would.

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

struct TRequest {
  int Phases;
  std::size_t MaxDigits;
};

// The digits, or "error: " and the message.
std::string Answer(TSharedReference& reference, const TRequest& request) {
  try {
    return reference.Digits(request.Phases, request.MaxDigits);
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(TSharedReference, AnswersEachRequestAsAReaderOfItsOwnWhateverTheOrder) {
  const TRequest requests[] = {{2, 2}, {2, 10}, {4, 10}};
  struct Case {
    std::string Text;
    std::string Answers[3];  // for the requests above; an error by the start of its message
  };
  const Case cases[] = {
      {"0101\n", {"01", "0101", "0101"}},
      {"010101010101", {"01", "0101010101", "0101010101"}},
      {"0123", {"error: '2' at offset 2: transmitted digits are 0..1", "error: '2' at offset 2", "0123"}},
      {"0101x", {"01", "error: 'x' at offset 4", "error: 'x' at offset 4: transmitted digits are 0..3"}},
      {"01\n1", {"error: '1' at offset 3", "error: '1' at offset 3", "error: '1' at offset 3"}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> order = {0, 1, 2};
    do {
      SCOPED_TRACE(testing::PrintToString(c.Text) + " asked in the order " + testing::PrintToString(order));
      const TPipedText piped(c.Text);
      TSharedReference reference(piped.Path());
      for (const std::size_t k : order) {
        const std::string answer = Answer(reference, requests[k]);
        EXPECT_EQ(answer.substr(0, c.Answers[k].size()), c.Answers[k]) << answer;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(TSharedReference, AFileThatCannotBeReadFailsEveryRequest) {
  TSharedReference reference("/nonexistent/reference.txt");
  for (int i = 0; i < 2; ++i) EXPECT_THROW(reference.Digits(4, 10), std::system_error);
}

TEST(TSharedReference, APathGivenTwiceSharesOneReader) {
  const auto readers = ShareReferences({"a.txt", "b.txt", "a.txt"});
  ASSERT_EQ(readers.size(), 3u);
  EXPECT_EQ(readers[0], readers[2]);
  EXPECT_NE(readers[0], readers[1]);
  EXPECT_EQ(readers[1]->Path(), "b.txt");
}

}  // namespace
