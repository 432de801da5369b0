// What zaltro-cli does to the file under the mission file's name when it saves an archive:
// it writes only a mission file, and only what changes; whatever else stands there is left
// byte for byte, said, and the command ends with problems (exit 1) after the archive is saved.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class CliMissionFile : public CliFolderTest {
 protected:
  const std::string old = MakeHog({{"A.RL2", "a"}});
  const std::string added = MakeHog({{"A.RL2", "a"}, {"n.txt", "n"}});
  void SetUp() override { Write("n.txt", "n"); }
};

// The name holds no mission file: the archive is saved, that file is left as it was.
TEST_F(CliMissionFile, WhatIsNoMissionFileIsLeftAsItIs) {
  std::string binary(1044, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37) % 256);
  binary.replace(0, 10, "name = \r\n\n");  // even one that starts like a mission file
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another archive", MakeHog({{"OTHER.RDL", "other level"}})},
      {"binary data", binary},
      {"a text whose line 1 is no name key", "\tname = indented\r\nnum_levels = 1\r\nA.RL2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("X.HOG", old);
    Write("X.MN2", c.bytes);
    const CliResult r = Run({"add", "X.HOG", "n.txt"});
    EXPECT_EQ(r.Exit, 1) << r.Err;
    EXPECT_NE(r.Err.find((work / "X.MN2").string() + " is not a mission file: it was left as it is"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Read("X.HOG"), added);
    EXPECT_EQ(Read("X.BAK"), old);
    EXPECT_TRUE(Read("X.MN2") == c.bytes);
  }
}

