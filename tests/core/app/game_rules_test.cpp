// The core rules behind zaltro-cli's extract and check, called directly.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_check.h"
#include "app/hog_commands.h"
#include "archive/safe_names.h"
#include "game_fixtures.h"
#include "mission/game_reading.h"
#include "platform/paths.h"
#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro {
// Findings print as zaltro-cli shows them, so that a failed comparison reads.
void PrintTo(const Finding& finding, std::ostream* out) {
  *out << FindingLine(finding) << (finding.Refusal ? " [refusal]" : "");
}
}  // namespace zaltro

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// Fills in names and the inside-the-archive mark only. Sizes and data keep their defaults, so the
// table suits rules that look at names, not those that read entry contents.
AppState TableOf(const std::vector<std::string>& names) {
  AppState state;
  for (const std::string& name : names) {
    HogEntry e;
    e.Name = NameFromText(name);
    e.Listed = name;
    e.Source = InsideHogMarker;
    state.Entries.push_back(e);
  }
  return state;
}

// An empty reason means the name can be used for a file. Only "." and ".." are refused among the
// names made of dots, so "..." passes. The bytes 0x1f and 0x7f are the edges of the control range:
// 0x20 and everything from 0x80 up are accepted.
TEST(SafeNames, UnsafeNameReason) {
  struct Case {
    std::string name;
    std::string reason;
  } const cases[] = {
      {"LEVEL01.RDL", ""},
      {"a b", ""},
      {".hidden", ""},
      {"...", ""},
      {"\xe9t\xe9.txt", ""},  // 8-bit names are names like any other
      {"", "its name is empty"},
      {".", "its name is \".\""},
      {"..", "its name is \"..\""},
      {"a/b", "its name holds \"/\""},
      {"a\\b", "its name holds \"\\\""},
      {std::string("a\0b", 3), "its name holds a control byte"},
      {"\x1f", "its name holds a control byte"},
      {"\x7f", "its name holds a control byte"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnsafeNameReason(c.name), c.reason) << PrintableName(c.name);
  // Control bytes are written as \x and two hex digits to keep a message on one line, while the
  // 8-bit byte goes through unchanged.
  EXPECT_EQ(PrintableName(std::string("a\n\x01\x7f\xe9", 5)), "a\\x0a\\x01\\x7f\xe9");
}

TEST(SafeNames, PlanExtraction) {
  TempHome home;
  const fs::path dir = home.Dir("out");
  WriteFile(dir / "old.txt", "x");
  const AppState state = TableOf({"new.txt", "old.txt", "NEW.TXT", "../up"});

  // Repeated and impossible indexes are dropped; the order given is kept.
  std::vector<ExtractionStep> steps = PlanExtraction(state, {1, 0, 0, 7, -1, 2, 3}, dir, false);
  // Seven indexes went in: the second 0 is a repeat, and 7 and -1 lie outside the four entries,
  // which leaves 1, 0, 2 and 3.
  ASSERT_EQ(steps.size(), 4u);
  // Index counts from 0, but the message texts count entries from 1, so index 1 is "Entry 2".
  EXPECT_EQ(steps[0].Index, 1);
  EXPECT_EQ(steps[0].Refusal, "Entry 2 \"old.txt\" is not extracted: " + (dir / "old.txt").string() +
                                  " already exists");
  EXPECT_TRUE(steps[0].Exists);
  EXPECT_EQ(steps[1].Index, 0);
  EXPECT_EQ(steps[1].Refusal, "");
  EXPECT_FALSE(steps[1].Exists);
  EXPECT_EQ(steps[1].Target, (dir / "new.txt").string());
  EXPECT_EQ(steps[2].Refusal,
            "Entry 3 \"NEW.TXT\" is not extracted: its name equals that of entry 1 (letter case "
            "ignored)");
  EXPECT_EQ(steps[3].Refusal, "Entry 4 \"../up\" is not extracted: its name holds \"/\"");
  // With an unsafe name no path is put together at all, so "../up" never yields a target outside
  // the folder.
  EXPECT_EQ(steps[3].Target, "");
  EXPECT_FALSE(steps[2].Exists || steps[3].Exists);

  // The last argument allows overwriting. The same entry that was refused above for an existing
  // file now has no refusal.
  steps = PlanExtraction(state, {1}, dir, true);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Refusal, "");
}

