// Progress of a save and of a multi-extract, and the user's Cancel at each point: a
// cancelled save leaves the archive, its .BAK and the table as they were and no file of
// its own behind; a cancelled extract keeps the files written before and writes no more.
#include <filesystem>

#include "app/hog_save.h"
#include "app/selection_commands.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class ProgressCancel : public HogTest {};

TEST_F(ProgressCancel, ACancelledSaveLeavesTheArchiveItsBackupAndTheTable) {
  const std::string original =
      MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"}, {"c.rdl", "CCCCCC"}});
  const std::string oldBackup = "an older backup";
  // Cancel before the first entry, between two, and after the last (before the rename).
  for (const int cancelAt : {0, 1, 2, 4}) {
    SCOPED_TRACE(cancelAt);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string hog = Put("C.HOG", original);
    Put("C.BAK", oldBackup);
    Load(hog);
    Put("new.rdl", "NEW");
    ASSERT_GE(AddOrReplaceEntry(state, ui, "new.rdl", Path("new.rdl")), 0);
    const std::vector<HogEntry> before = state.Entries;
    ui = ScriptedUi{};
    ui.CancelAt = cancelAt;
    EXPECT_FALSE(SaveHog(state, ui)) << ui.Transcript();
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();  // the user asked: nothing to tell
    EXPECT_EQ(static_cast<int>(ui.ProgressSteps.size()), cancelAt + 1);
    EXPECT_EQ(ui.ProgressEnds, 1);
    EXPECT_EQ(ReadFile(hog), original);
    EXPECT_EQ(ReadFile(Path("C.BAK")), oldBackup);
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"C.BAK", "C.HOG", "new.rdl"}));
    ASSERT_EQ(state.Entries.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(state.Entries[i].Listed, before[i].Listed);
      EXPECT_EQ(state.Entries[i].Source, before[i].Source);
      EXPECT_EQ(state.Entries[i].DataOffset, before[i].DataOffset);
    }
    EXPECT_TRUE(state.HogChanged);
  }
  // Not cancelled: each entry's step, with the bytes before it, then the end.
  ui = ScriptedUi{};
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  EXPECT_EQ(ui.ProgressSteps, (std::vector<std::string>{"Saving 0/4 0/15", "Saving 1/4 4/15",
                                                        "Saving 2/4 6/15", "Saving 3/4 12/15",
                                                        "Saving 4/4 15/15"}));
  EXPECT_EQ(ReadFile(Path("C.HOG")), MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"},
                                              {"c.rdl", "CCCCCC"}, {"new.rdl", "NEW"}}));
}

TEST_F(ProgressCancel, ACancelledExtractKeepsTheFilesBeforeAndWritesNoMore) {
  Load(Put("E.HOG", MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"}, {"c.rdl", "CCCCCC"}})));
  const fs::path out = home.Dir("out");
  ui = ScriptedUi{};
  ui.SelectedRows = {0, 1, 2};
  ui.FolderAnswers.push_back(out.string());
  ui.CancelAt = 2;
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"a.rdl", "b.rdl"}));
  EXPECT_EQ(ReadFile(out / "b.rdl"), "BB");
  EXPECT_EQ(ui.ProgressSteps.back(), "Extract Files 2/3 6/12");
  EXPECT_EQ(ui.ProgressEnds, 1);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

}  // namespace
}  // namespace zaltro::test
