// zaltro-cli's saves against what can happen to a process and its files for real: killed
// part way, stopped by a file-size limit (the default SIGXFSZ), run four or two at once,
// pointed at a damaged archive, a link, a read-only file or one another program is writing,
// and given entries far larger than its copy block. Every file a run wrote is read back.
#include <fcntl.h>
#include <physfs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cli_run.h"
#include "physfs_entries.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

std::string Header(const std::string& name, uint32_t size) {
  std::string h(17, '\0');
  std::memcpy(h.data(), name.data(), std::min<size_t>(name.size(), 13));
  for (int b = 0; b < 4; ++b) h[13 + b] = static_cast<char>((size >> (8 * b)) & 0xff);
  return h;
}

// The entries of an archive as the format has them: name -> data.
std::map<std::string, std::string> Entries(const std::string& bytes) {
  std::map<std::string, std::string> out;
  size_t pos = 3;
  while (pos + 17 <= bytes.size()) {
    const std::string name(bytes.c_str() + pos);
    uint32_t size = 0;
    for (int b = 3; b >= 0; --b) size = (size << 8) | static_cast<unsigned char>(bytes[pos + 13 + b]);
    out[name] = bytes.substr(pos + 17, size);
    pos += 17 + size;
  }
  return out;
}

// A file of size bytes whose data are holes: cheap to make, read back as zeros.
void Sparse(const fs::path& path, int64_t size, const std::vector<std::pair<int64_t, std::string>>& writes = {}) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  for (const auto& [at, bytes] : writes)
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// True when the file at path is, byte for byte, writes over zeros up to size.
bool HoldsZerosBut(const fs::path& path, int64_t size,
                   const std::vector<std::pair<int64_t, std::string>>& writes) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && st.st_size == size;
  std::vector<char> block(1 << 20), expected(1 << 20);
  for (int64_t at = 0; same && at < size; at += static_cast<int64_t>(block.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(block.size())));
    std::fill(expected.begin(), expected.begin() + static_cast<long>(n), '\0');
    for (const auto& [where, bytes] : writes)
      for (size_t i = 0; i < bytes.size(); ++i)
        if (where + static_cast<int64_t>(i) >= at && where + static_cast<int64_t>(i) < at + static_cast<int64_t>(n))
          expected[static_cast<size_t>(where - at) + i] = bytes[i];
    same = ::pread(fd, block.data(), n, at) == static_cast<ssize_t>(n) &&
           std::memcmp(block.data(), expected.data(), n) == 0;
  }
  ::close(fd);
  return same;
}

class CliSaveFaults : public CliFolderTest {
 protected:
  // An archive of three entries of 50 MB each (holes), and the file a test adds to it.
  void MakeLarge() {
    const int64_t each = 50 << 20;
    int64_t at = 3;
    layout = {{0, "DHF"}};
    for (int i = 0; i < 3; ++i) {
      layout.push_back({at, Header("BIG" + std::to_string(i) + ".DAT", static_cast<uint32_t>(each))});
      at += 17 + each;
    }
    oldSize = at;
    Sparse(work / "BIG.HOG", oldSize, layout);
    Write("NEW.DAT", "the entry the run adds");
    newLayout = layout;
    newLayout.push_back({oldSize, Header("NEW.DAT", 22) + "the entry the run adds"});
    newSize = oldSize + 17 + 22;
  }
  bool IsOld(const fs::path& p) { return HoldsZerosBut(p, oldSize, layout); }
  bool IsNew(const fs::path& p) { return HoldsZerosBut(p, newSize, newLayout); }

  std::vector<std::pair<int64_t, std::string>> layout, newLayout;
  int64_t oldSize = 0, newSize = 0;
};

TEST_F(CliSaveFaults, KilledAtAnyMomentTheArchiveIsTheOldOrTheWholeNewOne) {
  MakeLarge();
  bool sawOld = false, sawNew = false;
  for (const int ms : {0, 5, 20, 50, 100, 200, 400, 800}) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    const pid_t pid = StartCli({"add", "BIG.HOG", "NEW.DAT"}, work);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    WaitCli(pid);
    const bool old = IsOld(work / "BIG.HOG");
    const bool complete = !old && IsNew(work / "BIG.HOG");
    EXPECT_TRUE(old || complete);
    // The first run that got through kept the old archive as its backup.
    if (complete && !sawNew) {
      EXPECT_TRUE(IsOld(work / "BIG.BAK"));
    }
    sawOld = sawOld || old;
    sawNew = sawNew || complete;
  }
  // Running it again finishes the work and loses nothing.
  const CliResult again = Run({"add", "BIG.HOG", "NEW.DAT"});
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_TRUE(IsNew(work / "BIG.HOG"));
  EXPECT_TRUE(IsOld(work / "BIG.BAK") || IsNew(work / "BIG.BAK"));
  // At least the first kill came before the save was done.
  EXPECT_TRUE(sawOld);
}