// The plan handed over step by step is the plan made whole; a name met a third time
// refers to the first of it in the order given (not the second), and a name that cannot
// be a file never counts as the first.
TEST(SafeNames, PlanExtractionEachIsThePlanInOrder) {
  TempHome home;
  const fs::path dir = home.Dir("out");
  const AppState state = TableOf({"b.dat", "A.DAT", "x/", "a.dat", "B.DAT", "X/", "a.DAT", "c"});
  // Index 6 comes first, so the other spellings of "a.dat" refer to entry 7 although entry 2
  // stands earlier in the table. In the same way "b.dat" at index 0 refers to entry 5. The closing
  // 6 is a repeat, so nine indexes make eight steps.
  const std::vector<int> order = {6, 2, 1, 4, 5, 3, 0, 7, 6};
  std::vector<ExtractionStep> streamed;
  // The callback only gets a reference to the step, so the test keeps a copy for the comparison
  // after the call.
  PlanExtractionEach(state, order, dir, false, [&](const ExtractionStep& s) { streamed.push_back(s); });
  const std::vector<ExtractionStep> whole = PlanExtraction(state, order, dir, false);
  ASSERT_EQ(streamed.size(), 8u);
  ASSERT_EQ(whole.size(), streamed.size());
  const std::string same = " (letter case ignored)";
  struct Want {
    int index;
    std::string refusal;
  } const wanted[] = {
      {6, ""},
      {2, "Entry 3 \"x/\" is not extracted: its name holds \"/\""},
      {1, "Entry 2 \"A.DAT\" is not extracted: its name equals that of entry 7" + same},
      {4, ""},
      {5, "Entry 6 \"X/\" is not extracted: its name holds \"/\""},
      {3, "Entry 4 \"a.dat\" is not extracted: its name equals that of entry 7" + same},
      {0, "Entry 1 \"b.dat\" is not extracted: its name equals that of entry 5" + same},
      {7, ""},
  };
  for (size_t i = 0; i < streamed.size(); ++i) {
    EXPECT_EQ(streamed[i].Index, wanted[i].index) << i;
    EXPECT_EQ(streamed[i].Refusal, wanted[i].refusal) << i;
    EXPECT_EQ(whole[i].Index, streamed[i].Index) << i;
    EXPECT_EQ(whole[i].Refusal, streamed[i].Refusal) << i;
    EXPECT_EQ(whole[i].Target, streamed[i].Target) << i;
    EXPECT_EQ(whole[i].Absent, streamed[i].Absent) << i;
  }
  // The target keeps the letter case of the entry itself, and Absent is set because the output
  // folder is empty.
  EXPECT_EQ(streamed[0].Target, (dir / "a.DAT").string());
  EXPECT_TRUE(streamed[0].Absent);
}

