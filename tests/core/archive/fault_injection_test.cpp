// Faults made to happen for real while an archive is saved: a write the system refuses
// part way (the file-size limit of a child process standing in for a full disk), outside
// files and the archive itself changed behind the program's back, folders it may not
// write, and names that are folders. Whatever fails, no file is lost or half-written and
// the changes in memory survive to be saved another way.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "child_process.h"
#include "hog_fixture.h"
#include "mission/mission_file.h"
#include "app/mission_commands.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// Every file below dir (relative path -> bytes; folders as "<dir>"), to show that a
// failed command left the disk as it was.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) files[rel] = "<link>";
    else if (e.is_directory()) files[rel] = "<dir>";
    else if (e.is_regular_file()) files[rel] = ReadFile(e.path());
    else files[rel] = "<special>";
  }
  return files;
}

std::string Describe(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
  std::ostringstream out;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end()) out << name << " is gone; ";
    else if (it->second != bytes) out << name << " changed (" << bytes.size() << " -> " << it->second.size() << " bytes); ";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) out << name << " appeared; ";
  return out.str();
}

// The table as a later save would write it. The writer NUL-pads the names in the table
// before it writes, so space and NUL padding count as the same name here.
std::string TableText(const AppState& state) {
  std::ostringstream out;
  for (const HogEntry& e : state.Entries) {
    std::string name(e.Name.data(), e.Name.size());
    for (char& c : name)
      if (c == ' ') c = '\0';
    for (char c : name) out << (c ? c : '.');
    out << '|' << e.Size << '|' << e.DataOffset << '|' << e.Source << '|' << e.Listed << '\n';
  }
  return out.str();
}

// Runs setup, then body, in a child process; body answers "" when every check inside it
// held, or says what did not. A child that hangs is killed by an alarm; one that dies
// says how.
std::string InChild(const std::function<std::string()>& setup,
                    const std::function<std::string()>& body) {
  return RunInChild([&] {
    const std::string report = setup();
    return report.empty() ? body() : report;
  });
}

// In the child: no file may grow past limit bytes; a write beyond fails with EFBIG
// instead of killing the process.
std::function<std::string()> FileSizeLimit(rlim_t limit) {
  return [limit]() -> std::string { return LimitFileSize(limit) ? "" : "setrlimit failed"; };
}

constexpr uid_t kNobody = 65534;

// In the child: a user that permissions apply to. Root ignores them, so a test run as root
// hands its folder to "nobody" (see Unprivileged) and becomes that user in the child.
std::function<std::string()> WithoutPrivileges(const fs::path& root) {
  return [root]() -> std::string {
    if (geteuid() != 0) return "";
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
      return "cannot drop privileges";
    if (access(root.c_str(), R_OK | W_OK | X_OK) != 0)
      return "the user nobody cannot reach " + root.string() +
             " (a folder above it is closed to others; point TMPDIR elsewhere)";
    return "";
  };
}

class FaultTest : public HogTest {
 protected:
  // Gives the test's whole temporary tree to the user the child will become.
  void Unprivileged() {
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(home.Root().c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::recursive_directory_iterator(home.Root()))
      ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
  }

  // The checks a child makes after a command that must fail: the result, the table as it
  // was, the changes still marked, the busy pointer off, and the message it showed.
  std::string FailedWithTable(bool result, const std::string& table, const std::string& path,
                              const std::string& title) {
    std::string faults;
    if (result) faults += "the command reported success; ";
    if (TableText(state) != table) faults += "the table changed:\n" + TableText(state) + "; ";
    if (!state.HogChanged) faults += "HogChanged was cleared; ";
    if (state.HogPath != path) faults += "HogPath became " + state.HogPath + "; ";
    if (ui.BusyDepth != 0) faults += "busy pointer left on; ";
    bool shown = false;
    for (const auto& m : ui.Messages) shown = shown || m.Title == title;
    if (!shown) faults += "no \"" + title + "\" message, got: " + ui.Transcript();
    return faults;
  }
};

// ---- a write refused part way --------------------------------------------------------

// The archive: A.DAT (3,000 bytes) and B.DAT (250,000: more than the first copy block),
// then C.DAT (5,000) added from outside. File offsets of what a save writes:
//   0 "DHF" | 3 header A | 20 A | 3,020 header B | 3,037 B | 253,037 header C | 253,054 C | 258,054
constexpr int64_t kWholeSize = 258054;