// A run killed after it made the backup (a hard link to the archive) but before the new
// archive took the name leaves the backup the archive's own file: the next run still saves.
TEST_F(CliSaveFaults, ABackupThatIsTheArchiveItselfDoesNotStopTheNextSave) {
  const std::string old = "DHF" + Header("BASE.DAT", 4) + "base";
  Write("N.TXT", "n");
  const struct {
    const char* how;
    void (*make)(const fs::path& archive, const fs::path& backup);
  } cases[] = {
      {"hard link", [](const fs::path& a, const fs::path& b) { fs::create_hard_link(a, b); }},
      {"symbolic link", [](const fs::path& a, const fs::path& b) { fs::create_symlink(a.filename(), b); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove(work / "S.BAK");
    Write("S.HOG", old);
    c.make(work / "S.HOG", work / "S.BAK");
    const CliResult r = Run({"add", "S.HOG", "N.TXT"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Read("S.HOG"), old + Header("N.TXT", 1) + "n");
    EXPECT_FALSE(fs::is_symlink(work / "S.BAK"));
    EXPECT_EQ(Read("S.BAK"), old);
    EXPECT_EQ(FilesIn(work), (std::set<std::string>{"N.TXT", "S.BAK", "S.HOG"}));
  }
}

TEST_F(CliSaveFaults, AFileSizeLimitKillsTheRunAndLeavesEveryFileAsItWas) {
  MakeLarge();
  Write("BIG.BAK", "an older backup");
  const auto before = FilesIn(work);
  const pid_t pid = StartCli({"add", "BIG.HOG", "NEW.DAT"}, work, [] { LimitFileSize(100 << 20, PastTheLimit::ProcessKilled); });
  const CliEnd end = WaitCli(pid);
  EXPECT_TRUE(end.KilledBy(SIGXFSZ) || end.Exited(1)) << end.Status;
  EXPECT_TRUE(IsOld(work / "BIG.HOG"));
  EXPECT_EQ(Read("BIG.BAK"), "an older backup");
  EXPECT_EQ(FilesIn(work), before);

  const CliResult again = Run({"add", "BIG.HOG", "NEW.DAT"});
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_TRUE(IsNew(work / "BIG.HOG"));
  EXPECT_TRUE(IsOld(work / "BIG.BAK"));
}

TEST_F(CliSaveFaults, ParallelCreatesInOneFolderEachWriteTheirOwnFiles) {
  constexpr int kRuns = 4, kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    pid_t pids[kRuns];
    for (int run = 0; run < kRuns; ++run) {
      const std::string tag = std::to_string(round) + "-" + std::to_string(run);
      Write("A" + std::to_string(run) + ".DAT", "first of " + tag);
      Write("B" + std::to_string(run) + ".DAT", "second of " + tag);
    }
    for (int run = 0; run < kRuns; ++run) {
      const std::string r = std::to_string(run);
      pids[run] = StartCli({"create", "--force", "OUT" + r + ".HOG", "A" + r + ".DAT", "B" + r + ".DAT"}, work);
    }
    for (int run = 0; run < kRuns; ++run) {
      const std::string r = std::to_string(run), tag = std::to_string(round) + "-" + r;
      ASSERT_TRUE(WaitCli(pids[run]).Exited(0)) << "round " << round << " run " << run;
      ASSERT_EQ(Read("OUT" + r + ".HOG"), "DHF" + Header("A" + r + ".DAT", static_cast<uint32_t>(9 + tag.size())) +
                                              "first of " + tag + Header("B" + r + ".DAT", static_cast<uint32_t>(10 + tag.size())) +
                                              "second of " + tag)
          << "round " << round << " run " << run;
    }
  }
  std::set<std::string> expected;
  for (int run = 0; run < kRuns; ++run) {
    const std::string r = std::to_string(run);
    expected.insert({"A" + r + ".DAT", "B" + r + ".DAT", "OUT" + r + ".HOG", "OUT" + r + ".BAK"});
  }
  EXPECT_EQ(FilesIn(work), expected);
}

TEST_F(CliSaveFaults, ParallelAddsToOneArchiveLoseNoEntry) {
  Write("SHARED.HOG", "DHF" + Header("BASE.DAT", 4) + "base");
  std::map<std::string, std::string> expected{{"BASE.DAT", "base"}};
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const std::string a = "A" + std::to_string(round) + ".DAT", b = "B" + std::to_string(round) + ".DAT";
    Write(a, "from run A of round " + std::to_string(round));
    Write(b, "from run B of round " + std::to_string(round));
    const pid_t first = StartCli({"add", "SHARED.HOG", a}, work);
    const pid_t second = StartCli({"add", "SHARED.HOG", b}, work);
    const CliEnd endA = WaitCli(first), endB = WaitCli(second);
    // Whatever a run reports, the archive says the same.
    for (const auto& [name, end] : {std::pair{a, endA}, std::pair{b, endB}}) {
      ASSERT_TRUE(WIFEXITED(end.Status)) << name;
      if (WEXITSTATUS(end.Status) == 0) expected[name] = Read(name);
    }
    ASSERT_EQ(Entries(Read("SHARED.HOG")), expected) << "round " << round;
  }
  // With the default wait nobody gave up.
  EXPECT_EQ(expected.size(), 1u + 2 * kRounds);
  EXPECT_EQ(PhysfsEntries(work / "SHARED.HOG"), expected);
}

TEST_F(CliSaveFaults, AWriterWaitsForTheLockThenRefuses) {
  const std::string old = "DHF" + Header("BASE.DAT", 4) + "base";
  Write("L.HOG", old);
  Write("X.DAT", "x");
  const int fd = ::open((work / "L.HOG").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const CliResult refused = Run({"--wait", "0.3", "add", "L.HOG", "X.DAT"});
  EXPECT_EQ(refused.Exit, 1);
  EXPECT_NE(refused.Err.find("is being written by another program"), std::string::npos) << refused.Err;
  EXPECT_EQ(Read("L.HOG"), old);
  EXPECT_EQ(FilesIn(work), (std::set<std::string>{"L.HOG", "X.DAT"}));
  ::close(fd);
  const CliResult done = Run({"--wait", "0.3", "add", "L.HOG", "X.DAT"});
  EXPECT_EQ(done.Exit, 0) << done.Err;
  EXPECT_EQ(Read("L.HOG"), old + Header("X.DAT", 1) + "x");
}

TEST_F(CliSaveFaults, ADamagedArchiveIsNeverSavedOverUnlessForced) {
  const std::string damaged = "DHF" + Header("OK.TXT", 2) + "ok" + Header("BIG.TXT", 500) + "short";
  Write("D.HOG", damaged);
  Write("D.BAK", "an older, good backup");
  Write("NEW.TXT", "new");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const CliResult r = Run({"add", "D.HOG", "NEW.TXT"});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("damaged after entry 1"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("--force"), std::string::npos) << r.Err;
    EXPECT_EQ(Read("D.HOG"), damaged);
    EXPECT_EQ(Read("D.BAK"), "an older, good backup");
  }
  // Forced: the damaged file itself is kept, untouched, under a name no save replaces, and
  // the older backup stays; the archive holds what could be read and the new entry. Done,
  // with the damage as its problem.
  const CliResult forced = Run({"add", "--force", "D.HOG", "NEW.TXT"});
  EXPECT_EQ(forced.Exit, 1) << forced.Err;
  EXPECT_EQ(Read("D.DAMAGED"), damaged);
  EXPECT_EQ(Read("D.BAK"), "an older, good backup");
  EXPECT_EQ(Read("D.HOG"), "DHF" + Header("OK.TXT", 2) + "ok" + Header("NEW.TXT", 3) + "new");
  // The next ordinary save keeps the rule of backups and leaves the damaged file alone.
  Write("MORE.TXT", "more");
  EXPECT_EQ(Run({"add", "D.HOG", "MORE.TXT"}).Exit, 0);
  EXPECT_EQ(Read("D.DAMAGED"), damaged);
  EXPECT_EQ(Read("D.BAK"), "DHF" + Header("OK.TXT", 2) + "ok" + Header("NEW.TXT", 3) + "new");
  // A second forced save of a damaged file never replaces the first one kept.
  Write("D.HOG", damaged);
  const CliResult again = Run({"add", "--force", "D.HOG", "NEW.TXT"});
  EXPECT_EQ(again.Exit, 1);
  EXPECT_NE(again.Err.find("that name is taken"), std::string::npos) << again.Err;
  EXPECT_EQ(Read("D.HOG"), damaged);
  EXPECT_EQ(Read("D.DAMAGED"), damaged);

  // The entry cut short is extracted as far as the archive holds it, and said to be.
  Write("E.HOG", damaged);
  const CliResult extract = Run({"extract", "E.HOG", "BIG.TXT", "-C", "out"});
  EXPECT_EQ(extract.Exit, 1);
  EXPECT_NE(extract.Err.find("cut short"), std::string::npos) << extract.Err;
  EXPECT_EQ(Read("out/BIG.TXT"), "short");
}

TEST_F(CliSaveFaults, ALinkIsKeptAndAReadOnlyArchiveRefused) {
  const std::string old = "DHF" + Header("BASE.DAT", 4) + "base";
  fs::create_directories(work / "real");
  Write("real/REAL.HOG", old);
  fs::create_symlink("real/REAL.HOG", work / "LINK.HOG");
  Write("N.TXT", "n");
  const CliResult r = Run({"add", "LINK.HOG", "N.TXT"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(work / "LINK.HOG"));
  EXPECT_EQ(Read("real/REAL.HOG"), old + Header("N.TXT", 1) + "n");
  EXPECT_EQ(Read("real/REAL.BAK"), old);
  EXPECT_FALSE(Exists("LINK.BAK"));

  // A link to one of the game's own archives: that file is never written through it.
  Write("descent2.hog", old);
  fs::create_symlink("descent2.hog", work / "MAIN.HOG");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "MAIN.HOG", "N.TXT"}, {"create", "--force", "MAIN.HOG", "N.TXT"}}) {
    const CliResult main = Run(args);
    EXPECT_EQ(main.Exit, 1) << args[0];
    EXPECT_NE(main.Err.find("main Descent"), std::string::npos) << main.Err;
    EXPECT_EQ(Read("descent2.hog"), old) << args[0];
    EXPECT_TRUE(fs::is_symlink(work / "MAIN.HOG"));
    EXPECT_FALSE(Exists("descent2.BAK"));
  }

  Write("RO.HOG", old);
  fs::permissions(work / "RO.HOG", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const CliResult ro = Run({"add", "RO.HOG", "N.TXT"});
  EXPECT_EQ(ro.Exit, 1);
  EXPECT_NE(ro.Err.find("is read-only"), std::string::npos) << ro.Err;
  EXPECT_EQ(Read("RO.HOG"), old);
  EXPECT_FALSE(Exists("RO.BAK"));
}

