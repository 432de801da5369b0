#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/safe_names.h"
#include "hog_fixture.h"
#include "platform/paths.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class EntryCommands : public HogTest {
 protected:
  void LoadSample() {
    Load(Put("S.HOG", MakeHog({{"README.TXT", "read me"}, {"LEVEL1.RDL", "level one"},
                               {"EMPTY.TXB", ""}})));
    ui.TableChanges = 0;
  }
  void AnswerFile(const std::string& name) { ui.FileWindowAnswers.push_back({dir.string(), name}); }
};

TEST_F(EntryCommands, CommandsNeedASelection) {
  LoadSample();
  const struct {
    bool (*command)(AppState&, Ui&);
    const char* verb;
  } cases[] = {{ExtractFile, "extract"}, {DeleteFile, "delete"}, {RenameFile, "rename"}};
  for (int selected : {-1, 3}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.verb) + " with row " + std::to_string(selected));
      ui.Messages.clear();
      ui.Selected = selected;
      EXPECT_FALSE(c.command(state, ui));
      ExpectOnlyMessage({std::string("You need to select a file in the Hog before you can ") +
                             c.verb + " it",
                         mb::Ok, ProgramTitle});
    }
  }
  EXPECT_EQ(state.Entries.size(), 3u);
  EXPECT_FALSE(state.HogChanged);
  EXPECT_EQ(ui.TableChanges, 0);
}

