// Outputs written whole or not at all, wherever their names lead: through
// links to their targets, never over a link or a device, into a descriptor
// named for it, and no temporary file left behind by a signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/TRunHost.h"
#include "cli/demod/TSymbolCsv.h"
#include "synth/TOutputFile.h"

namespace fs = std::filesystem;

namespace {

class OutputFile : public testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("korvane-output-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    fs::permissions(Dir, fs::perms::owner_all);
    fs::remove_all(Dir);
  }
  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name in the folder, hidden ones included.
  std::string Listing() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(Dir)) names += e.path().filename().string() + " ";
    return names;
  }
  fs::path Dir;
};

void WriteWhole(const std::string& path, const std::string& text) {
  TOutputFile out(path);
  out.Write(text.data(), text.size());
  out.Commit();
}

TEST_F(OutputFile, WritesThroughLinksAndNeverReplacesALinkOrADevice) {
  struct Case {
    std::string Name;
    std::function<void()> Make;        // what stands there before
    std::string Written;               // the name written
    std::string Target;                // where the text must end up
    std::function<void()> Check;       // what must still be so afterwards
  };
  const auto isLink = [this](const std::string& name) { EXPECT_TRUE(fs::is_symlink(Path(name))) << name; };
  const Case cases[] = {
      {"a new name", [] {}, "new.txt", "new.txt", [] {}},
      {"an existing file keeps its mode",
       [&] {
         std::ofstream(Path("old.txt")) << "old";
         fs::permissions(Path("old.txt"), fs::perms(0640));
       },
       "old.txt", "old.txt",
       [&] { EXPECT_EQ(fs::status(Path("old.txt")).permissions(), fs::perms(0640)); }},
      {"a link to a file",
       [&] {
         std::ofstream(Path("target.txt")) << "old";
         fs::create_symlink("target.txt", Path("link.txt"));
       },
       "link.txt", "target.txt", [&] { isLink("link.txt"); }},
      {"a link to nothing yet",
       [&] { fs::create_symlink("later.txt", Path("dangling.txt")); }, "dangling.txt", "later.txt",
       [&] { isLink("dangling.txt"); }},
      {"a chain of relative links through a folder",
       [&] {
         fs::create_directories(Path("sub"));
         fs::create_symlink("sub/middle.txt", Path("first.txt"));
         fs::create_symlink("../end.txt", Path("sub/middle.txt"));
       },
       "first.txt", "end.txt", [&] { isLink("first.txt"), isLink("sub/middle.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    WriteWhole(Path(c.Written), "text\n");
    EXPECT_EQ(Text(Path(c.Target)), "text\n");
    c.Check();
    EXPECT_EQ(Listing().find(" ."), std::string::npos) << Listing();  // no temporary file left
    EXPECT_NE(Listing().rfind('.', 0), 0u) << Listing();
  }

  // A device is written directly and stays a device, also through a link.
  fs::create_symlink("/dev/null", Path("null"));
  WriteWhole(Path("null"), "gone");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(Path("null")));
}

TEST_F(OutputFile, RefusesWhatCannotBeWrittenNamingIt) {
  fs::create_directories(Path("folder"));
  fs::create_symlink("loop", Path("loop"));
  const std::pair<std::string, std::string> cases[] = {
      {Path("folder"), Path("folder") + ": Is a directory"},
      {Path("loop"), Path("loop") + ": Too many levels of symbolic links"},
      {Path("none/x.txt"), Path("none/x.txt") + ": No such file or directory"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    try {
      WriteWhole(path, "x");
      ADD_FAILURE() << "written";
    } catch (const TWriteError& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_NE(e.Code, 0);
    }
  }
}

// /dev/stdout, /dev/fd/N and /proc/self/fd/N are the descriptor itself: its
// offset and append mode, not a new file renamed over the one it has open.
TEST_F(OutputFile, ADescriptorsNameWritesToThatDescriptor) {
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(prefix);
    const std::string log = Path("log.txt");
    std::ofstream(log) << "kept\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    WriteWhole(prefix + std::to_string(fd), "added\n");
    ASSERT_EQ(::write(fd, "after\n", 6), 6);
    ::close(fd);
    EXPECT_EQ(Text(log), "kept\nadded\nafter\n");
  }
}

TEST_F(OutputFile, AFileThatMayBeWrittenButNotReplacedIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may replace any file";
  std::ofstream(Path("fixed.txt")) << "old";
  fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  WriteWhole(Path("fixed.txt"), "new");
  EXPECT_EQ(Text(Path("fixed.txt")), "new");
}

// A run stopped by Ctrl-C or SIGTERM ends as that signal ends it, and its
// temporary file goes with it; the file it would have replaced stays.
TEST_F(OutputFile, ASignalRemovesTheTemporaryFile) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    std::ofstream(Path("s.csv")) << "earlier\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TSymbolCsv csv(Path("s.csv"), 8000);
      csv.Write(TStrobeEvent{});
      ::raise(sig);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Listing(), "s.csv ");
    EXPECT_EQ(Text(Path("s.csv")), "earlier\n");
  }
}

}  // namespace
