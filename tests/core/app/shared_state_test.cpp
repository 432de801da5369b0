// The shared state's starting values and the change flag's rules, through the commands
// that keep them.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/mission_commands.h"
#include "scripted_ui.h"
#include "app/app_state.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

TEST(SharedState, StartsEmptyAndUntitled) {
  const AppState state;
  // The index of the last entry, so an empty table gives -1 and one entry gives 0.
  EXPECT_EQ(state.LastEntry(), -1);
  EXPECT_EQ(EntryCountText(state), "0");
  // An archive without entries is still three bytes long: its signature "DHF".
  EXPECT_EQ(HogSizeText(state), "3");
  EXPECT_EQ(state.HogPath, "Untitled.Hog");
  EXPECT_FALSE(state.HogChanged);
  EXPECT_FALSE(state.Mission.Present);
  EXPECT_EQ(state.PickerText, "");
  EXPECT_EQ(state.VersionAnswer, 0);
  EXPECT_EQ(state.OpenDialogDir, "");
}

TEST(SharedState, OneFileAddedToANewArchiveIsElementZero) {
  TempHome home;
  const auto file = home.Dir("in") / "LEVEL01.RDL";
  WriteFile(file, "level");
  AppState state;
  ScriptedUi ui;
  // The file window answers with the folder and the name apart; the entry's source must be the two
  // joined.
  ui.FileWindowAnswers.push_back({file.parent_path().string(), "LEVEL01.RDL"});
  ASSERT_TRUE(AddFile(state, ui)) << ui.Transcript();
  ASSERT_EQ(state.LastEntry(), 0);
  const HogEntry& e = state.Entries[0];
  // The stored name fills 13 bytes: the 11 characters of LEVEL01.RDL and two spaces. Listed holds
  // the same name without the padding.
  EXPECT_EQ(std::string(e.Name.data(), e.Name.size()), "LEVEL01.RDL  ");
  EXPECT_EQ(e.Listed, "LEVEL01.RDL");
  EXPECT_EQ(e.Size, 5);
  // The data lies in the outside file itself, so it starts at 0 there and not at a place in an
  // archive.
  EXPECT_EQ(e.DataOffset, 0);
  EXPECT_EQ(e.Source, file.string());
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(EntryCountText(state), "1");
}

// A sort marks the archive changed even when no entry moves; a cancelled one does not.
TEST(SharedState, SortOfOneEntryCountsAsAChangeUnlessCancelled) {
  const struct {
    std::string answer;
    // "1" and "2" each choose a sort. "0" and an empty answer both cancel, and the flag must then
    // stay false.
    bool changed;
  } cases[] = {{"1", true}, {"2", true}, {"0", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    AppState state;
    HogEntry only;
    only.Name = NameFromText("ONLY.TXB");
    only.Listed = "ONLY.TXB";
    state.Entries.push_back(only);
    ScriptedUi ui;
    ui.SortAnswers.push_back(c.answer);
    SortFiles(state, ui);
    EXPECT_EQ(ui.SortWindowsShown, 1);
    EXPECT_EQ(state.HogChanged, c.changed);
    ASSERT_EQ(state.Entries.size(), 1u);
    EXPECT_EQ(state.Entries[0].Listed, "ONLY.TXB");
  }
}

TEST(SharedState, MissionEditorOkayWithoutChangesMarksTheArchiveChanged) {
  AppState state;
  state.Mission.Present = true;
  state.Mission.Version = 1;
  state.Mission.Name = "Kept";
  state.Mission.Type = MissionTypeNormal;
  ASSERT_FALSE(state.HogChanged);
  // The editor's values go straight back as they were opened. Storing them counts as a change
  // without comparing old and new, and must not lose the name.
  StoreMissionEditor(OpenMissionEditor(state), state);
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(state.Mission.Name, "Kept");
}

}  // namespace
}  // namespace zaltro::test
