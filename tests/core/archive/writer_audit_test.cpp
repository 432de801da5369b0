// Save, Save As and the entry commands end to end: what reaches the written file.
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/entry_ops.h"
#include "archive/hog.h"
#include "archive/hog_writer.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class WriterAudit : public HogTest {
 protected:
  void Add(const std::string& name, const std::string& data) {
    ASSERT_GE(AddOrReplaceEntry(state, ui, name, Put(name, data)), 0) << ui.Transcript();
  }
};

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


// What a command leaves in the table is what the written file holds, and what the table
// shows after it was read back.
TEST_F(WriterAudit, CommandsReachTheWrittenFile) {
  const std::string longName = "A_RATHER_LONG_NAME.TXT";  // 22 characters, no space
  const struct {
    const char* what;
    bool untitled;  // start from a new archive (Save then asks for a name)
    std::function<void()> change;
    std::string expected;              // the written archive
    std::vector<std::string> listed;   // the table after the reload
  } cases[] = {
      {"a long added name keeps its first 13 characters, without a NUL", false,
       [&] { Add(longName, "long"); },
       "DHF" + RawHeader("OLD.RDL", 3) + "old" + RawHeader(longName.substr(0, 13), 4) + "long",
       {"OLD.RDL", longName.substr(0, 13)}},
      {"a rename to another entry's name gives two entries of that name", false,
       [&] {
         Add("NEW.TXB", "brief");
         ui.Selected = 1;
         ui.InputAnswers.push_back("OLD.RDL");
         ASSERT_TRUE(RenameFile(state, ui));
       },
       MakeHog({{"OLD.RDL", "old"}, {"OLD.RDL", "brief"}}), {"OLD.RDL", "OLD.RDL"}},
      {"a new archive of outside files only writes them all", true,
       [&] {
         Add("ONE.TXT", "1");
         Add("TWO.TXT", "");
         Add("THREE.TXT", "333");
       },
       MakeHog({{"ONE.TXT", "1"}, {"TWO.TXT", ""}, {"THREE.TXT", "333"}}),
       {"ONE.TXT", "TWO.TXT", "THREE.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ui = ScriptedUi{};
    state = AppState{};
    const std::string path = Path("OUT.HOG");
    if (!c.untitled) Load(Put("OUT.HOG", MakeHog({{"OLD.RDL", "old"}})));
    c.change();
    if (c.untitled) ui.DialogAnswers.push_back(path);
    ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    EXPECT_EQ(ReadFile(path), c.expected);
    std::vector<std::string> listed;
    for (const HogEntry& e : state.Entries) {
      listed.push_back(e.Listed);
      EXPECT_EQ(e.Source, InsideHogMarker);
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(HogSize(state), static_cast<int64_t>(c.expected.size()));
    EXPECT_FALSE(state.HogChanged);
  }
}

}  // namespace
}  // namespace zaltro::test