// An archive named like a mission file has no mission file beside it: the one name is the
// archive's, and a save writes the archive there and nothing else.
TEST_F(CliMissionFile, AnArchiveNamedLikeAMissionFileStaysAnArchive) {
  for (const char* name : {"SELF.MN2", "other.msn"}) {
    SCOPED_TRACE(name);
    Write(name, old);
    const CliResult r = Run({"add", name, "n.txt"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(Read(name), added);
    EXPECT_EQ(Read(fs::path(name).replace_extension(".BAK").string()), old);
  }
}

TEST_F(CliMissionFile, AReadOnlyMissionFileIsLeftAsItIs) {
  Write("X.HOG", old);
  const std::string mission = "name = Mine\r\nnum_levels = 1\r\nA.RL2\r\n";
  Write("X.MN2", mission);
  ASSERT_EQ(::chmod((work / "X.MN2").c_str(), 0444), 0);
  const CliResult r = Run({"add", "X.HOG", "n.txt"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_NE(r.Err.find("The mission file " + (work / "X.MN2").string() +
                       " is read-only: it was left as it is"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Read("X.HOG"), added);
  EXPECT_EQ(Read("X.MN2"), mission);
  struct stat st {};
  ASSERT_EQ(::stat((work / "X.MN2").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  // One that already holds every key needs no write: no refusal, no message.
  ASSERT_EQ(::chmod((work / "X.MN2").c_str(), 0644), 0);
  ASSERT_EQ(Run({"add", "X.HOG", "n.txt"}).Exit, 0);
  const std::string whole = Read("X.MN2");
  ASSERT_EQ(::chmod((work / "X.MN2").c_str(), 0444), 0);
  const CliResult again = Run({"add", "X.HOG", "n.txt"});
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_EQ(again.Err, "");
  EXPECT_EQ(Read("X.MN2"), whole);
}

// A link that leads to another file than the one read when the run began: that file is
// not the mission that was read, and is left as it is.
TEST_F(CliMissionFile, ALinkThatLeadsElsewhereNowIsLeftAlone) {
  Write("X.HOG", old);
  Write("big.dat", std::string(64 << 20, 'b'));
  Write("a.mn2", "name = A-mission\r\nnum_levels = 1\r\na.rl2\r\n");
  const std::string other = "name = B-mission ; the other one\r\nnum_levels = 2\r\nb1.rl2\r\nb2.rl2\r\n";
  Write("b.mn2", other);
  fs::create_symlink("a.mn2", work / "X.MN2");
  // The link is turned to b.mn2 once the run has read the mission, before it saves.
  std::atomic<bool> done{false};
  std::thread turn([&] {
    while (!done && !fs::exists(work / "X.BAK")) std::this_thread::yield();
    fs::remove(work / "X.MN2");
    fs::create_symlink("b.mn2", work / "X.MN2");
  });
  const CliResult r = Run({"add", "X.HOG", "big.dat"});
  done = true;
  turn.join();
  if (r.Err.find("not the one this mission was read from") == std::string::npos) {
    // The link turned only after the mission was written: a.mn2 got it, b.mn2 is untouched.
    EXPECT_EQ(r.Exit, 0) << r.Err;
  } else {
    EXPECT_EQ(r.Exit, 1) << r.Err;
  }
  EXPECT_EQ(Read("b.mn2"), other);
}

// A link is written through to the file it leads to, which keeps its permissions; the link
// stays a link, and the author's lines stay in the file.
TEST_F(CliMissionFile, ALinkedMissionFileIsWrittenThrough) {
  Write("X.HOG", old);
  fs::create_directory(work / "real");
  Write("real/x.mn2", "name = Linked ; mine\r\n; notes\r\nnum_levels = 1\r\nA.RL2\r\n");
  ASSERT_EQ(::chmod((work / "real/x.mn2").c_str(), 0600), 0);
  fs::create_symlink("real/x.mn2", work / "X.MN2");
  const CliResult r = Run({"add", "X.HOG", "n.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(work / "X.MN2"));
  const std::string written = Read("real/x.mn2");
  EXPECT_EQ(written.rfind("name = Linked ; mine\r\ntype = normal\r\n; notes\r\nnum_levels = 1\r\nA.RL2\r\n\r\nauthor = ", 0), 0u)
      << written;
  struct stat st {};
  ASSERT_EQ(::stat((work / "real/x.mn2").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A second run writes the same bytes.
  EXPECT_EQ(Run({"add", "X.HOG", "n.txt"}).Exit, 0);
  EXPECT_EQ(Read("real/x.mn2"), written);
}

// Another program rewrites the mission file over and over while zaltro-cli saves: the file
// is read again at the save, under the archive's lock, and not one edit is lost.
TEST_F(CliMissionFile, EditsMadeDuringARunAreKept) {
  // A large input makes the run last while the edits go on.
  Write("X.HOG", old);
  Write("big.dat", std::string(64 << 20, 'b'));
  const auto missionText = [](int n) {
    // Each edit a whole mission file, in a layout of its own that a rewrite would change.
    return "name=Edit " + std::to_string(n) + "\r\ntype=normal\r\nnum_levels=1\r\nA.RL2\r\n"
           "author=\r\nweb_site=\r\nemail=\r\ndate=01-01-1999\r\ncustom_textures=no\r\n"
           "custom_robots=no\r\ncustom_music=no\r\nnormal=yes\r\nanarchy=no\r\nrobo_anarchy=no\r\n"
           "coop=no\r\ncapture_flag=no\r\nhoard=no\r\neditor=vi\r\nbuild_time=\r\nrevision=\r\n"
           "multi_author=no\r\nwant_feedback=no\r\n";
  };
  Write("X.MN2", missionText(0));
  std::atomic<bool> done{false};
  std::atomic<int> last{0};
  // The edits go on until the archive is in place (its backup appears), just before the
  // mission file would be written: the last of them must be what the file holds.
  std::thread editor([&] {
    for (int n = 1; !done && !fs::exists(work / "X.BAK"); ++n) {
      WriteFile(work / "X.MN2.new", missionText(n));
      fs::rename(work / "X.MN2.new", work / "X.MN2");
      last = n;
    }
  });
  const CliResult r = Run({"add", "X.HOG", "big.dat"});
  done = true;
  editor.join();
  EXPECT_EQ(r.Exit, 0) << r.Err;
  ASSERT_GT(last, 0);
  EXPECT_EQ(Read("X.MN2"), missionText(last)) << "edits made: " << last;
}

}  // namespace
}  // namespace zaltro::test
