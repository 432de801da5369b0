// The mission flows on a real folder: finding the file beside an archive whatever its
// letter case, the main window's lookup after a load, and the read and save messages.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

#include "app/mission_commands.h"
#include "platform/paths.h"
#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::FilesIn;
using test::ReadFile;
using test::RecordedMessage;
using test::ScriptedUi;
using test::TempHome;
using test::WriteFile;

// ---------------------------------------------------------------- FindMissionFile

struct FindCase {
  const char* What;
  std::vector<std::string> Files;    // made in the folder ("name/" makes a folder)
  std::string Hog;                   // archive path below the folder
  std::vector<int> Answers;          // scripted answers to "Which Descent?"
  bool Found;
  std::string FileName;
  int Version;                       // expected afterwards; 9 = left as it was
  int Asked;                         // times the question was shown
};

// Each row starts from a stale file name and version 9. A failed search clears the name and
// Present but leaves the version alone. When two files differ only in case, the one spelled like
// the archive wins; when both game versions exist, the user's answer picks one.
TEST(FindMissionFile, FindsTheFileBesideTheArchiveIgnoringCase) {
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
  // Numbers the folders, so that no row sees the files of another.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path dir = home.Dir("find" + std::to_string(n++));
    for (const auto& f : c.Files) {
      // A trailing slash in the list marks a folder; everything else becomes a small file.
      if (f.back() == '/')
        fs::create_directories(dir / f);
      else
        WriteFile(dir / f, "name = " + f + "\r\n");
    }
    AppState state;
    // 9 is neither of the two game versions, so finding it afterwards proves that the search did
    // not write one.
    state.Mission.Version = 9;
    state.Mission.FileName = "stale.msn";
    ScriptedUi ui;
    ui.VersionAnswers.assign(c.Answers.begin(), c.Answers.end());
    EXPECT_EQ(FindMissionFile(state, ui, (dir / c.Hog).string()), c.Found);
    EXPECT_EQ(state.Mission.Present, c.Found);
    // The name is kept as it is spelled on disk and without its folder.
    EXPECT_EQ(state.Mission.FileName, c.FileName);
    EXPECT_EQ(state.Mission.Version, c.Version);
    EXPECT_EQ(ui.VersionWindowsShown, c.Asked);
    // Also guards back(), which must not be called on the empty answer list of the rows that ask
    // nothing.
    if (c.Asked) {
      EXPECT_EQ(state.VersionAnswer, c.Answers.back());
    }
    // The search itself stays silent even when it finds nothing; the message about a missing file
    // belongs to LookForMission.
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
  // Creates the archive and returns a state that still carries an earlier mission, so a test can
  // tell which fields the lookup replaced. LockoutOn keeps its default, which the test of the
  // game's own archives relies on as locked.
  AppState StateFor(const std::string& hogName) {
    AppState state;
    state.HogPath = (dir_ / hogName).string();
    WriteFile(state.HogPath, "DHF");
    state.Mission.Present = true;  // left from an earlier archive
    state.Mission.Name = "earlier";
    state.Mission.Present = true;
    return state;
  }
  TempHome home_;
  fs::path dir_;
};

// Mine.MSN is found for MINE.HOG. The name, level list and version replace the earlier ones, and
// the table is announced as changed once.
TEST_F(LookForMissionTest, ReadsTheFoundFile) {
  WriteFile(dir_ / "Mine.MSN", "name = Mine\r\nnum_levels = 1\r\nmine01.rdl\r\n");
  AppState state = StateFor("MINE.HOG");
  ScriptedUi ui;
  LookForMission(state, ui);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_EQ(MissionIndicatorText(state), "Yes");
  EXPECT_TRUE(state.Mission.Present);
  EXPECT_EQ(state.Mission.Version, 1);
  EXPECT_EQ(state.Mission.Name, "Mine");
  EXPECT_EQ(state.Mission.Levels, std::vector<std::string>{"mine01.rdl"});
  EXPECT_EQ(FileNameOnly(state.Mission.FileName), "Mine.MSN");
  EXPECT_EQ(ui.TableChanges, 1);
}

