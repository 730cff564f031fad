// Without a display the program says so in one line and runs headless,
// writing the run as a GIF.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frontend_test_support.h"
#include "support/other_user.h"

namespace kn::frontend::testing {
namespace {

// Sets (or with no value unsets) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string PictureDir() {
  return ProgramPath().parent_path().string();
}

bool IsGif(const std::filesystem::path& path) {
  return test::ReadText(path).rfind("GIF89a", 0) == 0;
}

// The delay of the GIF's first frame, the title screen, in centiseconds.
int FirstDelay(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  GraphicsControlBlock control{};
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount == 0 ||
      DGifSavedExtensionToGCB(gif, 0, &control) != GIF_OK) {
    control.DelayTime = -1;
  }
  DGifCloseFile(gif, &error);
  return control.DelayTime;
}

struct NoDisplayCase {
  const char* what;
  std::optional<std::string> display;
  std::vector<std::string> args;
  std::string gif;         // the file the run is written to
  int title_centiseconds;  // a reader's three seconds, or --linger
};

TEST(SdlNoDisplayTest, SaysSoAndRunsHeadlessIntoAGif) {
  std::vector<NoDisplayCase> cases = {
      {"no display named", std::nullopt, {}, "kartolin-notes.gif", 300},
      {"no display named, --gif given", std::nullopt, {"--gif", "mine.gif"}, "mine.gif", 300},
      {"no display named, --linger given",
       std::nullopt,
       {"--linger", "0.5"},
       "kartolin-notes.gif",
       50},
  };
#if !defined(__SANITIZE_ADDRESS__)
  // SDL itself finds no display (not run under the sanitizers, which would
  // also report what the X library keeps).
  cases.push_back({"a display that is not there", ":31999", {}, "kartolin-notes.gif", 300});
#endif
  for (const NoDisplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    // The instant processor: the title's first frame is its wait for a key.
    std::vector<std::string> args = {"--dir", PictureDir(), "--speed", "instant"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult result = RunProgram(dir.path(), args);
    EXPECT_EQ(result.code, 0) << result.err;
    std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0].rfind("kartolin-notes: no display (", 0), 0u) << lines[0];
    std::string where = std::filesystem::absolute(dir / c.gif).string();
    EXPECT_NE(lines[0].find("running headless, the run goes to " + where), std::string::npos)
        << lines[0];
    EXPECT_TRUE(IsGif(dir / c.gif));
    EXPECT_EQ(FirstDelay(dir / c.gif), c.title_centiseconds);
    if (c.gif != "kartolin-notes.gif") {
      EXPECT_FALSE(std::filesystem::exists(dir / "kartolin-notes.gif"));
    }
  }
}

// The GIF the user did not ask for is explained: why there is one, where
// it would go, and what to do instead. One the user named is theirs.
TEST(SdlNoDisplayTest, AGifThatCannotBeWrittenIsABadCommandLine) {
  ScratchDir dir;
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  std::filesystem::create_directory(dir / "kartolin-notes.gif");  // in the file's way
  ProgramResult result = RunProgram(dir.path(), {"--dir", PictureDir()});
  EXPECT_EQ(result.code, 2);
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  std::string where = std::filesystem::absolute(dir / "kartolin-notes.gif").string();
  EXPECT_EQ(result.err.rfind("kartolin-notes: no display (", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("a run without one is recorded as " + where +
                            ", which cannot be written (it is a folder); give --gif FILE "
                            "to record it elsewhere, or run from a folder you can write to\n"),
            std::string::npos)
      << result.err;

  result = RunProgram(dir.path(), {"--dir", PictureDir(), "--gif", "kartolin-notes.gif"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err, "kartolin-notes: --gif: cannot write kartolin-notes.gif: it is a folder\n");
}

// Where the current folder cannot be written (as a user whom permissions
// bind: as root, the nobody user), the same explanation with the system's
// reason.
TEST(SdlNoDisplayTest, AnUnwritableFolderIsExplained) {
  ScratchDir dir;
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  std::optional<std::vector<std::string>> command =
      test::AsUnprivilegedCommand({ProgramPath().string(), "--dir", PictureDir()});
  if (!command) GTEST_SKIP() << test::kNoUnprivilegedUser;
  test::LetOthersIn(dir.path());
  // Open to every user, written by none.
  namespace fs = std::filesystem;
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  ProgramResult result = test::RunProgram(
      command->front(), std::vector<std::string>(command->begin() + 1, command->end()),
      dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.err.find("which cannot be written (Permission denied); give --gif FILE"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace kn::frontend::testing