// A save replaces the archive by a new file: that file takes the old one's permissions,
// whether the command saves the archive it read or makes a new one in its place.
TEST_F(CliSaveFaults, AReplacedArchiveKeepsItsPermissions) {
  const std::string old = "DHF" + Header("BASE.DAT", 4) + "base";
  Write("N.TXT", "n");
  const std::string withN = old + Header("N.TXT", 1) + "n";
  const std::string onlyN = "DHF" + Header("N.TXT", 1) + "n";
  struct Case {
    std::vector<std::string> args;
    std::string written;
  };
  const Case cases[] = {
      {{"add", "P.HOG", "N.TXT"}, withN},
      {{"create", "--force", "P.HOG", "N.TXT"}, onlyN},
  };
  for (const Case& c : cases) {
    // Set-user and set-group rights are not kept: a file the program writes never has them.
    const struct {
      mode_t given, kept;
    } modes[] = {{0600, 0600}, {0640, 0640}, {04755, 0755}, {02770, 0770}};
    for (const auto& mode : modes) {
      SCOPED_TRACE(c.args[0] + " " + std::to_string(mode.given));
      Write("P.HOG", old);
      fs::remove(work / "P.BAK");
      ASSERT_EQ(::chmod((work / "P.HOG").c_str(), mode.given), 0);
      const CliResult r = Run(c.args);
      EXPECT_EQ(r.Exit, 0) << r.Err;
      EXPECT_EQ(Read("P.HOG"), c.written);
      EXPECT_EQ(Read("P.BAK"), old);
      struct stat st {};
      ASSERT_EQ(::stat((work / "P.HOG").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode.kept);
    }
  }
}

// Two entries of 600 MB go through the copy block a piece at a time: the run's memory
// stays far below one entry's size (it once grew the block to the largest entry).
TEST_F(CliSaveFaults, MemoryStaysBoundedWhateverTheEntrySize) {
  const int64_t each = 600ll << 20;
  Write("M.HOG", "DHF" + Header("SMALL.DAT", 1) + "s");
  Sparse(work / "ONE.DAT", each, {{0, "start of one"}});
  Sparse(work / "TWO.DAT", each, {{each - 8, "end, two"}});
  const CliEnd end = WaitCli(StartCli({"add", "M.HOG", "ONE.DAT", "TWO.DAT"}, work));
  EXPECT_TRUE(end.Exited(0)) << end.Status;
  EXPECT_LT(end.MaxRssKb, 200 * 1024) << "kB at most";
  const int64_t one = 3 + 18;
  EXPECT_TRUE(HoldsZerosBut(work / "M.HOG", one + 2 * (17 + each),
                            {{0, "DHF" + Header("SMALL.DAT", 1) + "s" + Header("ONE.DAT", static_cast<uint32_t>(each)) + "start of one"},
                             {one + 17 + each, Header("TWO.DAT", static_cast<uint32_t>(each))},
                             {one + 2 * (17 + each) - 8, "end, two"}}));
}

// An extract that replaces a file writes the new one beside it and puts it in place once
// complete: killed or stopped by a file-size limit part way, the old file is still there.
TEST_F(CliSaveFaults, AnExtractThatReplacesAFileNeverLeavesHalfOfIt) {
  const int64_t size = 200 << 20;
  const std::string start = "the entry's first bytes";
  Sparse(work / "X.HOG", 3 + 17 + size, {{0, "DHF" + Header("BIG.DAT", static_cast<uint32_t>(size)) + start}});
  fs::create_directories(work / "out");
  Write("out/BIG.DAT", "the old file");
  const auto oldOrWhole = [&] {
    return Read("out/BIG.DAT") == "the old file" || HoldsZerosBut(work / "out" / "BIG.DAT", size, {{0, start}});
  };
  for (const int ms : {0, 10, 40, 100}) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    const pid_t pid = StartCli({"extract", "--force", "X.HOG", "BIG.DAT", "-C", "out"}, work);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    WaitCli(pid);
    EXPECT_TRUE(oldOrWhole());
    Write("out/BIG.DAT", "the old file");
  }
  const CliEnd limited = WaitCli(StartCli({"extract", "--force", "X.HOG", "BIG.DAT", "-C", "out"}, work, [] { LimitFileSize(50 << 20, PastTheLimit::ProcessKilled); }));
  EXPECT_FALSE(limited.Exited(0));
  EXPECT_EQ(Read("out/BIG.DAT"), "the old file");
  EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"BIG.DAT"}));
}


