// zaltro-cli's saves against what can happen to a process and its files for real: killed
// part way, stopped by a file-size limit (the default SIGXFSZ), run four or two at once,
// pointed at a damaged archive, a link, a read-only file or one another program is writing,
// and given entries far larger than its copy block. Every file a run wrote is read back.
#include <fcntl.h>
#include <physfs.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
      SCOPED_TRACE(c.args[0] + " " + std::to_string(static_cast<int>(mode)));
      Write("P.HOG", old);
      fs::remove(work / "P.BAK");
      fs::permissions(work / "P.HOG", mode);
      const CliResult r = Run(c.args);
      EXPECT_EQ(r.Exit, 0) << r.Err;
      EXPECT_EQ(Read("P.HOG"), c.written);
      EXPECT_EQ(Read("P.BAK"), old);
      EXPECT_EQ(fs::status(work / "P.HOG").permissions(), mode);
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

}  // namespace
}  // namespace zaltro::test
