// A second reader. Every archive the writer makes here is read again with PhysicsFS, the
// library the game itself reads archives with, and each entry's bytes are compared. Where
// the game sees something other than what the archive lists (a 13-character name cut to
// 12, an entry hidden by a later one of the same name, a name it cannot open), zaltro-cli
// check must say so, and it must say so of no other entry.
#include <physfs.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/plain_operations.h"
#include "app/entry_commands.h"
#include "app/game_check.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "cli_run.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

using EntryList = std::vector<std::pair<std::string, std::string>>;  // listed name, data
using GameView = std::map<std::string, std::string>;                 // path -> bytes

constexpr const char* kCannotOpen = "<cannot be opened>";

void WalkPhysfs(const std::string& dir, GameView& view) {
  char** names = PHYSFS_enumerateFiles(dir.empty() ? "/" : dir.c_str());
  ASSERT_NE(names, nullptr);
  for (char** n = names; *n; ++n) {
    const std::string path = dir.empty() ? *n : dir + "/" + *n;
    PHYSFS_Stat st;
    if (PHYSFS_stat(path.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
      WalkPhysfs(path, view);
      continue;
    }
    PHYSFS_File* f = PHYSFS_openRead(path.c_str());
    if (!f) {
      view[path] = kCannotOpen;
      continue;
    }
    std::string bytes(static_cast<size_t>(PHYSFS_fileLength(f)), '\0');
    const PHYSFS_sint64 got = PHYSFS_readBytes(f, bytes.data(), bytes.size());
    PHYSFS_close(f);
    EXPECT_EQ(got, static_cast<PHYSFS_sint64>(bytes.size())) << path;
    view[path] = bytes;
  }
  PHYSFS_freeList(names);
}

// Every file the game's library finds in the archive, with its bytes.
GameView ReadWithPhysfs(const std::string& archive) {
  GameView view;
  if (!PHYSFS_mount(archive.c_str(), nullptr, 0)) {
    ADD_FAILURE() << "PhysicsFS cannot mount " << archive << ": "
                  << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return view;
  }
  WalkPhysfs("", view);
  PHYSFS_unmount(archive.c_str());
  return view;
}

// What the game should see by its rules: each name cut to 12 characters, the last entry
// of a name winning, names holding "\" or ":" and the names "." and ".." listed but not to
// be opened, and an empty name not listed at all.
GameView ViewByTheRules(const EntryList& entries) {
  GameView view;
  std::set<std::string> folders;  // made by a "/" in an earlier name
  for (const auto& [listed, data] : entries) {
    const std::string seen = listed.substr(0, 12);
    for (auto slash = seen.find('/'); slash != std::string::npos; slash = seen.find('/', slash + 1))
      folders.insert(seen.substr(0, slash));
    if (seen.empty() || folders.count(seen)) continue;
    const bool opens = seen.find_first_of("\\:") == std::string::npos && seen != "." && seen != "..";
    view[seen] = opens ? data : kCannotOpen;
  }
  return view;
}

// The table and each entry's bytes as they stand in the written file.
EntryList WrittenEntries(const std::string& archive) {
  AppState state;
  ScriptedUi ui;
  EXPECT_TRUE(LoadHog(state, ui, archive)) << ui.Transcript();
  const std::string bytes = ReadFile(archive);
  EntryList out;
  for (const HogEntry& e : state.Entries)
    out.emplace_back(e.Listed, bytes.substr(static_cast<size_t>(e.DataOffset), static_cast<size_t>(e.Size)));
  return out;
}

// A fixture builds an archive through the writer in folder and names the entries, with
// their data, that the archive must hold afterwards.
struct Fixture {
  const char* What;
  std::function<std::string(const fs::path& folder, AppState&, ScriptedUi&)> Build;
  EntryList Expected;
};

std::string SaveAsIn(const fs::path& folder, AppState& state, ScriptedUi& ui) {
  const std::string target = (folder / "WRITTEN.HOG").string();
  ui.DialogAnswers.push_back(target);
  EXPECT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  return target;
}

std::string LoadAndSave(const fs::path& folder, const std::string& bytes, AppState& state,
                        ScriptedUi& ui, const std::function<void()>& edit) {
  const std::string path = (folder / "WRITTEN.HOG").string();
  WriteFile(path, bytes);
  EXPECT_TRUE(LoadHog(state, ui, path)) << ui.Transcript();
  edit();
  EXPECT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  return path;
}

// "Hello" as a TXB line.
const std::string kHelloTxb = "\xFB\xB0\xF2\xF2\x32\n";

std::string Nul(const char* text, size_t size) { return std::string(text, size); }

EntryList ManyEntries() {
  EntryList list;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.%s", (i * 7919) % 10000, i % 3 ? "DAT" : "RL2");
    list.emplace_back(name, Pattern(static_cast<size_t>((i * 37) % 301), i));
  }
  return list;
}