// ---- Runs stopped part way: nothing half-made under a real name, no scratch left ----------

// What ends a run from outside: kill -9, and the three signals the program cleans up for.
const int kEndings[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT};

std::string SignalName(int signal) { return strsignal(signal); }

// Started as a shell in a terminal starts it: with the signals' default actions (a test
// run in the background may have inherited SIGINT ignored).
void AsFromATerminal() {
  for (const int signal : kEndings)
    if (signal != SIGKILL) std::signal(signal, SIG_DFL);
}

// The names the program and its library give their scratch files.
std::set<std::string> ScratchIn(const fs::path& folder) {
  std::set<std::string> found;
  for (const std::string& name : FilesIn(folder))
    if (name.rfind("ZALTRO-", 0) == 0 || name.rfind(".zaltro-", 0) == 0 || name == "ZALTRO.TMP")
      found.insert(name);
  return found;
}

// The id of a process that has ended (and was waited for).
pid_t GoneProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

class CliStoppedRuns : public CliSaveFaults {
 protected:
  // Starts args, stops it after ms with signal, and says how it ended. unnamed false: as
  // on a file system without unnamed files.
  CliEnd StopAfter(const std::vector<std::string>& args, int ms, int signal, bool unnamed = true) {
    const pid_t pid = StartCli(args, work, [unnamed] {
      AsFromATerminal();
      if (!unnamed && !RefuseUnnamedFiles()) ::_exit(125);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, signal);
    return WaitCli(pid);
  }

  // L.HOG: count entries PARTn.DAT of each bytes (holes between a mark at each end).
  void MakeParts(int count, int64_t each) {
    partSize = each;
    std::vector<std::pair<int64_t, std::string>> parts{{0, "DHF"}};
    int64_t at = 3;
    for (int i = 0; i < count; ++i) {
      const std::string name = "PART" + std::to_string(i) + ".DAT";
      const std::string head = "start of " + name, tail = "end of " + name;
      parts.push_back({at, Header(name, static_cast<uint32_t>(each)) + head});
      parts.push_back({at + 17 + each - static_cast<int64_t>(tail.size()), tail});
      partMarks[name] = {{0, head}, {each - static_cast<int64_t>(tail.size()), tail}};
      at += 17 + each;
    }
    Sparse(work / "L.HOG", at, parts);
  }
  // Every file in out is an entry of L.HOG, whole.
  void OnlyWholeEntries(const fs::path& out) {
    for (const std::string& name : FilesIn(out)) {
      ASSERT_TRUE(partMarks.count(name)) << name << " is no entry's name";
      EXPECT_TRUE(HoldsZerosBut(out / name, partSize, partMarks[name])) << name << " is not the whole entry";
    }
  }
  void EmptyFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  // BIG.TXT, a text of 24 MB, and its conversion, made by an ordinary run.
  std::string MakeText() {
    std::string text;
    for (int line = 0; text.size() < (24u << 20); ++line)
      text += "line " + std::to_string(line) + " of a long briefing text\r\n";
    Write("BIG.TXT", text);
    const CliResult reference = Run({"txt2txb", "--force", "BIG.TXT", "REF.TXB"});
    EXPECT_EQ(reference.Exit, 0) << reference.Err;
    return Read("REF.TXB");
  }

  int64_t partSize = 0;
  std::map<std::string, std::vector<std::pair<int64_t, std::string>>> partMarks;
};

// A plain extract (new files) stopped by each signal at several moments, or by a file-size
// limit: every file under an entry's name is that entry whole, and nothing else is there.
TEST_F(CliStoppedRuns, AnExtractLeavesOnlyWholeFiles) {
  MakeParts(4, 40 << 20);
  const auto onlyWholeEntries = [&](const fs::path& out) { OnlyWholeEntries(out); };
  int stopped = 0;
  for (const int signal : kEndings) {
    for (const int ms : {0, 40, 150, 400}) {
      SCOPED_TRACE(SignalName(signal) + " after " + std::to_string(ms) + " ms");
      fs::remove_all(work / "out");
      fs::create_directories(work / "out");
      const CliEnd end = StopAfter({"extract", "L.HOG", "-C", "out"}, ms, signal);
      EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
      stopped += end.KilledBy(signal);
      onlyWholeEntries(work / "out");
    }
  }
  EXPECT_GT(stopped, 0) << "every run ended before its signal";

  fs::remove_all(work / "out");
  fs::create_directories(work / "out");
  const CliEnd limited = WaitCli(StartCli({"extract", "L.HOG", "-C", "out"}, work, [] {
    LimitFileSize(20 << 20, PastTheLimit::ProcessKilled);  // below one entry
  }));
  EXPECT_TRUE(limited.KilledBy(SIGXFSZ)) << limited.Status;
  EXPECT_EQ(FilesIn(work / "out"), std::set<std::string>{});

  // The next ordinary run makes what is missing; the files already there are kept.
  const CliResult again = Run({"extract", "L.HOG", "-C", "out"});
  EXPECT_EQ(FilesIn(work / "out"),
            (std::set<std::string>{"PART0.DAT", "PART1.DAT", "PART2.DAT", "PART3.DAT"})) << again.Err;
  onlyWholeEntries(work / "out");
}

// txt2txb of a large text, to a new output and over an old one, stopped by each signal or
// a file-size limit: the output is absent or old, or the whole conversion; no scratch is
// left by a signal the program catches, and none after the next run by a kill -9.
TEST_F(CliStoppedRuns, AConversionLeavesTheOutputOldOrWholeAndNoScratch) {
  const std::string whole = MakeText();
  ASSERT_GT(whole.size(), 20u << 20);
  const std::set<std::string> files{"BIG.TXT", "REF.TXB"};
  int stopped = 0;
  for (const bool over : {false, true}) {
    for (const int signal : kEndings) {
      for (const int ms : {0, 30, 100, 250}) {
        SCOPED_TRACE(std::string(over ? "over an old output, " : "to a new output, ") +
                     SignalName(signal) + " after " + std::to_string(ms) + " ms");
        fs::remove(work / "OUT.TXB");
        if (over) Write("OUT.TXB", "the old output");
        std::vector<std::string> args{"txt2txb", "BIG.TXT", "OUT.TXB"};
        if (over) args.insert(args.begin() + 1, "--force");
        const CliEnd end = StopAfter(args, ms, signal);
        EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
        stopped += end.KilledBy(signal);
        if (Exists("OUT.TXB")) {
          const std::string now = Read("OUT.TXB");
          EXPECT_TRUE(now == whole || (over && now == "the old output")) << now.size() << " bytes";
        } else {
          EXPECT_FALSE(over) << "the old output is gone";
        }
        if (signal == SIGKILL) {
          const CliResult next = Run({"txt2txb", "--force", "BIG.TXT", "REF.TXB"});
          EXPECT_EQ(next.Exit, 0) << next.Err;
        }
        EXPECT_EQ(ScratchIn(work), std::set<std::string>{});
      }
    }
  }
  EXPECT_GT(stopped, 0) << "every run ended before its signal";

  Write("OUT.TXB", "the old output");
  const CliEnd limited = WaitCli(StartCli({"txt2txb", "--force", "BIG.TXT", "OUT.TXB"}, work, [] {
    LimitFileSize(8 << 20, PastTheLimit::ProcessKilled);
  }));
  EXPECT_FALSE(limited.Exited(0)) << limited.Status;
  EXPECT_EQ(Read("OUT.TXB"), "the old output");
  std::set<std::string> expected = files;
  expected.insert("OUT.TXB");
  EXPECT_EQ(FilesIn(work), expected);
}

// A run of adds stopped by each signal at several moments: the archive is the old one or
// the whole new one, its .BAK is whole, and no scratch is left (after the next run, for a
// kill -9).
TEST_F(CliStoppedRuns, AnAddLeavesTheArchiveWholeAndNoScratch) {
  MakeLarge();
  const int64_t each = 30 << 20;
  std::vector<std::string> args{"add", "BIG.HOG"};
  std::vector<std::pair<int64_t, std::string>> added = layout;
  int64_t at = oldSize;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "ADD" + std::to_string(i) + ".DAT", mark = "added " + name;
    Sparse(work / name, each, {{0, mark}});
    args.push_back(name);
    added.push_back({at, Header(name, static_cast<uint32_t>(each)) + mark});
    at += 17 + each;
  }
  const int64_t addedSize = at;
  const auto isAdded = [&](const fs::path& p) { return HoldsZerosBut(p, addedSize, added); };
  const std::set<std::string> inputs = FilesIn(work);
  int stopped = 0;
  for (const int signal : kEndings) {
    for (const int ms : {0, 50, 150, 400}) {
      SCOPED_TRACE(SignalName(signal) + " after " + std::to_string(ms) + " ms");
      Sparse(work / "BIG.HOG", oldSize, layout);
      fs::remove(work / "BIG.BAK");
      const CliEnd end = StopAfter(args, ms, signal);
      EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
      stopped += end.KilledBy(signal);
      const bool old = IsOld(work / "BIG.HOG");
      EXPECT_TRUE(old || isAdded(work / "BIG.HOG"));
      // The backup is the old archive once it exists (the new archive is never without one).
      if (!old || Exists("BIG.BAK")) {
        EXPECT_TRUE(IsOld(work / "BIG.BAK"));
      }
      if (signal == SIGKILL && old) {
        const CliResult next = Run(args);
        EXPECT_EQ(next.Exit, 0) << next.Err;
        EXPECT_TRUE(isAdded(work / "BIG.HOG"));
      }
      EXPECT_EQ(ScratchIn(work), std::set<std::string>{});
      for (const std::string& name : FilesIn(work))
        EXPECT_TRUE(inputs.count(name) || name == "BIG.BAK") << name;
    }
  }
  EXPECT_GT(stopped, 0) << "every run ended before its signal";
}

