// The core rules behind zaltro-cli's extract and check, called directly.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hog/game_check.h"
#include "hog/hog.h"
#include "hog/safe_names.h"
#include "temp_home.h"

namespace zaltro {
// Findings print as zaltro-cli shows them, so that a failed comparison reads.
void PrintTo(const Finding& finding, std::ostream* out) {
  *out << FindingLine(finding) << (finding.Refusal ? " [refusal]" : "");
}
}  // namespace zaltro

namespace zaltro::testing {
namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(PrintableName(std::string("a\n\x01\x7f\xe9", 5)), "a\\x0a\\x01\\x7f\xe9");
}

TEST(SafeNames, PlanExtraction) {
  TempHome home;
  const fs::path dir = home.Dir("out");
  WriteFile(dir / "old.txt", "x");
  const AppState state = TableOf({"new.txt", "old.txt", "NEW.TXT", "../up"});

  // Repeated and impossible indexes are dropped; the order given is kept.
  std::vector<ExtractionStep> steps = PlanExtraction(state, {1, 0, 0, 7, -1, 2, 3}, dir, false);
  ASSERT_EQ(steps.size(), 4u);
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
  EXPECT_EQ(steps[3].Target, "");
  EXPECT_FALSE(steps[2].Exists || steps[3].Exists);

  steps = PlanExtraction(state, {1}, dir, true);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Refusal, "");
}

TEST(GameCheck, TextFileNamesAsTheGameLooksThemUp) {
  struct Case {
    std::string value, tex, txb;
  } const cases[] = {
      {"brief", "brief.tex", "brief.txb"},
      {"mybrief.txb", "mybrief.tex", "mybrief.txb"},
      {"verylongname", "verylong.tex", "verylong.txb"},
      {"a.b.c", "a.tex", "a.txb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameTextFileNames(c.value), (std::vector<std::string>{c.tex, c.txb})) << c.value;
}

TEST(GameCheck, LevelCountsAgainstTheGamesLimits) {
  struct Case {
    int version, levels, secrets;
    std::vector<Finding> expected;
  } const cases[] = {
      {2, 30, 6, {}},
      {1, 30, 5, {}},
      {1, 1, 6, {{FindingLevel::Warning, "M", "6 secret levels; the original Descent 1 takes at most 5"}}},
      {2, 1, 7, {{FindingLevel::Warning, "M", "7 secret levels; the original Descent 2 takes at most 6"}}},
      {2, 127, 0, {{FindingLevel::Warning, "M line 3", "127 levels; the original games take at most 30"}}},
      {2, 128, 0, {{FindingLevel::Problem, "M line 3", "128 levels; the game takes at most 127"}}},
      {2, 1, 128, {{FindingLevel::Problem, "M", "128 secret levels; the game takes at most 127"}}},
  };
  for (const Case& c : cases) {
    AppState state = TableOf({"l.rdl"});
    state.Mission.Version = static_cast<int16_t>(c.version);
    state.Mission.NumLevels = static_cast<int16_t>(c.levels);
    state.Mission.NumSecrets = static_cast<int16_t>(c.secrets);
    state.MissionLevels.assign(static_cast<size_t>(c.levels), "l.rdl");
    state.MissionSecrets.assign(static_cast<size_t>(c.secrets), SecretLevelRecord{"l.rdl", 1});
    // One level line in the text: the game reads a level, so only the model's counts speak.
    EXPECT_EQ(CheckMission(state, "M", "name = x\r\ntype = normal\r\nnum_levels = 1\r\nl.rdl\r\n"),
              c.expected)
        << c.version << " " << c.levels << " " << c.secrets;
  }
}

TEST(GameCheck, MissionLinesFollowTheReader) {
  // The counted lines are taken whatever they hold, so the comment after "num_levels" is a
  // level; a later count replaces the block; bare LF and CR end lines too.
  AppState state = TableOf({"a.rdl"});
  state.Mission.Version = 2;
  state.Mission.NumLevels = 2;
  state.MissionLevels = {"a.rdl", ";"};
  const std::string text =
      "zname = x\ntype = normal\rnum_levels = 1\r\nold.rdl\r\nnum_levels = 2\r\na.rdl\r\n; gone\r\n";
  EXPECT_EQ(CheckMission(state, "M.MN2", text),
            (std::vector<Finding>{
                {FindingLevel::Problem, "M.MN2 line 7", "level 2 \";\" is not in the archive"}}));

  // Nothing where the key lines should be.
  EXPECT_EQ(CheckMission(TableOf({}), "E.MSN", "").size(), 2u);
}

TEST(GameCheck, NamesAsTheGameSeesThem) {
  // Two 13-character names with the same first 12 are one name to the game.
  const AppState state = TableOf({"ABCDEFGHIJKL1", "ABCDEFGHIJKL2", "ok"});
  const std::vector<Finding> findings = CheckEntryNames(state);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[1].Where, "entry 1 \"ABCDEFGHIJKL1\"");
  EXPECT_EQ(findings[1].Text, "entry 2 has the same name \"ABCDEFGHIJKL\"; the game sees only entry 2");
  EXPECT_TRUE(ArchiveHolds(state, "abcdefghijkl"));
  EXPECT_FALSE(ArchiveHolds(state, "ABCDEFGHIJKL1"));
  EXPECT_FALSE(HasProblem({{FindingLevel::Warning, "w", "t"}}));
  EXPECT_TRUE(HasProblem(findings));
}

}  // namespace
}  // namespace zaltro::testing