TEST_F(EntryCommands, AddReplacesTheEntryOfThatNameInAnyCase) {
  LoadSample();
  Put("readme.txt", "a newer readme");
  AnswerFile("readme.txt");
  ASSERT_TRUE(AddFile(state, ui));
  ASSERT_EQ(ui.FileWindows.size(), 1u);
  EXPECT_EQ(ui.FileWindows[0].Caption, "Open");
  EXPECT_EQ(ui.FileWindows[0].Patterns, std::vector<std::string>{"*.*"});
  ASSERT_EQ(state.Entries.size(), 3u);
  EXPECT_EQ(Listed(0), "README.TXT");
  EXPECT_EQ(state.Entries[0].Size, 14);
  EXPECT_EQ(state.Entries[0].Source, Path("readme.txt"));
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(ui.TableChanges, 1);

  Put("NEW.TXB", "n");
  AnswerFile("NEW.TXB");
  ASSERT_TRUE(AddFile(state, ui));
  EXPECT_EQ(Listed(3), "NEW.TXB");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

TEST_F(EntryCommands, AddCancelledOrMissingChangesNothing) {
  LoadSample();
  ui.FileWindowAnswers.push_back({dir.string(), ""});
  EXPECT_FALSE(AddFile(state, ui));
  EXPECT_TRUE(ui.Messages.empty());
  AnswerFile("NOT-THERE.TXT");
  EXPECT_FALSE(AddFile(state, ui));
  ExpectOnlyMessage({"Could not find file " + Path("NOT-THERE.TXT"), mb::IconExclamation, "Error"});
  EXPECT_EQ(state.Entries.size(), 3u);
  EXPECT_FALSE(state.HogChanged);
}

TEST_F(EntryCommands, ExtractWritesExactlyTheEntry) {
  const std::string bytes = MakeHog({{"A.TXT", "alpha"}, {"ZERO.DAT", ""}}) +
                            RawHeader("CUT.RDL", 12) + "partial";
  Load(Put("X.HOG", bytes));
  Put("OLD.TXT", "an old, longer file of that name");
  const struct {
    int row;
    std::string typed;
    std::string expected;
    bool exists;
  } cases[] = {{0, "OLD.TXT", "alpha", true},
               {1, "ZERO.DAT", "", false},
               // The archive holds 7 of its 12 bytes: those are written, and it is said.
               {2, "CUT.RDL", "partial", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.Messages.clear();
    ui.Selected = c.row;
    AnswerFile(c.typed);
    if (c.exists) ui.MessageAnswers.push_back(mb::IdYes);
    const bool whole = c.typed != "CUT.RDL";
    ASSERT_EQ(ExtractFile(state, ui), whole) << ui.Transcript();
    EXPECT_EQ(ReadFile(Path(c.typed)), c.expected);
    EXPECT_EQ(ui.FileWindows.back().Caption, "Save file");
    EXPECT_EQ(ui.FileWindows.back().ConfirmCaption, "Save");
    EXPECT_EQ(ui.FileWindows.back().InitialName, Listed(c.row));
    if (c.exists) {
      ExpectOnlyMessage({"File already exists\rOverwrite?", mb::YesNo | mb::IconQuestion, "Save Hog"});
    } else if (!whole) {
      ExpectOnlyMessage({"The entry CUT.RDL is cut short in the Hog file: it holds 7 of its 12 bytes"
                         "\rOnly what is there was written",
                         mb::IconExclamation, "Error"});
    } else {
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    }
  }
  EXPECT_FALSE(state.HogChanged);
  EXPECT_EQ(ui.BusyDepth, 0);
}

// The pattern box offers the entry's extension; a typed name is written as typed, neither
// shortened to DOS length nor given that extension.
TEST_F(EntryCommands, ExtractWritesTheTypedNameAsTyped) {
  LoadSample();
  for (const char* typed : {"A-LONG-NAME", "my_final_level.rdl", "VERYLONGNAME.TXT"}) {
    SCOPED_TRACE(typed);
    ui.Selected = 1;
    AnswerFile(typed);
    ASSERT_TRUE(ExtractFile(state, ui)) << ui.Transcript();
    EXPECT_EQ(ui.FileWindows.back().Patterns, (std::vector<std::string>{"*.RDL", "*.*"}));
    EXPECT_EQ(ReadFile(Path(typed)), "level one");
  }
  EXPECT_FALSE(fs::exists(Path("A-LONG-NAME.RDL")));
  EXPECT_FALSE(fs::exists(Path("my_final.RDL")));
  EXPECT_FALSE(fs::exists(Path("VERYLONG.RDL")));
}

TEST_F(EntryCommands, ExtractProposesANameThatStaysInTheFolderShown) {
  struct Case {
    std::string entry;
    std::string proposed;
  } const cases[] = {
      {"LEVEL1.RDL", "LEVEL1.RDL"},
      {"../x.rdl", ".._x.rdl"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b", "a_b"},
      {"..", "_.."},
      {".", "_."},
      {std::string("x\x01y"), "x_y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Load(Put("N.HOG", MakeHog({{c.entry, "data"}})));
    ui.FileWindows.clear();
    ui.Selected = 0;
    AnswerFile("");  // the proposal is all this looks at
    EXPECT_FALSE(ExtractFile(state, ui));
    ASSERT_EQ(ui.FileWindows.size(), 1u);
    EXPECT_EQ(ui.FileWindows[0].InitialName, c.proposed);
  }
}

TEST_F(EntryCommands, ExtractOverwriteNoOrCancelLeavesTheFile) {
  LoadSample();
  Put("KEEP.TXT", "keep");
  ui.Selected = 0;
  AnswerFile("KEEP.TXT");
  ui.MessageAnswers.push_back(mb::IdNo);
  EXPECT_FALSE(ExtractFile(state, ui));
  ui.FileWindowAnswers.push_back({dir.string(), ""});
  EXPECT_FALSE(ExtractFile(state, ui));
  EXPECT_EQ(ReadFile(Path("KEEP.TXT")), "keep");
  EXPECT_EQ(ui.Messages.size(), 1u);
}

TEST_F(EntryCommands, ExtractReadsAnAddedEntryFromItsOwnFile) {
  LoadSample();
  AddOrReplaceEntry(state, ui, "LEVEL1.RDL", Put("NEWLEVEL", "the new level"));
  ui.Selected = 1;
  AnswerFile("OUT.RDL");
  ASSERT_TRUE(ExtractFile(state, ui));
  EXPECT_EQ(ReadFile(Path("OUT.RDL")), "the new level");
}

TEST_F(EntryCommands, ExtractRefusesAChangedArchiveAndTheFilesItReads) {
  LoadSample();
  const std::string hog = state.HogPath;
  const std::string outside = Put("NEWLEVEL", "new");
  AddOrReplaceEntry(state, ui, "LEVEL1.RDL", outside);
  ui.Messages.clear();
  // Over the archive itself, or over a file an entry reads from: refused.
  for (const std::string& target : {hog, outside}) {
    ui.Messages.clear();
    EXPECT_FALSE(ExtractEntryTo(state, ui, 0, target));
    ExpectOnlyMessage({"The file " + target + " holds data of entries in this Hog\r" +
                           "It cannot be replaced by an extracted file",
                       mb::IconExclamation, "Error"});
  }
  EXPECT_EQ(ReadFile(outside), "new");

  // The archive rewritten behind the program's back: its offsets no longer hold.
  WriteFile(hog, MakeHog({{"OTHER", "xxxxxxxxxxxxxxxxxxxx"}}));
  ui.Messages.clear();
  EXPECT_FALSE(ExtractEntryTo(state, ui, 0, Path("OUT.TXT")));
  ExpectOnlyMessage({HogChangedText(hog), mb::IconExclamation, "Error"});
  EXPECT_FALSE(fs::exists(Path("OUT.TXT")));
  // An entry from an outside file does not depend on the archive.
  EXPECT_TRUE(ExtractEntryTo(state, ui, 1, Path("OUT.RDL")));
  EXPECT_EQ(ReadFile(Path("OUT.RDL")), "new");
}

TEST_F(EntryCommands, ExtractOfAVanishedSourceReportsItAndLeavesNoFile) {
  LoadSample();
  fs::remove(state.HogPath);
  ui.Messages.clear();
  EXPECT_FALSE(ExtractEntryTo(state, ui, 0, Path("OUT.TXT")));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Title, "Problem");
  EXPECT_NE(ui.Messages[0].Text.find(" In OpenHog sub"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("OUT.TXT")));
  EXPECT_FALSE(fs::exists(state.HogPath));  // never created
}

TEST_F(EntryCommands, ExtractNeverWritesThroughALink) {
  LoadSample();
  const std::string victim = Put("VICTIM", "must stay");
  fs::create_symlink(victim, dir / "LINK.TXT");
  ASSERT_TRUE(ExtractEntryTo(state, ui, 0, Path("LINK.TXT")));
  EXPECT_EQ(ReadFile(victim), "must stay");
  EXPECT_FALSE(fs::is_symlink(dir / "LINK.TXT"));
  EXPECT_EQ(ReadFile(Path("LINK.TXT")), "read me");
}

TEST_F(EntryCommands, DeleteAsksThenRemoves) {
  LoadSample();
  const int64_t size = ArchiveSize(state);
  ui.Selected = 1;
  ui.MessageAnswers.push_back(mb::IdNo);
  EXPECT_FALSE(DeleteFile(state, ui));
  EXPECT_EQ(state.Entries.size(), 3u);
  EXPECT_FALSE(state.HogChanged);

  ui.MessageAnswers.push_back(mb::IdYes);
  ASSERT_TRUE(DeleteFile(state, ui));
  ASSERT_EQ(ui.Messages.size(), 2u);
  for (const auto& m : ui.Messages)
    EXPECT_EQ(m, (RecordedMessage{"Delete file LEVEL1.RDL?", mb::YesNo, "Delete file"}));
  ASSERT_EQ(state.Entries.size(), 2u);
  EXPECT_EQ(Listed(0), "README.TXT");
  EXPECT_EQ(Listed(1), "EMPTY.TXB");
  EXPECT_EQ(ArchiveSize(state), size - 17 - 9);
  EXPECT_EQ(EntryCountText(state), "2");
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(ui.Selected, -1);
  EXPECT_EQ(ui.TableChanges, 1);
}

TEST_F(EntryCommands, RenameKeepsPlaceDataAndSize) {
  LoadSample();
  const int64_t size = ArchiveSize(state);
  ui.Selected = 0;
  ui.InputAnswers.push_back("TWELVE-CH.TX");
  ASSERT_TRUE(RenameFile(state, ui));
  ASSERT_EQ(ui.InputPrompts.size(), 1u);
  EXPECT_EQ(ui.InputPrompts[0], "Rename file README.TXT");
  EXPECT_EQ(Listed(0), "TWELVE-CH.TX");
  EXPECT_EQ(std::string(state.Entries[0].Name.data(), 13), "TWELVE-CH.TX ");
  EXPECT_EQ(state.Entries[0].Size, 7);
  EXPECT_EQ(state.Entries[0].DataOffset, 20);
  EXPECT_EQ(state.Entries[0].Source, InsideHogMarker);
  EXPECT_EQ(ArchiveSize(state), size);
  EXPECT_TRUE(state.HogChanged);

  // To the name of another entry (in any case): asked first, since the game reads only the
  // first of the two; No leaves the entry as it was, Yes keeps both.
  const std::string before = Listed(2);
  ui.Selected = 2;
  ui.InputAnswers.push_back("level1.rdl");
  ui.MessageAnswers.push_back(mb::IdNo);
  EXPECT_FALSE(RenameFile(state, ui));
  EXPECT_EQ(Listed(2), before);
  ExpectOnlyMessage({"The Hog already holds a file named LEVEL1.RDL\rThe game reads only the first "
                     "of two files of one name\rRename anyway?",
                     mb::YesNo | mb::IconQuestion, "Rename File"});
  ui.Messages.clear();
  ui.InputAnswers.push_back("LEVEL1.RDL");
  ui.MessageAnswers.push_back(mb::IdYes);
  ASSERT_TRUE(RenameFile(state, ui));
  EXPECT_EQ(Listed(1), "LEVEL1.RDL");
  EXPECT_EQ(Listed(2), "LEVEL1.RDL");
  EXPECT_EQ(std::string(state.Entries[2].Name.data(), 13), "LEVEL1.RDL   ");
  EXPECT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
  // Its own name in another case is no second entry: nothing is asked.
  ui.Messages.clear();
  ui.Selected = 0;
  ui.InputAnswers.push_back("twelve-ch.tx");
  ASSERT_TRUE(RenameFile(state, ui));
  EXPECT_EQ(Listed(0), "twelve-ch.tx");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

// A name the game would read as another (cut at 12 characters, cut at a space, a control
// byte) is refused where it is typed: Rename says why and asks again.
TEST_F(EntryCommands, RenameAsksAgainForANameTheGameCannotRead) {
  const struct {
    std::string typed;
    std::string why;
  } cases[] = {
      {"abcdefghijklm1.txt", "it has 18 characters; the game reads at most 12"},
      {"ABCDEFGHIJKLM", "it has 13 characters; the game reads at most 12"},
      {"x y z.txt",
       "it holds a space, and the game reads a name only up to its first space (\"x\")"},
      {std::string("a\tb.txt"), "it holds a control byte (0x09)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui = ScriptedUi{};
    LoadSample();
    ui.Selected = 0;
    ui.InputAnswers = {c.typed, "GOOD.TXT"};
    ASSERT_TRUE(RenameFile(state, ui));
    ExpectOnlyMessage({"The game cannot read the name \"" + PrintableName(c.typed) + "\": " + c.why +
                           "\rGive a name of at most 12 characters without spaces",
                       mb::IconExclamation, "Rename File"});
    EXPECT_EQ(ui.InputPrompts.size(), 2u);
    EXPECT_EQ(Listed(0), "GOOD.TXT");

    // Refused, then cancelled: nothing changed.
    ui = ScriptedUi{};
    LoadSample();
    ui.Selected = 0;
    ui.InputAnswers = {c.typed, ""};
    EXPECT_FALSE(RenameFile(state, ui));
    EXPECT_EQ(Listed(0), "README.TXT");
    EXPECT_FALSE(state.HogChanged);
  }
}

TEST_F(EntryCommands, AddRefusesAFileWhoseNameTheGameCannotRead) {
  for (const std::string name : {"abcdefghijklm1.txt", "x y z.txt"}) {
    SCOPED_TRACE(name);
    ui = ScriptedUi{};
    LoadSample();
    Put(name, "data");
    AnswerFile(name);
    EXPECT_FALSE(AddFile(state, ui));
    ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
    EXPECT_EQ(ui.Messages[0].Text.rfind("The game cannot read the name \"" + name + "\": ", 0), 0u)
        << ui.Messages[0].Text;
    EXPECT_NE(ui.Messages[0].Text.find("\rThe file " + Path(name) + " is not added"),
              std::string::npos);
    EXPECT_EQ(ui.Messages[0].Title, "Add File");
    EXPECT_EQ(state.Entries.size(), 3u);
    EXPECT_FALSE(state.HogChanged);
    EXPECT_EQ(ui.TableChanges, 0);
  }
}

TEST_F(EntryCommands, RenameCancelledChangesNothing) {
  LoadSample();
  ui.Selected = 0;
  ui.InputAnswers.push_back("");
  EXPECT_FALSE(RenameFile(state, ui));
  EXPECT_EQ(Listed(0), "README.TXT");
  EXPECT_FALSE(state.HogChanged);
  EXPECT_EQ(ui.TableChanges, 0);
}

// An entry the mission names (a level, a secret level, the briefing, the ending): rename
// asks whether the mission follows. Yes changes the reference, No leaves it as it was.
TEST_F(EntryCommands, RenameOfAnEntryTheMissionNamesAsksAboutTheMission) {
  const struct {
    const char* entry;
    const char* typed;
    const char* uses;
  } cases[] = {{"LEVEL1.RDL", "FIRST.RDL", "a level"},
               {"level1.rdl", "FIRST.RDL", "a level"},  // letter case as the game ignores it
               {"SECRET.RDL", "HIDDEN.RDL", "a secret level"},
               {"BRIEF.TXB", "INTRO.TXB", "the briefing and the ending"},
               {"README.TXT", "OTHER.TXT", nullptr}};
  for (const auto& c : cases) {
    for (const int answer : {mb::IdYes, mb::IdNo}) {
      SCOPED_TRACE(std::string(c.entry) + (answer == mb::IdYes ? " Yes" : " No"));
      Load(Put("M.HOG", MakeHog({{c.entry, "x"}, {"LEVEL2.RDL", "y"}})));
      state.Mission.Present = true;
      state.Mission.Levels = {"LEVEL1.RDL", "LEVEL2.RDL"};
      state.Mission.Secrets = {{"SECRET.RDL", 1}};
      state.Mission.Briefing = "BRIEF";
      state.Mission.Ending = "brief.txb";
      state.HogChanged = false;
      ui.Messages.clear();
      ui.Selected = 0;
      ui.InputAnswers.push_back(c.typed);
      if (c.uses) ui.MessageAnswers.push_back(answer);
      ASSERT_TRUE(RenameFile(state, ui));
      EXPECT_EQ(Listed(0), c.typed);
      EXPECT_TRUE(state.HogChanged);
      if (!c.uses) {
        EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
        break;
      }
      ExpectOnlyMessage({std::string("The mission names ") + c.entry + " as " + c.uses +
                             "\rRename it in the mission too?",
                         mb::YesNo | mb::IconQuestion, "Rename File"});
      const bool yes = answer == mb::IdYes;
      const std::string level = std::string(c.entry) == "SECRET.RDL" || !yes ||
                                        std::string(c.uses) != "a level"
                                    ? "LEVEL1.RDL"
                                    : c.typed;
      EXPECT_EQ(state.Mission.Levels, (std::vector<std::string>{level, "LEVEL2.RDL"}));
      EXPECT_EQ(state.Mission.Secrets[0].Name,
                yes && std::string(c.uses) == "a secret level" ? c.typed : "SECRET.RDL");
      const bool texts = yes && std::string(c.entry) == "BRIEF.TXB";
      EXPECT_EQ(state.Mission.Briefing, texts ? "INTRO" : "BRIEF");  // the form it had
      EXPECT_EQ(state.Mission.Ending, texts ? "INTRO.TXB" : "brief.txb");
    }
  }
  // A mission that is not written with the archive is not asked about.
  Load(Put("M.HOG", MakeHog({{"LEVEL1.RDL", "x"}})));
  state.Mission.Present = false;
  state.Mission.Levels = {"LEVEL1.RDL"};
  ui.Messages.clear();
  ui.Selected = 0;
  ui.InputAnswers.push_back("FIRST.RDL");
  ASSERT_TRUE(RenameFile(state, ui));
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_EQ(state.Mission.Levels, std::vector<std::string>{"LEVEL1.RDL"});
}

TEST_F(EntryCommands, SortAnswers) {
  const struct {
    const char* answer;
    bool sorts;
    std::vector<std::string> order;
  } cases[] = {{"1", true, {"b.ABC", "a.TXT", "c.TXT"}},
               {"2", true, {"a.TXT", "b.ABC", "c.TXT"}},
               {"0", false, {"c.TXT", "a.TXT", "b.ABC"}},
               {"", false, {"c.TXT", "a.TXT", "b.ABC"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    Load(Put("O.HOG", MakeHog({{"c.TXT", ""}, {"a.TXT", ""}, {"b.ABC", ""}})));
    ui.SortAnswers.push_back(c.answer);
    EXPECT_EQ(SortFiles(state, ui), c.sorts);
    EXPECT_EQ(state.HogChanged, c.sorts);
    std::vector<std::string> got;
    for (const HogEntry& e : state.Entries) got.push_back(e.Listed);
    EXPECT_EQ(got, c.order);
  }
  EXPECT_EQ(ui.BusyDepth, 0);
}

TEST_F(EntryCommands, SortingAnEmptyArchiveStillCountsAsAChange) {
  ui.SortAnswers.push_back("2");
  EXPECT_TRUE(SortFiles(state, ui));
  EXPECT_TRUE(state.HogChanged);
}

TEST(SortKeys, BytesCompareUnsignedAndPaddingCounts) {
  AppState state;
  auto add = [&](const std::string& nameBytes, const std::string& listed) {
    HogEntry e;
    std::memcpy(e.Name.data(), nameBytes.data(), std::min<size_t>(nameBytes.size(), 13));
    e.Listed = listed;
    state.Entries.push_back(e);
  };
  add("\xE9t\xE9.TXT", "high byte");
  add("a.txt", "lower case");
  add("A.TXT", "nul padded");
  add("A.TXT        ", "space padded");
  add("B.TXT", "B");
  SortByName(state);
  std::vector<std::string> got;
  for (const HogEntry& e : state.Entries) got.push_back(e.Listed);
  EXPECT_EQ(got, (std::vector<std::string>{"nul padded", "space padded", "B", "lower case",
                                           "high byte"}));
}

// The sort every archive of the game's era was ordered with: straight insertion,
// ascending, stopping on equal keys. The program must order exactly like it.
template <typename Key>
void InsertionSort(std::vector<HogEntry>& v, Key key) {
  for (int i = 1; i < static_cast<int>(v.size()); ++i) {
    HogEntry aside = v[static_cast<size_t>(i)];
    int j = i - 1;
    for (; j >= 0; --j) {
      if (!(key(aside) < key(v[static_cast<size_t>(j)]))) break;
      v[static_cast<size_t>(j + 1)] = v[static_cast<size_t>(j)];
    }
    v[static_cast<size_t>(j + 1)] = aside;
  }
}

std::string NameKey(const HogEntry& e) { return std::string(e.Name.data(), 13); }
std::string TypeKey(const HogEntry& e) { return GetExtension(NameKey(e)); }

TEST(SortKeys, StableSortOrdersLikeTheInsertionSort) {
  std::mt19937 random(20261223);
  const char* stems[] = {"LEVEL", "level", "A", "BRIEF", "Z", "\xE9"};
  const char* exts[] = {".RDL", ".TXB", ".txb", ".PCX", "", ".HAM", "."};
  AppState state;
  for (int i = 0; i < 600; ++i) {
    // Few distinct names, so that many keys repeat; Listed tells the records apart.
    std::string name = std::string(stems[random() % 6]) + std::to_string(random() % 3) +
                       exts[random() % 7];
    HogEntry e;
    e.Name = random() % 2 ? NameFromText(name) : EntryName{};
    if (e.Name[0] == '\0') std::memcpy(e.Name.data(), name.data(), std::min<size_t>(name.size(), 13));
    e.Size = static_cast<int32_t>(i);
    e.Listed = std::to_string(i);
    state.Entries.push_back(e);
  }

  std::vector<HogEntry> byName = state.Entries;
  InsertionSort(byName, NameKey);
  std::vector<HogEntry> byType = byName;
  InsertionSort(byType, TypeKey);

  auto order = [](const std::vector<HogEntry>& v) {
    std::vector<std::string> ids;
    for (const HogEntry& e : v) ids.push_back(e.Listed);
    return ids;
  };
  AppState named = state;
  SortByName(named);
  EXPECT_EQ(order(named.Entries), order(byName));
  AppState typed = state;
  SortByType(typed);
  EXPECT_EQ(order(typed.Entries), order(byType));
  // The table really was shuffled and has repeated keys, or the comparison proves nothing.
  EXPECT_NE(order(state.Entries), order(byName));
  int repeats = 0;
  for (size_t i = 1; i < byName.size(); ++i) repeats += NameKey(byName[i - 1]) == NameKey(byName[i]);
  EXPECT_GT(repeats, 50);
}

// SortByName and SortByType of state's table give, entry for entry, what a stable sort
// of the name fields (then of their extensions) gives.
void ExpectSortsLikeStableSorts(const AppState& state) {
  for (const bool byType : {false, true}) {
    std::vector<HogEntry> want = state.Entries;
    std::stable_sort(want.begin(), want.end(),
                     [](const HogEntry& a, const HogEntry& b) { return NameKey(a) < NameKey(b); });
    if (byType)
      std::stable_sort(want.begin(), want.end(),
                       [](const HogEntry& a, const HogEntry& b) { return TypeKey(a) < TypeKey(b); });
    AppState sorted = state;
    (byType ? SortByType : SortByName)(sorted);
    ASSERT_EQ(sorted.Entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(sorted.Entries[i], want[i]) << (byType ? "by type" : "by name") << ", place " << i;
  }
}

// Many entries, with names of every kind of byte and dots anywhere (an extension of fewer
// than three bytes at the field's end, none at all), sorted as two plain stable sorts of
// the name fields and then of their extensions sort them.
TEST(SortKeys, ManyEntriesOrderLikeTwoStableSortsOfTheFields) {
  std::mt19937 random(31);
  AppState state;
  const char alphabet[] = {'A', 'B', 'a', '.', '\0', ' ', '\x7F', '\x80', '\xE9', '\xFF', 'Z', '.'};
  for (int i = 0; i < 40000; ++i) {
    HogEntry e;
    const size_t length = 1 + random() % 13;
    for (size_t b = 0; b < length; ++b) e.Name[b] = alphabet[random() % (i % 2 ? 12 : 4)];
    // Some names repeat, so that the order of equal keys shows.
    if (i % 5 == 0 && i > 0) e.Name = state.Entries[random() % state.Entries.size()].Name;
    e.Listed = std::to_string(i);
    state.Entries.push_back(e);
  }
  ExpectSortsLikeStableSorts(state);
  // Extensions of one and two bytes (a dot near the end) were among them.
  int shortTypes = 0;
  for (const HogEntry& e : state.Entries) shortTypes += TypeKey(e).size() < 3;
  EXPECT_GT(shortTypes, 100);
}


// A table large enough for the sort to go on a few threads (70,000 entries): names of
// digits and a dozen extensions, a fifth of them repeated, one bucket far larger than the
// others; orders like the two stable sorts.
TEST(SortKeys, ALargeTableSortedOnThreadsOrdersLikeStableSorts) {
  std::mt19937 random(70000);
  const char* exts[] = {".RDL", ".RL2", ".TXB", ".PCX", ".HAM", ".256", ".POF", ".HXM", ".MN2", ".BBM", ".LGT", ".CLR"};
  AppState state;
  for (int i = 0; i < 70000; ++i) {
    HogEntry e;
    std::string name = std::to_string(random() % 100000000) + exts[i % 3 ? random() % 12 : 0];
    if (i % 5 == 0 && i > 0) name = state.Entries[random() % state.Entries.size()].Listed.substr(0, 12);
    e.Name = NameFromText(name);
    e.Size = i;
    e.Listed = name + "#" + std::to_string(i);
    state.Entries.push_back(e);
  }
  ExpectSortsLikeStableSorts(state);
}

// Tables whose keys share most or all of their bytes (one name for all, two names, names
// that differ in their last byte only, a run already in order): the sort passes over the
// bytes they share and still orders like the two stable sorts, and each entry arrives
// whole (name, size, offset, source and listed name moved together).
TEST(SortKeys, KeysThatShareTheirBytesOrderLikeStableSortsAndMoveWhole) {
  const struct {
    const char* what;
    std::function<std::string(int)> name;
  } cases[] = {
      {"one name for all", [](int) { return std::string("SAME.RDL"); }},
      {"two names", [](int i) { return std::string(i % 3 ? "B.TXB" : "A.PCX"); }},
      {"the last byte differs", [](int i) { return "ABCDEFGH.RL" + std::string(1, static_cast<char>('0' + i % 10)); }},
      {"in order already", [](int i) { return "N" + std::to_string(100000 + i) + ".HAM"; }},
      {"a few below the pass size", [](int i) { return std::string(1, static_cast<char>('Z' - i % 20)) + ".X"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int count = std::string(c.what) == "a few below the pass size" ? 30 : 3000;
    AppState state;
    for (int i = 0; i < count; ++i) {
      HogEntry e;
      e.Name = NameFromText(c.name(i));
      e.Size = i;
      e.DataOffset = 1000 + 7 * i;
      e.Source = i % 4 ? std::string(InsideHogMarker) : "/from/" + std::to_string(i);
      e.Listed = c.name(i) + "#" + std::to_string(i);  // longer than a short string holds
      state.Entries.push_back(e);
    }
    ExpectSortsLikeStableSorts(state);
  }
}

// Which row the commands leave selected.
using EntrySelection = HogTest;

// A completed sort fills the list anew, so the selected row would name another entry;
// a cancelled one changes nothing.
TEST_F(EntrySelection, SortLeavesNothingSelectedUnlessCancelled) {
  const struct {
    std::string answer;
    int selectedAfter;
  } cases[] = {{"1", -1}, {"2", -1}, {"0", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    ui = ScriptedUi{};
    Load(Put("S.HOG", MakeHog({{"Z.TXT", "z"}, {"A.RDL", "a"}})));
    ui.Selected = 0;
    ui.SortAnswers.push_back(c.answer);
    SortFiles(state, ui);
    EXPECT_EQ(ui.Selected, c.selectedAfter);
  }
}

// Opening an archive and saving one fill the list anew from a file: no row stays selected,
// as none would name the entry that was picked before. A refused open keeps it.
TEST_F(EntrySelection, AReadTableHasNoSelection) {
  const std::string first = Put("A.HOG", MakeHog({{"A1", "1"}, {"A2", "2"}}));
  const std::string second = Put("B.HOG", MakeHog({{"B1", "1"}, {"B2", "2"}}));
  const struct {
    const char* what;
    std::function<bool()> command;
    int selectedAfter;
  } cases[] = {
      {"open another archive", [&] { return LoadHog(state, ui, second); }, -1},
      {"save", [&] { return SaveHog(state, ui); }, -1},
      {"save as", [&] {
         ui.DialogAnswers.push_back(Path("C.HOG"));
         return SaveHogAs(state, ui);
       }, -1},
      {"open what is not an archive", [&] { return !LoadHog(state, ui, Put("X.HOG", "XYZ")); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    Load(first);
    state.HogChanged = true;
    ui.Selected = 1;
    ASSERT_TRUE(c.command()) << ui.Transcript();
    EXPECT_EQ(ui.Selected, c.selectedAfter);
  }
}

}  // namespace
}  // namespace zaltro::test
