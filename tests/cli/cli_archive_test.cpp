// zaltro-cli run as a process on archives the tests make: output, exit codes, written bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class Cli : public CliFolderTest {};

TEST_F(Cli, VersionAndUsage) {
  const CliResult version = Run({"--version"});
  EXPECT_EQ(version.Exit, 0);
  EXPECT_EQ(version.Out, "zaltro-cli 1.3\n");

  struct Case {
    std::vector<std::string> args;
  } const usage[] = {
      {{}},                                  // no command
      {{"frobnicate", "a.hog"}},             // no such command
      {{"list"}},                            // ARCHIVE missing
      {{"sort", "a.hog", "--by", "size"}},   // not name or type
      {{"rename", "a.hog", "OLD"}},          // NEW missing
      {{"--game", "3", "mission", "a.hog"}}, // no such game
  };
  for (const Case& c : usage) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 2) << ::testing::PrintToString(c.args) << "\n" << r.Err;
    EXPECT_FALSE(r.Err.empty());
  }

  for (const std::string command : {"list", "extract", "add", "check", "create", "txb2txt"}) {
    const CliResult help = Run({command, "--help"});
    EXPECT_EQ(help.Exit, 0) << command;
    EXPECT_NE(help.Out.find(command == "txb2txt" ? "OUT" : "ARCHIVE"), std::string::npos) << command;
  }
}

