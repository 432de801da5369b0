// The mission file on a real folder: finding it beside an archive whatever its letter
// case, the main window's lookup after a load, and replacing it when it is written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <vector>

#include "mission/mission_file.h"
#include "app/mission_commands.h"
#include "platform/paths.h"
#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
using testing::ReadFile;
using testing::RecordedMessage;
using testing::ScriptedUi;
using testing::TempHome;
using testing::WriteFile;

// ---------------------------------------------------------------- FindMissionFile

struct FindCase {
  // Goes into SCOPED_TRACE, so a failing check names its row.
  const char* What;
  std::vector<std::string> Files;    // made in the folder ("name/" makes a folder)
  std::string Hog;                   // archive path below the folder
  std::vector<int> Answers;          // scripted answers to "Which Descent?"
  bool Found;
  std::string FileName;
  int Version;                       // expected afterwards; 9 = left as it was
  int Asked;                         // times the question was shown
};

// Runs the lookup on real files, one folder per row, and checks both the answer and what is left
// in state.Mission. A hit fills in the name as spelled on disk and the version its extension
// stands for: 1 for .msn, 2 for .mn2.
TEST(FindMissionFile, FindsTheFileBesideTheArchiveIgnoringCase) {
  // The misses are near misses: for FOO.HOG, FOOD.MSN has a longer stem, FO.MN2 a shorter one, and
  // FOO.MSN.BAK goes on after the extension. In the my.dir rows the archive README has no
  // extension, so cutting the whole path at its last dot would leave "my" and wrongly pick my.msn
  // from the folder above.
  const std::vector<FindCase> cases = {
      {"upper case", {"FOO.HOG", "FOO.MSN"}, "FOO.HOG", {}, true, "FOO.MSN", 1, 0},
      {"lower case beside upper", {"FOO.HOG", "foo.mn2"}, "FOO.HOG", {}, true, "foo.mn2", 2, 0},
      {"mixed case", {"foo.hog", "Foo.Msn"}, "foo.hog", {}, true, "Foo.Msn", 1, 0},
      {"both, answer 2", {"FOO.HOG", "Foo.Msn", "foo.MN2"}, "FOO.HOG", {2}, true, "foo.MN2", 2, 1},
      {"both, answer 1", {"FOO.HOG", "Foo.Msn", "foo.MN2"}, "FOO.HOG", {1}, true, "Foo.Msn", 1, 1},
      {"neither", {"FOO.HOG", "FOOD.MSN", "FOO.MSN.BAK", "FO.MN2"}, "FOO.HOG", {}, false, "", 9, 0},
      {"a folder is not a mission file", {"FOO.HOG", "foo.msn/"}, "FOO.HOG", {}, false, "", 9, 0},
      {"exact spelling first", {"foo.hog", "FOO.MSN", "foo.msn"}, "foo.hog", {}, true, "foo.msn", 1, 0},
      {"archive without extension", {"LEVELS", "levels.mn2"}, "LEVELS", {}, true, "levels.mn2", 2, 0},
      {"a dot in the folder stays in the folder",
       {"my.msn", "my.dir/", "my.dir/README", "my.dir/README.MSN"}, "my.dir/README", {}, true,
       "README.MSN", 1, 0},
      {"only the folder's dot would match", {"my.msn", "my.dir/", "my.dir/README"}, "my.dir/README",
       {}, false, "", 9, 0},
  };
  TempHome home;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A numbered folder for each row keeps the files of one row from being found by the next.
    const fs::path dir = home.Dir("find" + std::to_string(n++));
    // Made in the listed order, so a folder such as "my.dir/" has to stand before the files inside
    // it.
    for (const auto& f : c.Files) {
      if (f.back() == '/')
        fs::create_directories(dir / f);
      else
        WriteFile(dir / f, "name = " + f + "\r\n");
    }
    AppState state;
    // Neither 9 nor "stale.msn" can come from a lookup in these folders, which makes the two
    // treatments of a miss visible: FileName is emptied, while Version keeps its old value.
    state.Mission.Version = 9;
    state.Mission.FileName = "stale.msn";
    ScriptedUi ui;
    ui.VersionAnswers.assign(c.Answers.begin(), c.Answers.end());
    EXPECT_EQ(FindMissionFile(state, ui, (dir / c.Hog).string()), c.Found);
    EXPECT_EQ(state.Mission.Present, c.Found);
    EXPECT_EQ(state.Mission.FileName, c.FileName);
    EXPECT_EQ(state.Mission.Version, c.Version);
    EXPECT_EQ(ui.VersionWindowsShown, c.Asked);
    // back() needs a non-empty list, and the rows with Asked set to 1 are the ones that carry an
    // answer.
    if (c.Asked) {
      EXPECT_EQ(state.VersionAnswer, c.Answers.back());
    }
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  }
}

