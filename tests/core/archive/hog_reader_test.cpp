#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/hog_commands.h"
#include "hog_fixture.h"
#include "platform/paths.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

using HogReader = HogTest;

// An entry's source reads as the text it was given, whatever it shares underneath.
TEST(SourcePathText, ReadsAsTheTextGiven) {
  const std::string path = "/some/folder/LEVEL01.RDL";
  SourcePath none, marker, file, again;
  marker = InsideHogMarker;
  file = path;
  again = std::string(InsideHogMarker);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(marker, InsideHogMarker);
  EXPECT_EQ(again, marker);
  EXPECT_EQ(file, path);
  EXPECT_STREQ(file.c_str(), path.c_str());
  EXPECT_FALSE(file == marker);
  EXPECT_EQ("at " + file + '!', "at " + path + "!");
  file = "";
  EXPECT_TRUE(file.empty());
  // A copy is equal and stays so when the original gets another text.
  SourcePath copy = marker;
  marker = path;
  EXPECT_EQ(copy, InsideHogMarker);
  EXPECT_EQ(marker, path);
}

TEST_F(HogReader, RejectsWhatIsNotAHogAndKeepsTheOpenArchive) {
  const std::string kept = Put("KEPT.HOG", MakeHog({{"A.TXT", "abc"}}));
  Load(kept);
  state.HogChanged = true;  // as if the user had changed something since
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"EMPTY.HOG", ""},          {"TWO.HOG", "DH"},
               {"LOWER.HOG", "dhf"},       {"DHG.HOG", "DHG" + RawHeader("A", 0)},
               {"ZIP.HOG", "PK\3\4xxxxx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Messages.clear();
    EXPECT_FALSE(LoadHog(state, ui, Put(c.name, c.bytes)));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (RecordedMessage{"Not a valid Descent HOG file", mb::Ok, "Error"}));
    EXPECT_EQ(state.HogPath, kept);
    ASSERT_EQ(state.Entries.size(), 1u);
    EXPECT_EQ(Listed(0), "A.TXT");
    EXPECT_TRUE(state.HogChanged);
  }
}

