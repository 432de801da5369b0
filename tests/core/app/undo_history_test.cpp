// Undo and redo of the table with the changed flag, across saves: the archive written after
// undoing holds, byte for byte, the entries of the step undone to.
#include "app/mission_commands.h"
#include "app/undo_history.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "hog_fixture.h"
#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

struct Session {
  TempHome home;
  fs::path dir = home.Dir("work");
  AppState state;
  ScriptedUi ui;
  UndoHistory history;
  std::string hog = (dir / "U.HOG").string();

  Session() {
    WriteFile(hog, MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"}, {"c.rdl", "CCCCCC"}}));
    EXPECT_TRUE(LoadHog(state, ui, hog)) << ui.Transcript();
    history.Reset(state);
  }
  std::string Names() const {
    std::string out;
    for (const HogEntry& e : state.Entries) out += (out.empty() ? "" : " ") + e.Listed;
    return out;
  }
  void Add(const std::string& name, const std::string& data) {
    WriteFile(dir / name, data);
    ASSERT_GE(AddOrReplaceEntry(state, ui, name, (dir / name).string()), 0);
    EXPECT_TRUE(history.Record(state));
  }
  void Rename(int index, const std::string& to) {
    ui.Selected = index;
    ui.InputAnswers.push_back(to);
    ASSERT_TRUE(RenameFile(state, ui));
    EXPECT_TRUE(history.Record(state));
  }
  void Delete(int index) {
    ui.Selected = index;
    ui.MessageAnswers.push_back(mb::IdYes);
    ASSERT_TRUE(DeleteFile(state, ui));
    EXPECT_TRUE(history.Record(state));
  }
  void Save() {
    ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
    history.Saved(state);
  }
};

TEST(Undo, EachChangeComesBackWithTheChangedFlag) {
  Session s;
  EXPECT_FALSE(s.history.CanUndo());
  s.Add("d.rdl", "DDD");
  s.Rename(0, "first.rdl");
  SortByName(s.state);
  EXPECT_TRUE(s.history.Record(s.state));
  s.Delete(1);
  EXPECT_FALSE(s.history.Record(s.state));  // nothing changed since: no step
  EXPECT_EQ(s.Names(), "b.rdl d.rdl first.rdl");

  struct Back {
    const char* names;
    bool changed;
  };
  const Back back[] = {{"b.rdl c.rdl d.rdl first.rdl", true},  // the delete undone
                       {"first.rdl b.rdl c.rdl d.rdl", true},  // the sort
                       {"a.rdl b.rdl c.rdl d.rdl", true},      // the rename
                       {"a.rdl b.rdl c.rdl", false}};          // the add: as read
  for (const Back& b : back) {
    ASSERT_TRUE(s.history.Undo(s.state));
    EXPECT_EQ(s.Names(), b.names);
    EXPECT_EQ(s.state.HogChanged, b.changed) << b.names;
  }
  EXPECT_FALSE(s.history.Undo(s.state));
  ASSERT_TRUE(s.history.Redo(s.state));
  ASSERT_TRUE(s.history.Redo(s.state));
  EXPECT_EQ(s.Names(), "first.rdl b.rdl c.rdl d.rdl");
  EXPECT_TRUE(s.state.HogChanged);
  // A new change drops the steps that were undone.
  s.Delete(0);
  EXPECT_FALSE(s.history.CanRedo());
  EXPECT_EQ(s.Names(), "b.rdl c.rdl d.rdl");
  ASSERT_TRUE(s.history.Undo(s.state));
  EXPECT_EQ(s.Names(), "first.rdl b.rdl c.rdl d.rdl");
}

TEST(Undo, ASaveKeepsTheHistoryAndWhatIsSavedAfterUndoIsTheOlderTable) {
  Session s;
  s.Add("d.rdl", "DDD");
  s.Rename(1, "bee.rdl");
  s.Save();
  EXPECT_FALSE(s.state.HogChanged);
  EXPECT_EQ(ReadFile(s.hog), MakeHog({{"a.rdl", "AAAA"}, {"bee.rdl", "BB"}, {"c.rdl", "CCCCCC"},
                                      {"d.rdl", "DDD"}}));
  // Back past the save: the entries now lie in the new file, at their new places.
  ASSERT_TRUE(s.history.Undo(s.state));
  EXPECT_TRUE(s.state.HogChanged);
  ASSERT_TRUE(s.history.Undo(s.state));
  EXPECT_EQ(s.Names(), "a.rdl b.rdl c.rdl");
  EXPECT_TRUE(s.state.HogChanged);  // the saved point is the newer table now
  s.Save();
  EXPECT_EQ(ReadFile(s.hog), MakeHog({{"a.rdl", "AAAA"}, {"b.rdl", "BB"}, {"c.rdl", "CCCCCC"}}));
  // Forward again: d.rdl comes from the file it was added from, in both steps (the second
  // lay in the archive of the first save, which this save replaced).
  ASSERT_TRUE(s.history.Redo(s.state));
  EXPECT_EQ(s.Names(), "a.rdl b.rdl c.rdl d.rdl");
  EXPECT_TRUE(s.state.HogChanged);
  ASSERT_TRUE(s.history.Redo(s.state));
  EXPECT_EQ(s.Names(), "a.rdl bee.rdl c.rdl d.rdl");
  EXPECT_EQ(s.state.Entries[3].Source, (s.dir / "d.rdl").string());
  s.Save();
  EXPECT_EQ(ReadFile(s.hog), MakeHog({{"a.rdl", "AAAA"}, {"bee.rdl", "BB"}, {"c.rdl", "CCCCCC"},
                                      {"d.rdl", "DDD"}}));
  ASSERT_TRUE(s.history.Undo(s.state));
  ASSERT_TRUE(s.history.Redo(s.state));
  EXPECT_FALSE(s.state.HogChanged);  // back at the last saved point
}

TEST(Undo, AnAddedFileChangedSinceIsRefusedWhenAStepTakesItAgain) {
  Session s;
  s.Add("d.rdl", "DDD");
  s.Save();
  ASSERT_TRUE(s.history.Undo(s.state));
  s.Save();  // d.rdl is no longer in the archive
  WriteFile(s.dir / "d.rdl", "changed meanwhile");
  ASSERT_TRUE(s.history.Redo(s.state));
  const std::string before = ReadFile(s.hog);
  s.ui.Messages.clear();
  EXPECT_FALSE(SaveHog(s.state, s.ui));  // not the data that was added
  EXPECT_EQ(s.ui.Messages.size(), 1u) << s.ui.Transcript();
  EXPECT_EQ(ReadFile(s.hog), before);
}

TEST(Undo, AStepWhoseDataTheSaveDroppedCannotComeBack) {
  Session s;
  s.Rename(0, "x.rdl");
  s.Delete(1);  // b.rdl's data is in the old archive only
  s.Rename(0, "y.rdl");
  s.Save();
  // The steps that still held b.rdl are gone; the one after the delete stays.
  ASSERT_TRUE(s.history.Undo(s.state));
  EXPECT_EQ(s.Names(), "x.rdl c.rdl");
  EXPECT_FALSE(s.history.CanUndo());
  s.Save();
  EXPECT_EQ(ReadFile(s.hog), MakeHog({{"x.rdl", "AAAA"}, {"c.rdl", "CCCCCC"}}));
}

TEST(Undo, TheOldestStepsGoFirstAndTheFlagStaysWhenTheSavedPointWentWithThem) {
  Session s;
  for (int i = 0; i < static_cast<int>(UndoHistory::MaxSteps) + 5; ++i) {
    std::string name = "n";  // appended: GCC 12 misreads the joined form (-Wrestrict)
    name += std::to_string(i);
    name += ".rdl";
    s.Rename(0, name);
  }
  EXPECT_EQ(s.history.Steps(), UndoHistory::MaxSteps + 1);
  int undone = 0;
  while (s.history.Undo(s.state)) ++undone;
  EXPECT_EQ(undone, static_cast<int>(UndoHistory::MaxSteps));
  EXPECT_EQ(s.state.Entries[0].Listed, "n4.rdl");
  EXPECT_TRUE(s.state.HogChanged);
}

// Every step comes back field for field, the one an open leaves as much as the others: a
// table as read (a name with bytes after its NUL, a name of all 13 bytes, an empty entry),
// tables changed from it, and a history begun on a table that holds an added file.
TEST(Undo, EveryStepComesBackFieldForField) {
  TempHome home;
  const fs::path dir = home.Dir("work");
  const std::string hog = (dir / "F.HOG").string();
  WriteFile(hog, std::string("DHF") + RawHeader(std::string("b.rdl\0junk", 10), 2) + "BB" +
                     RawHeader("THIRTEEN1.TXB", 3) + "TTT" + RawHeader("empty.pcx", 0) +
                     RawHeader("a.rdl", 4) + "AAAA");
  WriteFile(dir / "x.rdl", "XX");
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "begun with an added file" : "begun as read");
    AppState state;
    ScriptedUi ui;
    UndoHistory history;
    ASSERT_TRUE(LoadHog(state, ui, hog)) << ui.Transcript();
    ASSERT_EQ(state.Entries.size(), 4u);
    if (added) {
      ASSERT_GE(AddOrReplaceEntry(state, ui, "x.rdl", (dir / "x.rdl").string()), 0);
    }
    history.Reset(state);
    EXPECT_FALSE(history.Record(state));  // nothing changed yet
    std::vector<std::vector<HogEntry>> seen{state.Entries};
    ui.Selected = 1;
    ui.InputAnswers.push_back("renamed.txb");
    ASSERT_TRUE(RenameFile(state, ui));
    ASSERT_TRUE(history.Record(state));
    seen.push_back(state.Entries);
    SortByName(state);
    ASSERT_TRUE(history.Record(state));
    seen.push_back(state.Entries);
    ui.Selected = 0;
    ui.MessageAnswers.push_back(mb::IdYes);
    ASSERT_TRUE(DeleteFile(state, ui));
    ASSERT_TRUE(history.Record(state));
    seen.push_back(state.Entries);
    for (size_t k = seen.size() - 1; k-- > 0;) {
      ASSERT_TRUE(history.Undo(state));
      EXPECT_EQ(state.Entries, seen[k]) << "undone to step " << k;
    }
    EXPECT_EQ(state.HogChanged, added);  // as read: the saved point
    EXPECT_FALSE(history.Record(state));  // back at the first step: still nothing to record
    for (size_t k = 1; k < seen.size(); ++k) {
      ASSERT_TRUE(history.Redo(state));
      EXPECT_EQ(state.Entries, seen[k]) << "redone to step " << k;
    }
  }
}