TEST_F(Cli, ListShowsEachEntryWithItsSize) {
  Write("a.hog", MakeHog({{"LEVEL01.RDL", "abc"}, {"EMPTY", ""}, {"ABCDEFGHI.RDL", "0123456789"}}));
  const CliResult r = Run({"list", "a.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "LEVEL01.RDL\t3\nEMPTY\t0\nABCDEFGHI.RDL\t10\n");
  EXPECT_EQ(r.Err, "");
}

TEST_F(Cli, ListOfUnreadableOrDamagedArchives) {
  Write("text.hog", "DHG not an archive");
  Write("damaged.hog", MakeHog({{"A", "1"}}) + "xy");
  Write("raw.hog", MakeHog({{std::string("A\nB", 3), "1"}}));

  CliResult r = Run({"list", "nothere.hog"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_EQ(r.Out, "");

  r = Run({"list", "text.hog"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "text.hog").string() + ": Not a valid Descent HOG file\n");

  // The entries before the damage are listed; the damage is reported and counts.
  r = Run({"list", "damaged.hog"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Out, "A\t1\n");
  EXPECT_NE(r.Err.find("damaged after entry 1"), std::string::npos) << r.Err;

  // A line end inside a name cannot break the one-line-per-entry output.
  r = Run({"list", "raw.hog"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Out, "A\\x0aB\t1\n");
}

// The room for the table is judged by the first entries: where they are empty and the rest
// of the file is a few entries of nearly 2 GiB each (holes here, so the file costs no disk),
// the judgement must not ask for more memory than the whole file could ever list.
TEST_F(Cli, ListsAnArchiveWhoseFirstEntriesForetellFarTooMany) {
  const fs::path path = work / "huge.hog";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  int64_t pos = 0;
  const auto put = [&](const std::string& bytes) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), pos), static_cast<ssize_t>(bytes.size()));
    pos += static_cast<int64_t>(bytes.size());
  };
  const auto header = [](const std::string& name, uint32_t size) {
    std::string h = name;
    h.resize(13, '\0');
    for (int b = 0; b < 4; ++b) h += static_cast<char>((size >> (8 * b)) & 0xff);
    return h;
  };
  put("DHF");
  for (int i = 0; i < 64; ++i) {
    put(header("E" + std::to_string(i), 0));
    expected += "E" + std::to_string(i) + "\t0\n";
  }
  constexpr uint32_t kHuge = 0x7fffffff;
  for (int i = 0; i < 8; ++i) {
    put(header("H" + std::to_string(i) + ".MVE", kHuge));
    expected += "H" + std::to_string(i) + ".MVE\t" + std::to_string(kHuge) + "\n";
    pos += kHuge;
  }
  ASSERT_EQ(::ftruncate(fd, pos), 0);
  ::close(fd);

  const CliResult r = Run({"list", "huge.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Err.substr(0, 2000);
  EXPECT_TRUE(r.Out == expected) << r.Out.size() << " bytes listed";
  fs::remove(path);
}

TEST_F(Cli, ExtractWritesAllOrTheNamedEntries) {
  Write("a.hog", MakeHog({{"ONE.TXT", "first"}, {"Two.Txt", "second"}, {"ZERO", ""}}));
  fs::create_directory(work / "h");
  fs::copy_file(work / "a.hog", work / "h" / "a.hog");
  CliResult r = Run({"extract", "h/a.hog", "-C", "all"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(ReadFile(work / "all" / "ONE.TXT"), "first");
  EXPECT_EQ(ReadFile(work / "all" / "Two.Txt"), "second");
  EXPECT_EQ(ReadFile(work / "all" / "ZERO"), "");

  // Names are matched whole with letter case ignored; files keep the listed name.
  fs::create_directory(work / "some");
  r = Run({"extract", "a.hog", "two.txt", "-C", "some"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(ReadFile(work / "some" / "Two.Txt"), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(work / "some"), fs::directory_iterator()), 1);

  // Without -C: the current folder. A name that matches nothing is a problem; the rest go on.
  r = Run({"extract", "a.hog", "ONE", "ONE.TXT"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("ONE.TXT"), "first");
  EXPECT_NE(r.Err.find("zaltro-cli: " + (work / "a.hog").string() + ": no entry matches 'ONE'"),
            std::string::npos)
      << r.Err;

  // A folder that is not there yet is made; a file in its place is a usage error.
  r = Run({"extract", "a.hog", "ZERO", "-C", "new/deeper"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(fs::is_regular_file(work / "new" / "deeper" / "ZERO"));
  r = Run({"extract", "a.hog", "-C", "ONE.TXT"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_EQ(Read("ONE.TXT"), "first");
  // No folder is made for an archive that cannot be read.
  r = Run({"extract", "missing.hog", "-C", "unused"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_FALSE(Exists("unused"));
}

TEST_F(Cli, ExtractKeepsExistingFilesUnlessForced) {
  Write("a.hog", MakeHog({{"KEEP.TXT", "new"}}));
  Write("KEEP.TXT", "old and longer");
  CliResult r = Run({"extract", "a.hog"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("KEEP.TXT"), "old and longer");
  EXPECT_NE(r.Err.find("already exists (--force replaces it)"), std::string::npos) << r.Err;

  r = Run({"extract", "a.hog", "--force"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("KEEP.TXT"), "new");
}

TEST_F(Cli, ExtractRefusesNamesThatLeaveTheFolder) {
  fs::create_directory(work / "out");
  WriteFile(work / "secret", "outside");
  fs::create_symlink(work / "secret", work / "out" / "link.txt");
  fs::create_directory(work / "out" / "sub.txt");

  struct Case {
    std::string name;
    std::string reason;
  } const refused[] = {
      {"", "its name is empty"},
      {".", "its name is \".\""},
      {"..", "its name is \"..\""},
      {"../secret", "its name holds \"/\""},
      {"/etc", "its name holds \"/\""},
      // Shown as every name and path is shown: "\" escaped as "\\".
      {"a\\b", "its name holds \"\\\\\""},
      {std::string("a\x01z"), "its name holds a control byte"},
      {std::string("tab\there"), "its name holds a control byte"},
      {"del\x7f", "its name holds a control byte"},
      {"link.txt", "is a link, which is not followed"},
      {"sub.txt", "is a folder"},
  };
  std::string hog = "DHF";
  for (const Case& c : refused) hog += MakeHog({{c.name, "bad"}}).substr(3);
  hog += MakeHog({{"good.txt", "fine"}}).substr(3);
  Write("a.hog", hog);

  const CliResult r = Run({"extract", "a.hog", "-C", "out", "--force"});
  EXPECT_EQ(r.Exit, 1);
  for (size_t i = 0; i < std::size(refused); ++i) {
    const std::string expected = "Entry " + std::to_string(i + 1);
    const auto at = r.Err.find(expected + " ");
    ASSERT_NE(at, std::string::npos) << expected << "\n" << r.Err;
    const auto end = r.Err.find('\n', at);
    EXPECT_NE(r.Err.substr(at, end - at).find(refused[i].reason), std::string::npos)
        << r.Err.substr(at, end - at);
  }
  // Nothing was written but the good entry; the link's target is untouched.
  EXPECT_EQ(ReadFile(work / "out" / "good.txt"), "fine");
  EXPECT_EQ(ReadFile(work / "secret"), "outside");
  EXPECT_TRUE(fs::is_symlink(work / "out" / "link.txt"));
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(work / "out")) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"good.txt", "link.txt", "sub.txt"}));
  EXPECT_TRUE(fs::is_empty(work / "out" / "sub.txt"));
}

TEST_F(Cli, ExtractNeverWritesTwoEntriesIntoOneFile) {
  Write("a.hog", MakeHog({{"SAME.TXT", "first"}, {"same.txt", "second"}, {"SAME.TXT", "third"}}));
  for (const bool force : {false, true}) {
    fs::remove_all(work / "out");
    fs::create_directory(work / "out");
    std::vector<std::string> args{"extract", "a.hog", "-C", "out"};
    if (force) args.push_back("--force");
    const CliResult r = Run(args);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(ReadFile(work / "out" / "SAME.TXT"), "first");
    EXPECT_FALSE(fs::exists(work / "out" / "same.txt"));
    EXPECT_NE(r.Err.find("Entry 2 \"same.txt\" is not extracted: its name equals that of entry 1"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("Entry 3 \"SAME.TXT\" is not extracted: its name equals that of entry 1"),
              std::string::npos)
        << r.Err;
  }
}

TEST_F(Cli, AddSavesWithBackupAndRewritesTheMission) {
  // The archive lies in another folder than the current one, where the files are named.
  const std::string old = MakeHog({{"readme.txt", "old text"}, {"LEVEL01.RDL", "level"}});
  fs::create_directory(work / "arch");
  Write("arch/m.hog", old);
  Write("arch/M.MSN", "name=Foo\r\n");
  fs::create_directory(work / "in");
  WriteFile(work / "in" / "README.TXT", "new text!");
  WriteFile(work / "in" / "extra.pcx", "pcx");

  const CliResult r = Run({"add", "arch/m.hog", "in/README.TXT", "in/extra.pcx"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // The entry of the same name (case ignored) keeps its name and place; the new one is last.
  EXPECT_EQ(Read("arch/m.hog"), MakeHog({{"readme.txt", "new text!"},
                                         {"LEVEL01.RDL", "level"},
                                         {"extra.pcx", "pcx"}}));
  EXPECT_EQ(Read("arch/m.BAK"), old);
  const std::string mission = Read("arch/M.MSN");
  // The author's line stays as written; the keys every mission file has are added.
  EXPECT_EQ(mission.rfind("name=Foo\r\ntype = normal\r\nnum_levels = 0\r\n", 0), 0u) << mission;
  EXPECT_FALSE(Exists("arch/m.msn"));
}

TEST_F(Cli, AddRefusesUnusableInputsAndChangesNothing) {
  const std::string old = MakeHog({{"A", "1"}});
  Write("a.hog", old);
  Write("a.BAK", "older backup");
  Write("x.txt", "x");
  std::filesystem::create_hard_link(work / "a.hog", work / "alias.dat");
  struct Case {
    std::vector<std::string> args;
  } const cases[] = {
      {{"add", "a.hog", "x.txt", "missing.txt"}},  // the valid one is not added either
      {{"add", "a.hog", "alias.dat"}},              // the archive under another name
      {{"add", "a.hog", "."}},                      // a folder
      {{"add", "a.hog", "a.hog"}},                  // the archive itself
      {{"add", "a.hog", "a.BAK"}},                  // the file saving replaces
      {{"add", "nothere.hog", "x.txt"}},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 2) << ::testing::PrintToString(c.args) << r.Err;
    EXPECT_EQ(Read("a.hog"), old);
    EXPECT_EQ(Read("a.BAK"), "older backup");
  }
  EXPECT_FALSE(Exists("nothere.hog"));
}

TEST_F(Cli, TheGamesOwnArchivesAreNotSaved) {
  const std::string old = MakeHog({{"A", "1"}});
  Write("descent2.hog", old);
  Write("x.txt", "x");
  const CliResult r = Run({"add", "descent2.hog", "x.txt"});
  EXPECT_EQ(r.Exit, 1);
  const std::string hog = (work / "descent2.hog").string();
  // Said once: the refusal is the reason.
  EXPECT_EQ(r.Err, "zaltro-cli: " + hog +
                       ": This file is one of the main Descent Hog files; You cannot save this file, sorry\n");
  EXPECT_EQ(Read("descent2.hog"), old);
  EXPECT_FALSE(Exists("descent2.BAK"));

  const CliResult c = Run({"create", "d2x.hog", "x.txt"});
  EXPECT_EQ(c.Exit, 1);
  EXPECT_FALSE(Exists("d2x.hog"));
}

TEST_F(Cli, EntryCommandsChangeTheTableAndSave) {
  const std::string start =
      MakeHog({{"b.txt", "2"}, {"A.RDL", "1"}, {"c.pcx", "3"}, {"a.txt", "4"}});
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } const cases[] = {
      {{"remove", "a.hog", "C.PCX", "b.txt"}, MakeHog({{"A.RDL", "1"}, {"a.txt", "4"}})},
      {{"rename", "a.hog", "c.pcx", "NEWNAME.PCX"},
       MakeHog({{"b.txt", "2"}, {"A.RDL", "1"}, {"NEWNAME.PCX", "3"}, {"a.txt", "4"}})},
      // Twelve characters, the most the game reads.
      {{"rename", "a.hog", "a.txt", "twelve_chars"},
       MakeHog({{"b.txt", "2"}, {"A.RDL", "1"}, {"c.pcx", "3"}, {"twelve_chars", "4"}})},
      // Byte order: upper case before lower case; by type, name order within a type.
      {{"sort", "a.hog", "--by", "name"},
       MakeHog({{"A.RDL", "1"}, {"a.txt", "4"}, {"b.txt", "2"}, {"c.pcx", "3"}})},
      {{"sort", "a.hog", "--by", "type"},
       MakeHog({{"A.RDL", "1"}, {"c.pcx", "3"}, {"a.txt", "4"}, {"b.txt", "2"}})},
  };
  for (const Case& c : cases) {
    Write("a.hog", start);
    fs::remove(work / "a.BAK");
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 0) << ::testing::PrintToString(c.args) << r.Err;
    EXPECT_EQ(Read("a.hog"), c.expected) << ::testing::PrintToString(c.args);
    EXPECT_EQ(Read("a.BAK"), start);
  }
}

TEST_F(Cli, EntryCommandsOnNamesThatAreNotThere) {
  const std::string start = MakeHog({{"A", "1"}, {"B", "2"}});
  Write("a.hog", start);
  CliResult r = Run({"remove", "a.hog", "Z"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "a.hog").string() + ": no entry matches 'Z'\n");
  EXPECT_EQ(Read("a.hog"), start);
  EXPECT_FALSE(Exists("a.BAK"));

  r = Run({"rename", "a.hog", "Z", "Y"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("a.hog"), start);

  r = Run({"rename", "a.hog", "A", ""});
  EXPECT_EQ(r.Exit, 2);

  // One missing name does not keep the others from being removed.
  r = Run({"remove", "a.hog", "Z", "a"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("a.hog"), MakeHog({{"B", "2"}}));
}

TEST_F(Cli, CreateWritesTheFilesInOrder) {
  fs::create_directory(work / "src");
  WriteFile(work / "src" / "z.txt", "zz");
  WriteFile(work / "src" / "A.RDL", "level");
  WriteFile(work / "src" / "e", "");
  const std::string expected = MakeHog({{"z.txt", "zz"}, {"A.RDL", "level"}, {"e", ""}});

  CliResult r = Run({"create", "new.hog", "src/z.txt", "src/A.RDL", "src/e"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("new.hog"), expected);
  EXPECT_FALSE(Exists("ZALTRO.TMP"));
  EXPECT_FALSE(Exists("new.BAK"));

  // An existing archive stays without --force ...
  r = Run({"create", "new.hog", "src/e"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("new.hog"), expected);
  EXPECT_FALSE(Exists("new.BAK"));

  // ... and with it becomes the backup.
  r = Run({"create", "new.hog", "src/e", "--force"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("new.hog"), MakeHog({{"e", ""}}));
  EXPECT_EQ(Read("new.BAK"), expected);

  // An input that cannot be read: nothing is written.
  r = Run({"create", "other.hog", "src/z.txt", "src/missing"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_FALSE(Exists("other.hog"));
  EXPECT_FALSE(Exists("ZALTRO.TMP"));
}

// A name the game would read as another is refused where it is given: nothing is written,
// exit 1; --force stores a long name under its first 12 characters and says so.
TEST_F(Cli, NamesTheGameCannotReadAreRefused) {
  const std::string start = MakeHog({{"a.txt", "1"}});
  fs::create_directory(work / "in");
  WriteFile(work / "in" / "abcdefghijklm1.txt", "long one");
  WriteFile(work / "in" / "abcdefghijklm2.txt", "long two");
  WriteFile(work / "in" / "x y z.txt", "spaced");
  WriteFile(work / "in" / "ok.txt", "ok");
  WriteFile(work / "in" / "c:d.txt", "colon");
  const struct {
    std::vector<std::string> args;
    std::string said;
  } refused[] = {
      // Each message about an input names it, and no other file.
      {{"add", "a.hog", "in/ok.txt", "in/abcdefghijklm1.txt"},
       "zaltro-cli: The game cannot read the name \"abcdefghijklm1.txt\": it has 18 characters; the game "
       "reads at most 12; " + (work / "in" / "abcdefghijklm1.txt").string() +
           " is not added (--force stores it under its first 12 characters)\n"},
      {{"add", "a.hog", "in/x y z.txt", "--force"},
       "zaltro-cli: The game cannot read the name \"x y z.txt\": it holds a space, and the game reads a "
       "name only up to its first space (\"x\"); " + (work / "in" / "x y z.txt").string() +
           " is not added\n"},
      {{"create", "new.hog", "in/abcdefghijklm2.txt"},
       "zaltro-cli: The game cannot read the name \"abcdefghijklm2.txt\": it has 18 characters; the "
       "game reads at most 12; " + (work / "in" / "abcdefghijklm2.txt").string() +
           " is not added (--force stores it under its first 12 characters)\n"},
      {{"rename", "a.hog", "a.txt", "thirteen_char"},
       "zaltro-cli: " + (work / "a.hog").string() +
           ": The game cannot read the name \"thirteen_char\": it has 13 characters; the "
           "game reads at most 12; nothing was renamed\n"},
      // Names check reports the game cannot open: a rename, an import's entry, an added file.
      {{"rename", "a.hog", "a.txt", "../up.txt"},
       "zaltro-cli: " + (work / "a.hog").string() +
           ": The game cannot read the name \"../up.txt\": it holds \"/\", which the game "
           "takes for a folder; nothing was renamed\n"},
      {{"rename", "a.hog", "a.txt", "a\\b"},
       "zaltro-cli: " + (work / "a.hog").string() +
           ": The game cannot read the name \"a\\\\b\": it holds \"\\\\\", and the game cannot "
           "open such a name; nothing was renamed\n"},
      {{"rename", "a.hog", "a.txt", ".."},
       "zaltro-cli: " + (work / "a.hog").string() +
           ": The game cannot read the name \"..\": the game cannot open a file of that name; "
           "nothing was renamed\n"},
      {{"add", "a.hog", "in/c:d.txt"},
       "zaltro-cli: The game cannot read the name \"c:d.txt\": it holds \":\", and the game cannot "
           "open such a name; " + (work / "in" / "c:d.txt").string() + " is not added\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Write("a.hog", start);
    fs::remove(work / "a.BAK");
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, c.said);
    EXPECT_EQ(Read("a.hog"), start);
    EXPECT_FALSE(Exists("a.BAK"));
    EXPECT_FALSE(Exists("new.hog"));
  }

  // --force: the first 12 characters, so the two long names are one entry, as the game
  // would see them; the later file's data is in it.
  Write("a.hog", start);
  CliResult r = Run({"add", "a.hog", "in/abcdefghijklm1.txt", "in/abcdefghijklm2.txt", "--force"});
  EXPECT_EQ(r.Exit, 1) << r.Err;  // the second file takes the first one's place: said
  EXPECT_NE(r.Err.find("zaltro-cli: " + (work / "in" / "abcdefghijklm1.txt").string() +
                       ": the game reads at most 12 characters of a name; stored as \"abcdefghijkl\"\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Read("a.hog"), MakeHog({{"a.txt", "1"}, {"abcdefghijkl", "long two"}}));
  r = Run({"create", "new.hog", "in/abcdefghijklm1.txt", "--force"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("new.hog"), MakeHog({{"abcdefghijkl", "long one"}}));

  // An archive that holds such names already is written back byte for byte around them.
  const std::string odd = "DHF" + std::string("ABCDEFGHIJKLM") + std::string("\x01\0\0\0", 4) + "1" +
                          std::string("x y\0 q\0\0\0\0\0\0\0", 13) + std::string("\x01\0\0\0", 4) + "2";
  Write("odd.hog", odd);
  r = Run({"add", "odd.hog", "in/ok.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("odd.hog"), odd + MakeHog({{"ok.txt", "ok"}}).substr(3));
}

TEST_F(Cli, FilesOfOneNameAreSaidToReplaceEachOther) {
  fs::create_directories(work / "a");
  fs::create_directories(work / "b");
  WriteFile(work / "a" / "x.txt", "from a");
  WriteFile(work / "b" / "X.TXT", "from b");
  CliResult r = Run({"create", "n.hog", "a/x.txt", "b/X.TXT"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("b/X.TXT has the name of " + (work / "a" / "x.txt").string()),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Read("n.hog"), MakeHog({{"x.txt", "from b"}}));

  r = Run({"add", "n.hog", "b/X.TXT", "a/x.txt"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("n.hog"), MakeHog({{"x.txt", "from a"}}));

  // Renaming onto a name that is there is done, and said.
  Write("r.hog", MakeHog({{"A", "1"}, {"B", "2"}}));
  r = Run({"rename", "r.hog", "A", "b"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "r.hog").string() +
                       ": Entry 2 has that name already; the archive now holds two entries named b\n");
  EXPECT_EQ(Read("r.hog"), MakeHog({{"b", "1"}, {"B", "2"}}));
}

// Every command that saves the archive reads the mission beside it as the editor does: one
// read only in part (larger than a mission file can be) is incomplete and stays as it is,
// even when the command renames a level the part that was read names.
TEST_F(Cli, AMissionThatCannotBeReadWholeIsLeftAlone) {
  const std::string mission = "name = Short\r\ntype = normal\r\nnum_levels = 1\r\nA\r\n; keep me\r\n" +
                              std::string(1024 * 1024, ';');
  Write("x.txt", "x");
  const struct {
    std::vector<std::string> Args;
    std::string Hog;  // the archive afterwards
  } cases[] = {
      {{"add", "m.hog", "x.txt"}, MakeHog({{"A", "1"}, {"B", "2"}, {"x.txt", "x"}})},
      {{"rename", "m.hog", "A", "C"}, MakeHog({{"C", "1"}, {"B", "2"}})},
      {{"remove", "m.hog", "B"}, MakeHog({{"A", "1"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    Write("m.hog", MakeHog({{"A", "1"}, {"B", "2"}}));
    Write("m.msn", mission);
    const CliResult r = Run(c.Args);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("zaltro-cli: " + (work / "m.msn").string() +
                         ": Error reading MSN/MN2 file; Error #"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("the mission file " + (work / "m.msn").string() + " is left as it is"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Read("m.hog"), c.Hog);
    EXPECT_EQ(Read("m.msn"), mission);
  }
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Write("a.hog", MakeHog({{"A", "1"}}));
  const CliResult r = RunCli({"list", "a.hog"}, work, "/dev/full");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Err, "zaltro-cli: standard output could not be written\n");
}

TEST_F(Cli, ConvertsTxbAndTextThroughTheCompanionLibrary) {
  Write("hello.txt", "Hello\r\nA\rB\n");
  CliResult r = Run({"txt2txb", "hello.txt", "hello.txb"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  const std::string hello("\xFB\xB0\xF2\xF2\x32\n", 6);
  ASSERT_EQ(Read("hello.txb").substr(0, 6), hello);
  EXPECT_EQ(Read("hello.txb").size(), 10u);  // "A", "B", each with its raw line end

  r = Run({"txb2txt", "hello.txb", "back.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("back.txt"), "Hello\r\nA\r\nB\r\n");

  // An existing output stays unless forced.
  Write("busy.txt", "keep");
  r = Run({"txb2txt", "hello.txb", "busy.txt"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("busy.txt"), "keep");
  r = Run({"txb2txt", "hello.txb", "busy.txt", "--force"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("busy.txt"), "Hello\r\nA\r\nB\r\n");

  // A byte that cannot survive encoding makes the conversion fail.
  Write("bad.txt", "a\x8f" "b\r\n");
  r = Run({"txt2txb", "bad.txt", "bad.txb"});
  EXPECT_EQ(r.Exit, 1);
  const std::string bad = (work / "bad.txt").string();
  EXPECT_EQ(r.Err, "zaltro-cli: " + bad + ": There was an error converting the TXT file; Line 1, "
                   "column 2 holds the byte 0x8F, which a TXB file cannot carry: 0x8F, 0x93 and "
                   "0xA7 cannot be encoded\n" +
                       "zaltro-cli: " + bad + ": " + (work / "bad.txb").string() + " was not written\n");

  r = Run({"txb2txt", "missing.txb", "x.txt"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_FALSE(Exists("x.txt"));
}

}  // namespace
}  // namespace zaltro::test
