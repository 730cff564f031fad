// Finding a file by its DOS name: the name as asked for first, else the
// names that differ from it only in the case of a to z, the byte-wise
// smallest taken and all of them named.
#include "formats/dos_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kn::formats {
namespace {

namespace fs = std::filesystem;

TEST(DosNameTest, TheNameAsAskedForWinsElseTheSmallestNamesake) {
  struct Row {
    std::vector<std::string> folder;
    std::string wanted;
    std::string taken;  // "": none
    std::vector<std::string> namesakes;
  };
  const std::vector<Row> rows = {
      {{"T1.BAX"}, "T1.BAX", "T1.BAX", {}},
      {{"t1.bax"}, "T1.BAX", "t1.bax", {}},
      // The exact name is taken without a look at the others.
      {{"t1.bax", "T1.BAX", "T1.bax"}, "T1.BAX", "T1.BAX", {}},
      {{"t1.bax", "T1.bax", "t1.BAX"}, "T1.BAX", "T1.bax", {"T1.bax", "t1.BAX", "t1.bax"}},
      // Only a to z have a case: "É" is not "é", and "T1.BAXX" is another name.
      {{"\xC3\xA9.BAX"}, "\xC3\x89.BAX", "", {}},
      {{"T1.BAXX", "T1.BA"}, "T1.BAX", "", {}},
      {{}, "T1.BAX", "", {}},
      {{"sub"}, "SUB", "sub", {}},  // a folder is found as a file is
  };
  int n = 0;
  for (const Row& row : rows) {
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("kn-dos-name-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& name : row.folder) {
      if (name == "sub") {
        fs::create_directory(dir / name);
      } else {
        std::ofstream(dir / name) << name;
      }
    }
    SCOPED_TRACE(row.wanted + " among " + std::to_string(row.folder.size()) + " names");
    const std::optional<DosNameMatch> match = FindDosName(dir, row.wanted);
    if (row.taken.empty()) {
      EXPECT_FALSE(match.has_value());
    } else {
      ASSERT_TRUE(match.has_value());
      EXPECT_EQ(match->path, dir / row.taken);
      EXPECT_EQ(match->namesakes, row.namesakes);
    }
    fs::remove_all(dir);
  }
}

TEST(DosNameTest, TheNoteNamesEveryNamesake) {
  EXPECT_EQ(NamesakesNote({"d/A", {"A", "a"}}), "A and a differ only in case; the first is read");
  EXPECT_EQ(NamesakesNote({"d/AB", {"AB", "Ab", "ab"}}, "/d"),
            "AB, Ab and ab in /d differ only in case; the first is read");
}

}  // namespace
}  // namespace kn::formats