// Entries over some sixty pieces of 64 KiB, a few of them larger than a piece (which a
// save copies past the pieces it keeps), of six types.
EntryList SpreadEntries() {
  const char* types[] = {"RDL", "TXB", "RL2", "PCX", "HAM", "POF"};
  EntryList list;
  for (int i = 0; i < 12000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%07d.%s", (i * 7919) % 100000, types[(i * 5) % 6]);
    const size_t size = i % 997 == 500 ? 70000 + static_cast<size_t>(i) : static_cast<size_t>((i * 37) % 641);
    list.emplace_back(name, Pattern(size, i));
  }
  return list;
}

// What sorting by type and taking out the RDL and RL2 entries leaves, as plainly as it can
// be said: the names are all different and of one length, so ordering by the type, then by
// the whole name, is that sort.
EntryList SortedByTypeWithoutR(EntryList list) {
  std::erase_if(list, [](const auto& e) { return e.first[9] == 'R'; });
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first.substr(9), a.first) < std::pair(b.first.substr(9), b.first);
  });
  return list;
}

std::string HogOf(const EntryList& entries) {
  std::string out = "DHF";
  for (const auto& [name, data] : entries) out += RawHeader(name, static_cast<int32_t>(data.size())) + data;
  return out;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> list;
  list.push_back(
      {"outside files the game reads as listed",
       [](const fs::path& folder, AppState& state, ScriptedUi& ui) {
         const std::pair<const char*, std::string> files[] = {
             {"LEVEL01.RDL", Pattern(1000, 1)}, {"BRIEF.TXB", kHelloTxb}, {"EMPTY.DAT", ""},
             {"BIG.DAT", Pattern(250001, 2)},   {"ABCDEFGH.TXT", "twelve"}};
         for (const auto& [name, data] : files) {
           WriteFile(folder / name, data);
           AddOrReplaceEntry(state, ui, name, (folder / name).string());
         }
         return SaveAsIn(folder, state, ui);
       },
       {{"LEVEL01.RDL", Pattern(1000, 1)},
        {"BRIEF.TXB", kHelloTxb},
        {"EMPTY.DAT", ""},
        {"BIG.DAT", Pattern(250001, 2)},
        {"ABCDEFGH.TXT", "twelve"}}});

  list.push_back(
      {"names the game reads differently",
       [](const fs::path& folder, AppState& state, ScriptedUi& ui) {
         const std::string bytes = HogOf({{"ABCDEFGHI.TXT", "thirteen"},
                                          {"dup.txt", "first"},
                                          {"dup.txt", "second"},
                                          {"Case.txt", "lower"},
                                          {"CASE.TXT", "upper"},
                                          {"SUB/A.TXT", "in a folder"},
                                          {"BACK\\SL.TXT", "backslash"},
                                          {"CO:LON.TXT", "colon"},
                                          {Nul("X.RDL\0junk", 10), "bytes after the NUL"},
                                          {"LONGNAME.TXT", "twelve"},
                                          {"LONGNAME.TXTX", "thirteen"},
                                          {Nul("\0NO.NAME", 8), "no name"},
                                          {".", "dot"},
                                          {"..", "dot dot"},
                                          {"DIR/IN.TXT", "inside"},
                                          {"DIR", "a file named as the folder"}});
         return LoadAndSave(folder, bytes, state, ui, [&] {
           WriteFile(folder / "ADDED.TXT", "added");
           AddOrReplaceEntry(state, ui, "ADDED.TXT", (folder / "ADDED.TXT").string());
         });
       },
       {{"ABCDEFGHI.TXT", "thirteen"},
        {"dup.txt", "first"},
        {"dup.txt", "second"},
        {"Case.txt", "lower"},
        {"CASE.TXT", "upper"},
        {"SUB/A.TXT", "in a folder"},
        {"BACK\\SL.TXT", "backslash"},
        {"CO:LON.TXT", "colon"},
        {"X.RDL", "bytes after the NUL"},
        {"LONGNAME.TXT", "twelve"},
        {"LONGNAME.TXTX", "thirteen"},
        {"", "no name"},
        {".", "dot"},
        {"..", "dot dot"},
        {"DIR/IN.TXT", "inside"},
        {"DIR", "a file named as the folder"},
        {"ADDED.TXT", "added"}}});

  list.push_back(
      {"a table replaced, removed from and sorted before the save",
       [](const fs::path& folder, AppState& state, ScriptedUi& ui) {
         const std::string bytes = HogOf(
             {{"Z.RDL", "z"}, {"B.TXB", "b"}, {"A.RDL", "a"}, {"C.PCX", "c"}, {"D.TXB", "d"}});
         return LoadAndSave(folder, bytes, state, ui, [&] {
           WriteFile(folder / "new-b", "new b");
           AddOrReplaceEntry(state, ui, "b.txb", (folder / "new-b").string());
           RemoveEntry(state, FindListedName(state, "C.PCX"));
           SortByType(state);
         });
       },
       {{"A.RDL", "a"}, {"Z.RDL", "z"}, {"B.TXB", "new b"}, {"D.TXB", "d"}}});

  list.push_back({"many entries sorted by type and a third taken out by one pattern",
                  [](const fs::path& folder, AppState& state, ScriptedUi& ui) {
                    return LoadAndSave(folder, HogOf(SpreadEntries()), state, ui, [&] {
                      std::vector<int> indexes;
                      EXPECT_TRUE(MatchEntries(state, {"*.r??"}, indexes).IsDone());
                      EXPECT_TRUE(RemoveEntries(state, indexes).IsDone());
                      SortByType(state);
                    });
                  },
                  SortedByTypeWithoutR(SpreadEntries())});

  list.push_back({"three thousand entries copied from the archive",
                  [](const fs::path& folder, AppState& state, ScriptedUi& ui) {
                    return LoadAndSave(folder, HogOf(ManyEntries()), state, ui,
                                       [&] { state.HogChanged = true; });
                  },
                  ManyEntries()});
  return list;
}

class SecondReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(PHYSFS_init(nullptr)); }
  static void TearDownTestSuite() { PHYSFS_deinit(); }
  TempHome home;
};

// The entry numbers (from 1) of check's findings that mean the game reads other bytes
// than the entry's under its listed name.
std::set<int> EntriesReadDifferently(const std::vector<Finding>& findings) {
  std::set<int> out;
  for (const auto& f : findings) {
    if (f.Where.rfind("entry ", 0) != 0) continue;
    const bool differs = f.Text.find("the game sees") != std::string::npos ||
                         f.Text.find("cannot open") != std::string::npos;
    if (differs) out.insert(std::stoi(f.Where.substr(6)));
  }
  return out;
}

TEST_F(SecondReader, TheGamesLibraryReadsEveryWrittenEntryAndCheckNamesEachDifference) {
  int n = 0;
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.What);
    const fs::path folder = home.Dir("fixture" + std::to_string(++n));
    AppState state;
    ScriptedUi ui;
    const std::string archive = fixture.Build(folder, state, ui);

    // The writer wrote what the table held.
    const EntryList written = WrittenEntries(archive);
    EXPECT_TRUE(written == fixture.Expected) << "the written entries differ from the expected ones";

    // The game's library sees exactly what its rules say.
    const GameView game = ReadWithPhysfs(archive);
    const GameView rules = ViewByTheRules(written);
    EXPECT_EQ(game.size(), rules.size());
    for (const auto& [path, bytes] : rules) {
      auto it = game.find(path);
      if (it == game.end()) {
        ADD_FAILURE() << "the game does not find " << path;
        continue;
      }
      EXPECT_TRUE(it->second == bytes) << path << ": the game reads other bytes";
    }

    // Where the game reads an entry other than as listed, check reports it, and nowhere else.
    std::set<int> differs;
    for (size_t i = 0; i < written.size(); ++i) {
      auto it = game.find(written[i].first);
      if (it == game.end() || it->second != written[i].second) differs.insert(static_cast<int>(i) + 1);
    }
    AppState checked;
    ScriptedUi checkUi;
    std::vector<Finding> findings;
    ASSERT_TRUE(CheckArchive(checked, checkUi, archive, findings)) << checkUi.Transcript();
    EXPECT_EQ(EntriesReadDifferently(findings), differs);

    // zaltro-cli check prints the same findings and fails exactly when there are problems.
    const CliResult check = RunCli({"check", archive}, fs::path(archive).parent_path());
    // zaltro-cli shows a "\" doubled, as in every name it shows.
    std::string out = check.Out;
    for (size_t at = out.find("\\\\"); at != std::string::npos; at = out.find("\\\\", at + 1))
      out.erase(at, 1);
    for (const auto& f : findings)
      EXPECT_NE(out.find(FindingLine(f)), std::string::npos) << FindingLine(f) << "\n" << check.Out;
    EXPECT_EQ(check.Exit, HasProblem(findings) ? 1 : 0) << check.Out;
  }
}

