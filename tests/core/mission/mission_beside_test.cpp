// The mission file beside an archive: reading the one found (and when it counts as
// incomplete), and replacing it: the file of the right name and case, only a mission file,
// through a link to the file it leads to, keeping its permissions, and the old file kept
// on a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

#include "child_process.h"
#include "mission/mission_file.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::FilesIn;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

// A file read only in part is incomplete, and only such a file: the rule the editor and
// zaltro-cli share. The found name is read from the archive's folder, wherever the process
// stands.
TEST(ReadMissionFileBeside, AFileReadOnlyInPartIsIncomplete) {
  const struct {
    const char* What;
    const char* Text;  // nullptr: no file under the found name
    bool Incomplete;
  } cases[] = {
      {"whole", "name = Whole\r\nnum_levels = 1\r\na.rdl\r\n", false},
      // The game reads what is there of a list, and passes over a count it cannot take:
      // the file is read whole all the same.
      {"ends inside the level list", "name = Cut\r\nnum_levels = 2\r\na.rdl\r\n", false},
      {"a count out of range", "name = Big\r\nnum_levels = 40000\r\n", false},
      {"larger than a mission file can be", nullptr, true},
      {"gone since it was found", nullptr, true},
  };
  TempHome home;
  const fs::path dir = home.Dir("beside");
  fs::current_path(home.Dir("elsewhere"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(dir / "found.msn");
    if (c.Text) WriteFile(dir / "found.msn", c.Text);
    if (std::string(c.What) == "larger than a mission file can be")
      WriteFile(dir / "found.msn", "name = Big\r\n" + std::string(MissionFileLimit, ';'));
    MissionDocument mission;
    mission.FileName = "found.msn";
    mission.Incomplete = !c.Incomplete;
    const std::error_code error = ReadMissionFileBeside(mission, (dir / "found.hog").string());
    EXPECT_EQ(static_cast<bool>(error), c.Incomplete) << error.message();
    EXPECT_EQ(mission.Incomplete, c.Incomplete);
    EXPECT_EQ(MissionToWrite(mission), !c.Incomplete);
    EXPECT_TRUE(mission.Present);
  }
}

MissionDocument MissionState(int version, const std::string& name) {
  MissionDocument mission;
  ResetMissionExtras(mission.Extras);
  mission.Present = true;
  mission.Version = static_cast<int16_t>(version);
  mission.Name = name;
  mission.Type = "normal";
  return mission;
}

struct StoreCase {
  const char* What;
  std::vector<std::string> Before;  // files beside FOO.HOG, each holding "old <name>"
  int Version;
  std::string FoundName;            // Mission.FileName from an earlier lookup
  std::string Written;              // the file that must hold the new text
};

TEST(WriteMissionFile, ReplacesTheFileInItsOwnCaseAndNothingElse) {
  const std::vector<StoreCase> cases = {
      {"new file", {}, 1, "", "FOO.msn"},
      {"new Descent 2 file", {}, 2, "", "FOO.mn2"},
      {"existing in other case", {"foo.MSN"}, 1, "", "foo.MSN"},
      {"the other version's file stays", {"FOO.MSN"}, 2, "", "FOO.mn2"},
      {"the found one among two spellings", {"foo.msn", "FOO.MSN"}, 1, "/old/place/FOO.MSN", "FOO.MSN"},
      {"the exact spelling among two when none was found", {"FOO.msn", "foo.msn"}, 1, "", "FOO.msn"},
      {"a mission of another archive's name", {"BAR.MSN"}, 1, "BAR.MSN", "FOO.msn"},
  };
  TempHome home;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path dir = home.Dir("store" + std::to_string(n++));
    WriteFile(dir / "FOO.HOG", "DHF");
    for (const auto& f : c.Before) WriteFile(dir / f, "name = old " + f + "\r\n");
    MissionDocument state = MissionState(c.Version, "New");
    state.FileName = c.FoundName;
    const std::string hog = (dir / "FOO.HOG").string();
    EXPECT_EQ(MissionFilePath(state, hog), (dir / c.Written).string());
    // A mission made here replaces a file it was not read from only on the user's word.
    const bool taken = fs::exists(dir / c.Written);
    if (taken) {
      EXPECT_EQ(WriteMissionFile(state, hog).Result, MissionWriteResult::AnotherFile);
      EXPECT_EQ(ReadFile(dir / c.Written), "name = old " + c.Written + "\r\n");
    }
    EXPECT_EQ(WriteMissionFile(state, hog, taken).Result, MissionWriteResult::Written);

    std::set<std::string> expected(c.Before.begin(), c.Before.end());
    expected.insert("FOO.HOG");
    expected.insert(c.Written);
    EXPECT_EQ(FilesIn(dir), expected);
    EXPECT_EQ(ReadFile(dir / c.Written), MissionFileText(state));
    for (const auto& f : c.Before) {
      if (f != c.Written) {
        EXPECT_EQ(ReadFile(dir / f), "name = old " + f + "\r\n") << f;
      }
    }
  }
}

TEST(WriteMissionFile, WritesThroughALinkOnlyToAMissionFile) {
  TempHome home;
  const fs::path dir = home.Dir("link");
  WriteFile(home.Root() / "outside.msn", "name = Linked\r\n");
  fs::create_symlink(home.Root() / "outside.msn", dir / "foo.msn");
  MissionDocument state = MissionState(1, "Linked");
  EXPECT_EQ(WriteMissionFile(state, (dir / "foo.hog").string(), true).Result, MissionWriteResult::Written);
  EXPECT_TRUE(fs::is_symlink(dir / "foo.msn"));
  EXPECT_EQ(ReadFile(home.Root() / "outside.msn"), FixedLayoutText(state));

  // A link to a file that is no mission file leaves both as they were.
  WriteFile(home.Root() / "outside.txt", "precious");
  fs::remove(dir / "foo.msn");
  fs::create_symlink(home.Root() / "outside.txt", dir / "foo.msn");
  EXPECT_EQ(WriteMissionFile(state, (dir / "foo.hog").string()).Result,
            MissionWriteResult::NotAMissionFile);
  EXPECT_EQ(ReadFile(home.Root() / "outside.txt"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir / "foo.msn"));
}

TEST(WriteMissionFile, KeepsTheReplacedFilesPermissions) {
  TempHome home;
  const fs::path dir = home.Dir("perm");
  WriteFile(dir / "foo.msn", "name = old\r\n");
  ASSERT_EQ(::chmod((dir / "foo.msn").c_str(), 0640), 0);
  MissionDocument state = MissionState(1, "Perm");
  ASSERT_EQ(WriteMissionFile(state, (dir / "foo.hog").string(), true).Result, MissionWriteResult::Written);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "foo.msn").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteMissionFile, AShortWriteKeepsTheOldFile) {
  TempHome home;
  const fs::path dir = home.Dir("full");
  WriteFile(dir / "foo.msn", "name = old mission\r\n");
  MissionDocument state = MissionState(1, "Long");
  state.Extras.Author = std::string(4000, 'a');
  // The size limit applies to the child only; it makes the write stop short.
  const int code = test::RunWithFileSizeLimit(1024, [&] {
    return WriteMissionFile(state, (dir / "foo.hog").string(), true).Error.value() & 0xff;
  });
  ASSERT_GE(code, 0) << "the child did not exit";
  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(ReadFile(dir / "foo.msn"), "name = old mission\r\n");
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"foo.msn"});
}

}  // namespace
}  // namespace zaltro