struct LimitCase {
  const char* Where;
  rlim_t Limit;
};

const LimitCase kLimits[] = {
    {"inside the signature", 2},
    {"inside the first header", 10},
    {"inside the first entry", 1500},
    {"between the first two entries", 3020},
    {"inside the second header", 3030},
    {"inside the large entry", 100000},
    {"between the archive's entries and the added one", 253037},
    {"inside the added entry's header", 253040},
    {"one byte before the end", kWholeSize - 1},
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.Where << " (" << c.Limit << " bytes)"; }

enum class Command { Save, SaveAs, SaveAsOverExisting };

std::string CommandName(Command c) {
  switch (c) {
    case Command::Save: return "Save";
    case Command::SaveAs: return "SaveAs";
    case Command::SaveAsOverExisting: return "SaveAsOverExisting";
  }
  return "";
}

void PrintTo(Command c, std::ostream* out) { *out << CommandName(c); }

class RefusedWrite : public FaultTest,
                     public ::testing::WithParamInterface<std::tuple<Command, LimitCase>> {
 protected:
  void SetUp() override {
    old = MakeHog({{"A.DAT", Pattern(3000, 1)}, {"B.DAT", Pattern(250000, 2)}});
    path = Put("MINE.HOG", old);
    // A mission file in a layout of its own, so that a rewrite would show.
    Put("MINE.mn2", "name=Mine\ntype=normal\nnum_levels=1\nA.DAT\n");
    Load(path);
    ASSERT_FALSE(ReadMissionFile(state.Mission, Path("MINE.mn2")));
    added = Put("C.DAT", Pattern(5000, 3));
    ASSERT_EQ(AddOrReplaceEntry(state, ui, "C.DAT", added), 2);
    ASSERT_EQ(ArchiveSize(state), kWholeSize);
    outDir = home.Dir("out");
    target = (outDir / "NEW.HOG").string();
    if (std::get<0>(GetParam()) == Command::SaveAsOverExisting) WriteFile(target, "the old target");
    table = TableText(state);
    ui.Messages.clear();
  }

  bool Run() {
    switch (std::get<0>(GetParam())) {
      case Command::Save: return SaveHog(state, ui);
      case Command::SaveAs: ui.DialogAnswers.push_back(target); return SaveHogAs(state, ui);
      case Command::SaveAsOverExisting:
        ui.DialogAnswers.push_back(target);
        ui.MessageAnswers.push_back(mb::IdYes);
        return SaveHogAs(state, ui);
    }
    return false;
  }

  std::string old, path, added, target, table;
  fs::path outDir;
};

