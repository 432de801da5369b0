#include "app/drag_out.h"

#include <filesystem>

#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class DragOutTest : public HogTest {};

TEST_F(DragOutTest, EachDragHasItsOwnFolderAndAllGoWithTheObject) {
  Load(Put("D.HOG", MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"}})));
  std::vector<std::string> first, second, folders;
  const fs::path tmp = home.Root() / "tmp";
  WriteFile(tmp / "someone else's.txt", "stays");
  {
    DragOut drag;
    first = drag.Prepare(state, ui, {0});
    second = drag.Prepare(state, ui, {0, 1});
    folders = drag.Folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_EQ(first, std::vector<std::string>{folders[0] + "/a.rdl"});
    EXPECT_EQ(second, (std::vector<std::string>{folders[1] + "/a.rdl", folders[1] + "/b.rdl"}));
    EXPECT_EQ(ReadFile(second[1]), "BB");
    EXPECT_EQ(fs::status(folders[0]).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  for (const std::string& f : folders) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(ReadFile(tmp / "someone else's.txt"), "stays");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

}  // namespace
}  // namespace zaltro::test