TEST_F(HogReader, SignatureAloneIsAnEmptyArchive) {
  state.HogChanged = true;
  Load(Put("E.HOG", "DHF"));
  EXPECT_TRUE(state.Entries.empty());
  EXPECT_EQ(state.LastEntry(), -1);
  EXPECT_FALSE(state.HogChanged);
  EXPECT_EQ(EntryCountText(state), "0");
  EXPECT_EQ(HogSizeText(state), "3");
  EXPECT_EQ(state.HogPath, Path("E.HOG"));
  EXPECT_EQ(ui.TableChanges, 1);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

TEST_F(HogReader, KeepsNameBytesAsReadAndListsUpToTheNul) {
  const std::string thirteen = "ABCDEFGHI.TXT";  // 13 characters: no NUL in the file
  const std::string afterNul = std::string("X.RDL\0junk!", 11);
  const std::string bytes = "DHF" + RawHeader(thirteen, 2) + "12" + RawHeader(afterNul, 0) +
                            RawHeader("dup", 1) + "a" + RawHeader("DUP", 1) + "b";
  Load(Put("N.HOG", bytes));
  ASSERT_EQ(state.Entries.size(), 4u);

  EXPECT_EQ(std::string(state.Entries[0].Name.data(), 13), thirteen);
  EXPECT_EQ(Listed(0), thirteen);
  EXPECT_EQ(std::string(state.Entries[1].Name.data(), 13), afterNul + std::string(2, '\0'));
  EXPECT_EQ(Listed(1), "X.RDL");
  EXPECT_EQ(Listed(2), "dup");
  EXPECT_EQ(Listed(3), "DUP");

  const int64_t offsets[] = {20, 39, 56, 74};
  const int32_t sizes[] = {2, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const HogEntry& e = state.Entries[static_cast<size_t>(i)];
    EXPECT_EQ(e.DataOffset, offsets[i]) << i;
    EXPECT_EQ(e.Size, sizes[i]) << i;
    EXPECT_EQ(e.Source, InsideHogMarker) << i;
  }
  EXPECT_EQ(ArchiveSize(state), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(FileSizeText(state, 0), "2");
  EXPECT_EQ(FileSizeText(state, 1), "");  // a 0-byte entry leaves the label empty
  EXPECT_EQ(FileSizeText(state, -1), "");
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

// What is after the last whole entry decides between a quiet read and one damage report.
TEST_F(HogReader, DamagedTailsEndTheTableWithOneMessage) {
  const std::string good = "DHF" + RawHeader("ONE.TXT", 3) + "abc";
  struct Case {
    const char* label;
    std::string bytes;
    int entries;
    std::string message;  // "" = none
  };
  std::vector<Case> cases = {
      {"one stray byte is ignored", good + "x", 1, ""},
      {"negative size", good + RawHeader("NEG.TXT", -5) + "zzzz", 1,
       "1\rThe next entry header declares a negative size"},
      {"data past the end", good + RawHeader("BIG.TXT", 1000) + "short", 2,
       "1\rThe data of the entry after it runs past the end of the file"},
      {"negative size first", "DHF" + RawHeader("NEG.TXT", INT32_MIN), 0,
       "0\rThe next entry header declares a negative size"},
  };
  for (int stray = 2; stray <= 16; ++stray)
    cases.push_back({"stray bytes", good + std::string(static_cast<size_t>(stray), 'S'), 1,
                     "1\rThe rest of the file is too short for an entry header"});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " (" + std::to_string(c.bytes.size()) + " bytes)");
    ui.Messages.clear();
    const std::string path = Put("D.HOG", c.bytes);
    ASSERT_TRUE(LoadHog(state, ui, path));
    ASSERT_EQ(static_cast<int>(state.Entries.size()), c.entries);
    if (c.entries > 0) {
      EXPECT_EQ(Listed(0), "ONE.TXT");
    }
    if (c.message.empty()) {
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    } else {
      ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
      EXPECT_EQ(ui.Messages[0].Text, "The Hog file " + path + " is damaged after entry " + c.message);
      EXPECT_EQ(ui.Messages[0].Flags, mb::IconExclamation);
      EXPECT_EQ(ui.Messages[0].Title, "Error");
    }
  }
}

TEST_F(HogReader, EntryPastTheEndKeepsItsDeclaredSize) {
  Load(Put("P.HOG", "DHF" + RawHeader("BIG.TXT", 1000) + "short"));
  ASSERT_EQ(state.Entries.size(), 1u);
  EXPECT_EQ(state.Entries[0].Size, 1000);
  EXPECT_EQ(FileSizeText(state, 0), "1,000");
}

TEST_F(HogReader, CountsBeyondSixteenBits) {
  std::string bytes = "DHF";
  const int n = 40000;
  for (int i = 0; i < n; ++i) bytes += RawHeader("E" + std::to_string(i), 0);
  Load(Put("MANY.HOG", bytes));
  ASSERT_EQ(state.LastEntry(), n - 1);
  EXPECT_EQ(Listed(n - 1), "E" + std::to_string(n - 1));
  EXPECT_EQ(state.Entries[n - 1].DataOffset, 3 + 17LL * n);
  EXPECT_EQ(EntryCountText(state), "40000");
  EXPECT_EQ(HogSizeText(state), "680,003");
}

// The table's room is judged by its first entries and faulted in ahead of the reader on a
// thread: an archive whose first entries foretell too few reads whole all the same, where
// the table outgrows its room and moves, and where it keeps to it.
TEST_F(HogReader, ReadsWholeWhateverItsFirstEntriesForetell) {
  // The rest: many small entries (more than foretold), or fewer larger ones; some 15 MB.
  for (const auto& [later, count] : {std::pair{135, 100000}, std::pair{1100, 15000}}) {
    SCOPED_TRACE(later);
    std::string bytes = "DHF";
    std::vector<std::pair<int64_t, int32_t>> expected;  // offset, size
    const auto add = [&](int i, int32_t size) {
      bytes += RawHeader("E" + std::to_string(i), size);
      expected.emplace_back(static_cast<int64_t>(bytes.size()), size);
      bytes.append(static_cast<std::size_t>(size), static_cast<char>(i));
    };
    int i = 0;
    for (; i < 64; ++i) add(i, 1000);
    for (; i < 64 + count; ++i) add(i, later + i % 3);
    state = AppState{};
    Load(Put("FORETOLD.HOG", bytes));
    ASSERT_EQ(state.Entries.size(), expected.size());
    for (std::size_t e = 0; e < expected.size(); ++e) {
      const HogEntry& entry = state.Entries[e];
      ASSERT_EQ(entry.DataOffset, expected[e].first) << e;
      ASSERT_EQ(entry.Size, expected[e].second) << e;
      ASSERT_EQ(entry.Listed, "E" + std::to_string(e)) << e;
      ASSERT_TRUE(entry.Source == InsideHogMarker) << e;
    }
  }
}

TEST_F(HogReader, MissingFileIsNotCreatedAndOnlyTheCommandEnds) {
  const std::string path = Path("GONE.HOG");
  EXPECT_FALSE(LoadHog(state, ui, path));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0], (RecordedMessage{std::string(std::strerror(ENOENT)) + ", " +
                                                 std::to_string(ENOENT) + " In OpenHog sub",
                                             mb::Ok, "Problem"}));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(state.HogPath, UntitledName);
}

