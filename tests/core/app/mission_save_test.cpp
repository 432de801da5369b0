// Saving an archive rewrites its mission file beside it: Save in place, Save As under a
// new name or in another folder; a mission that cannot be written leaves the saved
// archive as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "mission/mission_file.h"
#include "app/mission_commands.h"
#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::MakeHog;
using test::FilesIn;
using test::ReadFile;
using test::RecordedMessage;
using test::ScriptedUi;
using test::TempHome;
using test::WriteFile;

class MissionSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.Dir("games");
    hogBytes_ = MakeHog({{"level01.rdl", "one"}, {"brief.txb", "tx"}});
    WriteFile(dir_ / "FOO.HOG", hogBytes_);
    WriteFile(dir_ / "Foo.Msn", "name = Before\r\nnum_levels = 1\r\nlevel01.rdl\r\n");
    ASSERT_TRUE(LoadHog(state_, ui_, (dir_ / "FOO.HOG").string())) << ui_.Transcript();
    LookForMission(state_, ui_);
    ASSERT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
    ASSERT_TRUE(state_.Mission.Present);
    // What the mission editor leaves after "Okay".
    state_.Mission.Name = "After";
    state_.HogChanged = true;
  }

  TempHome home_;
  fs::path dir_;
  std::string hogBytes_;
  AppState state_;
  ScriptedUi ui_;
};

TEST_F(MissionSaveTest, SaveRewritesTheFoundFileInItsOwnCase) {
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  EXPECT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"FOO.HOG", "FOO.BAK", "Foo.Msn"}));
  EXPECT_EQ(ReadFile(dir_ / "Foo.Msn"), MissionFileText(state_.Mission));
  EXPECT_NE(ReadFile(dir_ / "Foo.Msn").find("name = After\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "FOO.HOG"), hogBytes_);
}

TEST_F(MissionSaveTest, SaveAsWritesTheMissionBesideTheNewName) {
  struct Case {
    const char* What;
    std::string Target;       // below the home folder
    std::string Existing;     // a mission file already beside the target, or ""
    std::string Written;      // the mission file that must hold the new text
  };
  const std::vector<Case> cases = {
      {"new name, same folder", "games/NEWNAME.HOG", "", "games/NEWNAME.msn"},
      {"another folder with an old mission in other case", "other/Copy.hog", "COPY.MSN",
       "other/COPY.MSN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path target = home_.Root() / c.Target;
    fs::create_directories(target.parent_path());
    if (!c.Existing.empty()) WriteFile(target.parent_path() / c.Existing, "name = stale\r\n");
    ui_.DialogAnswers = {target.string()};
    // The mission file the save replaces is named in a question, though the archive is new.
    if (!c.Existing.empty()) ui_.MessageAnswers = {mb::IdYes};
    ASSERT_TRUE(SaveHogAs(state_, ui_)) << ui_.Transcript();
    if (c.Existing.empty()) {
      EXPECT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
    } else {
      ASSERT_EQ(ui_.Messages.size(), 1u) << ui_.Transcript();
      EXPECT_EQ(ui_.Messages[0],
                (RecordedMessage{"The mission file " + (home_.Root() / c.Written).string() +
                                     " already exists and will be replaced too\rOverwrite?",
                                 mb::YesNo | mb::IconQuestion, "Save Hog"}));
      ui_.Messages.clear();
    }
    EXPECT_EQ(state_.HogPath, target.string());
    EXPECT_EQ(ReadFile(home_.Root() / c.Written), MissionFileText(state_.Mission));
    std::set<std::string> expected = {target.filename().string(),
                                      fs::path(c.Written).filename().string()};
    if (target.parent_path() == dir_) expected.insert({"FOO.HOG", "Foo.Msn"});
    EXPECT_EQ(FilesIn(target.parent_path()), expected);
  }
  // The first archive's own mission file was left as it was.
  EXPECT_EQ(ReadFile(dir_ / "Foo.Msn"), "name = Before\r\nnum_levels = 1\r\nlevel01.rdl\r\n");
}

TEST_F(MissionSaveTest, NoMissionNoFile) {
  fs::remove(dir_ / "Foo.Msn");
  state_.Mission.Present = false;
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  ui_.DialogAnswers = {(dir_ / "BAR.HOG").string()};
  ASSERT_TRUE(SaveHogAs(state_, ui_)) << ui_.Transcript();
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"FOO.HOG", "FOO.BAK", "BAR.HOG"}));
}