TEST_P(RefusedWrite, LeavesEveryFileAsItWasAndKeepsTheChanges) {
  const auto before = Snapshot(home.Root());
  const std::string report = InChild(FileSizeLimit(std::get<1>(GetParam()).Limit), [&] {
    return FailedWithTable(Run(), table, path, "Write Error");
  });
  EXPECT_EQ(report, "");
  // The old archive byte-identical under its name, no backup, no scratch file, the target
  // untouched, the mission file not rewritten.
  EXPECT_EQ(Describe(before, Snapshot(home.Root())), "");
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryPoint, RefusedWrite,
    ::testing::Combine(::testing::Values(Command::Save, Command::SaveAs, Command::SaveAsOverExisting),
                       ::testing::ValuesIn(kLimits)),
    [](const auto& info) {
      std::string name = CommandName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Where;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The same limit at exactly the new archive's size lets every save through: what failed
// above was the refused write and nothing else.
TEST_F(FaultTest, TheWholeArchiveFitsUnderALimitOfItsOwnSize) {
  const std::string old = MakeHog({{"A.DAT", Pattern(3000, 1)}, {"B.DAT", Pattern(250000, 2)}});
  const std::string path = Put("MINE.HOG", old);
  Load(path);
  AddOrReplaceEntry(state, ui, "C.DAT", Put("C.DAT", Pattern(5000, 3)));
  const std::string expected = MakeHog(
      {{"A.DAT", Pattern(3000, 1)}, {"B.DAT", Pattern(250000, 2)}, {"C.DAT", Pattern(5000, 3)}});
  ASSERT_EQ(static_cast<int64_t>(expected.size()), kWholeSize);
  const std::string other = (home.Dir("out") / "NEW.HOG").string();

  const std::string report = InChild(FileSizeLimit(kWholeSize), [&]() -> std::string {
    ui.DialogAnswers.push_back(other);
    if (!SaveHogAs(state, ui)) return "Save As failed: " + ui.Transcript();
    // The archive is now NEW.HOG; give it a change and save it in place.
    AddOrReplaceEntry(state, ui, "C.DAT", Put("C.DAT", Pattern(5000, 4)));
    if (!SaveHog(state, ui)) return "Save failed: " + ui.Transcript();
    return state.HogChanged ? "HogChanged still set" : "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_TRUE(ReadFile(home.Root() / "out" / "NEW.BAK") == expected);
  EXPECT_TRUE(ReadFile(other) == MakeHog({{"A.DAT", Pattern(3000, 1)},
                                          {"B.DAT", Pattern(250000, 2)},
                                          {"C.DAT", Pattern(5000, 4)}}));
}

// ---- outside files changed between Add and Save -------------------------------------

struct OutsideFault {
  const char* What;
  std::function<void(const fs::path& file)> Make;
  bool Saved;          // the save goes on without the entry (true) or fails (false)
  const char* Title;   // the message it shows
};

TEST_F(FaultTest, OutsideFileChangedBetweenAddAndSave) {
  const OutsideFault cases[] = {
      {"deleted", [](const fs::path& f) { fs::remove(f); }, true, "File Not Found Error"},
      {"replaced by a folder",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       true, "File Not Found Error"},
      // Opening a pipe would wait for a writer for ever: it is not a file to copy.
      {"replaced by a pipe",
       [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
       },
       true, "File Not Found Error"},
      {"made unreadable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, false,
       "Read Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path folder = home.Dir(std::string("case-") + c.What);
    const fs::path archive = folder / "X.HOG";
    const std::string old = MakeHog({{"IN.DAT", Pattern(700, 1)}});
    WriteFile(archive, old);
    WriteFile(folder / "KEPT.DAT", Pattern(300, 2));
    WriteFile(folder / "ODD.DAT", Pattern(400, 3));
    // Handed over before the files are added: a change of owner is a change of the file
    // that a save refuses.
    Unprivileged();
    AppState st;
    ScriptedUi sui;
    ASSERT_TRUE(LoadHog(st, sui, archive.string()));
    AddOrReplaceEntry(st, sui, "ODD.DAT", (folder / "ODD.DAT").string());
    AddOrReplaceEntry(st, sui, "KEPT.DAT", (folder / "KEPT.DAT").string());
    c.Make(folder / "ODD.DAT");
    const std::string table = TableText(st);
    const auto before = Snapshot(folder);

    const std::string report = InChild(WithoutPrivileges(home.Root()), [&]() -> std::string {
      const bool saved = SaveHog(st, sui);
      if (!c.Saved) {
        state = st;
        ui.Messages = sui.Messages;
        return FailedWithTable(saved, table, archive.string(), c.Title);
      }
      std::string faults;
      if (!saved) faults += "the save failed: " + sui.Transcript();
      if (sui.Messages.size() != 1 || sui.Messages[0].Title != c.Title)
        faults += "expected one \"" + std::string(c.Title) + "\" message, got: " + sui.Transcript();
      if (st.HogChanged || st.Entries.size() != 2) faults += "the table was not read back; ";
      return faults;
    });
    EXPECT_EQ(report, "");
    if (c.Saved) {
      EXPECT_TRUE(ReadFile(archive) ==
                  MakeHog({{"IN.DAT", Pattern(700, 1)}, {"KEPT.DAT", Pattern(300, 2)}}));
      EXPECT_TRUE(ReadFile(folder / "X.BAK") == old);
    } else {
      EXPECT_EQ(Describe(before, Snapshot(folder)), "");
    }
  }
}

// ---- the archive itself changed between Open and Save --------------------------------

struct ArchiveFault {
  const char* What;
  std::function<void(const fs::path& archive)> Make;
};

TEST_F(FaultTest, ArchiveReplacedBetweenOpenAndSaveIsNeitherCopiedNorOverwritten) {
  const std::string shorter = MakeHog({{"IN.DAT", "cut"}});
  const ArchiveFault cases[] = {
      {"replaced by a shorter archive",
       [&](const fs::path& a) {
         WriteFile(a.string() + ".new", shorter);
         fs::rename(a.string() + ".new", a);
       }},
      {"cut short in place with its time put back",
       [&](const fs::path& a) {
         struct stat st {};
         ASSERT_EQ(stat(a.c_str(), &st), 0);
         fs::resize_file(a, 40);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
       }},
      {"replaced by a folder",
       [](const fs::path& a) {
         fs::remove(a);
         fs::create_directory(a);
       }},
      // Same length, same times: only the change time tells.
      {"rewritten in place at its size with its times put back",
       [&](const fs::path& a) {
         struct stat st {};
         ASSERT_EQ(stat(a.c_str(), &st), 0);
         const std::string other = MakeHog({{"IN.DAT", Pattern(700, 1)}, {"TWO.DAT", Pattern(899, 3)}}) + "x";
         ASSERT_EQ(other.size(), static_cast<size_t>(st.st_size));
         WriteFile(a, other);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path folder = home.Dir(std::string("case-") + c.What);
    const fs::path archive = folder / "X.HOG";
    WriteFile(archive, MakeHog({{"IN.DAT", Pattern(700, 1)}, {"TWO.DAT", Pattern(900, 2)}}));
    WriteFile(folder / "ADDED.DAT", "added");
    state = AppState{};
    ui = ScriptedUi{};
    ASSERT_TRUE(LoadHog(state, ui, archive.string()));
    AddOrReplaceEntry(state, ui, "ADDED.DAT", (folder / "ADDED.DAT").string());
    c.Make(archive);
    const std::string table = TableText(state);
    const fs::path elsewhere = home.Dir("out") / "ELSE.HOG";
    const auto before = Snapshot(home.Root());
    ui.Messages.clear();

    EXPECT_FALSE(SaveHog(state, ui));
    ui.DialogAnswers.push_back(elsewhere.string());
    EXPECT_FALSE(SaveHogAs(state, ui));
    EXPECT_FALSE(ExtractEntryTo(state, ui, 1, (folder / "TWO.DAT").string()));
    ASSERT_EQ(ui.Messages.size(), 3u) << ui.Transcript();
    for (const auto& m : ui.Messages)
      EXPECT_EQ(m, (RecordedMessage{HogChangedText(archive.string()), mb::IconExclamation, "Error"}));
    EXPECT_EQ(Describe(before, Snapshot(home.Root())), "");
    EXPECT_EQ(TableText(state), table);
    EXPECT_TRUE(state.HogChanged);
  }
}

// A new time, owner or mode alone (a touch, a chmod, a copy back) leaves the bytes the
// table describes where they were: the saves go on. And entries that all come from other
// files can be saved elsewhere from an archive that did change.
TEST_F(FaultTest, ArchiveTouchedOrCopiedBackIsStillTheOneThatWasRead) {
  const std::string old = MakeHog({{"IN.DAT", Pattern(700, 1)}});
  const std::string path = Put("T.HOG", old);
  Load(path);
  AddOrReplaceEntry(state, ui, "ADDED.DAT", Put("ADDED.DAT", "added"));
  const std::string expected = MakeHog({{"IN.DAT", Pattern(700, 1)}, {"ADDED.DAT", "added"}});
  const std::function<void()> touches[] = {
      [&] { ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); },
      [&] { fs::permissions(path, fs::perms::owner_all); },
      [&] { const std::string bytes = ReadFile(path); WriteFile(path + ".copy", bytes); fs::rename(path + ".copy", path); },
  };
  for (const auto& touch : touches) {
    touch();
    state.HogChanged = true;
    ui.Messages.clear();
    ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
    EXPECT_TRUE(ReadFile(path) == expected);
  }

  AddOrReplaceEntry(state, ui, "OWN.DAT", Put("OWN.DAT", "own"));
  RemoveEntry(state, 0);
  RemoveEntry(state, 0);
  WriteFile(path, MakeHog({{"OTHER", "another archive now"}}));
  ui.Messages.clear();
  ui.DialogAnswers.push_back(Path("ELSE.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(Path("ELSE.HOG")), MakeHog({{"OWN.DAT", "own"}}));
}

// ---- folders that may not be written, and names that are folders ---------------------

TEST_F(FaultTest, ReadOnlyFoldersRefuseTheSaveAndLoseNothing) {
  const std::string path = Put("X.HOG", MakeHog({{"IN.DAT", Pattern(700, 1)}}));
  Load(path);
  AddOrReplaceEntry(state, ui, "ADDED.DAT", Put("ADDED.DAT", "added"));
  const fs::path locked = home.Dir("locked");
  WriteFile(locked / "OTHER.HOG", "someone else's");
  Unprivileged();
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string table = TableText(state);
  const auto before = Snapshot(home.Root());
  ui.Messages.clear();

  struct Attempt {
    const char* What;
    std::function<bool()> Run;
    const char* Title;
  };
  const Attempt attempts[] = {
      // The archive's own folder: no new file can be made beside it.
      {"save in place", [&] { return SaveHog(state, ui); }, "Write Error"},
      // The target's folder: no scratch file can be made there.
      {"save as a new file",
       [&] {
         ui.DialogAnswers.push_back((locked / "NEW.HOG").string());
         return SaveHogAs(state, ui);
       },
       "Write Error"},
      {"save over a file there",
       [&] {
         ui.DialogAnswers.push_back((locked / "OTHER.HOG").string());
         ui.MessageAnswers.push_back(mb::IdYes);
         return SaveHogAs(state, ui);
       },
       "Write Error"},
  };
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.What);
    const std::string report = InChild(WithoutPrivileges(home.Root()), [&] {
      return FailedWithTable(a.Run(), table, path, a.Title);
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(Describe(before, Snapshot(home.Root())), "");
  }
}

TEST_F(FaultTest, FoldersUnderTheNamesASaveWritesAreLeftAlone) {
  const fs::path out = home.Dir("out");
  fs::create_directories(out / "FOLDER.HOG");
  WriteFile(out / "FOLDER.HOG" / "inside.txt", "keep");
  const fs::path scratchDir = home.Dir("scratch");
  fs::create_directories(scratchDir / "ZALTRO.TMP");
  WriteFile(scratchDir / "ZALTRO.TMP" / "inside.txt", "keep too");

  struct Case {
    const char* What;
    fs::path Target;
  };
  const Case cases[] = {
      {"the target is a folder", out / "FOLDER.HOG"},
      {"the target's folder does not exist", out / "MISSING" / "NEW.HOG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    state = AppState{};
    ui = ScriptedUi{};
    const std::string path = Put("X.HOG", MakeHog({{"IN.DAT", Pattern(700, 1)}}));
    Load(path);
    AddOrReplaceEntry(state, ui, "ADDED.DAT", Put("ADDED.DAT", "added"));
    const std::string table = TableText(state);
    const auto before = Snapshot(home.Root());
    ui.Messages.clear();
    ui.DialogAnswers.push_back(c.Target.string());
    // Whether the command asks before replacing a folder is its own affair.
    ui.MessageAnswers.push_back(mb::IdYes);
    EXPECT_FALSE(SaveHogAs(state, ui)) << ui.Transcript();
    EXPECT_FALSE(ui.Messages.empty());
    EXPECT_EQ(Describe(before, Snapshot(home.Root())), "");
    EXPECT_EQ(TableText(state), table);
    EXPECT_TRUE(state.HogChanged);
    EXPECT_EQ(state.HogPath, path);
  }

  // A folder (or anything else) under the old scratch name is someone else's: the save
  // takes a name of its own and leaves it be.
  state = AppState{};
  ui = ScriptedUi{};
  Load(Put("X.HOG", MakeHog({{"IN.DAT", Pattern(700, 1)}})));
  ui.DialogAnswers.push_back((scratchDir / "NEW.HOG").string());
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(scratchDir / "ZALTRO.TMP" / "inside.txt"), "keep too");
  EXPECT_TRUE(ReadFile(scratchDir / "NEW.HOG") == MakeHog({{"IN.DAT", Pattern(700, 1)}}));
  EXPECT_EQ(FilesIn(scratchDir), (std::set<std::string>{"ZALTRO.TMP", "NEW.HOG"}));
}

}  // namespace
}  // namespace zaltro::test