// The archive's folder becomes the session's current folder; the process's stays, so a
// second relative path names what it named before.
TEST_F(HogReader, MakesTheArchiveFolderCurrentAndKeepsAFullPath) {
  fs::create_directories(dir / "sub");
  Put("sub/R.HOG", MakeHog({{"A", "1"}}));
  Put("sub/S.HOG", MakeHog({{"B", "2"}}));
  fs::current_path(dir);
  Load("sub/R.HOG");
  EXPECT_EQ(state.HogPath, Path("sub/R.HOG"));
  EXPECT_EQ(state.CurrentFolder, Path("sub"));
  Load("sub/S.HOG");
  EXPECT_EQ(state.HogPath, Path("sub/S.HOG"));
  EXPECT_EQ(state.Entries.size(), 1u);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir));
}

TEST(HogNames, MainHogNamesAreExactWithCase) {
  const struct {
    const char* path;
    bool main;
  } cases[] = {{"/games/descent.hog", true},   {"descent2.hog", true},
               {"/x/y/d2x.hog", true},         {"/games/DESCENT2.HOG", false},
               {"/games/descent.hog.bak", false}, {"/descent.hog/level.hog", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsMainHog(c.path), c.main) << c.path;
}

TEST(HogNames, NameFromTextAndDisplayName) {
  EXPECT_EQ(std::string(NameFromText("NEW.TXB").data(), 13), "NEW.TXB      ");
  EXPECT_EQ(std::string(NameFromText("A-VERY-LONG-NAME.TXT").data(), 13), "A-VERY-LONG-N");
  EXPECT_EQ(std::string(NameFromText("").data(), 13), std::string(13, ' '));
  EntryName raw{};
  std::memcpy(raw.data(), "AB\0CD", 5);
  EXPECT_EQ(NameText(raw), "AB");
  raw.fill('Z');
  EXPECT_EQ(NameText(raw), std::string(13, 'Z'));
}

TEST(HogNames, EntryListNameDropsOnlyThePadding) {
  HogEntry e;
  e.Name = NameFromText("NEW.TXB");
  EXPECT_EQ(UnpaddedName(e), "NEW.TXB");
  e.Name = NameFromText("A B");
  EXPECT_EQ(UnpaddedName(e), "A B");
  e.Name = NameFromText("");
  EXPECT_EQ(UnpaddedName(e), "");
  std::memcpy(e.Name.data(), "AB \0CD  ", 8);
  EXPECT_EQ(UnpaddedName(e), "AB");
}

TEST(HogFormats, GroupsDigitsInThrees) {
  const struct {
    int64_t value;
    const char* hog;
    const char* file;
  } cases[] = {{0, "0", ""},
               {3, "3", "3"},
               {999, "999", "999"},
               {1000, "1,000", "1,000"},
               {200001, "200,001", "200,001"},
               {1234567, "1,234,567", "1,234,567"},
               {6442450950LL, "6,442,450,950", "6,442,450,950"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatHogSize(c.value), c.hog) << c.value;
    EXPECT_EQ(FormatFileSize(c.value), c.file) << c.value;
  }
  EXPECT_EQ(FormatCount(12345), "12345");
}

TEST(ArchiveTable, SizeIsSixtyFourBit) {
  AppState state;
  for (int i = 0; i < 3; ++i) {
    HogEntry e;
    e.Size = INT32_MAX;
    state.Entries.push_back(e);
  }
  EXPECT_EQ(ArchiveSize(state), 3 + 3 * (17 + static_cast<int64_t>(INT32_MAX)));
}

TEST(ArchiveTable, FindListedNameIsWholeNameIgnoringCase) {
  AppState state;
  for (const char* n : {"LEVEL1.RDL", "readme.txt", "README.TXT", "LEVEL"}) {
    HogEntry e;
    e.Listed = n;
    state.Entries.push_back(e);
  }
  EXPECT_EQ(FindListedName(state, "level1.rdl"), 0);
  EXPECT_EQ(FindListedName(state, "README.txt"), 1);  // the first of two
  EXPECT_EQ(FindListedName(state, "LEVEL"), 3);       // not the longer LEVEL1.RDL
  EXPECT_EQ(FindListedName(state, "LEVEL1"), -1);
  EXPECT_EQ(FindListedName(state, ""), -1);
}

TEST(ArchiveTable, RemoveEntryClosesTheGap) {
  AppState state;
  for (const char* n : {"A", "B", "C", "D"}) {
    HogEntry e;
    e.Listed = n;
    state.Entries.push_back(e);
  }
  RemoveEntry(state, 1);
  RemoveEntry(state, 2);  // the last one
  RemoveEntry(state, 7);  // out of range: nothing
  ASSERT_EQ(state.LastEntry(), 1);
  EXPECT_EQ(state.Entries[0].Listed, "A");
  EXPECT_EQ(state.Entries[1].Listed, "C");
}

// Many entries taken out at once keep the others in their order, as taking them out one
// by one from the last down does; repeats and indexes outside the table are passed over.
TEST(ArchiveTable, RemoveEntriesAtTakesOutManyInOnePass) {
  AppState state;
  for (int i = 0; i < 5000; ++i) {
    HogEntry e;
    e.Listed = std::to_string(i);
    e.Size = i;
    state.Entries.push_back(e);
  }
  std::vector<int> gone;
  for (int i = 0; i < 5000; ++i)
    if (i % 3 == 1 || i % 7 == 0 || i == 4999) gone.push_back(i);
  std::vector<int> given = gone;
  given.insert(given.begin() + 10, given[10]);  // a repeat
  given.push_back(5000);                        // past the end
  given.insert(given.begin(), -1);

  AppState oneByOne = state;
  for (auto i = gone.rbegin(); i != gone.rend(); ++i) RemoveEntry(oneByOne, *i);
  RemoveEntriesAt(state, given);
  ASSERT_EQ(state.Entries.size(), 5000 - gone.size());
  EXPECT_TRUE(state.Entries == oneByOne.Entries);
  EXPECT_EQ(state.Entries.front().Listed, "2");
  EXPECT_EQ(state.Entries.back().Listed, "4997");  // 4998 is a multiple of 7

  RemoveEntriesAt(state, {});
  EXPECT_EQ(state.Entries.size(), 5000 - gone.size());
}

using HogAdd = HogTest;

TEST_F(HogAdd, ReplacesTheEntryOfThatNameOrAppends) {
  Load(Put("A.HOG", MakeHog({{"level1.rdl", "old"}, {"LEVEL1.RDL.X", "x"}})));
  const std::string level = Put("LEVEL1.RDL", "new level");
  EXPECT_EQ(AddOrReplaceEntry(state, ui, "LEVEL1.RDL", level), 0);
  ASSERT_EQ(state.Entries.size(), 2u);
  EXPECT_EQ(Listed(0), "level1.rdl");
  EXPECT_EQ(NameText(state.Entries[0].Name), "level1.rdl");
  EXPECT_EQ(state.Entries[0].Size, 9);
  EXPECT_EQ(state.Entries[0].DataOffset, 0);
  EXPECT_EQ(state.Entries[0].Source, level);
  EXPECT_TRUE(state.HogChanged);

  const std::string plain = Put("LEVEL", "");
  EXPECT_EQ(AddOrReplaceEntry(state, ui, "LEVEL", plain), 2);
  EXPECT_EQ(Listed(2), "LEVEL");
  EXPECT_EQ(std::string(state.Entries[2].Name.data(), 13), "LEVEL        ");
  EXPECT_EQ(state.Entries[2].Size, 0);
  EXPECT_EQ(EntryCountText(state), "3");
  EXPECT_EQ(ArchiveSize(state), 3 + 17 * 3 + 9 + 1 + 0);
  EXPECT_EQ(ui.TableChanges, 3);  // the load and both adds
}

// Adding many files at once keeps the one-by-one rule exactly: the first entry of that
// name, letter case ignored, takes the data; a name met again later in the batch too.
TEST_F(HogAdd, ManyAtOnceFollowTheOneByOneRule) {
  const std::string archive = Put("M.HOG", MakeHog({{"a.dat", "1"}, {"B.DAT", "2"}, {"A.DAT", "3"}}));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"A.dat", Put("f1", "x")}, {"new.DAT", Put("f2", "yy")}, {"b.dat", Put("f3", "zzz")},
      {"NEW.dat", Put("f4", "wwww")}, {"gone", Path("absent")}, {"C", Put("f5", "")},
      {"GONE", Put("f6", "v")},  // the name of a file that could not be used takes a new entry
  };
  // Thousands of names, through an index larger than a few slots: names of the archive in
  // other letter cases, names given again and again, names of other lengths.
  std::vector<std::pair<std::string, std::string>> many;
  std::vector<std::pair<std::string, std::string>> held;
  for (int i = 0; i < 400; ++i) held.emplace_back("n" + std::to_string(i * 7) + ".dat", "h");
  const std::string big = Put("MANY.HOG", MakeHog(held));
  const std::string data[] = {Put("g1", "1"), Put("g2", "22"), Put("g3", "")};
  for (int i = 0; i < 6000; ++i) {
    std::string name = "n" + std::to_string((i * 37) % 4000) + (i % 3 == 0 ? ".DAT" : ".dat");
    if (i % 11 == 0) name = ToLowerAscii(name) + "x";
    many.emplace_back(name, i % 97 == 0 ? Path("absent") : data[i % 3]);
  }
  for (const auto& [from, batch] : {std::pair{archive, files}, std::pair{big, many}}) {
    AppState one;
    ScriptedUi oneUi;
    ASSERT_TRUE(LoadHog(one, oneUi, from));
    std::vector<int> expected;
    for (const auto& [name, path] : batch) expected.push_back(AddOrReplaceEntry(one, oneUi, name, path));

    Load(from);
    ui.Messages.clear();
    std::vector<std::string> names, paths;
    for (const auto& [name, path] : batch) {
      names.push_back(name);
      paths.push_back(path);
    }
    std::vector<std::pair<size_t, size_t>> repeats;
    EXPECT_EQ(AddOrReplaceEntries(state, ui, names, paths, nullptr, &repeats), expected);
    ASSERT_EQ(state.Entries.size(), one.Entries.size());
    for (size_t i = 0; i < one.Entries.size(); ++i) {
      EXPECT_EQ(state.Entries[i].Listed, one.Entries[i].Listed) << i;
      EXPECT_EQ(state.Entries[i].Name, one.Entries[i].Name) << i;
      EXPECT_EQ(state.Entries[i].Source, one.Entries[i].Source) << i;
      EXPECT_EQ(state.Entries[i].Size, one.Entries[i].Size) << i;
    }
    // The files that could not be used, said as one by one.
    EXPECT_EQ(ui.Messages.size(), oneUi.Messages.size()) << ui.Transcript();
    if (from == archive) {
      EXPECT_EQ(expected, (std::vector<int>{0, 3, 1, 3, -1, 4, 5}));
      EXPECT_EQ(ui.Messages.size(), 1u) << ui.Transcript();  // the missing file
    }
    EXPECT_TRUE(state.HogChanged);
    // Each file whose name a file before it has, with the last of those.
    std::vector<std::pair<size_t, size_t>> repeated;
    for (size_t i = 0; i < batch.size(); ++i)
      for (size_t j = i; j-- > 0;)
        if (EqualsIgnoreCase(batch[j].first, batch[i].first)) {
          repeated.emplace_back(i, j);
          break;
        }
    EXPECT_EQ(repeats, repeated);
  }
}

