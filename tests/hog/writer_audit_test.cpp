// Save, Save As and the entry commands end to end: what reaches the written file.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "hog/hog.h"
#include "hog/hog_writer.h"
#include "hog_fixture.h"

namespace zaltro::testing {
namespace {

namespace fs = std::filesystem;

using WriterAudit = HogTest;

// An entry whose outside file is the open archive itself (added by name, through a link or
// a hard link): Save would read it from the new file it is writing under that name.
TEST_F(WriterAudit, SaveRefusesAnEntryThatReadsTheArchiveItself) {
  const struct {
    const char* how;
    std::string (*sourceOf)(const fs::path& dir, const std::string& archive);
  } cases[] = {
      {"the archive's own path", [](const fs::path&, const std::string& a) { return a; }},
      {"a link to it",
       [](const fs::path& d, const std::string& a) {
         fs::create_symlink(a, d / "LINK.HOG");
         return (d / "LINK.HOG").string();
       }},
      {"a hard link to it",
       [](const fs::path& d, const std::string& a) {
         fs::create_hard_link(a, d / "HARD.HOG");
         return (d / "HARD.HOG").string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ui = ScriptedUi{};
    const std::string old = MakeHog({{"A.TXT", "0123456789"}});
    const std::string path = Put("SELF.HOG", old);
    Load(path);
    AddOrReplaceEntry(state, ui, "B.DAT", Put("B.DAT", std::string(50, 'b')));
    ASSERT_EQ(AddOrReplaceEntry(state, ui, "COPY.HOG", c.sourceOf(dir, path)), 2);

    EXPECT_FALSE(SaveHog(state, ui));
    ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
    EXPECT_EQ(ui.Messages[0],
              (RecordedMessage{"The file " + path + " holds data of entries in this Hog\r" +
                                   "It would be replaced before they are copied, so nothing was written",
                               mb::IconExclamation, "Error"}));
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_FALSE(fs::exists(Path("SELF.BAK")));
    EXPECT_TRUE(state.HogChanged);
    EXPECT_EQ(state.Entries.size(), 3u);

    // Save As writes to another name while the archive stays as it was, so the entry
    // gets the old archive's bytes.
    ui.Messages.clear();
    ui.DialogAnswers.push_back(Path("OUT.HOG"));
    ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
    EXPECT_EQ(ReadFile(Path("OUT.HOG")),
              MakeHog({{"A.TXT", "0123456789"}, {"B.DAT", std::string(50, 'b')}, {"COPY.HOG", old}}));
  }
}

}  // namespace
}  // namespace zaltro::testing
