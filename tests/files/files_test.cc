// The file library's promises that its callers build on: an output not
// committed leaves no trace, the temporary sits beside the target under a
// name the folder takes, and each kind of bad input is told apart.
#include "support/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "files/stop_signals.h"
#include "support/scratch_dir.h"

namespace kn::files {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const { return dir_.Entries(); }
  void Put(const std::string& name, const std::string& text) const {
    test::WriteText(dir_ / name, text);
  }
  std::string Get(const std::string& name) const { return test::ReadText(dir_ / name); }

  test::ScratchDir dir_;
};

TEST_F(FilesTest, AnOutputNotCommittedLeavesNoTrace) {
  Put("old.txt", "old");
  for (const char* name : {"old.txt", "new.txt"}) {
    for (const bool explicitly : {true, false}) {
      SCOPED_TRACE(std::string(name) + (explicitly ? ", abandoned" : ", dropped"));
      {
        OutputFile out(dir_ / name);
        out.Write(std::string(100'000, 'x'));  // more than the buffer holds
        if (explicitly) out.Abandon();
      }
      EXPECT_EQ(Entries(), std::vector<std::string>{"old.txt"});
      EXPECT_EQ(Get("old.txt"), "old");
    }
  }
}

TEST_F(FilesTest, TheTemporaryIsBesideTheTargetUntilCommitted) {
  const std::string longest(255, 'n');
  OutputFile out(dir_ / longest);
  EXPECT_EQ(out.way(), OutputFile::Way::kReplace);
  const fs::path temporary = out.temporary_name();
  EXPECT_EQ(temporary.parent_path(), dir_.path());
  EXPECT_LE(temporary.filename().string().size(), 255u);
  out.Write("bytes");
  EXPECT_EQ(Entries(), std::vector<std::string>{temporary.filename().string()});
  out.Commit();
  EXPECT_EQ(std::string(out.temporary_name()), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{longest});
  EXPECT_EQ(Get(longest), "bytes");
}

TEST_F(FilesTest, EachTargetIsWrittenItsWay) {
  Put("one.txt", "old");
  Put("two.txt", "old");
  fs::create_hard_link(dir_ / "two.txt", dir_ / "twin.txt");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // A reader that never blocks: the FIFO open for reading and writing.
  const int reader = ::open((dir_ / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    fs::path path;
    OutputFile::Way way;
  } cases[] = {
      {dir_ / "new.txt", OutputFile::Way::kReplace}, {dir_ / "one.txt", OutputFile::Way::kReplace},
      {dir_ / "two.txt", OutputFile::Way::kCopyIn},  {dir_ / "fifo", OutputFile::Way::kDirect},
      {"/dev/null", OutputFile::Way::kDirect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    OutputFile out(c.path);
    EXPECT_EQ(out.way(), c.way);
    out.Write("new");
    out.Commit();
  }
  ::close(reader);
  EXPECT_EQ(Get("new.txt"), "new");
  EXPECT_EQ(Get("one.txt"), "new");
  EXPECT_EQ(Get("twin.txt"), "new");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"fifo", "new.txt", "one.txt", "twin.txt", "two.txt"}));
}

TEST_F(FilesTest, EachKindOfBadInputIsToldApart) {
  Put("five.bin", "12345");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const struct {
    fs::path path;
    FileProblem problem;
    const char* says;
  } cases[] = {
      {dir_ / "none.bin", FileProblem::kNotFound, "No such file or directory"},
      {dir_ / "five.bin/x", FileProblem::kNotFound, "Not a directory"},
      {dir_ / "folder", FileProblem::kNotAFile, "it is a folder, not a file"},
      {dir_ / "fifo", FileProblem::kNotAFile, "it is a FIFO, not a file"},
      {"/dev/zero", FileProblem::kNotAFile, "it is a character device, not a file"},
      {dir_ / "five.bin", FileProblem::kTooLarge, "it is larger than the four bytes allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      ReadWholeFile(c.path, {4, "the four bytes allowed"});
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.problem(), c.problem);
      EXPECT_EQ(std::string(e.what()), "cannot read " + c.path.string() + ": " + c.says);
    }
  }
  EXPECT_EQ(ReadWholeFile(dir_ / "five.bin", {5, ""}),
            (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
}

// Every byte a terminal would obey, and every byte of no valid UTF-8
// character, as \xNN; what is valid and printable as it is; and text
// escaped once stays as it is.
TEST(PrintableTest, EscapesWhatATerminalWouldObeyAndWhatIsNoUtf8) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain T1.BAX", "plain T1.BAX"},
      {"caf\u00E9 \u65E5\u672C \U0001F347", "caf\u00E9 \u65E5\u672C \U0001F347"},
      {"a\nb\tc\x1B[2J\x7F", R"(a\x0Ab\x09c\x1B[2J\x7F)"},
      {"\u009B31m", R"(\xC2\x9B31m)"},              // C1 CSI, in UTF-8
      {"caf\xE9", R"(caf\xE9)"},                    // Latin-1, no UTF-8
      {"\xC0\xAF", R"(\xC0\xAF)"},                  // an overlong '/'
      {"\xED\xA0\x80", R"(\xED\xA0\x80)"},          // a surrogate
      {"\xF4\x90\x80\x80", R"(\xF4\x90\x80\x80)"},  // beyond U+10FFFF
      {"\xE6\x97", R"(\xE6\x97)"},                  // cut short
      {"\x80x", R"(\x80x)"},                        // a stray continuation byte
      {R"(back\slash)", R"(back\slash)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown));
    EXPECT_EQ(Printable(c.text), c.shown);
    EXPECT_EQ(Printable(Printable(c.text)), c.shown);
  }
}

// A SIGPIPE that the program's own write raised is noted but wakes no one
// (the writer is awake), and can be withdrawn when the broken connection
// was one whose loss the program reports itself; one sent by another
// process wakes a sleeper, and a stop asked for otherwise stays.
TEST(StopSignalsTest, AnOwnWritesPipeSignalWakesNoOneAndCanBeWithdrawn) {
  const auto woken = [](const StopSignals& signals) {
    pollfd fd{signals.wake_fd(), POLLIN, 0};
    return poll(&fd, 1, 0) == 1;
  };
  const auto write_into_a_closed_pipe = [] {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    close(fds[1]);
  };
  {
    const StopSignals signals;
    write_into_a_closed_pipe();
    EXPECT_EQ(signals.received(), SIGPIPE);
    EXPECT_FALSE(woken(signals));
    StopSignals::WithdrawPipe();
    EXPECT_EQ(signals.received(), 0);

    const pid_t child = fork();
    if (child == 0) _exit(kill(getppid(), SIGPIPE) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(signals.received(), SIGPIPE);
    EXPECT_TRUE(woken(signals));
  }
  {
    const StopSignals signals;
    std::raise(SIGTERM);
    write_into_a_closed_pipe();
    StopSignals::WithdrawPipe();
    EXPECT_EQ(signals.received(), SIGTERM);
  }
}

}  // namespace
}  // namespace kn::files