// What the caller found each file to be is taken instead of asking again, with the same
// checks and messages; a file not looked at (no Valid stamp) is asked as before.
TEST_F(HogAdd, ManyAtOnceTakeWhatTheCallerLookedAt) {
  const std::string small = Put("small", "12");
  const std::string later = Put("later", "abc");
  const FileStamp asGiven = StampOf(small);
  ASSERT_TRUE(asGiven.Valid);
  FileStamp folder = asGiven;
  folder.Regular = false;
  FileStamp huge = asGiven;
  huge.Size = uint64_t{1} << 31;
  const std::vector<std::string> names = {"S", "F", "H", "L"}, paths = {small, small, small, later};
  const std::vector<FileStamp> looked = {asGiven, folder, huge, FileStamp{}};
  Put("small", "grown since");  // asked again, it would be 11 bytes
  EXPECT_EQ(AddOrReplaceEntries(state, ui, names, paths, &looked), (std::vector<int>{0, -1, -1, 1}));
  ASSERT_EQ(state.Entries.size(), 2u);
  EXPECT_EQ(state.Entries[0].Size, 2);
  EXPECT_EQ(state.Entries[1].Size, 3);
  EXPECT_TRUE(SameStamp(state.SourceStamps.find(small)->second, asGiven));
  ASSERT_EQ(ui.Messages.size(), 2u) << ui.Transcript();
  EXPECT_EQ(ui.Messages[0], (RecordedMessage{"Could not find file " + small, mb::IconExclamation, "Error"}));
  EXPECT_EQ(ui.Messages[1].Text, "The file " + small + " is too large to be stored in a Hog file");
}