// The game takes the value's first 8 characters as they stand, a "." among them
// (record_briefing in the engine), and adds ".tex", then ".txb".
TEST(GameCheck, TextFileNamesAsTheGameLooksThemUp) {
  // For "mybrief.txb" the first eight characters are "mybrief.", with the dot included, so adding
  // ".tex" gives two dots in a row. "verylongname" is simply cut to "verylong".
  struct Case {
    std::string value, tex, txb;
  } const cases[] = {
      {"brief", "brief.tex", "brief.txb"},
      {"mybrief.txb", "mybrief..tex", "mybrief..txb"},
      {"verylongname", "verylong.tex", "verylong.txb"},
      {"a.b.c", "a.b.c.tex", "a.b.c.txb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameTextFileNames(c.value), (std::vector<std::string>{c.tex, c.txb})) << c.value;
}

// There are two kinds of limit. Going past what the original games take, such as 31 levels or
// more, is a warning. A count outside 0 to 127 makes the game skip the line: for 128 secret levels
// that is still only a warning, but for 128 levels no level is left, and the mission is refused as
// well.
TEST(GameCheck, LevelCountsAgainstTheGamesLimits) {
  const std::string noLevel =
      "no level can be read; the game refuses the mission (\"Failed to parse mission file\")";
  struct Case {
    int version, levels, secrets;
    std::vector<Finding> expected;
  } const cases[] = {
      {2, 30, 6, {}},
      {1, 30, 5, {}},
      {1, 1, 6, {{FindingLevel::Warning, "M line 5", "6 secret levels; the original Descent 1 takes at most 5"}}},
      {2, 1, 7, {{FindingLevel::Warning, "M line 5", "7 secret levels; the original Descent 2 takes at most 6"}}},
      {2, 127, 0, {{FindingLevel::Warning, "M line 3", "127 levels; the original games take at most 30"}}},
      {2, 128, 0,
       {{FindingLevel::Warning, "M line 3",
         "the number of levels is not one from 0 to 127; the game ignores this line"},
        {FindingLevel::Problem, "M", noLevel, true}}},
      {2, 1, 128,
       {{FindingLevel::Warning, "M line 5",
         "the number of secret levels is not one from 0 to 127; the game ignores this line"}}},
  };
  for (const Case& c : cases) {
    AppState state = TableOf({"l.rdl"});
    state.Mission.Version = static_cast<int16_t>(c.version);
    std::string text = "name = x\r\ntype = normal\r\nnum_levels = " + std::to_string(c.levels) + "\r\n";
    // All the level lines name the one entry in the table, so no finding about a missing level can
    // mix with those about counts.
    for (int i = 0; i < c.levels; ++i) text += "l.rdl\r\n";
    if (c.secrets > 0) text += "num_secrets = " + std::to_string(c.secrets) + "\r\n";
    // The number after the comma is required on a secret level line; without it the line would
    // bring its own warning.
    for (int i = 0; i < c.secrets; ++i) text += "l.rdl,1\r\n";
    EXPECT_EQ(CheckMission(state, "M", text), c.expected)
        << c.version << " " << c.levels << " " << c.secrets;
  }
}

TEST(GameCheck, MissionLinesFollowTheReader) {
  // The counted lines are taken whatever they hold, so the comment after "num_levels" is a
  // level; a later count replaces the block; bare LF and CR end lines too.
  AppState state = TableOf({"a.rdl"});
  state.Mission.Version = 2;
  state.Mission.NumLevels = 2;
  state.Mission.Levels = {"a.rdl", ";"};
  const std::string text =
      "zname = x\ntype = normal\rnum_levels = 1\r\nold.rdl\r\nnum_levels = 2\r\na.rdl\r\n; gone\r\n";
  EXPECT_EQ(CheckMission(state, "M.MN2", text),
            (std::vector<Finding>{
                {FindingLevel::Problem, "M.MN2 line 7", "level 2 \";\" is not in the archive"}}));

  // Nothing where the key lines should be.
  EXPECT_EQ(CheckMission(TableOf({}), "E.MSN", "").size(), 2u);
}

TEST(GameCheck, MissionNamesAreFoundAmongManyEntriesLetterCaseIgnored) {
  // Enough entries that look-ups meet others of their slot; the game sees 12 characters.
  std::vector<std::string> names;
  // The names run from L10000.RDL to L14999.RDL, so "L15000.RDL" below is the first one past the
  // end and the only level that may be reported.
  for (int i = 0; i < 5000; ++i) names.push_back("L" + std::to_string(10000 + i) + ".RDL");
  // Thirteen characters, of which the game sees twelve, so the level "abcdefghijkl" must find it.
  names.push_back("ABCDEFGHIJKL1");
  AppState state = TableOf(names);
  state.Mission.Version = 2;
  state.Mission.NumLevels = 4;
  state.Mission.Levels = {"l10042.rdl", "L14999.RDL", "abcdefghijkl", "L15000.RDL"};
  const std::string text = "name = x\r\ntype = normal\r\nnum_levels = 4\r\nl10042.rdl\r\n"
                           "L14999.RDL\r\nabcdefghijkl\r\nL15000.RDL\r\n";
  EXPECT_EQ(CheckMission(state, "M.MN2", text),
            (std::vector<Finding>{{FindingLevel::Problem, "M.MN2 line 7",
                                   "level 4 \"L15000.RDL\" is not in the archive"}}));
}

// Among many entries, every repeated name and every name that differs from an earlier one
// only in letter case is found, as a plain map of the names finds them.
TEST(GameCheck, RepeatsAndCaseVariantsAmongManyEntriesAreFoundAsAMapFindsThem) {
  std::vector<std::string> names;
  for (int i = 0; i < 30000; ++i) {
    // The numbers come round again after 20011 steps, so 9989 of them occur twice. Every third
    // name is folded, and 20011 leaves 1 when divided by 3, so a pair can differ in case or be
    // identical. Indexes 1 and 20012 both give "N7919.RDL", a repeat; indexes 0 and 20011 give
    // "n0.rdl" and "N0.RDL", a case variant.
    std::string name = "N" + std::to_string((i * 7919) % 20011) + ".RDL";
    if (i % 3 == 0) name = ToLowerAscii(name);  // a variant of a name that may come before
    names.push_back(name);
  }
  const AppState state = TableOf(names);
  std::map<std::string, int> last;
  std::map<std::string, int> first;  // folded
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // Assignment overwrites, so this ends with the last index of a name, while emplace on the next
    // map keeps the first one.
    last[names[i]] = i;
    first.emplace(ToLowerAscii(names[i]), i);
  }
  int repeats = 0, variants = 0;
  std::set<std::string> variantSaid;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // Counts the entries that a later one of the same name hides, so a name held three times would
    // count twice.
    repeats += last[names[i]] != i;
    const std::string& earliest = names[static_cast<size_t>(first[ToLowerAscii(names[i])])];
    // The order of the two tests matters: only a name that differs from the earliest spelling
    // enters the set, and insert reports true just once, so a spelling is counted one time however
    // often it occurs.
    variants += earliest != names[i] && variantSaid.insert(names[i]).second;
  }
  int foundRepeats = 0, foundVariants = 0;
  for (const Finding& f : CheckEntryNames(state)) {
    if (f.Text.find("has the same name") != std::string::npos) {
      ++foundRepeats;
      // Where starts with "entry ", six characters, then the number counted from 1; stoi stops at
      // the first character that is not a digit.
      const int entry = std::stoi(f.Where.substr(6)) - 1;
      // Searching for a blank from position 6 finds the one after the number, so the part cut out
      // is "entry N". It must name the last entry with that name, the one the game sees.
      EXPECT_EQ(f.Text.substr(0, f.Text.find(' ', 6)), "entry " + std::to_string(last[names[static_cast<size_t>(entry)]] + 1))
          << f.Where;
    } else if (f.Text.find("only in letter case") != std::string::npos) {
      ++foundVariants;
    }
  }
  // Without these lower bounds the two comparisons that follow could pass with nothing to find on
  // either side.
  EXPECT_GT(repeats, 3000);
  EXPECT_GT(variants, 5000);
  EXPECT_EQ(foundRepeats, repeats);
  EXPECT_EQ(foundVariants, variants);
}

