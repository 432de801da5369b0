// Movie libraries through the program: the reader on hand-made files, the writer's bytes,
// read back by PhysicsFS's own movie library reader, edits and saves of either format
// (moving large entries past each other, converting one format into the other), and what
// goes with a movie library and what does not (a mission file, stray bytes).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/plain_operations.h"
#include "app/game_check.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "app/main_commands.h"
#include "app/mission_commands.h"
#include "archive/archive_format.h"
#include "archive/mvl.h"
#include "hog_fixture.h"
#include "physfs_entries.h"

namespace zaltro::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string Le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  return out;
}

class Mvl : public HogTest {
 protected:
  // The table as listed: name and size of each entry.
  std::vector<std::pair<std::string, int32_t>> Table() const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const HogEntry& e : state.Entries) out.emplace_back(e.Listed, e.Size);
    return out;
  }
  // Every entry as PhysicsFS reads it from the file at path.
  static std::map<std::string, std::string> AsGameReads(const std::string& path) { return PhysfsEntries(path); }
  static std::map<std::string, std::string> AsMap(const Entries& entries) {
    return {entries.begin(), entries.end()};
  }
};

TEST_F(Mvl, TheReaderTakesWhatTheTableSaysAndNamesTheDamage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::string, int32_t>> listed;
    int damagedAfter;
    const char* damage;
  };
  const std::string movie = MveMovie(10);
  const std::vector<Case> cases = {
      {"the signature alone", "DMVL", {}, 0, "The file is too short for the count of its entries"},
      {"no entries", "DMVL" + Le32(0), {}, -1, ""},
      {"two entries", MakeMvl({{"a.mve", movie}, {"rb9.mve", "xyz"}}), {{"a.mve", 36}, {"rb9.mve", 3}}, -1, ""},
      {"a table longer than the file", "DMVL" + Le32(3) + RawHeader("a.mve", 1), {}, 0,
       "The file is too short for its table of 3 entries"},
      {"a count no file could hold", "DMVL" + Le32(0xFFFFFFFFu), {}, 0,
       "The file is too short for its table of 4294967295 entries"},
      {"data past the end", "DMVL" + Le32(2) + RawHeader("a", 2) + RawHeader("b", 5) + "aabb",
       {{"a", 2}, {"b", 5}}, 1, "The data of the entry after it runs past the end of the file"},
      {"a size of -1", "DMVL" + Le32(2) + RawHeader("a", 1) + RawHeader("b", -1) + "a", {{"a", 1}}, 1,
       "The next entry's record declares a negative size"},
      {"the largest size", "DMVL" + Le32(1) + RawHeader("a", INT32_MAX) + "a", {{"a", INT32_MAX}}, 0,
       "The data of the entry after it runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put("x.mvl", c.bytes);
    std::error_code error;
    const FileHandle file = OpenForReading(path, error);
    ASSERT_EQ(FormatOfFile(file), &MvlArchiveFormat);
    const HeaderScan scan = ScanMvl(file, true);
    EXPECT_FALSE(scan.Error);
    std::vector<std::pair<std::string, int32_t>> listed;
    for (const HogEntry& e : scan.Entries) listed.emplace_back(e.Listed, e.Size);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(scan.DamagedAfter, c.damagedAfter);
    EXPECT_EQ(scan.Damage, c.damage);
    if (c.damagedAfter < 0 && !c.listed.empty()) {
      // The data follows the table, entry after entry.
      EXPECT_EQ(scan.Entries[0].DataOffset, 8 + 17 * static_cast<int64_t>(c.listed.size()));
      EXPECT_EQ(scan.Entries[1].DataOffset, scan.Entries[0].DataOffset + scan.Entries[0].Size);
    }
  }
}

TEST_F(Mvl, TheEditorOpensOneByItsContentAndSaysWhereItIsDamaged) {
  // A movie library under any name is one; a file that is neither is named for its name.
  Load(Put("movies.dat", MakeMvl({{"rb9.mve", MveMovie(4)}, {"RB9.MVE", MveMovie(5)}})));
  EXPECT_EQ(state.Format, &MvlArchiveFormat);
  EXPECT_EQ(Table(), (std::vector<std::pair<std::string, int32_t>>{{"rb9.mve", 30}, {"RB9.MVE", 31}}));
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();

  const std::string damaged = Put("d.mvl", "DMVL" + Le32(1) + RawHeader("a", 9) + "abc");
  ui.Messages.clear();
  Load(damaged);
  ExpectOnlyMessage({"The movie library " + damaged + " is damaged after entry 0\r" +
                         "The data of the entry after it runs past the end of the file",
                     mb::IconExclamation, "Error"});

  ui.Messages.clear();
  EXPECT_FALSE(LoadHog(state, ui, Put("n.mvl", "DMV")));
  ExpectOnlyMessage({"Not a valid Descent 2 movie library", mb::Ok, "Error"});
  ui.Messages.clear();
  EXPECT_FALSE(LoadHog(state, ui, Put("n.hog", "DMV")));
  ExpectOnlyMessage({"Not a valid Descent HOG file", mb::Ok, "Error"});
}