// ---------------------------------------------------------------- LookForMission

class LookForMissionTest : public ::testing::Test {
 protected:
  // The archive is looked up from another current folder, so nothing may rest on it.
  void SetUp() override {
    dir_ = home_.Dir("games");
    fs::current_path(home_.Dir("elsewhere"));
  }
  // Also creates the archive on disk, with just the text "DHF" in it. The state starts out as if a
  // mission were loaded, so a test that expects "No" or an empty Present shows that the lookup
  // cleared them, and one that expects a new name shows that it was replaced.
  AppState StateFor(const std::string& hogName) {
    AppState state;
    state.HogPath = (dir_ / hogName).string();
    WriteFile(state.HogPath, "DHF");
    state.Mission.Present = true;  // left from an earlier archive
    state.Mission.Name = "earlier";
    state.MissionIndicator = "Yes";
    return state;
  }
  TempHome home_;
  fs::path dir_;
};

TEST_F(LookForMissionTest, ReadsTheFoundFile) {
  // Differs from MINE.HOG in case, so reading it depends on the caseless match. num_levels = 1
  // makes the one line after it the level list.
  WriteFile(dir_ / "Mine.MSN", "name = Mine\r\nnum_levels = 1\r\nmine01.rdl\r\n");
  AppState state = StateFor("MINE.HOG");
  ScriptedUi ui;
  LookForMission(state, ui);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_EQ(state.MissionIndicator, "Yes");
  EXPECT_TRUE(state.Mission.Present);
  EXPECT_EQ(state.Mission.Version, 1);
  EXPECT_EQ(state.Mission.Name, "Mine");
  EXPECT_EQ(state.Mission.Levels, std::vector<std::string>{"mine01.rdl"});
  // Compares the last path part alone, so the check holds with or without a folder in front of the
  // name.
  EXPECT_EQ(FileNameOnly(state.Mission.FileName), "Mine.MSN");
  EXPECT_EQ(ui.TableChanges, 1);
}

TEST_F(LookForMissionTest, BothFilesAskWhichGame) {
  WriteFile(dir_ / "two.msn", "name = For one\r\n");
  // The zname key gives the mission its name just as name does, and also sets Vertigo. That is why
  // Vertigo is expected for answer 2 and not for answer 1.
  WriteFile(dir_ / "two.mn2", "zname = For two\r\n");
  // Each answer gets a fresh state and a fresh ui, so the second round cannot pass on what the
  // first one read or counted.
  for (int answer : {1, 2}) {
    AppState state = StateFor("two.hog");
    ScriptedUi ui;
    ui.VersionAnswers = {answer};
    LookForMission(state, ui);
    EXPECT_EQ(ui.VersionWindowsShown, 1);
    EXPECT_EQ(state.Mission.Version, answer);
    EXPECT_EQ(state.Mission.Name, answer == 1 ? "For one" : "For two");
    EXPECT_EQ(state.Mission.Vertigo, answer == 2);
    EXPECT_EQ(state.MissionIndicator, "Yes");
  }
}

TEST_F(LookForMissionTest, NoMissionFileSaysSo) {
  AppState state = StateFor("none.hog");
  ScriptedUi ui;
  LookForMission(state, ui);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0],
            (RecordedMessage{"No mission file found\rSelect edit mission to create one",
                             mb::IconInformation, "File Open"}));
  EXPECT_EQ(state.MissionIndicator, "No");
  EXPECT_FALSE(state.Mission.Present);
  EXPECT_EQ(ui.TableChanges, 1);
}