TEST_F(MissionSaveTest, AMissionWriteFailureLeavesTheSavedArchiveAlone) {
  // A folder under the Descent 2 name: the new file cannot take its place.
  state_.Mission.Version = 2;
  fs::create_directories(dir_ / "FOO.mn2" / "keep");
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  ASSERT_EQ(ui_.Messages.size(), 1u) << ui_.Transcript();
  EXPECT_EQ(ui_.Messages[0], (RecordedMessage{(dir_ / "FOO.mn2").string() +
                                                  " is not a mission file: it was left as it is",
                                              mb::IconExclamation, "Save error"}));
  EXPECT_EQ(ReadFile(dir_ / "FOO.HOG"), hogBytes_);
  EXPECT_EQ(ReadFile(dir_ / "FOO.BAK"), hogBytes_);
  EXPECT_EQ(state_.HogPath, (dir_ / "FOO.HOG").string());
  EXPECT_EQ(state_.Entries.size(), 2u);
  EXPECT_FALSE(state_.HogChanged);
  EXPECT_TRUE(fs::is_directory(dir_ / "FOO.mn2" / "keep"));
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"FOO.HOG", "FOO.BAK", "Foo.Msn", "FOO.mn2"}));
}

// What stands under the mission file's name when the archive is saved: only a mission file
// is ever written, through a link, never when it is read-only; the archive is saved all the
// same, and the message says why the mission file was left as it is.
TEST_F(MissionSaveTest, OnlyAMissionFileIsWrittenOver) {
  const std::string other = MakeHog({{"x", "1"}});
  std::string binary = "name = looks like one";
  binary += std::string("\0\x01\xff", 3);
  const struct {
    const char* what;
    std::string bytes;  // what lies under Foo.Msn
    unsigned mode;
    std::string message;  // "" when it is written
  } cases[] = {
      {"another archive", other, 0644, " is not a mission file: it was left as it is"},
      {"binary data", binary, 0644, " is not a mission file: it was left as it is"},
      {"a text whose line 1 is no name key", "; notes\r\nname = x\r\n", 0644,
       " is not a mission file: it was left as it is"},
      {"a read-only mission file", "name = Before\r\n", 0444, "read-only"},
      {"a mission file", "name = Before\r\n", 0640, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path mission = dir_ / "Foo.Msn";
    fs::permissions(mission, fs::perms::owner_all);
    WriteFile(mission, c.bytes);
    ASSERT_EQ(::chmod(mission.c_str(), c.mode), 0);
    // The mission the session holds is the one read at load; the file is another now.
    state_.Mission.Source.Text = c.bytes;
    state_.Mission.Source.Stamp = StampOf(mission.string());
    state_.HogChanged = true;
    ui_.Messages.clear();
    ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
    EXPECT_EQ(ReadFile(dir_ / "FOO.HOG"), hogBytes_);
    if (c.message.empty()) {
      EXPECT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
      EXPECT_EQ(ReadFile(mission).rfind("name = After\r\n", 0), 0u) << ReadFile(mission);
      struct stat st {};
      ASSERT_EQ(::stat(mission.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    } else {
      ASSERT_EQ(ui_.Messages.size(), 1u) << ui_.Transcript();
      EXPECT_NE(ui_.Messages[0].Text.find(c.message), std::string::npos) << ui_.Messages[0].Text;
      EXPECT_EQ(ui_.Messages[0].Title, "Save error");
      EXPECT_EQ(ReadFile(mission), c.bytes);
    }
    state_.Mission.Name = "After";
  }
}

TEST_F(MissionSaveTest, ALinkedMissionFileIsWrittenThroughAndStaysALink) {
  const fs::path real = home_.Dir("elsewhere") / "real.msn";
  WriteFile(real, "name = Before\r\n; the author's\r\n");
  fs::remove(dir_ / "Foo.Msn");
  fs::create_symlink(real, dir_ / "Foo.Msn");
  LookForMission(state_, ui_);
  state_.Mission.Name = "After";
  state_.HogChanged = true;
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  EXPECT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
  EXPECT_TRUE(fs::is_symlink(dir_ / "Foo.Msn"));
  const std::string written = ReadFile(real);
  EXPECT_EQ(written.rfind("name = After\r\ntype = normal\r\n", 0), 0u) << written;
  EXPECT_NE(written.find("; the author's\r\n"), std::string::npos) << written;
}

// Another program changed the mission file after it was read: with no change of the user's
// it is read again and kept; with one the user is asked, and No leaves it as it is.
TEST_F(MissionSaveTest, AMissionFileChangedOnDiskIsNeverOverwrittenSilently) {
  const fs::path mission = dir_ / "Foo.Msn";
  const std::string edited = "name = Edited elsewhere\r\n; by hand\r\nnum_levels = 1\r\nlevel01.rdl\r\n";

  // Not changed here: the other program's text stays, with the keys it lacks added.
  LookForMission(state_, ui_);
  state_.HogChanged = true;
  WriteFile(mission, edited);
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  EXPECT_TRUE(ui_.Messages.empty()) << ui_.Transcript();
  std::string now = ReadFile(mission);
  EXPECT_EQ(now.rfind("name = Edited elsewhere\r\ntype = normal\r\n; by hand\r\n", 0), 0u) << now;
  EXPECT_EQ(state_.Mission.Name, "Edited elsewhere");

  // Changed on both sides: No keeps the other program's file.
  state_.Mission.Name = "Mine";
  state_.HogChanged = true;
  WriteFile(mission, edited);
  ui_.MessageAnswers = {mb::IdNo};
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  ASSERT_EQ(ui_.Messages.size(), 2u) << ui_.Transcript();
  EXPECT_EQ(ui_.Messages[0], (RecordedMessage{"The mission file " + mission.string() +
                                                  " was changed by another program since it was "
                                                  "read\rReplace it with the mission as it is here?",
                                              mb::YesNo | mb::IconQuestion, "Save Hog"}));
  EXPECT_EQ(ui_.Messages[1].Text, "The mission file " + mission.string() +
                                      " was changed by another program since it was read: it was "
                                      "left as it is");
  EXPECT_EQ(ReadFile(mission), edited);

  // Yes replaces it with the mission as it is here.
  ui_.Messages.clear();
  ui_.MessageAnswers = {mb::IdYes};
  state_.HogChanged = true;
  ASSERT_TRUE(SaveHog(state_, ui_)) << ui_.Transcript();
  ASSERT_EQ(ui_.Messages.size(), 1u) << ui_.Transcript();
  now = ReadFile(mission);
  EXPECT_EQ(now.rfind("name = Mine\r\n", 0), 0u) << now;
}

// Save As onto a name whose mission file exists asks first, naming it; No writes nothing.
TEST_F(MissionSaveTest, SaveAsOntoAnotherMissionAsksFirst) {
  const fs::path target = home_.Root() / "other" / "BAR.HOG";
  fs::create_directories(target.parent_path());
  WriteFile(target, hogBytes_ + "x");
  WriteFile(target.parent_path() / "BAR.MSN", "name = Bar's own\r\n");
  ui_.DialogAnswers = {target.string()};
  ui_.MessageAnswers = {mb::IdNo};
  EXPECT_FALSE(SaveHogAs(state_, ui_));
  ASSERT_EQ(ui_.Messages.size(), 1u) << ui_.Transcript();
  EXPECT_EQ(ui_.Messages[0].Text, "File already exists\rThe mission file " +
                                      (target.parent_path() / "BAR.MSN").string() +
                                      " beside it will be replaced too\rOverwrite?");
  EXPECT_EQ(ReadFile(target), hogBytes_ + "x");
  EXPECT_EQ(ReadFile(target.parent_path() / "BAR.MSN"), "name = Bar's own\r\n");
  EXPECT_EQ(FilesIn(target.parent_path()), (std::set<std::string>{"BAR.HOG", "BAR.MSN"}));
}

}  // namespace
}  // namespace zaltro

namespace zaltro {
namespace {

// A mission file that cannot be read whole survives a save of its archive untouched.
TEST(MissionSave, AFileReadOnlyInPartIsLeftAloneUntilTheEditorStoresIt) {
  TempHome home;
  const fs::path dir = home.Dir("games");
  const std::string cut = "name = Cut\r\nnum_levels = 1\r\na.rdl\r\n" + std::string(MissionFileLimit, ';');
  WriteFile(dir / "CUT.HOG", MakeHog({{"a.rdl", "1"}}));
  WriteFile(dir / "CUT.MSN", cut);
  AppState state;
  ScriptedUi ui;
  ASSERT_TRUE(LoadHog(state, ui, (dir / "CUT.HOG").string()));
  LookForMission(state, ui);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Title, "File read error");
  state.HogChanged = true;
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(dir / "CUT.MSN"), cut);

  // Stored by the editor's Okay, it is still no file a mission file can be: left as it is.
  state.Mission.Incomplete = false;
  ui.Messages.clear();
  state.HogChanged = true;
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
  EXPECT_EQ(ui.Messages[0].Text, (dir / "CUT.MSN").string() + " is not a mission file: it was left as it is");
  EXPECT_EQ(ReadFile(dir / "CUT.MSN"), cut);
}

}  // namespace
}  // namespace zaltro
