// The level reader and the readers of the mission's smaller files, on files the tests make
// from the layouts: for each rule a file that breaks it and one that keeps it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/game_files.h"
#include "archive/level_file.h"
#include "game_fixtures.h"

namespace zaltro::test {
namespace {

// Keeps the reader's order and any repeats, so a comparison with a literal list fails on an extra,
// missing or reordered report as well as on a wrong kind.
std::vector<std::string> KindsOf(const std::vector<FileIssue>& issues) {
  std::vector<std::string> kinds;
  for (const FileIssue& i : issues) kinds.push_back(i.Kind);
  return kinds;
}

// Used as the failure message beside the kind checks: one line per issue with its severity, so a
// failing row shows what the reader objected to.
std::string Texts(const std::vector<FileIssue>& issues) {
  std::string all;
  for (const FileIssue& i : issues) all += (i.Problem ? "problem " : "warning ") + i.Kind + ": " + i.Text + "\n";
  return all;
}

TEST(LevelFile, OneCubeOfEachVersionReadsWhole) {
  struct Case {
    const char* what;
    LevelLayout layout;
    const char* name;
    LevelGame game;
    int gameVersion;
    // Palette comes out as "groupa.256" in all the rows, so that field cannot tell a name read
    // from the level from one filled in by the reader. This flag does: false for the version 1
    // rows, true from version 2 on.
    bool paletteNamed;
  } const cases[] = {
      {"Descent 1", {.Version = 1}, "level01.rdl", LevelGame::Descent1, 25, false},
      {"Descent 1 shareware", {.Version = 1, .OldMine = true}, "level01.sdl", LevelGame::Descent1, 25, false},
      {"Descent 2 shareware", {.Version = 5}, "level01.rl2",
       LevelGame::Descent2Shareware, 31, true},
      {"Descent 2, version 2", {.Version = 2}, "level01.rl2", LevelGame::Descent2, 31, true},
      {"Descent 2, version 7", {.Version = 7}, "level01.rl2", LevelGame::Descent2, 31, true},
      {"Descent 2", {.Version = 8}, "level01.rl2", LevelGame::Descent2, 31, true},
      {"Descent 2 with old game data", {.Version = 8, .GameVersion = 28}, "level01.rl2", LevelGame::Descent2, 28, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name is an input as well as the bytes: the shareware row is read as an old mine because
    // of its .sdl ending, and its bytes under another ending would be misread.
    const LevelSummary s = ReadLevel(LevelFile(c.layout), c.name);
    EXPECT_EQ(s.Issues.size(), 0u) << Texts(s.Issues);
    EXPECT_EQ(s.Version, c.layout.Version);
    EXPECT_EQ(s.Game, c.game);
    EXPECT_EQ(s.OldMineFormat, c.layout.OldMine);
    EXPECT_EQ(s.GameVersion, c.gameVersion);
    EXPECT_EQ(s.Palette, "groupa.256");
    EXPECT_EQ(s.PaletteNamed, c.paletteNamed);
    EXPECT_EQ(s.Vertices, 8);
    EXPECT_EQ(s.Segments, 1);
    // Exact order and content matter here: a reader that is a few bytes off inside the segment
    // would give other numbers even if the counts still matched.
    EXPECT_EQ(s.Textures, (std::vector<int>{10, 20, 300}));
    EXPECT_TRUE(s.MineRead);
    EXPECT_TRUE(s.GameDataRead);
    EXPECT_EQ(s.LevelName, "Cube");
    EXPECT_EQ(s.Objects, 1u);
    EXPECT_EQ(s.ObjectsRead, 1u);
    EXPECT_EQ(s.PlayerStarts, 1u);
  }
}

TEST(LevelFile, SummaryCountsObjectsByKind) {
  LevelLayout layout;
  layout.Walls = 3;
  layout.Triggers = 2;
  layout.Matcens = 1;
  layout.Palette = "alien1.256";
  // Each with parts of another length, so that a wrong size misplaces the next record.
  layout.Objects = {
      {.Type = 4, .Control = 0, .Movement = 1, .Render = 1},   // player
      {.Type = 2, .Id = 3, .Control = 1, .Movement = 1, .Render = 1},  // robot 3
      {.Type = 2, .Id = 3, .Control = 1, .Movement = 1, .Render = 1},
      {.Type = 2, .Id = 7, .Control = 1, .Movement = 3, .Render = 6},
      {.Type = 7, .Id = 5, .Control = 13, .Movement = 0, .Render = 5},  // powerup 5
      {.Type = 3, .Control = 0, .Render = 4},                           // hostage
      {.Type = 9, .Control = 16, .Render = 1},                          // reactor
      {.Type = 14, .Control = 14, .Movement = 1, .Render = 1},          // coop start
      {.Type = 5, .Control = 9, .Movement = 1, .Render = 7},            // weapon
      {.Type = 1, .Control = 2, .Render = 2},                           // fireball
  };
  // The same ten objects are written and read under three game-data versions. The totals below
  // must not change with the version, so the reader has to follow whatever differs in the layout
  // between them.
  for (const int gameVersion : {25, 27, 31}) {
    SCOPED_TRACE(gameVersion);
    layout.GameVersion = gameVersion;
    const LevelSummary s = ReadLevel(LevelFile(layout), "level01.rl2");
    EXPECT_EQ(s.Issues.size(), 0u) << Texts(s.Issues);
    EXPECT_EQ(s.Palette, "alien1.256");
    // All ten records count here, including the weapon and the fireball, which none of the
    // per-kind totals checked below covers.
    EXPECT_EQ(s.ObjectsRead, 10u);
    // Robots are keyed by Id: the two with Id 3 fold into one key with count 2, the one with Id 7
    // gets its own. Their differing Movement and Render values play no part in the key.
    EXPECT_EQ(s.RobotsById, (std::map<int, uint32_t>{{3, 2}, {7, 1}}));
    EXPECT_EQ(s.PowerupsById, (std::map<int, uint32_t>{{5, 1}}));
    EXPECT_EQ(s.Hostages, 1u);
    EXPECT_EQ(s.PlayerStarts, 1u);
    // The coop start (Type 14) is counted apart from the player start (Type 4), so both totals are
    // 1 rather than one total of 2.
    EXPECT_EQ(s.CoopStarts, 1u);
    EXPECT_EQ(s.Reactors, 1u);
    EXPECT_EQ(s.Walls, 3u);
    EXPECT_EQ(s.Triggers, 2u);
    EXPECT_EQ(s.Matcens, 1u);
  }
}

// Each rule: a level that breaks it, with the kinds of what the reader reports.
TEST(LevelFile, WhatTheGameRefusesOrMisreads) {
  // Starts from the default layout and applies one change, so what a row reports comes from that
  // change. Being generic, it accepts each row's lambda without a std::function.
  const auto with = [](auto change) {
    LevelLayout layout;
    change(layout);
    return layout;
  };
  struct Case {
    const char* what;
    LevelLayout layout;
    // The full list in order, so a break must not set off follow-on reports. The cut mine is the
    // one row with two kinds. The limits are tried at their edge where the cube sets them: its
    // vertices are 0 to 7, so 8 is the first bad index, and its one segment is 0, so child 1 is
    // bad.
    std::vector<std::string> kinds;
    // One severity for the whole row: true for problems, false for warnings. A level without a
    // player start, or with an odd object, is only warned about.
    bool problem;
  } const cases[] = {
      {"signature", with([](LevelLayout& s) { s.Signature = "PLVL"; }), {"level-signature"}, true},
      {"version 9", with([](LevelLayout& s) { s.Version = 9; }), {"level-version"}, true},
      {"game-data signature", with([](LevelLayout& s) { s.GameSignature = 0x0567; }), {"level-game-data-signature"}, true},
      {"game-data version", with([](LevelLayout& s) { s.GameVersion = 21; }), {"level-game-data-version"}, true},
      {"reactor-trigger size", with([](LevelLayout& s) { s.ReactorSize = 40; }), {"level-reactor-trigger-size"}, true},
      {"a vertex past the engine's", with([](LevelLayout& s) { s.VertexIndex = 36000; }), {"level-vertex-index"}, true},
      {"a vertex past the level's", with([](LevelLayout& s) { s.VertexIndex = 8; }), {"level-vertex-index"}, true},
      {"a child past the level's", with([](LevelLayout& s) { s.Child = 1; }), {"level-segment-index"}, true},
      {"cut in the mine", with([](LevelLayout& s) { s.CutAt = 120; }),
       {"level-truncated", "level-game-data-offset"}, true},
      {"too many objects", with([](LevelLayout& s) { s.Objects.assign(351, LevelObject{}); }), {"level-object-count"}, true},
      {"no player start", with([](LevelLayout& s) { s.Objects = {{.Type = 2}}; }), {"level-no-player"}, false},
      {"a render type the game does not know",
       with([](LevelLayout& s) { s.Objects.push_back({.Type = 11, .Render = 9}); }), {"level-object-render"}, false},
      {"an object outside the mine", with([](LevelLayout& s) { s.Objects.push_back({.Type = 11, .Segment = 4}); }),
       {"level-object-segment"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelSummary s = ReadLevel(LevelFile(c.layout), "level01.rl2");
    EXPECT_EQ(KindsOf(s.Issues), c.kinds) << Texts(s.Issues);
    for (const FileIssue& i : s.Issues) EXPECT_EQ(i.Problem, c.problem) << i.Kind;
  }
}

// The .sdl mine is chosen by the name's text after its first "." exactly as "sdl".
TEST(LevelFile, TheSharewareMineByItsExactName) {
  // One set of old-format bytes is read under several names; the name alone decides how they are
  // taken.
  const std::string old = LevelFile({.Version = 1, .OldMine = true});
  EXPECT_EQ(ReadLevel(old, "level01.sdl").Issues.size(), 0u);
  // The comparison is case-sensitive, so the upper-case name selects the ordinary mine layout, and
  // the old bytes read that way raise issues.
  EXPECT_FALSE(ReadLevel(old, "LEVEL01.SDL").OldMineFormat);
  EXPECT_NE(ReadLevel(old, "LEVEL01.SDL").Issues.size(), 0u);
  // The text after the first dot is "sdl.rdl", which is not "sdl". Looking at the last extension,
  // or for "sdl" anywhere in the name, would need care to give this same answer.
  EXPECT_FALSE(ReadLevel(old, "level01.sdl.rdl").OldMineFormat);
  // The reverse mismatch: an ordinary version 1 mine under an .sdl name is read in the old layout
  // and must be reported too.
  EXPECT_NE(ReadLevel(LevelFile({.Version = 1}), "level01.sdl").Issues.size(), 0u);
}

TEST(LevelFile, BadBytesEndEveryRead) {
  std::string junk;
  // A fixed pattern rather than random bytes, so a failure repeats. As 131 is odd, each run of 256
  // steps passes through all byte values, starting 7, 138, 13.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
  // The last input is given its length of 16 because it holds zero bytes; built from the bare
  // literal it would end at the first one, after five bytes.
  for (const std::string& bytes : {std::string(), std::string("LVLP"), junk, std::string(16, '\xff'),
                                   std::string("LVLP\x01\0\0\0\x10\0\0\0\x10\0\0\0", 16)}) {
    const LevelSummary s = ReadLevel(bytes, "x.rdl");
    EXPECT_FALSE(s.Issues.empty());
    // Some parts may still be read from bad bytes; what must not happen is that mine, game data
    // and objects all count as read.
    EXPECT_FALSE(s.MineRead && s.GameDataRead && s.ObjectsRead > 0);
  }
  // A count of 2^31 vertices in an .sdl mine is a count, not an allocation.
  std::string huge = LevelFile({.Version = 1, .OldMine = true});
  // replace changes huge in place and returns it, so the reader sees the patched bytes. Offset 21
  // is where this layout keeps its vertex count, as the next check confirms: the count comes back
  // as written, although the file holds far fewer vertices.
  const LevelSummary s = ReadLevel(huge.replace(21, 4, Le32(0x7fffffff)), "a.sdl");
  EXPECT_EQ(s.Vertices, 0x7fffffff);
  const std::vector<std::string> kinds = KindsOf(s.Issues);
  // Searches instead of comparing the whole list, since a count this wrong may bring other reports
  // with it.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "level-vertex-count"), kinds.end());
}

TEST(GameFiles, PaletteSize) {
  EXPECT_TRUE(CheckPaletteSize(9472).empty());
  // The size must match exactly: one byte less and one byte more are both refused, as is an empty
  // file.
  for (const int64_t size : {9471, 9473, 768, 0}) EXPECT_EQ(KindsOf(CheckPaletteSize(size)), std::vector<std::string>{"palette-size"});
}

TEST(GameFiles, PcxRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> kinds;
  } const cases[] = {
      {"8 bits, 256 colours", PcxFile(4, 2), {}},
      {"the largest", PcxFile(3840, 1), {}},
      {"4 bits", PcxFile(4, 2, 4), {"pcx-depth"}},
      {"three planes", PcxFile(4, 2, 8, 3), {"pcx-depth"}},
      {"too wide", PcxFile(3841, 1), {"pcx-dimensions"}},
      {"too high", PcxFile(1, 2401), {"pcx-dimensions"}},
      {"no palette", PcxFile(4, 2, 8, 1, false), {"pcx-palette"}},
      {"not a PCX", "GIF89a" + std::string(200, '\0'), {"pcx-header"}},
      {"a header cut", PcxFile(4, 2).substr(0, 60), {"pcx-header"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checker gets the last 769 bytes, or the whole file when it is shorter. The test comes
    // before the subtraction because sizes are unsigned: for the 206-byte GIF row, 206 - 769 would
    // wrap to a huge offset and substr would throw.
    const std::string tail = c.bytes.substr(c.bytes.size() > 769 ? c.bytes.size() - 769 : 0);
    // substr stops at the end of a short string, so the cut row passes a 60-byte header, which is
    // how the checker sees that it is incomplete.
    EXPECT_EQ(KindsOf(CheckPcx(c.bytes.substr(0, 128), tail, static_cast<int64_t>(c.bytes.size()))), c.kinds);
  }
  const std::string big = PcxFile(4, 2);
  // The size is passed separately from the bytes, so a tiny picture can stand in for one of
  // 1048577 bytes. The limit is inclusive: 1 << 20 passes below.
  EXPECT_EQ(KindsOf(CheckPcx(big.substr(0, 128), big.substr(big.size() - 769), (1 << 20) + 1)),
            std::vector<std::string>{"pcx-size"});
  EXPECT_TRUE(CheckPcx(big.substr(0, 128), big.substr(big.size() - 769), 1 << 20).empty());
}

TEST(GameFiles, SongListsAsTheGameReadsThem) {
  struct Case {
    const char* what;
    std::string text;
    bool rebirth;
    // Names in file order, each ending at the first blank; a refused line adds none, and reading
    // goes on after it. In the row of 90, "a.hmp" and 75 blanks fill 80 characters, and the rest
    // is read as a line of its own, which yields "b.hmp".
    std::vector<std::string> songs;
    // Lines count from 1. Blank lines and the lone end byte give neither a song nor an issue,
    // while the mixer formats give both: the song is kept and reported.
    std::vector<std::pair<std::string, int>> issues;  // kind, line
  } const cases[] = {
      {"good", "descent.hmp\r\nbriefing.hmp  extra words\r\n\r\ncredits.HMP\r\n", false,
       {"descent.hmp", "briefing.hmp", "credits.HMP"}, {}},
      {"15 characters", "abcdefghijk.hmp\n", false, {"abcdefghijk.hmp"}, {}},
      {"16 characters", "abcdefghijkl.hmp\n", false, {}, {{"song-name-long", 1}}},
      {"no dot", "title\ngame01.hmp\n", false, {"game01.hmp"}, {{"song-no-dot", 1}}},
      {"the v1.5 end byte", "a.hmp\n\x1a\n", false, {"a.hmp"}, {}},
      {"another extension", "song.wav\n", false, {}, {{"song-extension", 1}}},
      {"SDL_mixer's", "a.ogg\nb.MP3\n", true, {"a.ogg", "b.MP3"},
       {{"song-extension-mixer", 1}, {"song-extension-mixer", 2}}},
      {"secret songs in dxx-r.sng", "a.hmp\n!Rebirth.secret s.hmp\n", true, {"a.hmp", "s.hmp"}, {}},
      {"secret songs in descent.sng", "a.hmp\n!Rebirth.secret s.hmp\n", false, {"a.hmp"},
       {{"song-secret-outside-rebirth", 2}}},
      {"a blank first", " a.hmp\n", false, {}, {{"song-no-dot", 1}}},
      {"a line of 90", "a.hmp" + std::string(75, ' ') + "b.hmp" + std::string(5, ' ') + "\n", false,
       {"a.hmp", "b.hmp"}, {{"song-line-long", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SongList list = ReadSongList(c.text, c.rebirth);
    std::vector<std::string> songs;
    for (const SongEntry& s : list.Songs) songs.push_back(s.Name);
    EXPECT_EQ(songs, c.songs);
    std::vector<std::pair<std::string, int>> issues;
    for (const FileIssue& i : list.Issues) issues.emplace_back(i.Kind, i.Line);
    EXPECT_EQ(issues, c.issues) << Texts(list.Issues);
  }
  // at() throws on an empty list, so a song that was not read fails the test instead of indexing
  // past the end.
  EXPECT_TRUE(ReadSongList("!Rebirth.secret s.hmp\n", true).Songs.at(0).Secret);
  EXPECT_TRUE(IsGameSong("GAME07.HMP"));
  EXPECT_TRUE(IsGameSong("endlevel.hmp"));
  // The prefix "game" is not enough: GAME07 counts in any case, but a letter where the number
  // belongs does not.
  EXPECT_FALSE(IsGameSong("gamex.hmp"));
  EXPECT_FALSE(IsGameSong("mysong.hmp"));
}

TEST(GameFiles, PogRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> kinds;
    // Not looked at when a row has no issues, as in the good one. Index 0 is the one warning.
    bool problem;
  } const cases[] = {
      {"good", PogFile({5, 2619}), {}, true},
      {"signature", PogFile({5}, 1, "DPOH"), {"pog-signature"}, true},
      {"version", PogFile({5}, 2), {"pog-version"}, true},
      {"an index past the table", PogFile({5, 2620, 9000}), {"pog-index"}, true},
      {"index 0", PogFile({0, 5}), {"pog-index-zero"}, false},
      {"cut", PogFile({5, 6}).substr(0, 30), {"pog-truncated"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FileIssue> issues = CheckPog(c.bytes);
    EXPECT_EQ(KindsOf(issues), c.kinds) << Texts(issues);
    for (const FileIssue& i : issues) EXPECT_EQ(i.Problem, c.problem);
  }
  // Record is the position in the file's index list, from 0: 2620 stands at 1. Though 9000 is bad
  // as well, the row above expects a single report, so the first bad index is the one named.
  EXPECT_EQ(CheckPog(PogFile({5, 2620, 9000})).at(0).Record, 1);
}

TEST(GameFiles, HxmRules) {
  HxmLimits own;
  // Raises the robot limit for one row. Robot 65 passes under the default limits and 66 does not,
  // yet 66 passes with this one, so the checker must use the limits it is given.
  own.Robots = 85;
  struct Case {
    const char* what;
    std::string bytes;
    HxmLimits limits;
    std::vector<std::string> kinds;
  } const cases[] = {
      {"good", HxmFile({0, 65}), HxmLimits(), {}},
      {"a robot past Descent 2's", HxmFile({0, 9999}), HxmLimits(), {"hxm-robot-index"}},
      {"a negative robot", HxmFile({-1}), HxmLimits(), {"hxm-robot-index"}},
      {"robot 66 without the mission's HAM", HxmFile({66}), HxmLimits(), {"hxm-robot-index"}},
      {"robot 66 with it", HxmFile({66}), own, {}},
      {"signature", HxmFile({0}, 1, "HXM!"), HxmLimits(), {"hxm-signature"}},
      {"version", HxmFile({0}, 0), HxmLimits(), {"hxm-version"}},
      {"cut", HxmFile({0}).substr(0, 100), HxmLimits(), {"hxm-truncated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FileIssue> issues = CheckHxm(c.bytes, c.limits);
    EXPECT_EQ(KindsOf(issues), c.kinds) << Texts(issues);
    for (const FileIssue& i : issues) EXPECT_TRUE(i.Problem);
  }
  // The joints, models and object bitmaps after the robots, each against its own limit.
  const std::string tail = Le32(1) + Le32(1145) + std::string(8, '\0');
  // No robots, one joint record with index 1145, then zero counts for the sections after it. The
  // report therefore concerns the joint and nothing else.
  const std::string joints = std::string("HMX!") + Le32(1) + Le32(0) + tail + Le32(0) + Le32(0) + Le32(0);
  EXPECT_EQ(KindsOf(CheckHxm(joints, {})), std::vector<std::string>{"hxm-joint-index"});
  std::string model(734, '\0');
  // Sets the data length inside the model record to 3, matching the "abc" that follows it. With
  // another value the reader would look for the next fields in the wrong place.
  model.replace(4, 4, Le32(3));
  const std::string models = std::string("HMX!") + Le32(1) + Le32(0) + Le32(0) + Le32(1) + Le32(165) + model +
                             "abc" + Le32(-1) + Le32(-1) + Le32(1) + Le32(600) + Le16(1) + Le32(0);
  // Model 165 is accepted, so the one report is for object bitmap 600. Reaching it also shows that
  // the model record and its three data bytes were stepped over correctly.
  const std::vector<FileIssue> issues = CheckHxm(models, {});
  EXPECT_EQ(KindsOf(issues), std::vector<std::string>{"hxm-objbitmap-index"}) << Texts(issues);
}

TEST(GameFiles, BriefingCommands) {
  const std::string text =
      "$S1\n$ZBRIEF01.PCX\nHello\n;$Zhidden.pcx\n$B guy\n$Ra\n$Nexit#0\n$Zlong_picture_name.pcx\n$Znodot\n"
      "price: $$5\n";
  // The same text is read twice, first by the Descent 2 rules. The line starting with ";" and the
  // doubled "$$" must yield nothing.
  const BriefingCommands d2 = ReadBriefingCommands(text, true);
  // An assertion, not an expectation, because the checks below index into the list.
  ASSERT_EQ(d2.References.size(), 3u);
  EXPECT_EQ(d2.References[0].Target, BriefingTarget::Picture);
  EXPECT_EQ(d2.References[0].Name, "BRIEF01.PCX");
  // The high-resolution name puts "b.pcx" in place of the extension, so the stem keeps its case
  // and the ending becomes lower case.
  EXPECT_EQ(d2.References[0].HiresName, "BRIEF01b.pcx");
  EXPECT_EQ(d2.References[0].Line, 2);
  EXPECT_EQ(d2.References[1].Target, BriefingTarget::Bitmap);
  // The command's argument has its leading blank dropped and ".bbm" added.
  EXPECT_EQ(d2.References[1].Name, "guy.bbm");
  EXPECT_EQ(d2.References[1].Line, 5);
  EXPECT_EQ(d2.References[2].Target, BriefingTarget::RobotMovie);
  // Built from the letter after $R: "rb", then "a", then ".mve".
  EXPECT_EQ(d2.References[2].Name, "rba.mve");
  std::vector<std::pair<std::string, int>> issues;
  for (const FileIssue& i : d2.Issues) issues.emplace_back(i.Kind, i.Line);
  // Both refused picture names, the overlong one and the one without a dot, appear here and not
  // among the three references.
  EXPECT_EQ(issues, (std::vector<std::pair<std::string, int>>{{"briefing-picture-name", 8},
                                                              {"briefing-picture-name", 9}}));
  // Descent 1 shows its own screens and turns robot models: only $B names a file.
  const BriefingCommands d1 = ReadBriefingCommands(text, false);
  ASSERT_EQ(d1.References.size(), 1u);
  EXPECT_EQ(d1.References[0].Name, "guy.bbm");
  EXPECT_TRUE(d1.Issues.empty());
}

}  // namespace
}  // namespace zaltro::test