// An open of many entries makes its first step on another thread while the window lays
// out its list: the steps are the same as made alone, and a failure on this side while
// the step is being made leaves a history that starts anew.
TEST(Undo, ALargeTableMadeBesideOtherWorkComesBackFieldForField) {
  TempHome home;
  const fs::path dir = home.Dir("work");
  const std::string hog = (dir / "L.HOG").string();
  const size_t count = UndoHistory::StepThreadFrom + 3;
  std::string bytes = "DHF" + RawHeader(std::string("first\0after", 11), 2) + "FF";
  for (size_t i = 1; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%06zu.rdl", i);
    const int32_t size = static_cast<int32_t>(i % 5);
    bytes += RawHeader(name, size) + std::string(static_cast<size_t>(size), 'x');
  }
  WriteFile(hog, bytes);
  WriteFile(dir / "x.rdl", "XX");
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "begun with an added file" : "begun as read");
    AppState state;
    ScriptedUi ui;
    ASSERT_TRUE(LoadHog(state, ui, hog)) << ui.Transcript();
    ASSERT_EQ(state.Entries.size(), count);
    if (added) {
      ASSERT_GE(AddOrReplaceEntry(state, ui, "x.rdl", (dir / "x.rdl").string()), 0);
    }
    state.Mission.Present = true;
    state.Mission.Name = "Read beside";
    const std::vector<HogEntry> opened = state.Entries;
    const MissionDocument mission = state.Mission;

    UndoHistory history;
    int ran = 0;
    size_t seen = 0;
    history.Reset(state, [&] {
      ++ran;
      for (const HogEntry& e : state.Entries) seen += e.Listed.size();  // reads, as a layout may
    });
    EXPECT_EQ(ran, 1);
    EXPECT_GT(seen, count);
    EXPECT_FALSE(history.Record(state));  // nothing changed
    ui.Selected = 7;
    ui.InputAnswers.push_back("renamed.rdl");
    ASSERT_TRUE(RenameFile(state, ui));
    ASSERT_TRUE(history.Record(state));
    ui.Selected = 0;
    ui.MessageAnswers.push_back(mb::IdYes);
    ASSERT_TRUE(DeleteFile(state, ui));
    ASSERT_TRUE(history.Record(state));
    ASSERT_TRUE(history.Undo(state));
    ASSERT_TRUE(history.Undo(state));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(state.Entries == opened);  // Name bytes, Size, DataOffset, Source, Listed
    EXPECT_EQ(state.Mission, mission);
    EXPECT_EQ(state.HogChanged, added);

    // What runs meanwhile fails: the step's thread is waited for, the failure goes on to
    // the caller, and the next record starts the history anew at the table as it stands.
    UndoHistory failed;
    EXPECT_THROW(failed.Reset(state, [] { throw std::runtime_error("layout failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(failed.Record(state));
    EXPECT_FALSE(failed.CanUndo());
    ui.Selected = 1;
    ui.MessageAnswers.push_back(mb::IdYes);
    ASSERT_TRUE(DeleteFile(state, ui));
    ASSERT_TRUE(failed.Record(state));
    ASSERT_TRUE(failed.Undo(state));
    EXPECT_TRUE(state.Entries == opened);
  }
}

TEST(Undo, TheMissionComesBackWithTheTable) {
  Session s;
  s.state.Mission.Present = true;
  s.state.Mission.Name = "My mission";
  s.state.Mission.Present = true;
  s.state.HogChanged = true;
  EXPECT_TRUE(s.history.Record(s.state));
  ASSERT_TRUE(s.history.Undo(s.state));
  EXPECT_FALSE(s.state.Mission.Present);
  EXPECT_EQ(MissionIndicatorText(s.state), "No");
  EXPECT_FALSE(s.state.HogChanged);
  ASSERT_TRUE(s.history.Redo(s.state));
  EXPECT_EQ(s.state.Mission.Name, "My mission");
}

}  // namespace
}  // namespace zaltro::test
