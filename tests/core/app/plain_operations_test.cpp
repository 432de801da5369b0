// The plain operations: inputs as arguments, an outcome back, no question asked.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/plain_operations.h"
#include "app/hog_commands.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

using Kind = Outcome::Kind;

// Adds a six-entry archive and a name listing to HogTest. The tests below pass indexes into
// state.Entries, so they rest on the order LoadSample gives.
class PlainOperations : public HogTest {
 protected:
  // Indexes run from 0 for level01.rdl to 5 for README, with brief.txb at 3 and [x].txt at 4.
  // Inserting an entry anywhere but at the end shifts the numbers the tests expect.
  void LoadSample() {
    Load(Put("S.HOG", MakeHog({{"level01.rdl", "1"}, {"LEVEL02.RDL", "2"}, {"Level10.rdl", "10"},
                               {"brief.txb", "b"}, {"[x].txt", "x"}, {"README", "r"}})));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const HogEntry& e : state.Entries) names.push_back(e.Listed);
    return names;
  }
};

// The name [x].txt is matched in two ways: literally against itself, and as a bracket set that
// accepts x.txt. In the last two rows, bytes C9 and E9 differ by 0x20, just as ASCII capitals and
// small letters do, so folding by that bit alone would wrongly match them.
TEST(NameMatches, ShellPatternsWithLetterCaseIgnored) {
  struct Case {
    std::string pattern, name;
    bool matches;
  } const cases[] = {
      {"*.RDL", "level01.rdl", true},
      {"*.rdl", "LEVEL02.RDL", true},
      {"*.rdl", "brief.txb", false},
      {"level0?.rdl", "Level01.RDL", true},
      {"level0?.rdl", "level10.rdl", false},
      {"level0?.rdl", "level001.rdl", false},
      {"[ab]*", "Brief.txb", true},
      {"[!ab]*", "brief.txb", false},
      {"*", "", true},
      {"readme", "README", true},
      {"READ", "README", false},  // whole names, never a prefix
      {"[x].txt", "[x].txt", true},  // a name holding pattern characters names itself
      {"[x].txt", "x.txt", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {std::string("\xe9*"), std::string("\xe9t\xe9"), true},  // bytes, not characters
      {std::string("\xc9*"), std::string("\xe9t\xe9"), false},  // only ASCII letters fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST_F(PlainOperations, MatchEntriesKeepsArchiveOrderAndNamesWhatMatchedNothing) {
  LoadSample();
  std::vector<int> indexes;
  // "readme" gives 5, "*.RDL" gives 0, 1 and 2, and "level0*" gives 0 and 1 again. The result
  // follows neither the order of the patterns nor their repeats.
  Outcome o = MatchEntries(state, {"readme", "*.RDL", "level0*"}, indexes);
  EXPECT_EQ(o.Result, Kind::Done);
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 5}));  // each once, in the archive's order

  // The vector still holds four indexes from the call above; expecting just 3 afterwards shows
  // that its contents are replaced, not appended to. Patterns that fail do not stop the others
  // from matching.
  o = MatchEntries(state, {"*.pcx", "brief.*", "nothing"}, indexes);
  EXPECT_EQ(o.Result, Kind::Problems);
  EXPECT_EQ(o.Problems, (std::vector<std::string>{"no entry matches '*.pcx'",
                                                  "no entry matches 'nothing'"}));
  EXPECT_EQ(indexes, (std::vector<int>{3}));
}

