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

// A drag's files are planned when it starts and written only when asked for; a drag that
// ends without a drop takes its folder with it, and only its own.
TEST_F(DragOutTest, APlanWritesNothingUntilAskedAndADiscardedDragLeavesNothing) {
  Load(Put("D.HOG", MakeHog({{"a.rdl", "AAAA"}, {"../b.rdl", "BB"}, {"c.txb", "C"}})));
  DragOut drag;
  const DragFiles kept = drag.Plan(state, ui, {0});
  ui.Messages.clear();
  const DragFiles files = drag.Plan(state, ui, {0, 1, 2});
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();  // "../b.rdl" cannot be a file
  EXPECT_EQ(files.Targets(), (std::vector<std::string>{files.Folder + "/a.rdl", files.Folder + "/c.txb"}));
  EXPECT_TRUE(FilesIn(files.Folder).empty());
  EXPECT_EQ(drag.Write(state, ui, files), files.Targets());
  EXPECT_EQ(ReadFile(files.Folder + "/a.rdl"), "AAAA");
  EXPECT_EQ(ReadFile(files.Folder + "/c.txb"), "C");

  drag.Discard(files.Folder);
  EXPECT_FALSE(fs::exists(files.Folder));
  EXPECT_EQ(drag.Folders(), std::vector<std::string>{kept.Folder});
  EXPECT_TRUE(fs::is_directory(kept.Folder));
  drag.Discard(home.Root() / "tmp");  // never one of its own: nothing happens
  EXPECT_TRUE(fs::is_directory(home.Root() / "tmp"));
  drag.Discard(kept.Folder);  // planned, never written
  EXPECT_FALSE(fs::exists(kept.Folder));
  EXPECT_TRUE(drag.Folders().empty());
}

}  // namespace
}  // namespace zaltro::test