TEST_F(Mvl, ASavedLibraryIsTheLayoutAndPhysicsFsReadsEveryEntry) {
  const Entries files = {{"intro.mve", MveMovie(70000, 'i')}, {"b.mve", MveMovie(3, 'b')}, {"empty.mve", ""}};
  std::vector<std::string> paths;
  for (const auto& [name, data] : files) paths.push_back(Put(name, data));
  ClearHog(state);
  ASSERT_TRUE(AddFiles(state, ui, paths).IsDone()) << ui.Transcript();
  const std::string target = Path("OUT.MVL");
  ASSERT_TRUE(SaveArchiveAs(state, ui, target, false).IsDone()) << ui.Transcript();
  EXPECT_EQ(ReadFile(target), MakeMvl(files));
  EXPECT_EQ(AsGameReads(target), AsMap(files));
  // The table is what reading the file back gives.
  EXPECT_EQ(state.Format, &MvlArchiveFormat);
  EXPECT_EQ(ArchiveSize(state), static_cast<int64_t>(ReadFile(target).size()));
  AppState again;
  ScriptedUi quiet;
  ASSERT_TRUE(LoadHog(again, quiet, target));
  EXPECT_EQ(again.Entries, state.Entries);
  EXPECT_EQ(again.HogDigest, state.HogDigest);
  EXPECT_EQ(CheckHogFile(state), HogFileState::Unchanged);
}

// Large entries, which the writer has the kernel copy in runs as they stand where their
// places in the old and the new file suit it, removed and moved past each other, saved
// over the archive: each format's bytes, and what PhysicsFS reads of them. Each entry with
// its record takes whole pages, so that every entry could join a run.
TEST_F(Mvl, LargeEntriesRemovedAndMovedBetweenOthersKeepTheirBytes) {
  for (const ArchiveFormat* format : ArchiveFormats()) {
    const bool mvl = format == &MvlArchiveFormat;
    const std::size_t large = 48 * 4096 - (mvl ? 0 : HogHeaderSize);
    const Entries before = {{"a", Pattern(large, 1)}, {"b", Pattern(large, 2)}, {"c", Pattern(large, 3)},
                            {"d", Pattern(large, 4)}, {"e", Pattern(large, 5)}};
    struct Edit {
      const char* what;
      std::vector<int> removed;
      std::vector<int> order;  // of what is left
    };
    // b removed, then d to the front and e between a and c; or all kept, e and a swapped.
    for (const Edit& edit : {Edit{"removed and moved", {1}, {2, 0, 3, 1}}, Edit{"moved", {}, {4, 1, 2, 3, 0}}}) {
      SCOPED_TRACE(std::string(format->Key) + ": " + edit.what);
      const std::string path = Put(mvl ? "big.mvl" : "big.hog", mvl ? MakeMvl(before) : MakeHog(before));
      Load(path);
      if (!edit.removed.empty()) {
        ASSERT_TRUE(RemoveEntries(state, edit.removed).IsDone());
      }
      Entries left = before;
      for (auto r = edit.removed.rbegin(); r != edit.removed.rend(); ++r) left.erase(left.begin() + *r);
      std::vector<HogEntry> entries;
      Entries after;
      for (int i : edit.order) {
        entries.push_back(state.Entries[static_cast<std::size_t>(i)]);
        after.push_back(left[static_cast<std::size_t>(i)]);
      }
      state.Entries = entries;
      state.HogChanged = true;
      ASSERT_TRUE(SaveArchive(state, ui, false).IsDone()) << ui.Transcript();
      EXPECT_TRUE(ReadFile(path) == (mvl ? MakeMvl(after) : MakeHog(after)));
      EXPECT_EQ(AsGameReads(path), AsMap(after));
    }
  }
}

