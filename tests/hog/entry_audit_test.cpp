// Which row the entry commands leave selected.
#include <gtest/gtest.h>

#include "hog/entry_ops.h"
#include "hog/hog.h"
#include "hog_fixture.h"

namespace zaltro::testing {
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

}  // namespace
}  // namespace zaltro::testing