TEST(GameCheck, NamesAsTheGameSeesThem) {
  // Two 13-character names with the same first 12 are one name to the game.
  const AppState state = TableOf({"ABCDEFGHIJKL1", "ABCDEFGHIJKL2", "ok"});
  const std::vector<Finding> findings = CheckEntryNames(state);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[1].Where, "entry 1 \"ABCDEFGHIJKL1\"");
  EXPECT_EQ(findings[1].Text, "entry 2 has the same name \"ABCDEFGHIJKL\"; the game sees only entry 2");
  // Entry names are cut to 12 characters before the comparison but the wanted name is not. The
  // 12-character form is therefore found, and the 13-character one is missed although an entry is
  // listed that way.
  EXPECT_TRUE(ArchiveHolds(state, "abcdefghijkl"));
  EXPECT_FALSE(ArchiveHolds(state, "ABCDEFGHIJKL1"));
  // Warnings alone do not count as a problem.
  EXPECT_FALSE(HasProblem({{FindingLevel::Warning, "w", "t"}}));
  EXPECT_TRUE(HasProblem(findings));
}

// Every way the game's mission reader refuses or misreads a mission file, each at its line.
TEST(GameCheck, MissionTextsTheGameRefusesOrMisreads) {
  const std::string ok = "type = normal\r\nnum_levels = 1\r\nl.rdl\r\n";
  // The refusal flag separates problems that keep the game from offering or loading the mission
  // from those that only make it misread something, such as a type line that is not seen.
  const auto problem = [](std::string where, std::string text, bool refusal) {
    Finding f{FindingLevel::Problem, std::move(where), std::move(text)};
    f.Refusal = refusal;
    return f;
  };
  const auto warning = [](std::string where, std::string text) {
    return Finding{FindingLevel::Warning, std::move(where), std::move(text)};
  };
  const std::string notOffered = "the mission's name key is not on this line; the game does not offer the mission";
  const std::string noLevel =
      "no level can be read; the game refuses the mission (\"Failed to parse mission file\")";
  const std::string noType = "\"type\" is not on this line; the game reads the mission type only here";
  // The expected findings are compared in order. In the line-length cases "name = " takes 7 bytes:
  // 70 letters with CR LF make 79 and pass, 71 make 80 and fail, and 71 with a bare LF are 79
  // again. A place of "M" without a line is used where no single line is to blame, as when no
  // level count was accepted.
  const struct {
    const char* what;
    int version;
    std::string text;
    std::vector<Finding> expected;
  } cases[] = {
      {"each name key of Descent 2", 2, "name = a\r\n" + ok, {}},
      {"xname", 2, "xname = a\r\n" + ok, {}},
      {"zname", 2, "ZNAME=a\r\n" + ok, {}},
      // The engine's loader reads the file again from line 1 and takes the "!name" line for a
      // directive it does not know: it refuses every such mission.
      {"!name with !ham", 2, "!name = a\r\n" + ok + "!ham = my.ham\r\n",
       {problem("M line 1", "the game reads this \"!name\" line again as a directive it does not know, and refuses the mission", true)}},
      {"empty file", 1, "", {problem("M line 1", notOffered, true), problem("M", noLevel, true)}},
      {"empty name", 2, "name =   \r\n" + ok,
       {problem("M line 1", "the mission name is empty; the game does not offer the mission", true)}},
      {"name of a comment only", 2, "name = ; none\r\n" + ok,
       {problem("M line 1", "the mission name is empty; the game lists the mission without a name", true)}},
      {"zname in a .msn", 1, "zname = a\r\n" + ok,
       {problem("M line 1", "\"zname\" is a key of Descent 2 missions; Descent 1 reads only \"name\" and does not offer the mission", true)}},
      {"!name in a .msn", 1, "!name = a\r\n" + ok,
       {problem("M line 1", "\"!name\" is a key of Descent 2 missions; Descent 1 reads only \"name\" and does not offer the mission", true)}},
      {"a blank before the name key", 2, " name = a\r\n" + ok,
       {problem("M line 1", "a blank stands before the name key; the game reads keys from the first column and does not offer the mission", true)}},
      {"a comment first", 2, "; mine\r\nname = a\r\n" + ok,
       {problem("M line 1", notOffered, true),
        warning("M line 2", "the game reads the mission name only from line 1; the game ignores this line"),
        warning("M line 3", "the game reads the mission type only from line 2; the game ignores this line")}},
      {"line 1 of 79 bytes with CR LF", 2, "name = " + std::string(70, 'n') + "\r\n" + ok, {}},
      {"line 1 of 80 bytes with CR LF", 2, "name = " + std::string(71, 'n') + "\r\n" + ok,
       {problem("M line 1", "the line takes 80 bytes with its line end; the game reads 79, so the rest counts as line 2 and \"type\" is not seen", false)}},
      {"line 1 of 79 bytes with LF", 2, "name = " + std::string(71, 'n') + "\n" + ok, {}},
      {"a blank before type", 2, "name = a\r\n\ttype = anarchy\r\nnum_levels = 1\r\nl.rdl\r\n",
       {problem("M line 2", noType, false),
        warning("M line 2", "a blank stands before \"type\"; the game reads keys from the first column and ignores this line")}},
      {"num_levels = 0", 2, "name = a\r\ntype = normal\r\nnum_levels = 0\r\n",
       {problem("M line 3", noLevel, true)}},
      {"no level line", 2, "name = a\r\ntype = normal\r\n", {problem("M", noLevel, true)}},
      {"a blank before num_levels", 2, "name = a\r\ntype = normal\r\n num_levels = 1\r\nl.rdl\r\n",
       {warning("M line 3", "a blank stands before \"num_levels\"; the game reads keys from the first column and ignores this line"),
        problem("M", noLevel, true)}},
      {"text after the count", 2, "name = a\r\ntype = normal\r\nnum_levels = 1 level\r\nl.rdl\r\n",
       {warning("M line 3", "after the number of levels only blanks or a \";\" comment may follow; the game ignores this line"),
        problem("M", noLevel, true)}},
      {"a comment after the count", 2, "name = a\r\ntype = normal\r\nnum_levels = 1 ; one\r\nl.rdl\r\n", {}},
      {"the first level name too long", 2,
       "name = a\r\ntype = normal\r\nnum_levels = 2\r\nthirteen.rdl1\r\nl.rdl\r\n",
       {problem("M line 4", "the level name is longer than 12 characters; " + noLevel, true)}},
      {"a blank first level line", 2, "name = a\r\ntype = normal\r\nnum_levels = 1\r\n l.rdl\r\n",
       {problem("M line 4", "the level line starts with a blank; " + noLevel, true)}},
      {"an empty first level line", 2, "name = a\r\ntype = normal\r\nnum_levels = 1\r\n\r\nl.rdl\r\n",
       {problem("M line 4", "the level line is empty; " + noLevel, true)}},
      {"a secret line without \",\"", 1, "name = a\r\n" + ok + "num_secrets = 1\r\nlevels1.rdl\r\n",
       {warning("M line 6", "the secret level line has no \",\"; the game reads no secret level from here on")}},
      {"num_secrets before num_levels", 1, "name = a\r\ntype = normal\r\nnum_secrets = 1\r\ns.rdl,1\r\nnum_levels = 1\r\nl.rdl\r\n",
       {warning("M line 4", "no level has been read before this line, so no secret level can be reached from one; the game reads no secret level from here on")}},
      {"an unknown directive", 2, "!name = a\r\n" + ok + "!robots = x\r\n",
       {problem("M line 1", "the game reads this \"!name\" line again as a directive it does not know, and refuses the mission", true)}},
      {"a directive outside !name", 2, "xname = a\r\n" + ok + "!ham = my.ham\r\n",
       {warning("M line 5", "\"!\" directives are read only in a mission whose name key is \"!name\"; the game ignores this line")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This call gets only the text and the game version, no archive, so "l.rdl" needs no entry
    // here.
    EXPECT_EQ(CheckMissionText("M", c.version, c.text), c.expected);
  }
}

// What the editor's Okay warns about: the refusals of the mission as it would be written.
TEST(GameCheck, RefusalsOfTheModel) {
  AppState state = TableOf({});
  state.Mission.Version = 2;
  state.Mission.Name = "";
  EXPECT_EQ(GameRefusals(state),
            (std::vector<std::string>{
                "the mission name is empty; the game does not offer the mission",
                "no level can be read; the game refuses the mission (\"Failed to parse mission file\")"}));
  state.Mission.Name = "Named";
  state.Mission.NumLevels = 1;
  // The table is empty, so this level is missing from the archive, and still no refusal is
  // expected: a missing level is a problem but does not make the game reject the mission.
  state.Mission.Levels = {"l.rl2"};
  EXPECT_EQ(GameRefusals(state), std::vector<std::string>{});
  // A Descent 1 file read with "xname" keeps it when saved, and is refused as before.
  state.Mission.Version = 1;
  // Fine under version 2, where "xname" is one of the accepted keys. Only the change to version 1
  // turns it into a refusal.
  state.Mission.NameKey = "xname";
  EXPECT_EQ(GameRefusals(state),
            std::vector<std::string>{"\"xname\" is a key of Descent 2 missions; Descent 1 reads "
                                     "only \"name\" and does not offer the mission"});
}

}  // namespace
}  // namespace zaltro::test

