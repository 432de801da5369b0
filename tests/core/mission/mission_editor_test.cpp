// The mission editor's rules that need no session: the level list, the text boxes, the
// secret levels, and the extended keys' mapping between the model and the editor.
#include "mission/mission_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mission/extended_keys.h"

namespace zaltro {
namespace {

using Strings = std::vector<std::string>;

TEST(MissionEditorLevels, HigherLowerRemove) {
  enum Op { Higher, Lower, Remove };
  const struct {
    Op op;
    int selected;
    Strings after;
    int selectedAfter;
  } cases[] = {
      {Higher, 0, {"a", "b", "c"}, 0},  {Higher, 1, {"b", "a", "c"}, 0},
      {Higher, 2, {"a", "c", "b"}, 1},  {Higher, -1, {"a", "b", "c"}, -1},
      {Lower, 2, {"a", "b", "c"}, 2},   {Lower, 0, {"b", "a", "c"}, 1},
      {Lower, 1, {"a", "c", "b"}, 2},   {Lower, -1, {"a", "b", "c"}, -1},
      {Remove, 1, {"a", "c"}, -1},      {Remove, -1, {"a", "b", "c"}, -1},
      {Remove, 2, {"a", "b"}, -1},      {Remove, 3, {"a", "b", "c"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " on " << c.selected);
    MissionEditorState e;
    e.Levels = {"a", "b", "c"};
    e.Secrets = {"s,2"};
    e.LevelSelected = c.selected;
    if (c.op == Higher) LevelHigher(e);
    if (c.op == Lower) LevelLower(e);
    if (c.op == Remove) RemoveLevel(e);
    EXPECT_EQ(e.Levels, c.after);
    EXPECT_EQ(e.LevelSelected, c.selectedAfter);
    EXPECT_EQ(e.Secrets, (Strings{"s,2"}));  // never renumbered
  }
}

TEST(MissionEditorText, SemicolonsAreDiscarded) {
  EXPECT_EQ(WithoutSemicolons("a;b;;c"), "abc");
  EXPECT_EQ(WithoutSemicolons(";"), "");
  EXPECT_EQ(WithoutSemicolons("plain = text"), "plain = text");
  EXPECT_EQ(WithoutSemicolons(std::string("\xe9;\xff", 3)), "\xe9\xff");
}

TEST(SecretLevels, PuttingBackInsertsAfterItsLevel) {
  const struct {
    const char* item;
    Strings levels;
  } cases[] = {
      {"s.rdl,2", {"a", "b", "s.rdl", "c"}},
      {"s.rdl, 0", {"s.rdl", "a", "b", "c"}},
      {"s.rdl,3", {"a", "b", "c", "s.rdl"}},
      {"s.rdl,-4", {"s.rdl", "a", "b", "c"}},  // below the list: at its start
      {"s.rdl,99", {"a", "b", "c", "s.rdl"}},  // beyond the list: at its end
      {"s.rdl, 1 ", {"a", "s.rdl", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    MissionEditorState e;
    e.Levels = {"a", "b", "c"};
    e.Secrets = {"x.rdl,1", c.item};
    e.SecretSelected = 1;
    e.LevelSelected = 2;  // a row chosen before: after the insertion it is another level
    PutSecretLevelBack(e);
    EXPECT_EQ(e.Levels, c.levels);
    EXPECT_EQ(e.Secrets, (Strings{"x.rdl,1"}));
    // The level put back is the one selected, so a following Remove takes it and no other.
    ASSERT_GE(e.LevelSelected, 0);
    EXPECT_EQ(e.Levels[static_cast<size_t>(e.LevelSelected)], "s.rdl");
    RemoveLevel(e);
    EXPECT_EQ(e.Levels, (Strings{"a", "b", "c"}));
  }
  MissionEditorState e;
  e.Levels = {"a"};
  e.Secrets = {"x.rdl,1"};
  PutSecretLevelBack(e);  // nothing selected
  EXPECT_EQ(e.Levels, (Strings{"a"}));
  EXPECT_EQ(e.Secrets.size(), 1u);
}

TEST(SecretLevels, PositionUsed) {
  MissionEditorState e;
  e.Secrets = {"a,3", "b, 5", "c, 07"};
  const std::pair<int, bool> cases[] = {{3, true}, {5, true}, {7, true}, {0, false}, {4, false}};
  for (const auto& [n, used] : cases) EXPECT_EQ(SecretPositionUsed(e, n), used) << n;
  EXPECT_FALSE(SecretPositionUsed(MissionEditorState{}, 0));
}

TEST(SecretLevels, PositionParsing) {
  const struct {
    const char* text;
    bool ok;
    int number;
  } cases[] = {
      {"5", true, 5},         {" 12 ", true, 12},     {"0", true, 0},
      {"-3", true, -3},       {"32767", true, 32767}, {"-32768", true, -32768},
      {"32768", false, 0},    {"-32769", false, 0},   {"99999999999999999999", false, 0},
      {"", false, 0},         {"   ", false, 0},      {"-", false, 0},
      {"2.5", false, 0},      {"5a", false, 0},       {"a5", false, 0},
      {"1 2", false, 0},      {"3,4", false, 0},      {";", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int n = 1234;
    EXPECT_EQ(ParseSecretPosition(c.text, n), c.ok);
    EXPECT_EQ(n, c.ok ? c.number : 1234);
  }
}

// Every extended key goes from the model into its own editor member and back: a value
// of its own per key shows a line of the table that names another key's member. A flag
// is "yes" in any letter case when read and "yes" or "no" when stored.
TEST(ExtendedKeys, EachKeyMapsToItsOwnEditorMember) {
  MissionDocument mission;
  mission.Present = true;
  mission.Version = 1;
  int n = 0;
  for (const ExtendedKey& k : ExtendedKeys()) {
    const bool on = n++ % 2 == 0;
    mission.Extras.*k.Value =
        k.Kind == ExtendedKeyKind::Flag ? (on ? "YeS" : "maybe") : std::string("value of ") + k.Key;
  }
  const MissionEditorState editor = OpenMissionEditor(mission, {}, "Program v1", "01-01-2000");
  MissionDocument stored = mission;
  StoreMissionEditor(editor, stored);
  n = 0;
  for (const ExtendedKey& k : ExtendedKeys()) {
    SCOPED_TRACE(k.Key);
    const bool on = n++ % 2 == 0;
    if (k.Kind == ExtendedKeyKind::Flag) {
      ASSERT_NE(k.EditorFlag, nullptr);
      EXPECT_EQ(k.EditorText, nullptr);
      EXPECT_EQ(editor.*k.EditorFlag, on);
      EXPECT_EQ(stored.Extras.*k.Value, on ? "yes" : "no");
    } else {
      ASSERT_NE(k.EditorText, nullptr);
      EXPECT_EQ(k.EditorFlag, nullptr);
      EXPECT_EQ(editor.*k.EditorText, std::string("value of ") + k.Key);
      // "Editors used" gets the program's name added; every other text is stored as typed.
      EXPECT_EQ(stored.Extras.*k.Value, std::string("value of ") + k.Key +
                                            (std::string(k.Key) == "editor" ? ", Zaltro" : ""));
    }
    EXPECT_EQ(FindExtendedKey(k.Key), &k);
  }
  EXPECT_EQ(FindExtendedKey("type"), nullptr);
  EXPECT_EQ(FindExtendedKey("AUTHOR"), nullptr);  // the reader lowers the key first
}

// The outcomes the app turns into messages.
TEST(SecretLevels, TooFewLevelsAndTakenPositionsAreOutcomes) {
  const struct {
    int version;
    Strings levels;
    int selected;
    MakeSecretResult result;
  } cases[] = {
      {2, {"a"}, 0, MakeSecretResult::TooFewLevelsDescent2},
      {2, {"a", "b"}, 1, MakeSecretResult::Made},
      {1, {"a", "b"}, 0, MakeSecretResult::TooFewLevelsDescent1},
      {1, {"a", "b", "c"}, 2, MakeSecretResult::Made},
      {1, {"a", "b", "c"}, -1, MakeSecretResult::NoSelection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << ", " << c.levels.size()
                                      << " levels, selected " << c.selected);
    MissionEditorState e;
    e.Version = c.version;
    e.Levels = c.levels;
    e.LevelSelected = c.selected;
    EXPECT_EQ(MakeLevelSecret(e), c.result);
    EXPECT_EQ(e.Secrets.size(), c.result == MakeSecretResult::Made ? 1u : 0u);
  }
  MissionEditorState e;
  e.Secrets = {"a,3"};
  EXPECT_EQ(CheckSecretPosition(e, " 4 "), SecretPositionProblem::None);
  EXPECT_EQ(CheckSecretPosition(e, "3"), SecretPositionProblem::Used);
  EXPECT_EQ(CheckSecretPosition(e, "x"), SecretPositionProblem::NotALevelNumber);
}

}  // namespace
}  // namespace zaltro
