// zaltro-cli on movie libraries: every command, the bytes it wrote, and PhysicsFS's own
// movie library reader reading them back.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "physfs_entries.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Tests run the command in the fixture's folder and check a library twice: byte for byte against
// MakeMvl, which also fixes the order of the entries, and through PhysfsEntries, which shows what
// a reader of the format finds by name.
class CliMvl : public CliFolderTest {
 protected:
  std::map<std::string, std::string> AsGameReads(const std::string& name) { return PhysfsEntries(work / name); }
  // A map drops the order of the entries, so order is left to the byte comparisons. Of two entries
  // with the same name it would keep the first.
  static std::map<std::string, std::string> AsMap(const Entries& entries) { return {entries.begin(), entries.end()}; }
};

TEST_F(CliMvl, CreateWritesALibraryByTheNameOrTheFormatAsked) {
  const Entries movies = {{"intro.mve", MveMovie(5000, 'i')}, {"rb9.mve", MveMovie(3, 'r')}};
  for (const auto& [name, data] : movies) Write(name, data);
  struct Case {
    std::vector<std::string> args;
    const char* archive;
    bool mvl;
  };
  // An explicit --format outranks the extension, so asked.mvl becomes a HOG file. Without it the
  // extension decides, in capitals or not, and one such as .dat gives a HOG file. The format's
  // name may be in capitals too.
  const std::vector<Case> cases = {
      {{"create", "movies.mvl", "intro.mve", "rb9.mve"}, "movies.mvl", true},
      {{"create", "MOVIES.MVL", "intro.mve", "rb9.mve"}, "MOVIES.MVL", true},
      {{"create", "--format", "mvl", "movies.dat", "intro.mve", "rb9.mve"}, "movies.dat", true},
      {{"create", "--format", "HOG", "asked.mvl", "intro.mve", "rb9.mve"}, "asked.mvl", false},
      {{"create", "other.dat", "intro.mve", "rb9.mve"}, "other.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const CliResult r = Run(c.args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    // Inside EXPECT_TRUE a mismatch reports false and does not print thousands of movie bytes, as
    // EXPECT_EQ would.
    EXPECT_TRUE(Read(c.archive) == (c.mvl ? MakeMvl(movies) : MakeHog(movies)));
    EXPECT_EQ(AsGameReads(c.archive), AsMap(movies));
  }
  // To standard output, in the format asked for.
  const CliResult out = Run({"create", "--format", "mvl", "-", "intro.mve", "rb9.mve"});
  ASSERT_EQ(out.Exit, 0) << out.Err;
  EXPECT_TRUE(out.Out == MakeMvl(movies));
  const CliResult wrong = Run({"create", "--format", "zip", "x.dat", "intro.mve"});
  EXPECT_EQ(wrong.Exit, 2);
  EXPECT_FALSE(Exists("x.dat"));
}

TEST_F(CliMvl, EveryCommandEditsALibraryAsALibrary) {
  Entries entries = {{"b.mve", MveMovie(10, 'b')}, {"a.mve", MveMovie(20, 'a')}, {"c.mve", MveMovie(30, 'c')}};
  Write("m.mvl", MakeMvl(entries));
  Write("d.mve", MveMovie(40, 'd'));

  // MveMovie(n, ...) comes out at n + 26 bytes, so 10, 20 and 30 are listed as 36, 46 and 56. The
  // lines follow the order in the library, b before a, not the alphabet.
  EXPECT_EQ(Run({"list", "m.mvl"}).Out, "b.mve\t36\na.mve\t46\nc.mve\t56\n");
  ASSERT_EQ(Run({"add", "m.mvl", "d.mve"}).Exit, 0);
  entries.push_back({"d.mve", MveMovie(40, 'd')});
  EXPECT_TRUE(Read("m.mvl") == MakeMvl(entries));
  EXPECT_TRUE(Read("m.BAK") == MakeMvl({entries[0], entries[1], entries[2]}));

  ASSERT_EQ(Run({"rename", "m.mvl", "c.mve", "RB9.MVE"}).Exit, 0);
  // Renaming works in place: the entry keeps its position and its data, so index 2 is still the
  // one to edit.
  entries[2].first = "RB9.MVE";
  EXPECT_TRUE(Read("m.mvl") == MakeMvl(entries));

  ASSERT_EQ(Run({"sort", "m.mvl", "--by", "name"}).Exit, 0);
  // Names sort by character code: 'R' (0x52) comes before 'a' (0x61), which puts RB9.MVE first.
  // With letter case ignored it would come last.
  Entries sorted = {entries[2], entries[1], entries[0], entries[3]};  // RB9.MVE a b d
  EXPECT_TRUE(Read("m.mvl") == MakeMvl(sorted));

  ASSERT_EQ(Run({"remove", "m.mvl", "a.mve"}).Exit, 0);
  sorted.erase(sorted.begin() + 1);
  EXPECT_TRUE(Read("m.mvl") == MakeMvl(sorted));
  EXPECT_EQ(AsGameReads("m.mvl"), AsMap(sorted));

  ASSERT_EQ(Run({"extract", "-C", "out", "m.mvl"}).Exit, 0);
  for (const auto& [name, data] : sorted) EXPECT_TRUE(Read("out/" + name) == data) << name;

  // No mission file is looked for, read or written beside a library.
  Write("m.msn", "name = Not movies\r\nnum_levels = 1\r\nlevel1.rdl\r\n");
  EXPECT_EQ(Run({"mission", "m.mvl"}).Exit, 1);
  // Nor beside a movie library under a HOG's name.
  Write("lib.hog", Read("m.mvl"));
  Write("lib.msn", "name = Not movies\r\nnum_levels = 1\r\nlevel1.rdl\r\n");
  // The contents decide here: lib.hog holds library bytes, so its extension must not make lib.msn
  // count as its mission file.
  EXPECT_EQ(Run({"mission", "lib.hog"}).Exit, 1);
  ASSERT_EQ(Run({"rename", "m.mvl", "b.mve", "B.MVE"}).Exit, 0);
  EXPECT_EQ(Read("m.msn"), "name = Not movies\r\nnum_levels = 1\r\nlevel1.rdl\r\n");
}

TEST_F(CliMvl, CheckNamesWhatTheGameCannotPlayOrFind) {
  Write("ok.mvl", MakeMvl({{"a.mve", MveMovie(4)}}) + "stray");
  const CliResult ok = Run({"check", "ok.mvl"});
  EXPECT_EQ(ok.Exit, 0) << ok.Out << ok.Err;
  EXPECT_EQ(ok.Out, "");

  Write("bad.mvl", MakeMvl({{"a.mve", MveMovie(4)}, {"notes.txt", "hello"}, {"A.MVE", MveMovie(1)}}));
  const CliResult bad = Run({"check", "bad.mvl"});
  EXPECT_EQ(bad.Exit, 1);
  // Findings about names come before findings about contents, so entry 3 is reported ahead of
  // entry 2.
  EXPECT_EQ(bad.Out,
            "problem: entry 3 \"A.MVE\": name differs from that of entry 1 \"a.mve\" only in letter case; the "
            "game may find either\n"
            "problem: entry 2 \"notes.txt\": does not start as an MVE movie does; the game cannot play it\n");

  // Damage the game may not read past is a finding, counted, in text and in JSON.
  Write("huge.mvl", "DMVL" + std::string("\xff\xff\xff\xff", 4) + std::string(17, 'a'));
  // The count claims 4294967295 entries, yet after the 8 header bytes there are 17, room for one
  // table record (13 name bytes and 4 size bytes). The damage lies in the table itself, hence
  // "after entry 0".
  const CliResult huge = Run({"check", "huge.mvl"});
  EXPECT_EQ(huge.Exit, 1);
  EXPECT_EQ(huge.Out, "problem: archive: damaged after entry 0: The file is too short for its table of 4294967295 "
                      "entries\n");
  const CliResult json = Run({"check", "--json", "huge.mvl"});
  EXPECT_NE(json.Out.find("\"problems\":1"), std::string::npos) << json.Out;

  // A damaged library: the entries before the damage are listed, the save refused.
  Write("cut.mvl", MakeMvl({{"a.mve", MveMovie(4)}, {"b.mve", MveMovie(100)}}).substr(0, 100));
  // The cut falls inside the second movie: 8 header bytes and two 17-byte records make 42, a.mve's
  // 30 bytes end at 72, and the 28 bytes left up to 100 are too few for b.mve. Hence damage after
  // entry 1.
  const CliResult list = Run({"list", "cut.mvl"});
  EXPECT_NE(list.Err.find("The movie library"), std::string::npos) << list.Err;
  const std::string before = Read("cut.mvl");
  const CliResult rename = Run({"rename", "cut.mvl", "a.mve", "z.mve"});
  EXPECT_EQ(rename.Exit, 1);
  EXPECT_NE(rename.Err.find("is damaged after entry 1"), std::string::npos) << rename.Err;
  EXPECT_EQ(Read("cut.mvl"), before);
}

// The game's own movie libraries are kept as the game's own HOG files are: never saved over,
// nor written under their names.
TEST_F(CliMvl, TheGamesOwnLibrariesAreNotSaved) {
  const std::string old = MakeMvl({{"rb9.mve", MveMovie(3)}});
  Write("robots-h.mvl", old);
  Write("new.mve", MveMovie(5));
  const CliResult add = Run({"add", "robots-h.mvl", "new.mve"});
  EXPECT_EQ(add.Exit, 1);
  EXPECT_EQ(add.Err, "zaltro-cli: " + (work / "robots-h.mvl").string() +
                         ": This file is one of the main Descent 2 movie libraries; You cannot save this file, sorry\n");
  EXPECT_EQ(Read("robots-h.mvl"), old);
  // The refusal has to come before the backup step, or a .BAK would be left over from a save that
  // never took place.
  EXPECT_FALSE(Exists("robots-h.BAK"));
  // No intro-l.mvl exists in the folder, so the name alone leads to the refusal.
  const CliResult create = Run({"create", "intro-l.mvl", "new.mve"});
  EXPECT_EQ(create.Exit, 1);
  EXPECT_NE(create.Err.find("the same as one of the main Descent 2; movie libraries"), std::string::npos) << create.Err;
  EXPECT_FALSE(Exists("intro-l.mvl"));
}

}  // namespace
}  // namespace zaltro::test