TEST_F(LookForMissionTest, TheGamesOwnArchivesAreOnlyWarnedAboutWhileLocked) {
  // Must match the shown text to the character, including \r as the line break.
  const std::string notice =
      "This file is one of the main Descent Hog files. You should not\r"
      "modify this file! If you want to change a file in this Hog\r"
      "just copy a file of the same name to the Descent directory\r"
      "Descent will use this file instead of the one in the Hog file";
  for (const char* name : {"descent.hog", "descent2.hog", "d2x.hog"}) {
    SCOPED_TRACE(name);
    // A readable mission file lies beside each archive, so the "No" of the locked run comes from
    // the lock and not from a missing file. For descent.hog the file is descent.msn.
    WriteFile(dir_ / (StripExtension(name) + ".msn"), "name = Own\r\n");
    AppState locked = StateFor(name);
    ScriptedUi ui;
    LookForMission(locked, ui);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (RecordedMessage{notice, mb::IconInformation, "Notice"}));
    EXPECT_EQ(locked.MissionIndicator, "No");
    EXPECT_FALSE(locked.Mission.Present);  // the earlier archive's mission is not saved here
    // The old name survives because the mission file is not read at all; Present alone marks the
    // mission as gone.
    EXPECT_EQ(locked.Mission.Name, "earlier");
    EXPECT_EQ(ui.TableChanges, 1);

    AppState unlocked = StateFor(name);
    // The locked run above relies on LockoutOn being set by default. With it off, the same archive
    // loads like any other.
    unlocked.LockoutOn = false;
    ScriptedUi ui2;
    LookForMission(unlocked, ui2);
    EXPECT_TRUE(ui2.Messages.empty()) << ui2.Transcript();
    EXPECT_EQ(unlocked.Mission.Name, "Own");
    EXPECT_EQ(unlocked.MissionIndicator, "Yes");
  }
  // Only the exact lower-case names are the game's own.
  WriteFile(dir_ / "DESCENT.msn", "name = Upper\r\n");
  // The lock is still on here, so reading the mission shows that the name comparison minds case.
  // The descent.msn from the loop is in the folder too, and the expected "Upper" means the exact
  // spelling wins over it.
  AppState upper = StateFor("DESCENT.HOG");
  ScriptedUi ui;
  LookForMission(upper, ui);
  EXPECT_EQ(upper.Mission.Name, "Upper");
}

TEST_F(LookForMissionTest, AFileThatEndsTooEarlyIsShownButNotRewritten) {
  // Announces two levels but lists one, so the text runs out while a level name is still due.
  WriteFile(dir_ / "cut.mn2", "name = Cut\r\nnum_levels = 2\r\na.rdl\r\n");
  AppState state = StateFor("cut.hog");
  ScriptedUi ui;
  LookForMission(state, ui);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Title, "File read error");
  EXPECT_EQ(state.MissionIndicator, "Yes");
  EXPECT_TRUE(state.Mission.Present);
  EXPECT_TRUE(state.Mission.Incomplete);
  EXPECT_FALSE(MissionToWrite(state.Mission));  // a save leaves the file as it is
  EXPECT_EQ(state.Mission.Name, "Cut");
  // Keeps the announced count of 2, although a single level line was there.
  EXPECT_EQ(state.Mission.NumLevels, 2);
}

// ---------------------------------------------------------------- writing beside the archive

AppState MissionState(int version, const std::string& name) {
  // Builds a mission in memory with no file behind it: FileName stays empty until a test sets it.
  // Version 0 is accepted here and serves as "no game chosen".
  AppState state;
  ResetMissionExtras(state.Mission.Extras);
  state.Mission.Present = true;
  state.Mission.Version = static_cast<int16_t>(version);
  state.Mission.Name = name;
  state.Mission.Type = "normal";
  return state;
}

struct StoreCase {
  const char* What;
  std::vector<std::string> Before;  // files beside FOO.HOG, each holding "old <name>"
  int Version;
  std::string FoundName;            // Mission.FileName from an earlier lookup
  std::string Written;              // the file that must hold the new text
};

TEST(StoreMissionFile, ReplacesTheFileInItsOwnCaseAndNothingElse) {
  // An existing file is reused under its own spelling if its stem and extension fit the archive
  // and version; otherwise the name is the archive's stem plus a lower-case extension, as in
  // FOO.msn. FoundName settles a tie between spellings by its file name, so "/old/place/FOO.MSN"
  // selects FOO.MSN beside the archive and not the old folder. "BAR.MSN" has another stem and is
  // passed over.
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
    for (const auto& f : c.Before) WriteFile(dir / f, "old " + f);
    AppState state = MissionState(c.Version, "New");
    state.Mission.FileName = c.FoundName;
    const std::string hog = (dir / "FOO.HOG").string();
    // Asked before the write, while the folder holds just the files of the row, because the path
    // depends on what is already there.
    EXPECT_EQ(MissionFilePath(state.Mission, hog), (dir / c.Written).string());
    ScriptedUi ui;
    EXPECT_TRUE(WriteMissionFile(state, ui, hog));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();

    // A set, so a Written name that is also in Before counts once. With foo.MSN in place the
    // result is FOO.HOG and foo.MSN; a second spelling or a leftover scratch file would break the
    // equality.
    std::set<std::string> expected(c.Before.begin(), c.Before.end());
    expected.insert("FOO.HOG");
    expected.insert(c.Written);
    EXPECT_EQ(FilesIn(dir), expected);
    EXPECT_EQ(ReadFile(dir / c.Written), MissionFileText(state.Mission));
    for (const auto& f : c.Before) {
      if (f != c.Written) {
        EXPECT_EQ(ReadFile(dir / f), "old " + f) << f;
      }
    }
  }
}