// Where the file system has no unnamed files, each file is written under a scratch name of
// the run from the start: the signals the program catches and a file-size limit still leave
// none of them behind, and nothing short under a real name.
TEST_F(CliStoppedRuns, WithoutUnnamedFilesNoCaughtSignalLeavesAScratch) {
  const std::string filter = RunInChild([] {
    if (!RefuseUnnamedFiles()) return std::string("no filter");
    const int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
    return fd < 0 && errno == EOPNOTSUPP ? std::string() : std::string("the filter did not take");
  });
  if (filter == "no filter") GTEST_SKIP() << "this system cannot filter system calls";
  ASSERT_EQ(filter, "");
  MakeParts(3, 30 << 20);
  const std::string whole = MakeText();
  MakeLarge();
  const auto limited = [&](const std::vector<std::string>& args, rlim_t bytes) {
    return WaitCli(StartCli(args, work, [bytes] {
      if (!RefuseUnnamedFiles()) ::_exit(125);
      LimitFileSize(bytes, PastTheLimit::ProcessKilled);
    }));
  };
  const auto noScratch = [&] {
    EXPECT_EQ(ScratchIn(work), std::set<std::string>{});
    EXPECT_EQ(ScratchIn(work / "out"), std::set<std::string>{});
  };
  int stopped = 0;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    for (const int ms : {30, 150}) {
      SCOPED_TRACE(SignalName(signal) + " after " + std::to_string(ms) + " ms");
      EmptyFolder(work / "out");
      CliEnd end = StopAfter({"extract", "L.HOG", "-C", "out"}, ms, signal, false);
      EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
      stopped += end.KilledBy(signal);
      OnlyWholeEntries(work / "out");
      noScratch();

      Write("OUT.TXB", "the old output");
      end = StopAfter({"txt2txb", "--force", "BIG.TXT", "OUT.TXB"}, ms, signal, false);
      EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
      stopped += end.KilledBy(signal);
      EXPECT_TRUE(Read("OUT.TXB") == "the old output" || Read("OUT.TXB") == whole);
      noScratch();

      Sparse(work / "BIG.HOG", oldSize, layout);
      fs::remove(work / "BIG.BAK");
      end = StopAfter({"add", "BIG.HOG", "NEW.DAT"}, ms, signal, false);
      EXPECT_TRUE(end.KilledBy(signal) || end.Exited(0)) << end.Status;
      stopped += end.KilledBy(signal);
      EXPECT_TRUE(IsOld(work / "BIG.HOG") || IsNew(work / "BIG.HOG"));
      noScratch();
    }
  }
  EXPECT_GT(stopped, 0) << "every run ended before its signal";

  EmptyFolder(work / "out");
  EXPECT_TRUE(limited({"extract", "L.HOG", "-C", "out"}, 10 << 20).KilledBy(SIGXFSZ));
  EXPECT_EQ(FilesIn(work / "out"), std::set<std::string>{});
  Write("OUT.TXB", "the old output");
  const CliEnd converted = limited({"txt2txb", "--force", "BIG.TXT", "OUT.TXB"}, 8 << 20);
  EXPECT_TRUE(converted.KilledBy(SIGXFSZ) || converted.Exited(1)) << converted.Status;
  EXPECT_EQ(Read("OUT.TXB"), "the old output");
  Sparse(work / "BIG.HOG", oldSize, layout);
  EXPECT_TRUE(limited({"add", "BIG.HOG", "NEW.DAT"}, 100 << 20).KilledBy(SIGXFSZ));
  EXPECT_TRUE(IsOld(work / "BIG.HOG"));
  noScratch();
}

