// Which row the commands leave selected.
#include <functional>

#include <gtest/gtest.h>

#include "app/entry_ops.h"
#include "archive/hog.h"
#include "archive/hog_writer.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

using EntryAudit = HogTest;

// A completed sort fills the list anew, so the selected row would name another entry;
// a cancelled one changes nothing.
TEST_F(EntryAudit, SortLeavesNothingSelectedUnlessCancelled) {
  const struct {
    std::string answer;
    int selectedAfter;
  } cases[] = {{"1", -1}, {"2", -1}, {"0", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    ui = ScriptedUi{};
    Load(Put("S.HOG", MakeHog({{"Z.TXT", "z"}, {"A.RDL", "a"}})));
    ui.Selected = 0;
    ui.SortAnswers.push_back(c.answer);
    SortFiles(state, ui);
    EXPECT_EQ(ui.Selected, c.selectedAfter);
  }
}

// Opening an archive and saving one fill the list anew from a file: no row stays selected,
// as none would name the entry that was picked before. A refused open keeps it.
TEST_F(EntryAudit, AReadTableHasNoSelection) {
  const std::string first = Put("A.HOG", MakeHog({{"A1", "1"}, {"A2", "2"}}));
  const std::string second = Put("B.HOG", MakeHog({{"B1", "1"}, {"B2", "2"}}));
  const struct {
    const char* what;
    std::function<bool()> command;
    int selectedAfter;
  } cases[] = {
      {"open another archive", [&] { return LoadHog(state, ui, second); }, -1},
      {"save", [&] { return SaveHog(state, ui); }, -1},
      {"save as", [&] {
         ui.DialogAnswers.push_back(Path("C.HOG"));
         return SaveHogAs(state, ui);
       }, -1},
      {"open what is not an archive", [&] { return !LoadHog(state, ui, Put("X.HOG", "XYZ")); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    Load(first);
    state.HogChanged = true;
    ui.Selected = 1;
    ASSERT_TRUE(c.command()) << ui.Transcript();
    EXPECT_EQ(ui.Selected, c.selectedAfter);
  }
}

}  // namespace
}  // namespace zaltro::test