// A file that comes before a folder of its name makes the whole archive unreadable to
// the game; the check must say so of the archive, and must not say it of an archive the
// game does read.
TEST_F(SecondReader, TheCheckCallsAnArchiveUnreadableExactlyWhenTheGameCannotMountIt) {
  struct Case {
    const char* What;
    EntryList Entries;
    bool Mounts;
  };
  const Case cases[] = {
      {"a file, then a folder of its name", {{"A", "file"}, {"A/B", "in the folder"}}, false},
      {"a file in a folder, then a folder of its name", {{"A/B", "file"}, {"A/B/C", "deeper"}}, false},
      {"a folder, then a file of its name", {{"A/B", "in the folder"}, {"A", "file"}}, true},
      {"an empty name, then a leading slash", {{"", "no name"}, {"/LEAD.TXT", "lead"}}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path folder = home.Dir("mount" + std::to_string(++n));
    AppState state;
    ScriptedUi ui;
    const std::string archive =
        LoadAndSave(folder, HogOf(c.Entries), state, ui, [&] { state.HogChanged = true; });
    EXPECT_TRUE(WrittenEntries(archive) == c.Entries);
    const bool mounts = PHYSFS_mount(archive.c_str(), nullptr, 0) != 0;
    if (mounts) PHYSFS_unmount(archive.c_str());
    EXPECT_EQ(mounts, c.Mounts);

    AppState checked;
    std::vector<Finding> findings;
    ASSERT_TRUE(CheckArchive(checked, ui, archive, findings));
    bool unreadable = false;
    for (const auto& f : findings)
      unreadable = unreadable || (f.Where.rfind("archive", 0) == 0 && f.Level == FindingLevel::Problem);
    EXPECT_EQ(unreadable, !c.Mounts);
  }
}

}  // namespace
}  // namespace zaltro::test
