/*
 * Checks the rules behind the file and folder lists: wildcard matching, reading a folder,
 * splitting a path into its parents, and the message for a drive that fails. The matching, path
 * and message tests are tables of inputs with the expected result. The folder tests build real
 * files, folders and links in a temporary home, because sorting and link handling depend on what
 * the file system returns.
 */
#include "app/file_lists.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/ui.h"
#include "temp_home.h"

namespace zaltro {
namespace {

// A pattern has to cover the whole name, so "BRIEF.TXBX" fails "*.txb". A closing ".*" also
// accepts a name with no dot: "LEVEL" fits "LEVEL.*", "LEVEL2" does not. In "AZZ" against "A*Z"
// the star must take the first Z to let the last one match. Patterns parted by ";" are tried in
// turn, blanks around them are ignored, and an empty list matches nothing.
TEST(FileLists, PatternTable) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"BRIEF.TXB", "*.txb", true},  // letter case does not matter
      {"brief.txb", "*.TXB", true},
      {"BRIEF.TXT", "*.txb", false},
      {"BRIEF.TXBX", "*.txb", false},
      {"README", "*.*", true},  // "*.*" takes names without a dot too
      {"A.B.C", "*.*", true},
      {"LEVEL", "LEVEL.*", true},
      {"LEVEL.RDL", "LEVEL.*", true},
      {"LEVEL2", "LEVEL.*", false},
      {"README", "*.", false},
      {"LEVEL01.RDL", "LEVEL??.RDL", true},
      {"LEVEL1.RDL", "LEVEL??.RDL", false},
      {"LEVEL001.RDL", "LEVEL??.RDL", false},
      {"ABCXYZ", "A*Z", true},
      {"AZZ", "A*Z", true},
      {"AZB", "A*Z", false},
      {"X.TXB", "*.txt;*.txb", true},
      {"X.TXB", "*.txt; *.txb", true},
      {"X.RDL", "*.txt;*.txb", false},
      {"X.TXB", "", false},
      {"X.TXB", ";", false},
      {"\xE9t\xE9.txb", "*.TXB", true},  // bytes above 127 are compared as they are
      {"\xC9T\xC9.TXB", "\xE9*", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches)
        << c.name << " against " << c.pattern;
}

TEST(FileLists, IsFilePattern) {
  EXPECT_TRUE(IsFilePattern("*.txt"));
  EXPECT_TRUE(IsFilePattern("LEVEL?.RDL"));
  EXPECT_FALSE(IsFilePattern("LEVEL.RDL"));
  EXPECT_FALSE(IsFilePattern(""));
}

TEST(FileLists, ListFolderSortsHidesDotNamesAndSplitsFilesFromFolders) {
  test::TempHome home;
  const auto dir = home.Dir("list");
  test::WriteFile(dir / "b.txt", "1");
  test::WriteFile(dir / "A.TXT", "1");
  test::WriteFile(dir / "a.txt", "1");
  test::WriteFile(dir / ".hidden", "1");
  test::WriteFile(dir / "\xE9t\xE9.hog", "1");
  std::filesystem::create_directory(dir / "Sub");
  std::filesystem::create_directory(dir / "apple");
  std::filesystem::create_directory(dir / ".git");
  // Links are sorted by what they lead to: this one belongs with the files, "sublink" with the
  // folders, and "dangling" in neither list, without making the whole listing an error.
  std::filesystem::create_symlink(dir / "b.txt", dir / "link.txt");
  std::filesystem::create_directory_symlink(dir / "Sub", dir / "sublink");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");

  const auto listing = ListFolder(dir.string());
  EXPECT_FALSE(listing.Error);
  // Letter case is ignored first, so "apple" comes before "Sub"; names equal but for case fall
  // back to byte order, which puts "A.TXT" before "a.txt". The \xE9 name comes last, so its bytes
  // must compare as unsigned.
  const std::vector<std::string> files = {"A.TXT", "a.txt", "b.txt", "link.txt",
                                          "\xE9t\xE9.hog"};
  const std::vector<std::string> folders = {"apple", "Sub", "sublink"};
  EXPECT_EQ(listing.Files, files);
  EXPECT_EQ(listing.Folders, folders);
}

// The failure comes back in Error and not as an exception, with the lists left empty.
TEST(FileLists, ListFolderReportsAFolderThatCannotBeRead) {
  test::TempHome home;
  const auto missing = home.Root() / "not-there";
  const auto listing = ListFolder(missing.string());
  EXPECT_EQ(listing.Error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(listing.Files.empty());

  test::WriteFile(home.Root() / "plain", "x");
  EXPECT_EQ(ListFolder((home.Root() / "plain").string()).Error, std::errc::not_a_directory);
}

TEST(FileLists, FilterFilesKeepsOrder) {
  const std::vector<std::string> names = {"Z.TXB", "a.txt", "B.txb", "c"};
  EXPECT_EQ(FilterFiles(names, "*.txb"), (std::vector<std::string>{"Z.TXB", "B.txb"}));
  EXPECT_EQ(FilterFiles(names, "*.*"), names);
  EXPECT_TRUE(FilterFiles(names, "*.rdl").empty());
}

// The chain runs from the outermost folder inward. Doubled and closing slashes add no link, and a
// relative path starts at its first part, not at "/".
TEST(FileLists, ParentChainAndLabels) {
  struct Case {
    const char* folder;
    std::vector<std::string> chain;
    const char* label;
  } cases[] = {
      {"/", {"/"}, "/"},
      {"/home", {"/", "/home"}, "home"},
      {"/home/al/games", {"/", "/home", "/home/al", "/home/al/games"}, "games"},
      {"/home//al/", {"/", "/home", "/home/al"}, "al"},
      {"games/d2", {"games", "games/d2"}, "d2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParentChain(c.folder), c.chain) << c.folder;
    EXPECT_EQ(FolderLabel(c.folder), c.label) << c.folder;
  }
}

// Errors that can mean a missing disk get a second line after "\r" and the exclamation icon.
// Others, such as EACCES, keep one line and the stop icon.
TEST(FileLists, DriveErrorMessages) {
  struct Case {
    int error;
    bool checkDisk;
  } cases[] = {
      {ENOMEDIUM, true}, {ENXIO, true},   {ENODEV, true},   {EIO, true},
      {ENOTCONN, true},  {EACCES, false}, {ENOENT, false},  {ENOTDIR, false},
  };
  for (const auto& c : cases) {
    const std::error_code ec(c.error, std::generic_category());
    const auto message = DriveErrorMessage(ec);
    std::string expected = "Error #" + std::to_string(c.error) + ", " + ec.message();
    if (c.checkDisk) expected += "\rCheck to make sure there is a disk in the drive";
    EXPECT_EQ(message.Text, expected);
    EXPECT_EQ(message.Flags, c.checkDisk ? mb::IconExclamation : mb::IconStop) << c.error;
  }
}

}  // namespace
}  // namespace zaltro