// An added file gone by the save: a movie library's table, written first, is written again
// without it; what was left out is said once, as for a HOG.
TEST_F(Mvl, AnAddedFileGoneByTheSaveIsLeftOutOfTheTable) {
  const Entries kept = {{"a.mve", MveMovie(5, 'a')}, {"c.mve", MveMovie(70000, 'c')}};
  ClearHog(state);
  std::vector<std::string> paths = {Put("a.mve", kept[0].second), Put("b.mve", MveMovie(9, 'b')),
                                    Put("c.mve", kept[1].second)};
  ASSERT_TRUE(AddFiles(state, ui, paths).IsDone()) << ui.Transcript();
  std::filesystem::remove(paths[1]);
  ui.Messages.clear();
  const Outcome saved = SaveArchiveAs(state, ui, Path("gone.mvl"), false);
  ASSERT_EQ(saved.Result, Outcome::Kind::Problems) << ui.Transcript();
  EXPECT_EQ(saved.Problems, (std::vector<std::string>{paths[1] + " is not there; b.mve was left out"}));
  ExpectOnlyMessage({"Couldn't find file " + paths[1] + "\rSaving Hog file without this file", mb::IconExclamation,
                     "File Not Found Error"});
  EXPECT_TRUE(ReadFile(Path("gone.mvl")) == MakeMvl(kept));
  EXPECT_EQ(AsGameReads(Path("gone.mvl")), AsMap(kept));
  EXPECT_EQ(state.Entries.size(), 2u);
}

TEST_F(Mvl, SaveAsTurnsOneFormatIntoTheOtherByTheName) {
  const Entries entries = {{"one.mve", MveMovie(100)}, {"two.mve", MveMovie(70000, 't')}};
  Load(Put("in.hog", MakeHog(entries)));
  ASSERT_TRUE(SaveArchiveAs(state, ui, Path("out.mvl"), false).IsDone()) << ui.Transcript();
  EXPECT_TRUE(ReadFile(Path("out.mvl")) == MakeMvl(entries));
  EXPECT_EQ(state.Format, &MvlArchiveFormat);
  // Another name keeps the archive's format; a .hog name makes a HOG again.
  ASSERT_TRUE(SaveArchiveAs(state, ui, Path("out.dat"), false).IsDone()) << ui.Transcript();
  EXPECT_TRUE(ReadFile(Path("out.dat")) == MakeMvl(entries));
  ASSERT_TRUE(SaveArchiveAs(state, ui, Path("back.hog"), false).IsDone()) << ui.Transcript();
  EXPECT_TRUE(ReadFile(Path("back.hog")) == MakeHog(entries));
  EXPECT_EQ(AsGameReads(Path("back.hog")), AsMap(entries));
  // A format asked for wins over the name.
  ASSERT_TRUE(SaveArchiveAs(state, ui, Path("asked.hog"), false, &MvlArchiveFormat).IsDone());
  EXPECT_TRUE(ReadFile(Path("asked.hog")) == MakeMvl(entries));
}

// Save As's dialog: a name that says no format is written in the one of the filter left
// chosen ("All Files": the archive's own); a name that says one is written as it says.
TEST_F(Mvl, SaveAsTakesTheFormatOfTheChosenFilterForANameWithoutOne) {
  const Entries entries = {{"a.mve", MveMovie(9)}};
  struct Case {
    int filter;
    const char* name;
    bool mvl;
  };
  for (const Case& c : {Case{0, "plain0", false}, Case{1, "plain1", true}, Case{2, "plain2", false},
                        Case{1, "named.hog", false}}) {
    SCOPED_TRACE(c.name);
    Load(Put("in.hog", MakeHog(entries)));
    ui.DialogAnswers = {Path(c.name)};
    ui.DialogFilterAnswer = c.filter;
    ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
    EXPECT_TRUE(ReadFile(Path(c.name)) == (c.mvl ? MakeMvl(entries) : MakeHog(entries)));
  }
}

