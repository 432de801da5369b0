/*
 * Checks the helpers that split, join and rewrite path strings, mostly through tables of input and
 * expected output. The cases create no files: a folder is simply the text before the last slash.
 * Similar helpers are given the same inputs, so the tables show where they differ, above all on
 * dots in folder names. A failing row prints its input.
 */
#include "platform/paths.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(Paths, JoinPath) {
  EXPECT_EQ(JoinPath("/", "A.HOG"), "/A.HOG");
  EXPECT_EQ(JoinPath("/games", "A.HOG"), "/games/A.HOG");
  EXPECT_EQ(JoinPath("/games/", "A.HOG"), "/games/A.HOG");
  // An empty folder still gets the slash, so the result is a path at the root and not one relative
  // to the current folder.
  EXPECT_EQ(JoinPath("", "A.HOG"), "/A.HOG");
  EXPECT_EQ(JoinPath("/games", ""), "/games/");
}

TEST(Paths, SplittingTable) {
  const Case pathOnly[] = {{"/games/d2/LEVEL.HOG", "/games/d2/"}, {"LEVEL.HOG", ""}, {"/", "/"}};
  for (const auto& c : pathOnly) EXPECT_EQ(PathOnly(c.in), c.out) << c.in;

  // FolderOnly drops the closing slash that PathOnly keeps, except for the root: there "/" stays,
  // which keeps it apart from "", the answer for a name without a folder.
  const Case folderOnly[] = {
      {"/games/d2/LEVEL.HOG", "/games/d2"}, {"LEVEL.HOG", ""}, {"/LEVEL.HOG", "/"}, {"/", "/"}};
  for (const auto& c : folderOnly) EXPECT_EQ(FolderOnly(c.in), c.out) << c.in;

  const Case fileNameOnly[] = {
      {"/games/LEVEL.HOG", "LEVEL.HOG"}, {"LEVEL.HOG", "LEVEL.HOG"}, {"/games/", ""}};
  for (const auto& c : fileNameOnly) EXPECT_EQ(FileNameOnly(c.in), c.out) << c.in;

  // The cut is at the last dot of the whole string, even one in a folder name: "/my.dir/README"
  // becomes "/my". BeforeLastDotInFileName leaves that same input whole.
  const Case strip[] = {{"/games/LEVEL.HOG", "/games/LEVEL"},
                        {"A.B.C", "A.B"},
                        {"/my.dir/README", "/my"},
                        {"README", "README"}};
  for (const auto& c : strip) EXPECT_EQ(BeforeLastDot(c.in), c.out) << c.in;

  // The extension begins after the first dot and holds at most three characters, so "A.B.C" gives
  // "B.C" and "X.TOOLONG" gives "TOO". Without a dot the name's own first three letters come back.
  const Case ext[] = {{"BRIEF.TXB", "TXB"}, {"A.B.C", "B.C"}, {"README", "REA"},
                      {"LEVEL.", ""},       {"AB", "AB"},     {"X.TOOLONG", "TOO"}};
  for (const auto& c : ext) EXPECT_EQ(GetExtension(c.in), c.out) << c.in;
}

TEST(Paths, TabsAndFirstWord) {
  std::string t = "A\t\tB";
  TabsToSpaces(t);
  EXPECT_EQ(t, "A  B");

  std::string line = "LEVEL01.RDL\tcomment";
  EXPECT_EQ(FirstWord(line), "LEVEL01.RDL");
  // FirstWord changes the caller's string too: its tab is now a space.
  EXPECT_EQ(line, "LEVEL01.RDL comment");
  std::string leading = " level.rdl";
  EXPECT_EQ(FirstWord(leading), "");
  std::string whole = "level.rdl";
  EXPECT_EQ(FirstWord(whole), "level.rdl");
}

TEST(Paths, BackupPath) {
  const Case cases[] = {
      {"/games/LEVEL.HOG", "/games/LEVEL.BAK"}, {"LEVEL", "LEVEL.BAK"}, {"a.b.hog", "a.b.BAK"},
      // A dot in a folder name keeps the backup beside the file, not in the folder above.
      {"/my.games/LEVEL", "/my.games/LEVEL.BAK"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupPath(c.in), c.out) << c.in;
}


TEST(Paths, BeforeLastDotInFileName) {
  const Case cases[] = {{"/games/LEVEL.HOG", "/games/LEVEL"},
                        {"/my.dir/README", "/my.dir/README"},
                        {"/my.dir/A.B.C", "/my.dir/A.B"},
                        {"LEVEL.HOG", "LEVEL"},
                        {"/games/", "/games/"}};
  for (const auto& c : cases) EXPECT_EQ(BeforeLastDotInFileName(c.in), c.out) << c.in;
}

TEST(Paths, CaseFolding) {
  EXPECT_TRUE(EqualsIgnoreCase("README.TXT", "readme.txt"));
  EXPECT_FALSE(EqualsIgnoreCase("LEVEL", "LEVEL1.RDL"));
  // The byte above the ASCII range must come through unchanged.
  EXPECT_EQ(ToLowerAscii("TxB\xC9"), "txb\xC9");
}

TEST(Paths, TrimSpaces) {
  // Only spaces are trimmed. A tab stays, and it also shields what follows it.
  const Case cases[] = {
      {"  name = x  ", "name = x"}, {"x", "x"}, {"   ", ""}, {"", ""}, {"\tx ", "\tx"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zaltro
