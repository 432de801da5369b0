// zaltro-cli's check and mission commands, run as a process on archives and mission files
// the tests make.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "game_fixtures.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

class CliCheck : public CliFolderTest {};

// Levels of one cube that the game reads whole, for archives whose levels are not what a
// test is about.
const std::string D1Level = LevelFile({.Version = 1});
const std::string D2Level = LevelFile({});

TEST_F(CliCheck, ReportsOneOfEachProblem) {
  const std::string entries = MakeHog({
      {"ABCDEFGHI.RDL", D1Level},  // 1: 13 characters
      {"dup.rdl", D1Level},        // 2, 3: same name
      {"dup.rdl", D1Level + "2"},
      {"CASE.TXT", "c"},           // 4, 5: letter case only
      {"case.txt", "c"},
      {"sub/x.pcx", PcxFile(1, 1)},  // 6: a folder
      {"back\\s.pcx", PcxFile(1, 1)},  // 7, 8: cannot be opened
      {"c:d.pcx", PcxFile(1, 1)},
      {"raw.txb", "ab\r\n"},       // 9: raw CR
      {"nolf.txb", "abc"},         // 10: no final line end
      {"level01.rdl", D1Level},
      {"levels1.rdl", D1Level},
  });
  Write("FOO.HOG", entries + "zzz");  // 3 stray bytes
  Write("FOO.MSN",
        "; made by hand\r\n"
        "name = A mission whose name runs on far past the seventy-five characters the game shows\r\n"
        "type = normal\r\n"
        "briefing = missing.txb\r\n"
        "ending = averyverylongname.txb\r\n"
        "num_levels = 3\r\n"
        "level01.rdl\r\n"
        "level02.rdl\r\n"
        "thisnameistoolong.rdl\r\n"
        "num_secrets = 2\r\n"
        "levels1.rdl,5\r\n"
        ",1\r\n");

  const CliResult r = Run({"check", "FOO.HOG"});
  EXPECT_EQ(r.Exit, 1);
  const std::string offset = std::to_string(entries.size());
  EXPECT_EQ(r.Out,
            "problem: entry 1 \"ABCDEFGHI.RDL\": name has 13 characters; the game sees \"ABCDEFGHI.RD\"\n"
            "problem: entry 2 \"dup.rdl\": entry 3 has the same name \"dup.rdl\"; the game sees only entry 3\n"
            "problem: entry 5 \"case.txt\": name differs from that of entry 4 \"CASE.TXT\" only in letter case; the game may find either\n"
            "problem: entry 6 \"sub/x.pcx\": name holds \"/\", which the game takes for a folder\n"
            // "\" shown escaped, as in every name shown
            "problem: entry 7 \"back\\\\s.pcx\": name holds \"\\\\\"; the game cannot open it\n"
            "problem: entry 8 \"c:d.pcx\": name holds \":\"; the game cannot open it\n"
            "problem: archive offset " + offset + ": 3 bytes after the last entry are not a whole entry; the game cannot read the archive\n"
            "problem: entry 9 \"raw.txb\": holds 1 raw CR byte(s), the first at offset 2; the game decodes them to stray characters\n"
            "problem: entry 10 \"nolf.txb\": does not end with a line end; the game may lose its last line\n"
            "problem: FOO.MSN line 1: the mission's name key is not on this line; the game does not offer the mission\n"
            "problem: FOO.MSN line 8: level 2 \"level02.rdl\" is not in the archive\n"
            "problem: FOO.MSN line 4: briefing \"missing.txb\": the archive holds neither missing..tex nor missing..txb; "
            "the game adds \".tex\" or \".txb\" to the value's first 8 characters, so the value names the file without its extension\n"
            "warning: FOO.MSN line 2: the game reads the mission name only from line 1; the game ignores this line\n"
            "warning: FOO.MSN line 3: the game reads the mission type only from line 2; the game ignores this line\n"
            "warning: FOO.MSN line 5: the ending \"averyverylongname.txb\" has 13 characters or more; the game ignores this line\n"
            "warning: FOO.MSN line 9: the level name is longer than 12 characters; the game reads no level from here on\n"
            "warning: FOO.MSN line 11: the secret level is not reached from a level 1 to 2; the game reads no secret level from here on\n");
  EXPECT_NE(r.Err.find("zaltro-cli: " + (work / "FOO.HOG").string() + ": 12 problems, 5 warnings\n"),
            std::string::npos)
      << r.Err;
}