namespace zaltro::test {
namespace {

// An archive held in memory: entries with their data, read as the check reads entries.
struct FilesArchive {
  AppState state;
  // Runs parallel to state.Entries: the bytes at an index belong to the entry at that index, so
  // the constructor adds to both in the same pass.
  std::vector<std::string> data;
  explicit FilesArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) {
      HogEntry e;
      e.Name = NameFromText(name);
      e.Listed = name;
      e.Source = InsideHogMarker;
      e.Size = static_cast<int32_t>(bytes.size());
      state.Entries.push_back(e);
      data.push_back(bytes);
    }
  }
  // The returned function keeps a pointer to this object, so the archive has to outlive the
  // reader.
  EntryReader Reader() const {
    return [this](int index, int64_t offset, int64_t count) {
      const std::string& d = data[static_cast<size_t>(index)];
      // substr throws when the start lies past the end, so the offset is held to the size. A read
      // beyond the data then returns an empty string, and one that runs over the end returns what
      // is left.
      return d.substr(static_cast<size_t>(std::min<int64_t>(offset, static_cast<int64_t>(d.size()))),
                      static_cast<size_t>(count));
    };
  }
  // Version 0 stands for an archive checked without a mission: the null pointer tells the check
  // so, and the text is of no account. Otherwise the pointer refers to a local, valid only during
  // the call.
  std::vector<Finding> Check(int version, const std::string& missionText) const {
    const GameMission g = ReadAsGame(missionText, version);
    return CheckMissionFiles(state, Reader(), version, version > 0 ? &g : nullptr);
  }
};