TEST_F(Mvl, NoMissionFileGoesWithAMovieLibrary) {
  const std::string mission = "name = Not for movies\r\ntype = normal\r\nnum_levels = 1\r\nlevel1.rl2\r\n";
  Put("movies.msn", mission);
  Put("movies.mn2", mission);
  // A movie library, and a HOG under a movie library's name: the name decides as the
  // content does, for the lookup, the mission editor and the save.
  for (const std::string& bytes : {MakeMvl({{"a.mve", MveMovie(1)}}), MakeHog({{"a.mve", MveMovie(1)}})}) {
    SCOPED_TRACE(bytes.substr(0, 4));
    Load(Put("movies.mvl", bytes));
    ui.Messages.clear();
    LookForMission(state, ui);
    EXPECT_FALSE(state.Mission.Present);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();  // no "no mission file" notice either
    EXPECT_EQ(MissionIndicatorText(state), "No");
    EXPECT_FALSE(FindMissionFile(state, ui, Path("movies.mvl")));
    EXPECT_TRUE(EditMissionRefused(state, ui));
    state.HogChanged = true;
    ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  }
  EXPECT_EQ(ReadFile(Path("movies.msn")), mission);
  EXPECT_EQ(ReadFile(Path("movies.mn2")), mission);

  // A HOG's mission does not follow it into a movie library of the same stem; edits to it
  // are said not to be written, and kept.
  std::filesystem::remove(Path("movies.mn2"));
  Put("movies.hog", MakeHog({{"level1.rl2", "x"}}));
  Load(Path("movies.hog"));
  LookForMission(state, ui);
  ASSERT_TRUE(state.Mission.Present) << ui.Transcript();
  state.Mission.Name = "Changed";
  ui.Messages.clear();
  ui.MessageAnswers = {mb::IdYes};
  ASSERT_TRUE(SaveHogTo(state, ui, Path("movies.mvl"), true)) << ui.Transcript();
  ASSERT_EQ(ui.Messages.size(), 2u) << ui.Transcript();  // Overwrite?, then what was not written
  EXPECT_EQ(ui.Messages[1], (RecordedMessage{"The mission was not written: a movie library has no mission file "
                                             "beside it\rSave as a Hog file to keep its changes",
                                             mb::IconExclamation, "Save Hog"}));
  EXPECT_EQ(ReadFile(Path("movies.msn")), mission);
  EXPECT_EQ(MissionIndicatorText(state), "No");
  EXPECT_EQ(state.Mission.Name, "Changed");
  // The plain save says it as a problem.
  const Outcome again = SaveArchiveAs(state, ui, Path("again.mvl"), false);
  EXPECT_EQ(again.Problems,
            (std::vector<std::string>{"the mission was not written: a movie library has no mission file beside it"}));
}

TEST_F(Mvl, CheckLooksForMoviesAndLetsStrayBytesBe) {
  const std::string path = Put("c.mvl", MakeMvl({{"good.mve", MveMovie(8)},
                                                 {"bad.mve", std::string(40, 'x')},
                                                 {"short.mve", "Interplay"},
                                                 {"GOOD.MVE", MveMovie(2)}}) +
                                            "tail");
  std::vector<Finding> findings;
  ASSERT_TRUE(CheckArchive(state, ui, path, findings)) << ui.Transcript();
  std::vector<std::string> lines;
  for (const Finding& f : findings) lines.push_back(FindingLine(f) + " [" + f.Kind + "]");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "problem: entry 4 \"GOOD.MVE\": name differs from that of entry 1 \"good.mve\" only in "
                       "letter case; the game may find either [entry-name]",
                       "problem: entry 2 \"bad.mve\": does not start as an MVE movie does; the game cannot play it "
                       "[entry-signature]",
                       "problem: entry 3 \"short.mve\": does not start as an MVE movie does; the game cannot play "
                       "it [entry-signature]",
                   }));
  // The same bytes after a HOG's last entry are a problem; its entries need not be movies.
  const std::string hog = Put("c.hog", MakeHog({{"bad.mve", "x"}}) + "tail");
  ASSERT_TRUE(CheckArchive(state, ui, hog, findings)) << ui.Transcript();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Kind, "archive-end");
}

// Where the game's 32-bit places end: an entry of a movie library whose data, or a HOG entry
// whose header, starts 4 GiB or more into the file (sizes made up; no file needed).
TEST_F(Mvl, CheckSaysWhatLiesPastTheGamesFourGiB) {
  constexpr int64_t kFour = int64_t{1} << 32;
  struct Case {
    const ArchiveFormat* format;
    int64_t lastOffset;
    bool past;
  };
  for (const Case& c : {Case{&MvlArchiveFormat, kFour - 1, false}, Case{&MvlArchiveFormat, kFour, true},
                        Case{&HogArchiveFormat, kFour + 16, false}, Case{&HogArchiveFormat, kFour + 17, true}}) {
    SCOPED_TRACE(std::string(c.format->Key) + " " + std::to_string(c.lastOffset));
    AppState s;
    s.Format = c.format;
    s.Entries.resize(2);
    s.Entries[0].Listed = "a.mve";
    s.Entries[0].DataOffset = 100;
    s.Entries[0].Size = 1;
    s.Entries[1].Listed = "b.mve";
    s.Entries[1].DataOffset = c.lastOffset;
    s.Entries[1].Size = 1;
    const std::vector<Finding> found = CheckArchiveEnd(s, c.lastOffset + 1);
    std::vector<std::string> lines;
    for (const Finding& f : found) lines.push_back(FindingLine(f));
    EXPECT_EQ(lines, c.past ? std::vector<std::string>{"problem: archive: 1 entry starts 4 GiB or more into the "
                                                       "archive (the first: entry 2 \"b.mve\"); the game counts "
                                                       "places in 32 bits and reads other bytes for them"}
                            : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zaltro::test