// A count far beyond the level lines is one fault, said once; a mission file of more than
// a megabyte is checked as far as its first megabyte, and said to be.
TEST_F(CliCheck, MissingLevelLinesAndHugeMissionFilesAreSaidOnce) {
  Write("BIG.HOG", MakeHog({{"level01.rdl", "L"}}));
  Write("BIG.MSN", "name = Big\r\ntype = normal\r\nnum_levels = 127\r\nlevel01.rdl\r\n");
  CliResult r = Run({"check", "BIG.HOG"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("problem: BIG.MSN line 4: 126 level lines missing after line 4\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Out.find("has no name"), std::string::npos) << r.Out;

  Write("BIG.MSN", "name = Big\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rdl\r\n" +
                       std::string(3 << 20, ';'));
  r = Run({"check", "BIG.HOG"});
  EXPECT_NE(r.Out.find("warning: BIG.MSN: is larger than 1 MiB; only its first megabyte was checked\n"),
            std::string::npos)
      << r.Out;
  // The reader stops there too, so a save leaves such a file as it is.
  EXPECT_NE(r.Out.find("larger than a mission file can be"), std::string::npos) << r.Out;
  const std::string huge = Read("BIG.MSN");
  Write("NEW.TXT", "new");
  r = Run({"add", "BIG.HOG", "NEW.TXT"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_TRUE(Read("BIG.MSN") == huge);
  EXPECT_EQ(Read("BIG.HOG"), MakeHog({{"level01.rdl", "L"}, {"NEW.TXT", "new"}}));
}

TEST_F(CliCheck, AGoodArchivePasses) {
  Write("good.hog", MakeHog({{"level01.rdl", D2Level},
                             {"secret.rdl", D2Level},
                             {"brief.txb", "\xFB\xB0\n"},
                             {"END.TEX", "e"}}));
  // The briefing is looked up by its first 8 characters, with ".tex" then ".txb"; names
  // are found whatever their letter case.
  Write("good.mn2",
        "name = Good\r\ntype = normal\r\nbriefing = brief\r\nending = end\r\n"
        "num_levels = 1\r\nLEVEL01.RDL\r\nnum_secrets = 1\r\nsecret.rdl,1\r\n");
  const CliResult r = Run({"check", "good.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "good.hog").string() + ": 0 problems, 0 warnings\n");
}

// A file is taken for a level, a palette or a text by what follows the last dot of its
// name: a backup of one, or a name whose first letters only look like an extension, is
// none, and its bytes are not checked as one.
TEST_F(CliCheck, WhatAnEntryIsGoesByTheLastDotOfItsName) {
  const std::string junk(64, '\x01');
  Write("named.hog", MakeHog({{"level01.rdl", D2Level},
                              {"RDLNOTES", junk},
                              {"lvl1.rdl.bak", junk},
                              {"pal.256.old", junk},
                              {"PCXLIST", junk}}));
  Write("named.mn2", "name = Named\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rdl\r\n");
  const CliResult r = Run({"check", "named.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "");
}

TEST_F(CliCheck, WarningsAloneDoNotFail) {
  std::string levels;
  std::string hog = "DHF";
  for (int i = 1; i <= 31; ++i) {
    const std::string name = "level" + std::to_string(i) + ".rdl";
    levels += name + "\r\n";
    hog += MakeHog({{name, D2Level}}).substr(3);
  }
  Write("many.hog", hog);
  Write("many.mn2", "name = Many\r\ntype = normal\r\nnum_levels = 31\r\n" + levels);
  const CliResult r = Run({"check", "many.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "warning: many.mn2 line 3: 31 levels; the original games take at most 30\n");
}

TEST_F(CliCheck, TheEndOfTheArchive) {
  const std::string one = MakeHog({{"A", "1"}});
  const std::string big = MakeHog({{"A", "1"}, {"BIG", "0123456789"}});
  struct Case {
    std::string bytes;
    std::string out;
  } const cases[] = {
      {one, ""},
      {one + "x",
       "problem: archive offset 21: 1 byte after the last entry is not a whole entry; the game "
       "cannot read the archive\n"},
      {one + std::string(16, '\0'),
       "problem: archive offset 21: 16 bytes after the last entry are not a whole entry; the game "
       "cannot read the archive\n"},
      {"DHFx",
       "problem: archive offset 3: 1 byte after the last entry is not a whole entry; the game "
       "cannot read the archive\n"},
      {big.substr(0, big.size() - 6),
       "problem: entry 2 \"BIG\": data runs past the end of the archive: 10 bytes declared, 4 "
       "there\n"},
  };
  for (const Case& c : cases) {
    Write("a.hog", c.bytes);
    const CliResult r = Run({"check", "a.hog"});
    EXPECT_EQ(r.Out, c.out) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(r.Exit, c.out.empty() ? 0 : 1);
  }

  Write("text.hog", "no archive");
  const CliResult r = Run({"check", "text.hog"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_EQ(r.Out, "");
}

// The game reads the levels that are there; the ones the count promises beyond the file's
// end are one problem.
TEST_F(CliCheck, AMissionFileEndingInsideItsLevels) {
  Write("m.hog", MakeHog({{"a.rdl", D1Level}}));
  Write("m.msn", "name = M\r\ntype = normal\r\nnum_levels = 3\r\na.rdl\r\nb.rdl");
  const CliResult r = Run({"check", "m.hog"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Out,
            "problem: m.msn line 5: level 2 \"b.rdl\" is not in the archive\n"
            "problem: m.msn line 5: 1 level line missing after line 5\n");
}

// Missions the game refuses, which check used to pass: each named at its line, exit 1.
TEST_F(CliCheck, MissionsTheGameRefuses) {
  const struct {
    const char* file;
    std::string text;
    std::string out;
  } cases[] = {
      {"m.msn", "xname = X\r\ntype = normal\r\nnum_levels = 1\r\nl.rdl\r\n",
       "problem: m.msn line 1: \"xname\" is a key of Descent 2 missions; Descent 1 reads only "
       "\"name\" and does not offer the mission\n"},
      {"m.mn2", "name =\r\ntype = normal\r\nnum_levels = 0\r\n",
       "problem: m.mn2 line 1: the mission name is empty; the game does not offer the mission\n"
       "problem: m.mn2 line 3: no level can be read; the game refuses the mission (\"Failed to "
       "parse mission file\")\n"},
      // The loader reads the file again from its first line, and takes "!name" for a
      // directive it does not know.
      {"m.mn2", "!name = E\r\ntype = normal\r\nnum_levels = 1\r\nl.rdl\r\n!sound = s\r\n",
       "problem: m.mn2 line 1: the game reads this \"!name\" line again as a directive it does "
       "not know, and refuses the mission\n"},
      {"m.mn2", "name = B\r\ntype = normal\r\nnum_levels = 1\r\n l.rdl\r\n",
       "problem: m.mn2 line 4: the level line starts with a blank; no level can be read; the game "
       "refuses the mission (\"Failed to parse mission file\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(work / "m.msn");
    std::filesystem::remove(work / "m.mn2");
    Write(c.file, c.text);
    Write("m.hog", MakeHog({{"l.rdl", std::string(c.file).ends_with(".msn") ? D1Level : D2Level}}));
    const CliResult r = Run({"check", "m.hog"});
    EXPECT_EQ(r.Exit, 1) << r.Err;
    EXPECT_EQ(r.Out, c.out);
  }
}

// What a new user met: an archive whose level, palette, song list and POG the game refuses
// or misreads passed check; each is now reported at its entry (and line), and check fails.
TEST_F(CliCheck, TheMissionsFilesAsTheGameReadsThem) {
  std::string junk;
  for (int i = 0; i < 2000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xff);
  Write("m.hog", MakeHog({{"level01.rl2", junk},
                          {"groupa.256", PaletteFile(9000)},
                          {"descent.sng", "descent.hmp\r\nforty_characters_of_a_song_name_here.hmp\r\n"
                                          "nodotatall\r\n"},
                          {"level01.pog", PogFile({10}, 1, "POGD")}}));
  Write("m.mn2", "name = M\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rl2\r\n");
  CliResult r = Run({"check", "m.hog"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  for (const std::string line :
       {"problem: entry 1 \"level01.rl2\": the file does not start with \"LVLP\"; it is not a level, and the game "
        "reads it as one all the same\n",
        "problem: entry 2 \"groupa.256\": holds 9000 bytes, not 9472; the game blanks the palette and the level "
        "shows black\n",
        "problem: entry 3 \"descent.sng\" line 2: the song name \"forty_characters_of_\"... has 40 characters, "
        "more than the 15 the game takes; the game drops the line, and every later song moves up one place\n",
        "problem: entry 3 \"descent.sng\" line 3: the song name \"nodotatall\" has no \".\"; the game drops the "
        "line, and every later song moves up one place\n",
        "problem: entry 4 \"level01.pog\": does not start with \"DPOG\"; the game ignores the file and the level "
        "keeps its own textures\n"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;

  r = Run({"check", "--json", "m.hog"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  const nlohmann::json json = nlohmann::json::parse(r.Out);
  std::set<std::string> kinds;
  for (const auto& f : json["findings"]) kinds.insert(f["kind"].get<std::string>());
  for (const char* kind : {"level-signature", "palette-size", "song-name-long", "song-no-dot", "pog-signature"})
    EXPECT_TRUE(kinds.count(kind)) << kind << r.Out;

  // The same files made right pass.
  Write("m.hog", MakeHog({{"level01.rl2", D2Level},
                          {"groupa.256", PaletteFile()},
                          {"descent.sng", "descent.hmp\r\nbriefing.hmp\r\n"},
                          {"level01.pog", PogFile({10})}}));
  r = Run({"check", "--json", "m.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_EQ(nlohmann::json::parse(r.Out)["findings"], nlohmann::json::array());
}

TEST_F(CliCheck, MissionShowsTheModel) {
  Write("FOO.HOG", MakeHog({}));
  Write("foo.msn",
        "name = Foo ; a comment\r\ntype = anarchy\r\nnum_levels = 2\r\nl1.rdl\r\nl2.rdl\r\n"
        "num_secrets = 1\r\ns1.rdl , 2\r\nauthor = Me\r\nunknown = kept\r\n");
  CliResult r = Run({"mission", "FOO.HOG"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // The author's lines as they stand; the keys the file lacks after the ones before them.
  const std::string head =
      "; foo.msn\nname = Foo ; a comment\ntype = anarchy\nnum_levels = 2\nl1.rdl\nl2.rdl\n"
      "num_secrets = 1\ns1.rdl , 2\nauthor = Me\nweb_site = \n";
  EXPECT_EQ(r.Out.substr(0, head.size()), head);
  EXPECT_EQ(r.Out.find('\r'), std::string::npos);
  // A key of another tool keeps its place.
  EXPECT_NE(r.Out.find("\nwant_feedback = yes\nunknown = kept\n"), std::string::npos) << r.Out;

  // Both games' files: --game chooses, Descent 2 unless told.
  Write("FOO.MN2", "zname = Vertigo one\r\ntype = normal\r\nnum_levels = 0\r\n");
  r = Run({"mission", "FOO.HOG"});
  EXPECT_EQ(r.Out.substr(0, 30), "; FOO.MN2\nzname = Vertigo one\n");
  r = Run({"--game", "1", "mission", "FOO.HOG"});
  EXPECT_EQ(r.Out.substr(0, 33), "; foo.msn\nname = Foo ; a comment\n");

  Write("BAR.HOG", MakeHog({}));
  r = Run({"mission", "BAR.HOG"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "zaltro-cli: no mission file lies beside " + (work / "BAR.HOG").string() + "\n");
}

// check reports what extract refuses: a name with a control byte is a problem for both, and
// a name without one neither.
TEST_F(CliCheck, AgreesWithExtractOnControlBytes) {
  const struct {
    std::string name;
    const char* problem;  // nullptr: none
  } cases[] = {
      {"a\x01z.txt", "0x01"},
      {"tab\there", "0x09"},
      {"esc\x1b", "0x1B"},
      {"del\x7f", "0x7F"},
      {"plain.txt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem ? c.problem : "none");
    Write("C.HOG", MakeHog({{c.name, "data"}}));
    const CliResult checked = Run({"check", "C.HOG"});
    const bool reported = checked.Out.find(std::string("name holds a control byte (") +
                                           (c.problem ? c.problem : "") + "); extract does not write it") !=
                          std::string::npos;
    EXPECT_EQ(reported, c.problem != nullptr) << checked.Out;
    EXPECT_EQ(checked.Exit, c.problem ? 1 : 0) << checked.Out;
    std::filesystem::remove_all(work / "out");
    std::filesystem::create_directories(work / "out");
    const CliResult extracted = Run({"extract", "C.HOG", "-C", "out"});
    EXPECT_EQ(extracted.Exit, c.problem ? 1 : 0) << extracted.Err;
    EXPECT_EQ(std::filesystem::is_empty(work / "out"), c.problem != nullptr);
  }
}

}  // namespace
}  // namespace zaltro::test