TEST_F(PlainOperations, RemoveRenameSortChangeTheTableOnly) {
  LoadSample();
  const std::string before = ReadFile(dir / "S.HOG");
  // Indexes refer to the table as it stood before the call: 0, 2 and 5 go, the second 5 and the
  // out-of-range 99 are ignored, and old entries 1, 3 and 4 remain.
  EXPECT_EQ(RemoveEntries(state, {5, 0, 5, 99, 2}).Result, Kind::Done);
  EXPECT_EQ(Names(), (std::vector<std::string>{"LEVEL02.RDL", "brief.txb", "[x].txt"}));
  EXPECT_TRUE(state.HogChanged);
  // With no valid index at all the call is refused, unlike the mixed list above.
  EXPECT_EQ(RemoveEntries(state, {-1, 7}).Result, Kind::Refused);
  EXPECT_EQ(state.Entries.size(), 3u);

  // The clash with brief.txb is found with letter case ignored, and the rename still takes place.
  // The message counts from 1, so index 1 is called Entry 2.
  Outcome o = RenameEntry(state, 0, "BRIEF.TXB");
  EXPECT_EQ(o.Result, Kind::Problems);
  EXPECT_EQ(o.Problems, (std::vector<std::string>{
                            "Entry 2 has that name already; the archive now holds two entries "
                            "named BRIEF.TXB"}));
  EXPECT_EQ(Names()[0], "BRIEF.TXB");
  o = RenameEntry(state, 1, "");
  EXPECT_EQ(o.Result, Kind::Refused);
  EXPECT_EQ(o.Reason, "the new name is empty");
  EXPECT_EQ(Names()[1], "brief.txb");
  // Three entries are left, so index 3 is one past the end.
  EXPECT_EQ(RenameEntry(state, 3, "x").Result, Kind::Refused);

  // Cleared so that the check after the sort shows the sort itself setting it.
  state.HogChanged = false;
  EXPECT_EQ(SortEntries(state, SortKey::Name).Result, Kind::Done);
  // Order goes by byte value: 'B' is 0x42, '[' is 0x5B and 'b' is 0x62. A sort that ignored case
  // would put the two brief names side by side.
  EXPECT_EQ(Names(), (std::vector<std::string>{"BRIEF.TXB", "[x].txt", "brief.txb"}));
  EXPECT_TRUE(state.HogChanged);
  // Nothing reached the file, and nothing was shown.
  EXPECT_EQ(ReadFile(dir / "S.HOG"), before);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

TEST_F(PlainOperations, AddFilesSaysWhatItCouldNotStore) {
  LoadSample();
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string first = Put("a/new.txt", "first");
  const std::string second = Put("b/NEW.TXT", "second");
  int refused = -1;
  // new.txt and NEW.TXT count as one name, so they end as one entry that keeps the first spelling
  // but takes its data from the second path.
  Outcome o = AddFiles(state, ui, {first, second, Path("gone.txt")}, &refused);
  EXPECT_EQ(o.Result, Kind::Problems);
  // Two problems are reported but just one file is refused: the replaced duplicate counts as a
  // problem, not as a refusal.
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(o.Problems.size(), 2u);
  EXPECT_EQ(o.Problems[0], second + " has the name of " + first +
                               ", given before; its data takes that file's place");
  EXPECT_EQ(o.Problems[1], Path("gone.txt") + " was not added");
  EXPECT_EQ(state.Entries.back().Listed, "new.txt");
  EXPECT_EQ(state.Entries.back().Source, second);
  // The file that could not be read was said by the reader, in its own words.
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
  EXPECT_EQ(ui.Messages[0].Text, "No such file or directory, #2");

  // When nothing could be stored the outcome is a refusal, yet the problems are still listed. The
  // count is 1 again, not 2, so each call sets it afresh.
  o = AddFiles(state, ui, {Path("gone.txt")}, &refused);
  EXPECT_EQ(o.Result, Kind::Refused);
  EXPECT_EQ(o.Reason, "no file was added");
  EXPECT_EQ(o.Problems, (std::vector<std::string>{Path("gone.txt") + " was not added"}));
  EXPECT_EQ(refused, 1);
}

TEST_F(PlainOperations, ASaveThatLeavesAnEntryOutIsDoneWithThatProblem) {
  Load(Put("T.HOG", MakeHog({{"KEEP", "k"}})));
  const std::string added = Put("added.txt", "added");
  ASSERT_EQ(AddFileAs(state, ui, "added.txt", added).Result, Kind::Done);
  // The entry refers to its source by path, so deleting the file between adding and saving leaves
  // the save with nothing to read for it.
  fs::remove(added);
  const Outcome o = SaveArchive(state, ui, false);
  EXPECT_EQ(o.Result, Kind::Problems) << ui.Transcript();
  EXPECT_EQ(o.Problems, (std::vector<std::string>{added + " is not there; added.txt was left out"}));
  EXPECT_EQ(ReadFile(dir / "T.HOG"), MakeHog({{"KEEP", "k"}}));

  // A save that cannot happen is a refusal that says why, given back, not shown: the
  // caller says it once.
  Load(Put("descent.hog", MakeHog({{"A", "1"}})));
  RenameEntry(state, 0, "B");
  // Emptied here so that the check below covers the refused save alone.
  ui.Messages.clear();
  const Outcome refused = SaveArchive(state, ui, false);
  EXPECT_EQ(refused.Result, Kind::Refused);
  EXPECT_EQ(refused.Reason, "This file is one of the main Descent Hog files\rYou cannot save this file, sorry");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();

  // Save As to a name that is taken only when told so.
  Load(Put("U.HOG", MakeHog({{"A", "1"}})));
  // T.HOG is still there from the first part of this test, holding KEEP; the last argument decides
  // whether it may be replaced.
  const Outcome taken = SaveArchiveAs(state, ui, Path("T.HOG"), false);
  EXPECT_EQ(taken.Result, Kind::Refused);
  EXPECT_EQ(ReadFile(dir / "T.HOG"), MakeHog({{"KEEP", "k"}}));
  EXPECT_EQ(SaveArchiveAs(state, ui, Path("T.HOG"), true).Result, Kind::Done) << ui.Transcript();
  EXPECT_EQ(ReadFile(dir / "T.HOG"), MakeHog({{"A", "1"}}));
  EXPECT_EQ(ReadFile(dir / "T.BAK"), MakeHog({{"KEEP", "k"}}));
}

TEST(OutcomeTake, ARefusalTakenInIsAProblem) {
  Outcome all;
  all.Take(Outcome{});
  EXPECT_EQ(all.Result, Kind::Done);
  // The refusal's reason becomes an entry in Problems and the total drops to Problems, not
  // Refused, so one failed item does not refuse the whole batch.
  all.Take(Outcome::Refusal("x was not added"));
  EXPECT_EQ(all.Result, Kind::Problems);
  EXPECT_EQ(all.Problems, (std::vector<std::string>{"x was not added"}));
  Outcome refused = Outcome::Refusal("no");
  // Adding a problem must not soften a refusal into Problems.
  refused.AddProblem("more");
  EXPECT_EQ(refused.Result, Kind::Refused);
}

}  // namespace
}  // namespace zaltro::test