std::vector<std::string> FindingKinds(const std::vector<Finding>& findings) {
  std::vector<std::string> kinds;
  for (const Finding& f : findings) kinds.push_back(f.Kind);
  return kinds;
}

std::string MissionText(const std::string& levels, const std::string& more = "") {
  return "name = M\r\ntype = normal\r\n" + more + "num_levels = 1\r\n" + levels + "\r\n";
}

// The mission's files as the game reads them: each rule with an archive that keeps it and
// one that breaks it, so that a rule that never fires and one that fires on good files both
// fail here.
TEST(MissionFiles, EachRuleKeptAndBroken) {
  const std::string level = LevelFile({});
  const std::string brief = TxbEncode("$ZPIC.PCX\n$Bguy\nHello\n");
  // Names three things no file supplies at first: a picture, a bitmap and a robot movie. The last
  // case passes with the same text once goneb.pcx, none.bbm and RBZ.MVE are there, so the "b" form
  // of a picture is enough.
  const std::string missing = TxbEncode("$ZGONE.PCX\n$Bnone\n$Rz\n");
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Files files;
    int version;
    // Several missions name "x.rl2", which their archives do not hold. That brings no finding
    // here, because missing levels are reported by the mission check and not by this one.
    std::string mission;
    // Kinds in the order the findings come, so a case with several fixes their order too. An empty
    // list means the files must pass without any finding.
    std::vector<std::string> kinds;
  } const cases[] = {
      {"a good Descent 2 mission",
       {{"level01.rl2", level}, {"groupa.256", PaletteFile()}, {"descent.sng", "descent.hmp\r\nmine.hmp\r\n"},
        {"mine.hmp", "HMIMIDIP"}, {"level01.pog", PogFile({10})}, {"level01.hxm", HxmFile({3})},
        {"brief.txb", brief}, {"pic.pcx", PcxFile(8, 8)}, {"GUY.BBM", "FORM"}},
       2, MissionText("level01.rl2", "briefing = brief\r\n"), {}},
      {"a good Descent 1 mission", {{"level01.rdl", LevelFile({.Version = 1})}}, 1, MissionText("level01.rdl"), {}},
      {"a level of random bytes", {{"level01.rl2", std::string(3000, '\x5a')}}, 2, MissionText("level01.rl2"),
       {"level-signature"}},
      {"a palette of 9,000 bytes", {{"groupa.256", PaletteFile(9000)}}, 2, MissionText("x.rl2"), {"palette-size"}},
      {"a palette of 9,471 bytes", {{"mine.256", PaletteFile(9471)}}, 0, "", {"palette-size"}},
      {"a palette neither held nor the game's", {{"level01.rl2", LevelFile({.Palette = "mine.256"})}}, 2,
       MissionText("level01.rl2"), {"level-palette"}},
      {"a palette the archive holds", {{"level01.rl2", LevelFile({.Palette = "MINE.256"})}, {"mine.256", PaletteFile()}},
       2, MissionText("level01.rl2"), {}},
      {"a Descent 2 level in a Descent 1 mission", {{"level01.rl2", level}}, 1, MissionText("level01.rl2"),
       {"level-game"}},
      {"a Descent 1 level in a Descent 2 mission", {{"level01.rdl", LevelFile({.Version = 1})}}, 2,
       MissionText("level01.rdl"), {"level-game"}},
      {"a song list with a bad line and a missing song", {{"descent.sng", "title\r\nnothere.hmp\r\n"}}, 2,
       MissionText("x.rl2"), {"song-no-dot", "song-missing"}},
      {"both song lists", {{"descent.sng", "descent.hmp\n"}, {"DXX-R.SNG", "descent.hmp\n"}}, 2, MissionText("x.rl2"),
       {"song-list-unread"}},
      {"a POG with a wrong signature", {{"level01.pog", PogFile({10}, 1, "GOPD")}}, 2, MissionText("level01.rl2"),
       {"pog-signature"}},
      {"a POG of no level", {{"other.pog", PogFile({10})}}, 2, MissionText("level01.rl2"), {"pog-unused"}},
      {"an HXM with a robot past the game's", {{"level01.hxm", HxmFile({0, 9999})}}, 2, MissionText("level01.rl2"),
       {"hxm-robot-index"}},
      {"an HXM's limits with the mission's own HAM", {{"level01.hxm", HxmFile({70})}, {"m.ham", "XHAM"}}, 2,
       MissionText("level01.rl2"), {}},
      {"a bad picture", {{"bad.pcx", PcxFile(8, 8, 4)}}, 0, "", {"pcx-depth"}},
      {"a briefing naming absent files", {{"brief.txb", missing}}, 2, MissionText("x.rl2", "briefing = brief\r\n"),
       {"briefing-picture-missing", "briefing-bitmap-missing", "briefing-robot-movie"}},
      {"a briefing whose hi-res picture is there", {{"brief.txb", missing}, {"goneb.pcx", PcxFile(8, 8)},
        {"none.bbm", "FORM"}, {"RBZ.MVE", "Interplay"}},
       2, MissionText("x.rl2", "briefing = brief\r\n"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FilesArchive archive(c.files);
    const std::vector<Finding> findings = archive.Check(c.version, c.mission);
    // Printed only on failure, because a list of kinds alone would not tell which entry or text
    // was behind it.
    std::string shown;
    for (const Finding& f : findings) shown += FindingLine(f) + "\n";
    EXPECT_EQ(FindingKinds(findings), c.kinds) << shown;
  }
}

TEST(MissionFiles, FindingsNameTheEntryLineAndRecord) {
  const FilesArchive archive({{"a.txt", "x"},
                              {"descent.sng", "a.hmp\r\nb.wav\r\n"},
                              {"a.hmp", "h"},
                              {"level01.pog", PogFile({4, 7000})},
                              {"level01.rl2", LevelFile({.ReactorSize = 41})}});
  const std::vector<Finding> findings = archive.Check(2, MissionText("level01.rl2"));
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].Where, "entry 2 \"descent.sng\" line 2");
  EXPECT_EQ(findings[0].Level, FindingLevel::Problem);
  EXPECT_NE(findings[0].Text.find("drops the line"), std::string::npos) << findings[0].Text;
  // Entries and lines count from 1 but records from 0: record 1 is the second, with index 7000,
  // while the first, with index 4, is accepted.
  EXPECT_EQ(findings[1].Where, "entry 4 \"level01.pog\" record 1");
  EXPECT_EQ(findings[2].Where, "entry 5 \"level01.rl2\"");
  EXPECT_EQ(findings[2].Text,
            "the reactor-trigger record size is 41, not 42; the game stops with \"wrong size for "
            "v1_control_center_triggers\"");
}

