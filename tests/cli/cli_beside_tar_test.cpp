// zaltro-cli side by side with tar on the same files: file lists (-T, --null, --exclude,
// -C, "-"), the messages of a failure (the file and the system's reason), and how names
// and paths are shown (one reversible escape, the locale's character set).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/terminal_ui.h"
#include "cli_run.h"
#include "physfs_entries.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

struct ShellResult {
  int Exit = -1;
  std::string Out, Err;
};

class CliBesideTar : public CliFolderTest {
 protected:
  // A command of the shell (tar, say), run in the work folder.
  ShellResult Shell(const std::string& command) {
    const fs::path out = home.Root() / "sh.out", err = home.Root() / "sh.err";
    const std::string line = "cd '" + work.string() + "' && { " + command + "; } >'" +
                             out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    ShellResult r;
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    return r;
  }
  // The lines of text, without their line ends.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The names of a listing (the part of each line before its first tab).
  static std::vector<std::string> Names(const std::string& listing) {
    std::vector<std::string> names;
    for (const std::string& line : Lines(listing)) names.push_back(line.substr(0, line.find('\t')));
    return names;
  }
  // The files under dir (relative names), as a set.
  static std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
    return names;
  }
  void MakeSource() {
    fs::create_directories(work / "src");
    WriteFile(work / "src" / "one.rdl", "level one");
    WriteFile(work / "src" / "two.rdl", "level two");
    WriteFile(work / "src" / "brief.txb", "\xFB\xB0\n");
    WriteFile(work / "src" / "old.bak", "left out");
  }
};

// Reverses the escape of what zaltro-cli shows: "\\" is "\", "\xNN" is the byte NN.
std::string Unescaped(const std::string& shown) {
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += shown[i];
    }
  }
  return out;
}

