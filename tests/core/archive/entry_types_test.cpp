// The one table of what an entry is by its name: the extension the game takes, the reader
// it goes to, and the list's words for it.
#include "archive/entry_types.h"

#include <gtest/gtest.h>

#include <string>

namespace zaltro::test {
namespace {

TEST(EntryTypes, TheExtensionIsWhatFollowsTheLastDot) {
  EXPECT_EQ(ExtensionOf("LEVEL01.RDL"), "RDL");
  EXPECT_EQ(ExtensionOf("a.b.txb"), "txb");
  EXPECT_EQ(ExtensionOf("notes.text"), "text");
  EXPECT_EQ(ExtensionOf("LEVEL."), "");
  EXPECT_EQ(ExtensionOf("README"), "");
}

TEST(EntryTypes, EachNameHasOneRow) {
  struct Case {
    const char* name;
    EntryKind kind;
    const char* id;
    const char* text;
  };
  const Case cases[] = {
      {"LEVEL01.RDL", EntryKind::Level, "level-d1", "level (Descent 1)"},
      {"demo.sdl", EntryKind::Level, "level-d1-shareware", "level (Descent 1 shareware)"},
      {"Level.Rl2", EntryKind::Level, "level-d2", "level (Descent 2)"},
      {"BRIEF.TXB", EntryKind::EncodedText, "text-encoded", "text (encoded)"},
      {"a.b.txb", EntryKind::EncodedText, "text-encoded", "text (encoded)"},
      {"BRIEF.TEX", EntryKind::Other, "text", "text"},
      {"x.lst", EntryKind::Text, "text", "text"},
      {"M.MN2", EntryKind::Mission, "mission-d2", "mission (Descent 2)"},
      {"a.iff", EntryKind::Image, "image", "image"},
      {"GROUPA.256", EntryKind::Palette, "palette", "palette"},
      {"LEVEL01.PG1", EntryKind::Textures, "textures", "textures"},
      {"descent2.s22", EntryKind::Sounds, "sounds", "sounds"},
      {"x.dig", EntryKind::Other, "sounds", "sounds"},
      {"game01.hmp", EntryKind::Music, "music", "music"},
      {"game01.mid", EntryKind::Other, "music", "music"},
      {"font1-1.fnt", EntryKind::Font, "font", "font"},
      {"door.abm", EntryKind::Animation, "animation", "animation"},
      {"M.HAM", EntryKind::GameData, "game-data", "game data"},
      {"LEVEL01.HXM", EntryKind::Robots, "robots", "robots"},
      {"intro-h.mvl", EntryKind::Other, "movie-library", "movie library"},
      // What the game would not take as such: the extension is what follows the last dot,
      // whole, and a name without a dot has none.
      {"LEVEL01.RDL.BAK", EntryKind::Other, "data", "data"},
      {"RDLNOTES", EntryKind::Other, "data", "data"},
      {"x.rdlx", EntryKind::Other, "data", "data"},
      {"LEVEL.", EntryKind::Other, "data", "data"},
      {"", EntryKind::Other, "data", "data"},
  };
  for (const Case& c : cases) {
    const EntryTypeInfo& type = EntryTypeOf(c.name);
    EXPECT_EQ(type.Kind, c.kind) << c.name;
    EXPECT_EQ(std::string(type.Id), c.id) << c.name;
    EXPECT_EQ(std::string(type.Text), c.text) << c.name;
    EXPECT_EQ(EntryKindOf(c.name), c.kind) << c.name;
  }
}

}  // namespace
}  // namespace zaltro::test