// The file read has to match the answer: 1 takes two.msn, 2 takes two.mn2. The latter names its
// mission with zname, which sets Vertigo as well as the name.
TEST_F(LookForMissionTest, BothFilesAskWhichGame) {
  WriteFile(dir_ / "two.msn", "name = For one\r\n");
  WriteFile(dir_ / "two.mn2", "zname = For two\r\n");
  // Each answer gets a fresh state, so the second pass cannot profit from what the first one read.
  for (int answer : {1, 2}) {
    AppState state = StateFor("two.hog");
    ScriptedUi ui;
    ui.VersionAnswers = {answer};
    LookForMission(state, ui);
    EXPECT_EQ(ui.VersionWindowsShown, 1);
    EXPECT_EQ(state.Mission.Version, answer);
    EXPECT_EQ(state.Mission.Name, answer == 1 ? "For one" : "For two");
    EXPECT_EQ(state.Mission.Vertigo, answer == 2);
    EXPECT_EQ(MissionIndicatorText(state), "Yes");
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
  EXPECT_EQ(MissionIndicatorText(state), "No");
  // StateFor set this to true, so the lookup itself has to clear it; otherwise the earlier mission
  // would still count as this archive's.
  EXPECT_FALSE(state.Mission.Present);
  EXPECT_EQ(ui.TableChanges, 1);
}

TEST_F(LookForMissionTest, TheGamesOwnArchivesAreOnlyWarnedAboutWhileLocked) {
  const std::string notice =
      "This file is one of the main Descent Hog files. You should not\r"
      "modify this file! If you want to change a file in this Hog\r"
      "just copy a file of the same name to the Descent directory\r"
      "Descent will use this file instead of the one in the Hog file";
  for (const char* name : {"descent.hog", "descent2.hog", "d2x.hog"}) {
    SCOPED_TRACE(name);
    // For d2x.hog this writes d2x.msn. With a mission file in place, an unread one can only be the
    // work of the lock.
    WriteFile(dir_ / (BeforeLastDot(name) + ".msn"), "name = Own\r\n");
    AppState locked = StateFor(name);
    ScriptedUi ui;
    LookForMission(locked, ui);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (RecordedMessage{notice, mb::IconInformation, "Notice"}));
    EXPECT_EQ(MissionIndicatorText(locked), "No");
    EXPECT_FALSE(locked.Mission.Present);  // the earlier archive's mission is not saved here
    // Only Present is cleared while locked; the other fields are neither read anew nor emptied.
    EXPECT_EQ(locked.Mission.Name, "earlier");
    EXPECT_EQ(ui.TableChanges, 1);

    AppState unlocked = StateFor(name);
    // The same folder and archive with the lock off: no notice, and the file beside it is read.
    unlocked.LockoutOn = false;
    ScriptedUi ui2;
    LookForMission(unlocked, ui2);
    EXPECT_TRUE(ui2.Messages.empty()) << ui2.Transcript();
    EXPECT_EQ(unlocked.Mission.Name, "Own");
    EXPECT_EQ(MissionIndicatorText(unlocked), "Yes");
  }
  // Only the exact lower-case names are the game's own.
  WriteFile(dir_ / "DESCENT.msn", "name = Upper\r\n");
  // Still locked, yet the upper-case name is treated like any other archive. The loop left
  // descent.msn with the name Own in this folder, so reading Upper also shows the exact spelling
  // winning.
  AppState upper = StateFor("DESCENT.HOG");
  ScriptedUi ui;
  LookForMission(upper, ui);
  EXPECT_EQ(upper.Mission.Name, "Upper");
}

// The game reads what a level list holds and passes over what it cannot take: such a file
// is read whole, as the game reads it, and a save may rewrite it.
TEST_F(LookForMissionTest, AFileThatEndsInsideItsLevelsIsReadAsTheGameReadsIt) {
  // Two levels are announced and one follows. The list then holds just a.rdl, and the file still
  // counts as complete.
  WriteFile(dir_ / "cut.mn2", "name = Cut\r\nnum_levels = 2\r\na.rdl\r\n");
  AppState state = StateFor("cut.hog");
  ScriptedUi ui;
  LookForMission(state, ui);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_EQ(MissionIndicatorText(state), "Yes");
  EXPECT_FALSE(state.Mission.Incomplete);
  EXPECT_TRUE(MissionToWrite(state.Mission));
  EXPECT_EQ(state.Mission.Name, "Cut");
  EXPECT_EQ(state.Mission.Levels, std::vector<std::string>{"a.rdl"});
}