TEST_F(HogAdd, RefusesWhatCannotBeAnEntry) {
  state.HogChanged = false;
  EXPECT_EQ(AddOrReplaceEntry(state, ui, "X", Path("absent")), -1);
  fs::create_directories(dir / "folder");
  EXPECT_EQ(AddOrReplaceEntry(state, ui, "folder", Path("folder")), -1);
  ASSERT_EQ(ui.Messages.size(), 2u);
  EXPECT_EQ(ui.Messages[0].Title, "Error");
  EXPECT_EQ(ui.Messages[1], (RecordedMessage{"Could not find file " + Path("folder"),
                                             mb::IconExclamation, "Error"}));
  EXPECT_TRUE(state.Entries.empty());
  EXPECT_FALSE(state.HogChanged);
}

TEST_F(HogAdd, LongNameIsListedWholeAndCutInTheField) {
  const std::string name = "A_RATHER_LONG_NAME.TXT";
  AddOrReplaceEntry(state, ui, name, Put(name, "z"));
  EXPECT_EQ(Listed(0), name);
  EXPECT_EQ(std::string(state.Entries[0].Name.data(), 13), name.substr(0, 13));
}

using HogStampTest = HogTest;

TEST_F(HogStampTest, TellsWhetherTheArchiveIsStillTheFileThatWasRead) {
  EXPECT_EQ(CheckHogFile(state), HogFileState::NotRead);
  const std::string path = Put("S.HOG", MakeHog({{"A", "1234"}}));
  Load(path);
  EXPECT_EQ(CheckHogFile(state), HogFileState::Unchanged);
  EXPECT_FALSE(RefuseIfHogChanged(state, ui));

  // Replaced by another file of the same size: a new inode.
  const std::string other = Put("OTHER", MakeHog({{"B", "5678"}}));
  fs::rename(other, path);
  EXPECT_EQ(CheckHogFile(state), HogFileState::Changed);
  EXPECT_TRUE(RefuseIfHogChanged(state, ui));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0], (RecordedMessage{HogChangedText(path), mb::IconExclamation, "Error"}));
  EXPECT_NE(HogChangedText(path).find(path), std::string::npos);

  Load(path);
  // Rewritten in place with more bytes: the same inode, another size.
  WriteFile(path, MakeHog({{"B", "5678"}, {"C", ""}}));
  EXPECT_EQ(CheckHogFile(state), HogFileState::Changed);

  fs::remove(path);
  EXPECT_EQ(CheckHogFile(state), HogFileState::Missing);
  EXPECT_FALSE(RefuseIfHogChanged(state, ui));  // a missing file is the opener's to report

  ClearHog(state);
  EXPECT_EQ(CheckHogFile(state), HogFileState::NotRead);
  EXPECT_EQ(state.HogPath, UntitledName);
}

TEST_F(HogStampTest, HoldsTableDataNamesTheArchiveAndOutsideSources) {
  const std::string path = Put("H.HOG", MakeHog({{"A", "1"}}));
  Load(path);
  const std::string outside = Put("OUT.TXT", "o");
  AddOrReplaceEntry(state, ui, "OUT.TXT", outside);
  fs::create_symlink(outside, dir / "LINK");
  EXPECT_TRUE(HoldsTableData(state, path));
  EXPECT_TRUE(HoldsTableData(state, outside));
  EXPECT_TRUE(HoldsTableData(state, Path("LINK")));
  EXPECT_FALSE(HoldsTableData(state, Put("OTHER.TXT", "x")));
  EXPECT_FALSE(HoldsTableData(state, Path("NOWHERE")));
}

}  // namespace
}  // namespace zaltro::test