// The editor's check: the archive as saved and its mission, in one message; the session's
// own table is not touched.
TEST(EditorCheck, ShowsTheFindingsOfTheArchiveAsSaved) {
  TempHome home;
  const auto dir = home.Dir("check");
  WriteFile(dir / "m.hog", MakeHog({{"a.rl2", LevelFile({})}}));
  WriteFile(dir / "m.mn2", "name = M\r\ntype = normal\r\nnum_levels = 2\r\na.rl2\r\nb.rl2\r\n");
  // Entries stays empty although the saved archive holds one, so a check that used the session's
  // table would also report "a.rl2" as missing.
  AppState state;
  state.HogPath = (dir / "m.hog").string();
  // Brings the closing sentence about changes not saved yet into the message.
  state.HogChanged = true;
  ScriptedUi ui;
  CheckSavedArchive(state, ui);
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
  EXPECT_EQ(ui.Messages[0],
            (RecordedMessage{"1 problem, 0 warnings\rproblem: m.mn2 line 5: level 2 \"b.rl2\" is not in the "
                             "archive\rThis is the archive as saved; the changes not saved yet are not in it",
                             mb::Ok | mb::IconExclamation, "Check"}));
  EXPECT_TRUE(state.Entries.empty());  // the session's table as it was
  EXPECT_TRUE(state.HogChanged);

  // A long list says how many more there are.
  std::vector<Finding> many(25, Finding{FindingLevel::Warning, "w", "t"});
  const std::string text = CheckSummaryText(many);
  // rfind with position 0 can match only at the start, so this tests how the text begins.
  EXPECT_EQ(text.rfind("0 problems, 25 warnings\r", 0), 0u);
  EXPECT_NE(text.find("\r... and 5 more; zaltro-cli check lists them all"), std::string::npos) << text;

  // With no archive path there is nothing on disk to check, but the user must still get one
  // message.
  AppState unsaved;
  ui.Messages.clear();
  CheckSavedArchive(unsaved, ui);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Title, "Check") << ui.Transcript();
}

}  // namespace
}  // namespace zaltro::test