// What a run killed at the wrong moment leaves (the link a save makes on the way to the
// .BAK, a complete file under a scratch name before its rename) is removed by the next run
// that writes in that folder, once its maker is gone; names of a live process, names that
// are not the program's, and anything but a plain file stay.
TEST_F(CliStoppedRuns, TheNextRunRemovesWhatAKilledOneLeft) {
  const std::string old = "DHF" + Header("BASE.DAT", 4) + "base";
  Write("S.HOG", old);
  Write("N.TXT", "n");
  Write("T.TXT", "Hello\r\n");
  fs::create_directories(work / "out");
  const std::string gone = std::to_string(GoneProcess());
  const std::string alive = std::to_string(::getpid());
  const bool unnamed = [&] {
    const int fd = ::open(work.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  }();
  // Leftovers in the archive's folder.
  fs::create_hard_link(work / "S.HOG", work / ("ZALTRO-" + gone + "-1.TMP"));
  Write("ZALTRO-" + gone + "-2.TMP", "a complete new file that never took its name");
  Write(".zaltro-" + gone + "-3.tmp", "the library's, before its rename");
  Write("out/ZALTRO-" + gone + "-4.TMP", "an extracted file before its rename");
  // Not leftovers.
  const std::vector<std::string> kept{"ZALTRO-" + alive + "-5.TMP", "ZALTRO.TMP", "ZALTRO-x-6.TMP",
                                      "ZALTRO-" + gone + "-7.TMP.keep", "zaltro-" + gone + "-8.tmp"};
  for (const std::string& name : kept) Write(name, "someone's file");
  fs::create_directories(work / ("ZALTRO-" + gone + "-9.TMP"));
  fs::create_symlink("S.HOG", work / ("ZALTRO-" + gone + "-10.TMP"));

  const CliResult add = Run({"add", "S.HOG", "N.TXT"});
  EXPECT_EQ(add.Exit, 0) << add.Err;
  EXPECT_EQ(Read("S.HOG"), old + Header("N.TXT", 1) + "n");
  EXPECT_EQ(Read("S.BAK"), old);
  EXPECT_FALSE(Exists("ZALTRO-" + gone + "-1.TMP"));
  EXPECT_EQ(Exists("ZALTRO-" + gone + "-2.TMP"), !unnamed);
  const CliResult convert = Run({"txt2txb", "T.TXT", "T.TXB"});
  EXPECT_EQ(convert.Exit, 0) << convert.Err;
  EXPECT_EQ(Exists(".zaltro-" + gone + "-3.tmp"), !unnamed);
  const CliResult extract = Run({"extract", "S.HOG", "-C", "out"});
  EXPECT_EQ(extract.Exit, 0) << extract.Err;
  EXPECT_EQ(FilesIn(work / "out"), unnamed ? (std::set<std::string>{"BASE.DAT", "N.TXT"})
                                           : (std::set<std::string>{"BASE.DAT", "N.TXT", "ZALTRO-" + gone + "-4.TMP"}));
  for (const std::string& name : kept) EXPECT_EQ(Read(name), "someone's file") << name;
  EXPECT_TRUE(fs::is_directory(work / ("ZALTRO-" + gone + "-9.TMP")));
  EXPECT_TRUE(fs::is_symlink(work / ("ZALTRO-" + gone + "-10.TMP")));
}

// Extracted files are made as tar makes them: 0666 less the umask, whatever stood there.
TEST_F(CliStoppedRuns, ExtractedFilesHaveTheUsualPermissions) {
  Write("M.HOG", "DHF" + Header("A.DAT", 1) + "a" + Header("B.DAT", 1) + "b");
  for (const mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(std::to_string(mask));
    fs::remove_all(work / "out");
    fs::create_directories(work / "out");
    Write("out/B.DAT", "old");
    ASSERT_EQ(::chmod((work / "out" / "B.DAT").c_str(), 04755), 0);
    const CliEnd end = WaitCli(StartCli({"extract", "--force", "M.HOG", "-C", "out"}, work, [mask] { ::umask(mask); }));
    EXPECT_TRUE(end.Exited(0)) << end.Status;
    for (const char* name : {"A.DAT", "B.DAT"}) {
      struct stat st {};
      ASSERT_EQ(::stat((work / "out" / name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name;
    }
    EXPECT_EQ(Read("out/B.DAT"), "b");
  }
}

// The holes of a sparse archive stay holes when an add copies it: a 150 MB archive of holes
// does not become 150 MB of disk.
TEST_F(CliStoppedRuns, AnAddKeepsTheArchivesHoles) {
  MakeLarge();
  struct stat before {};
  ASSERT_EQ(::stat((work / "BIG.HOG").c_str(), &before), 0);
  if (before.st_blocks * 512 > (8 << 20)) GTEST_SKIP() << "this file system keeps no holes";
  const CliResult r = Run({"add", "BIG.HOG", "NEW.DAT"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(IsNew(work / "BIG.HOG"));
  struct stat after {};
  ASSERT_EQ(::stat((work / "BIG.HOG").c_str(), &after), 0);
  EXPECT_LT(after.st_blocks * 512, 8 << 20) << "bytes on the disk";
}

}  // namespace
}  // namespace zaltro::test