// One larger than a mission file can be is shown as far as it was read, and left alone.
TEST_F(LookForMissionTest, AFileTooLargeIsShownButNotRewritten) {
  // The first line has 12 bytes and the filler is as long as the limit, so the file exceeds it by
  // 12.
  WriteFile(dir_ / "big.mn2", "name = Big\r\n" + std::string(MissionFileLimit, ';'));
  AppState state = StateFor("big.hog");
  ScriptedUi ui;
  LookForMission(state, ui);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Title, "File read error");
  EXPECT_TRUE(state.Mission.Present);
  EXPECT_TRUE(state.Mission.Incomplete);
  // Incomplete blocks the rewrite, because saving the part that was read would lose the rest of
  // the file.
  EXPECT_FALSE(MissionToWrite(state.Mission));  // a save leaves the file as it is
  // The name stands in the first line, well inside the part that is read before the limit.
  EXPECT_EQ(state.Mission.Name, "Big");
}

// ---------------------------------------------------------------- writing beside the archive

TEST(SaveMission, AFailureShowsSaveErrorAndLeavesTheFolderAsItWas) {
  TempHome home;
  struct Case {
    const char* What;
    // 0 stands for no game chosen; 1 makes the mission file foo.msn.
    int Version;
    bool FolderInTheWay;  // a folder stands under the mission file's name
    RecordedMessage Message;
  };
  // The first message contains the folder fail0, so that row has to stay first: the loop numbers
  // the folders in the order of the table.
  const std::vector<Case> cases = {
      {"a folder under the name", 1, true,
       {(home.Root() / "fail0" / "foo.msn").string() + " is not a mission file: it was left as it is",
        mb::IconExclamation, "Save error"}},
      {"no game version", 0, false,
       {"Error saving mission file\rError #5, No game version chosen for the mission", mb::Ok,
        "Save error"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path dir = home.Dir("fail" + std::to_string(n++));
    WriteFile(dir / "foo.hog", "DHF");
    if (c.FolderInTheWay) fs::create_directories(dir / "foo.msn" / "inside");
    // Taken after the set-up and before the save, so any difference later is the save's doing.
    const auto before = FilesIn(dir);
    AppState state;
    state.Mission.Present = true;
    state.Mission.Version = static_cast<int16_t>(c.Version);
    ScriptedUi ui;
    EXPECT_FALSE(SaveMission(state, ui, (dir / "foo.hog").string()));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], c.Message);
    EXPECT_EQ(FilesIn(dir), before);  // no scratch file left behind
    // Failing to write the mission must not touch the archive beside it.
    EXPECT_EQ(ReadFile(dir / "foo.hog"), "DHF");
  }
}

// The number 1001 is the reader's own for a file over the limit; the other rows carry the system's
// errno. Their texts come from generic_category, so the expectation follows the platform's
// wording.
TEST(LoadMission, ShowsTheReadErrorMessage) {
  TempHome home;
  const auto dir = home.Dir("errors");
  WriteFile(dir / "large.msn", "name = Kept\r\n" + std::string(MissionFileLimit, ';'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"large.msn", "Error #1001, The file is larger than a mission file can be (1 MiB)"},
      {"missing.msn", "Error #" + std::to_string(ENOENT) + ", " +
                          std::generic_category().message(ENOENT)},
      {"", "Error #" + std::to_string(EISDIR) + ", " + std::generic_category().message(EISDIR)},
  };
  // The empty name leaves the path of the folder itself, and reading a folder gives EISDIR.
  for (const auto& [name, detail] : cases) {
    SCOPED_TRACE(name);
    AppState state;
    ScriptedUi ui;
    EXPECT_FALSE(LoadMission(state, ui, (dir / name).string()));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (test::RecordedMessage{"Error reading MSN/MN2 file\r" + detail,
                                                         mb::Ok, "File read error"}));
    // LoadMission returns false but sets Present in each row, even for the missing file, so a
    // caller has to go by the return value to learn of the failure.
    EXPECT_TRUE(state.Mission.Present);
  }
}

}  // namespace
}  // namespace zaltro