TEST_F(CliBesideTar, FilesFromListsExcludeAndAFolderAsTarTakesThem) {
  MakeSource();
  Write("names", "one.rdl\nbrief.txb\n\nold.bak\ntwo.rdl\n");  // an empty line names nothing
  Write("names0", std::string("two.rdl\0one.rdl\0", 16));
  struct Case {
    std::string options;  // the same for both programs
    std::vector<std::string> names;
    bool twice = false;  // a name given twice: one entry, and said (tar stores it twice)
  } const cases[] = {
      {"-C src -T names", {"one.rdl", "brief.txb", "old.bak", "two.rdl"}},
      {"--exclude '*.bak' -C src -T names", {"one.rdl", "brief.txb", "two.rdl"}},
      {"--exclude '*.bak' --exclude 'b*' -C src -T names", {"one.rdl", "two.rdl"}},
      {"-C src --null -T names0", {"two.rdl", "one.rdl"}},
      {"--null -C src one.rdl -T names0", {"one.rdl", "two.rdl", "one.rdl"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove(work / "t.tar");
    fs::remove(work / "z.hog");
    const ShellResult tar = Shell("tar -cf t.tar " + c.options + " && tar -tf t.tar");
    ASSERT_EQ(tar.Exit, 0) << tar.Err;
    const ShellResult z = Shell(std::string(ZALTRO_BIN_DIR) + "/zaltro-cli create z.hog " +
                                c.options + "; echo $? >rc; " + ZALTRO_BIN_DIR + "/zaltro-cli list z.hog");
    EXPECT_EQ(Read("rc"), c.twice ? "1\n" : "0\n") << z.Err;
    EXPECT_EQ(Lines(tar.Out), c.names);
    std::vector<std::string> unique;
    for (const std::string& n : c.names)
      if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
    EXPECT_EQ(Names(z.Out), unique);
    // The game's reader finds each file's bytes under its name.
    const auto entries = PhysfsEntries(work / "z.hog");
    ASSERT_EQ(entries.size(), unique.size());
    for (const std::string& n : unique) EXPECT_EQ(entries.at(n), ReadFile(work / "src" / n)) << n;
  }

  // add takes the same lists; names from standard input too.
  Write("a.hog", MakeHog({{"keep.txt", "k"}}));
  CliResult r = RunCliWithInput({"add", "a.hog", "-C", "src", "-T", "-", "--exclude", "*.rdl"}, work,
                                "one.rdl\nbrief.txb\n");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("a.hog"), MakeHog({{"keep.txt", "k"}, {"brief.txb", "\xFB\xB0\n"}}));
  // A list that names nothing (all excluded) adds nothing and saves nothing.
  r = RunCliWithInput({"add", "a.hog", "-T", "-", "--exclude", "*"}, work, "src/one.rdl\n");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_FALSE(Exists("a.BAK.BAK"));
  // An empty list makes an archive of no entries, as tar makes an empty one.
  Write("empty", "");
  r = Run({"create", "none.hog", "-T", "empty"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("none.hog"), "DHF");
  // No file and no list is a usage error.
  r = Run({"create", "none2.hog"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_NE(r.Err.find("no FILE given"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists("none2.hog"));
}

TEST_F(CliBesideTar, ExtractTakesItsEntriesFromAListLessTheExcluded) {
  MakeSource();
  ASSERT_EQ(Shell("tar -cf t.tar -C src one.rdl two.rdl brief.txb").Exit, 0);
  ASSERT_EQ(Run({"create", "z.hog", "-C", "src", "one.rdl", "two.rdl", "brief.txb"}).Exit, 0);
  Write("want", "one.rdl\nbrief.txb\ntwo.rdl\n");
  const ShellResult tar = Shell("mkdir t && tar -xf t.tar -C t -T want --exclude 'b*'");
  ASSERT_EQ(tar.Exit, 0) << tar.Err;
  const CliResult z = Run({"extract", "z.hog", "-C", "z", "-T", "want", "--exclude", "B*"});
  EXPECT_EQ(z.Exit, 0) << z.Err;
  EXPECT_EQ(Tree(work / "z"), Tree(work / "t"));
  EXPECT_EQ(Tree(work / "z"), (std::set<std::string>{"one.rdl", "two.rdl"}));
  EXPECT_EQ(ReadFile(work / "z" / "two.rdl"), "level two");
  // Patterns from the list, names ignoring letter case as on the command line; --null.
  Write("want0", std::string("ONE.*\0", 6));
  const CliResult n = Run({"extract", "z.hog", "-C", "n", "--null", "-T", "want0"});
  EXPECT_EQ(n.Exit, 0) << n.Err;
  EXPECT_EQ(Tree(work / "n"), std::set<std::string>{"one.rdl"});
  // The archive and the list cannot both be standard input.
  const CliResult both = RunCliWithInput({"extract", "-", "-T", "-"}, work, "");
  EXPECT_EQ(both.Exit, 2);
  EXPECT_NE(both.Err.find("standard input can be read once"), std::string::npos) << both.Err;
}

TEST_F(CliBesideTar, AFileFromStandardInputIsNamedByName) {
  fs::create_directories(work / "src");
  WriteFile(work / "src" / "one.rdl", "level one");
  CliResult r = RunCliWithInput({"create", "z.hog", "-C", "src", "one.rdl", "-", "--name", "PIPED.TXT"},
                                work, "from a pipe\n");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("z.hog"), MakeHog({{"one.rdl", "level one"}, {"PIPED.TXT", "from a pipe\n"}}));
  r = RunCliWithInput({"add", "z.hog", "-", "--name", "more.txt"}, work, "more");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(PhysfsEntries(work / "z.hog").at("more.txt"), "more");
  // Its name is checked as any other: the game must be able to read it.
  r = RunCliWithInput({"add", "z.hog", "-", "--name", "has space.txt"}, work, "x");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("standard input is not added"), std::string::npos) << r.Err;

  struct Case {
    std::vector<std::string> args;
    std::string said;
  } const usage[] = {
      {{"add", "z.hog", "-"}, "needs --name"},
      {{"create", "y.hog", "-", "-", "--name", "A"}, "standard input can be read once"},
      {{"create", "y.hog", "-", "-T", "-", "--name", "A"}, "standard input can be read once"},
      {{"create", "y.hog", "src/one.rdl", "--name", "A"}, "--name names the input -"},
  };
  const std::string before = Read("z.hog");
  for (const Case& c : usage) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    r = RunCliWithInput(c.args, work, "data");
    EXPECT_EQ(r.Exit, 2);
    EXPECT_NE(r.Err.find(c.said), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Read("z.hog"), before);
  EXPECT_FALSE(Exists("y.hog"));
}

TEST_F(CliBesideTar, AFailureNamesItsFileAndTheSystemsReason) {
  MakeSource();
  ASSERT_EQ(Shell("tar -cf t.tar -C src one.rdl two.rdl").Exit, 0);
  ASSERT_EQ(Run({"create", "z.hog", "-C", "src", "one.rdl", "two.rdl"}).Exit, 0);

  // The reason tar gives ("tar: FILE: Cannot open: REASON"), for the file it is about.
  const auto reasons = [](const std::string& err) {
    std::map<std::string, std::string> out;  // file name -> reason
    for (const std::string& line : Lines(err)) {
      // "tar: FILE: WHAT: REASON"; tar's lines about itself ("Exiting with failure status",
      // "Error is not recoverable") name no file.
      const size_t last = line.rfind(": ");
      size_t parts = 0;
      for (size_t at = line.find(": "); at != std::string::npos; at = line.find(": ", at + 2)) ++parts;
      if (parts < 3) continue;
      const size_t first = line.find(": ");
      const std::string file = line.substr(first + 2, line.find(": ", first + 2) - first - 2);
      out[fs::path(file).filename().string()] = line.substr(last + 2);
    }
    return out;
  };
  struct Case {
    std::string what;
    std::string tar;
    std::vector<std::string> zaltro;
  } const cases[] = {
      // Files cannot be made in /proc, even by root: every entry fails for a reason of the system.
      {"extract into a folder files cannot be made in", "tar -xf t.tar -C /proc",
       {"extract", "z.hog", "-C", "/proc"}},
      {"an archive that is not there", "tar -tf missing.hog", {"list", "missing.hog"}},
      {"an archive that is a folder", "tar -tf src", {"list", "src"}},
      {"an input that is not there", "tar -cf n.tar gone.rdl", {"create", "n.hog", "gone.rdl"}},
      {"a list that is not there", "tar -cf n.tar -T gone.list", {"create", "n.hog", "-T", "gone.list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ShellResult tar = Shell(c.tar);
    const CliResult z = Run(c.zaltro);
    EXPECT_NE(tar.Exit, 0);
    EXPECT_NE(z.Exit, 0);
    const auto want = reasons(tar.Err);
    ASSERT_FALSE(want.empty()) << tar.Err;
    // One line per file, each naming it with tar's reason, and nothing more.
    std::map<std::string, std::string> got;
    for (const std::string& line : Lines(z.Err)) {
      ASSERT_EQ(line.rfind("zaltro-cli: /", 0), 0u) << line;  // the file, first
      EXPECT_EQ(line.find('#'), std::string::npos) << line;   // no error number
      const size_t last = line.rfind(": ");
      const std::string file = line.substr(12, line.find(": ", 12) - 12);
      got[fs::path(file).filename().string()] = line.substr(last + 2);
    }
    EXPECT_EQ(got, want) << "tar:\n" << tar.Err << "zaltro-cli:\n" << z.Err;
  }
  EXPECT_FALSE(Exists("n.hog"));
}

TEST_F(CliBesideTar, NamesAndPathsAreShownInOneReversibleWay) {
  // A "\" is escaped as tar escapes it, so that an escape in a name cannot pass for a byte.
  fs::create_directories(work / "src");
  WriteFile(work / "src" / "a\\x0ab", "backslash");
  ASSERT_EQ(Shell("tar -cf t.tar -C src 'a\\x0ab'").Exit, 0);
  Write("z.hog", MakeHog({{"a\\x0ab", "backslash"}, {"a\nb", "line end"}}));
  const ShellResult tar = Shell("tar -tf t.tar");
  const CliResult z = Run({"list", "z.hog"});
  EXPECT_EQ(z.Exit, 0) << z.Err;
  EXPECT_EQ(Lines(tar.Out), std::vector<std::string>{"a\\\\x0ab"});
  EXPECT_EQ(Names(z.Out), (std::vector<std::string>{"a\\\\x0ab", "a\\x0ab"}));

  // Every byte of a name comes back from what list shows, on a pipe and on a terminal of
  // each locale; and with the locale, what a person sees on the terminal.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string hog = "DHF";
  std::vector<std::string> names;
  for (size_t at = 0; at < all.size(); at += 12) {
    names.push_back(all.substr(at, 12));
    hog += MakeHog({{names.back(), "x"}}).substr(3);
  }
  const std::string utf8 = "\xC3\xA9t\xC3\xA9.txt";  // "été.txt" in UTF-8
  names.push_back(utf8);
  hog += MakeHog({{utf8, "x"}}).substr(3);
  Write("all.hog", hog);
  struct Case {
    const char* locale;
    int terminal;
    std::string shownUtf8;
  } const cases[] = {
      {"C", 0, utf8},  // a pipe: the archive's own bytes from 0xA0 up
      {"C", 1, "\\xc3\\xa9t\\xc3\\xa9.txt"},
      {"C.UTF-8", 1, utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " terminal" : " pipe"));
    ::setenv("LC_ALL", c.locale, 1);
    const CliResult r = RunCliWithInput({"list", "all.hog"}, work, "", c.terminal);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    std::string out = r.Out;
    for (size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
    const std::vector<std::string> shown = Names(out);
    ASSERT_EQ(shown.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(Unescaped(shown[i]), names[i]) << shown[i];
      // Nothing a terminal acts on is written as it is.
      for (const char ch : shown[i]) {
        const auto b = static_cast<unsigned char>(ch);
        EXPECT_FALSE(b < 0x20 || b == 0x7f) << shown[i];
      }
    }
    EXPECT_EQ(shown.back(), c.shownUtf8);
  }

  // A path from the disk in a message is escaped as the names are: no raw ESC reaches the
  // terminal, and its "\" is doubled.
  ::setenv("LC_ALL", "C", 1);
  const CliResult gone = Run({"create", "n.hog", "gone\x1b[2J\\x.rdl"});
  EXPECT_EQ(gone.Exit, 2);
  EXPECT_EQ(gone.Err, "zaltro-cli: " + (work / "gone").string() +
                          "\\x1b[2J\\\\x.rdl: No such file or directory\n");
}

TEST(TerminalEscape, EachCharsetShowsWhatItCanAndEscapesTheRest) {
  using cli::Charset;
  const std::string text = "a\\b\x1b\x7f\x9b\xA0\xE9\xC3\xA9\xE2\x80\xAE";
  struct Case {
    Charset charset;
    std::string shown;
  } const cases[] = {
      {Charset::Bytes, "a\\\\b\\x1b\\x7f\\x9b\xA0\xE9\xC3\xA9\xE2\\x80\xAE"},
      {Charset::Ascii, "a\\\\b\\x1b\\x7f\\x9b\\xa0\\xe9\\xc3\\xa9\\xe2\\x80\\xae"},
      {Charset::EightBit, "a\\\\b\\x1b\\x7f\\x9b\xA0\xE9\xC3\xA9\xE2\\x80\xAE"},
      // U+202E turns the line around: escaped, as the lone 0xE9 is.
      {Charset::Utf8, "a\\\\b\\x1b\\x7f\\x9b\\xa0\\xe9\xC3\xA9\\xe2\\x80\\xae"},
  };
  for (const Case& c : cases) {
    const std::string shown = cli::Escaped(text, c.charset);
    EXPECT_EQ(shown, c.shown) << static_cast<int>(c.charset);
    EXPECT_EQ(Unescaped(shown), text);
  }
}

TEST_F(CliBesideTar, JsonHasAStableTypeKeyBesideTheWords) {
  Write("z.hog", MakeHog({{"L.RDL", "1"}, {"S.RL2", "2"}, {"B.TXB", "3"}, {"M.MN2", "4"}, {"X", "5"},
                          {"T.PG1", "6"}, {"D.ABM", "7"}, {"P.IFF", "8"}}));
  const CliResult r = Run({"list", "--json", "z.hog"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const auto json = nlohmann::json::parse(r.Out);
  std::vector<std::pair<std::string, std::string>> types;
  for (const auto& e : json) types.emplace_back(e.at("type_id"), e.at("type"));
  EXPECT_EQ(types, (std::vector<std::pair<std::string, std::string>>{
                       {"level-d1", "level (Descent 1)"},
                       {"level-d2", "level (Descent 2)"},
                       {"text-encoded", "text (encoded)"},
                       {"mission-d2", "mission (Descent 2)"},
                       {"data", "data"},
                       {"textures", "textures"},
                       {"animation", "animation"},
                       {"image", "image"}}));
}

}  // namespace
}  // namespace zaltro::test
