/*
 * Covers the life of the program's scratch files: creation under TMPDIR, the list that records
 * them, and their removal. The list is what marks a file as the program's own, so the tests set
 * files with matching names beside recorded ones and check that those survive. Each test works in
 * its own TempHome, whose tmp folder is where the files go unless the test changes TMPDIR.
 */
#include "platform/temp_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <optional>
#include <set>
#include <system_error>

#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

// A scratch file that must be made.
std::string Create(TempFileList& made, std::optional<unsigned> first = {}) {
  // With first given, the search for a free name starts at that number. A failure here is recorded
  // but does not stop the test, and the path is returned either way.
  std::error_code error;
  std::string path = first ? CreateTempFile(made, *first, error) : CreateTempFile(made, error);
  EXPECT_FALSE(error) << error.message();
  return path;
}

TEST(TempFiles, TheFolderComesFromTmpdir) {
  TempHome home;
  EXPECT_EQ(TempDirectory(), (home.Root() / "tmp").string());
  // An empty TMPDIR counts as an unset one; taken literally it would name no folder.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempDirectory(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), "/tmp");
}

TEST(TempFiles, NewFilesAreEmptyPrivateAndRecorded) {
  TempHome home;
  TempFileList state;
  std::set<std::string> made;
  for (int i = 0; i < 20; ++i) {
    const std::string path = Create(state);
    const fs::path p(path);
    EXPECT_EQ(p.parent_path(), home.Root() / "tmp");
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("~ZLT[0-9A-F]{4}\\.TMP")))
        << path;
    // lstat does not follow links, so a link in place of a regular file would show up here. The
    // mask 07777 also takes in the setuid, setgid and sticky bits, which must be clear.
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(made.insert(path).second) << "name given twice: " << path;
  }
  // Compared as sets, since this test is about which files are recorded and not their order.
  EXPECT_EQ(std::set<std::string>(state.begin(), state.end()), made);
}

// Names taken by files and by links (one to a file that does not exist yet) are passed
// over, nothing is written through a link, and the search wraps round after ~ZLTFFFF.
TEST(TempFiles, TakenNamesAndLinksAreNeverReused) {
  TempHome home;
  const fs::path tmp = home.Root() / "tmp", victim = home.Dir("elsewhere") / "victim";
  WriteFile(tmp / "~ZLTFFFE.TMP", "someone's data");
  fs::create_symlink(victim, tmp / "~ZLTFFFF.TMP");
  fs::create_symlink(tmp / "~ZLTFFFE.TMP", tmp / "~ZLT0000.TMP");

  TempFileList state;
  // From FFFE the search passes the file, the dangling link at FFFF and, after wraping, the link
  // at 0000, so 0001 is the first free name. The second call starts at FFFE again and must also
  // pass the 0001 just made.
  EXPECT_EQ(Create(state, 0xFFFE), (tmp / "~ZLT0001.TMP").string());
  EXPECT_EQ(Create(state, 0xFFFE), (tmp / "~ZLT0002.TMP").string());
  // Opening the dangling link for creation would have made its target, so a missing victim shows
  // that the link was not followed.
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_EQ(ReadFile(tmp / "~ZLTFFFE.TMP"), "someone's data");
  EXPECT_EQ(state, (std::vector<std::string>{(tmp / "~ZLT0001.TMP").string(),
                                                       (tmp / "~ZLT0002.TMP").string()}));
}

TEST(TempFiles, AFolderThatCannotHoldThemIsAnError) {
  TempHome home;
  setenv("TMPDIR", (home.Root() / "missing").c_str(), 1);
  TempFileList state;
  std::error_code error;
  EXPECT_EQ(CreateTempFile(state, error), "");
  // A missing folder has to end the search at once with its own error, since no other number could
  // succeed. The path is then empty and nothing is recorded.
  EXPECT_EQ(error.value(), ENOENT);
  EXPECT_TRUE(state.empty());
}

TEST(TempFiles, CleanupRemovesOnlyThisProcesssFiles) {
  TempHome home;
  const fs::path tmp = home.Root() / "tmp";
  TempFileList state;
  const std::string mine1 = Create(state), mine2 = Create(state);
  WriteFile(mine2, "imported entry data");

  // Another running copy's scratch file, made by another process.
  const fs::path theirs = tmp / "~ZLTBEEF.TMP";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* f = std::fopen(theirs.c_str(), "wx");
    // _exit skips the destructors and exit handlers the child inherited, so the child cannot tear
    // down the TempHome the parent still uses. The exit code is 0 only if the file was created,
    // written and closed.
    _exit(f && std::fputs("their entry", f) >= 0 && std::fclose(f) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Waiting for the child makes sure its file is complete before the cleanup runs.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path other = tmp / "notes.txt";
  WriteFile(other, "x");

  // A file that went away on its own is no trouble.
  fs::remove(mine1);
  // mine1 is already gone, yet the cleanup must go on to mine2 and leave the list empty.
  DeleteTempFiles(state);

  EXPECT_FALSE(fs::exists(mine2));
  EXPECT_TRUE(state.empty());
  EXPECT_EQ(ReadFile(theirs), "their entry");
  EXPECT_TRUE(fs::exists(other));
}

TEST(TempFiles, RemovingOneForgetsItAndLeavesStrangersAlone) {
  TempHome home;
  TempFileList state;
  const std::string keep = Create(state), drop = Create(state);
  RemoveTempFile(state, drop);
  EXPECT_FALSE(fs::exists(drop));
  EXPECT_EQ(state, std::vector<std::string>{keep});

  // The name fits the program's own pattern but is not in the list, and the list decides.
  const fs::path stranger = home.Root() / "tmp" / "~ZLT0001.TMP";
  WriteFile(stranger, "not ours");
  RemoveTempFile(state, stranger.string());
  EXPECT_TRUE(fs::exists(stranger));
  EXPECT_TRUE(fs::exists(keep));
}

}  // namespace
}  // namespace zaltro