TEST(StoreMissionFile, ReplacesALinkInsteadOfWritingThroughIt) {
  TempHome home;
  const fs::path dir = home.Dir("link");
  WriteFile(home.Root() / "outside.txt", "precious");
  // The link has the very name the mission file will get, and its target lies outside the
  // archive's folder. Opening that name for writing would follow the link and overwrite
  // outside.txt.
  fs::create_symlink(home.Root() / "outside.txt", dir / "foo.msn");
  AppState state = MissionState(1, "Linked");
  ScriptedUi ui;
  // foo.hog is not created in this test: its path merely supplies the folder and the stem.
  EXPECT_TRUE(WriteMissionFile(state, ui, (dir / "foo.hog").string()));
  EXPECT_EQ(ReadFile(home.Root() / "outside.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "foo.msn"));
  EXPECT_EQ(ReadFile(dir / "foo.msn"), MissionFileText(state.Mission));
}

TEST(StoreMissionFile, KeepsTheReplacedFilesPermissions) {
  TempHome home;
  const fs::path dir = home.Dir("perm");
  WriteFile(dir / "foo.msn", "old");
  // Set explicitly because the mode of a new file depends on the umask. A replacement file made
  // with default rights would normally not end up as 0640.
  ASSERT_EQ(::chmod((dir / "foo.msn").c_str(), 0640), 0);
  AppState state = MissionState(1, "Perm");
  // Returns a std::error_code, which is false on success.
  ASSERT_FALSE(StoreMissionFile(state.Mission, (dir / "foo.hog").string()));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "foo.msn").c_str(), &st), 0);
  // st_mode also carries the file type, so a regular file reads 0100640; the mask leaves the
  // permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteMissionFile, AFailureShowsSaveErrorAndLeavesTheFolderAsItWas) {
  TempHome home;
  struct Case {
    const char* What;
    int Version;
    bool FolderInTheWay;  // a folder stands under the mission file's name
    std::string Detail;
  };
  // The first detail is built from the platform's own errno number and text, so the expected
  // message follows the system. The second has a fixed number and wording, as no system call fails
  // there.
  const std::vector<Case> cases = {
      {"a folder under the name", 1, true,
       "Error #" + std::to_string(EISDIR) + ", " + std::generic_category().message(EISDIR)},
      {"no game version", 0, false, "Error #5, No game version chosen for the mission"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path dir = home.Dir("fail" + std::to_string(n++));
    WriteFile(dir / "foo.hog", "DHF");
    // The inner folder keeps foo.msn from being empty, so a plain remove could not clear it out of
    // the way either.
    if (c.FolderInTheWay) fs::create_directories(dir / "foo.msn" / "inside");
    // Taken after the setup and before the write, so it includes the blocking folder.
    const auto before = FilesIn(dir);
    AppState state = MissionState(c.Version, "Fails");
    ScriptedUi ui;
    EXPECT_FALSE(WriteMissionFile(state, ui, (dir / "foo.hog").string()));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0],
              (RecordedMessage{"Error saving mission file\r" + c.Detail, mb::Ok, "Save error"}));
    EXPECT_EQ(FilesIn(dir), before);  // no scratch file left behind
    EXPECT_EQ(ReadFile(dir / "foo.hog"), "DHF");
  }
}

TEST(StoreMissionFile, AShortWriteKeepsTheOldFile) {
  TempHome home;
  const fs::path dir = home.Dir("full");
  WriteFile(dir / "foo.msn", "old mission");
  // The name alone is 4000 characters, well over the 1024 bytes the child may write to a file.
  AppState state = MissionState(1, std::string(4000, 'n'));
  // The size limit applies to the child only; it makes the write stop short.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, so the
    // error comes back through StoreMissionFile and the child can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The error number travels to the parent as the exit status, which holds 8 bits. _exit leaves
    // at once, so the child's copy of home is not destroyed and the rest of the test runs in the
    // parent alone.
    const std::error_code error = StoreMissionFile(state.Mission, (dir / "foo.hog").string());
    ::_exit(error.value() & 0xff);
  }
  // Waiting first makes sure the child is done before the folder is examined.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  EXPECT_EQ(ReadFile(dir / "foo.msn"), "old mission");
  // The partly written text must be gone as well, leaving the old file by itself.
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"foo.msn"});
}

}  // namespace
}  // namespace zaltro
