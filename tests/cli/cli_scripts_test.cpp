// zaltro-cli as a build script uses it: pipes, patterns, --to-stdout, export and import,
// --json read back, message prefixes, --no-mission, --quiet and --verbose, progress.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class CliScripts : public CliFolderTest {
 protected:
  CliResult Feed(const std::vector<std::string>& args, const std::string& input, int terminal = 0) {
    return RunCliWithInput(args, work, input, terminal);
  }
  // Every line of standard error starts with the program's name.
  static void ExpectPrefixed(const std::string& err) {
    size_t start = 0;
    while (start < err.size()) {
      const size_t end = err.find('\n', start);
      EXPECT_EQ(err.compare(start, 12, "zaltro-cli: "), 0) << err;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
};

const std::string kSample = MakeHog({{"level01.rdl", "one"},
                                     {"LEVEL02.RDL", "two"},
                                     {"level10.rdl", "ten"},
                                     {"brief.txb", "\xFB\xB0\n"},
                                     {"README", "read me"}});

TEST_F(CliScripts, PipesBothWays) {
  fs::create_directory(work / "in");
  WriteFile(work / "in" / "a.txt", "alpha");
  WriteFile(work / "in" / "B.RDL", "level");
  Write("in/b.msn", "name = B\r\n");  // beside nothing: create writes no mission file
  const CliResult made = Run({"create", "-", "in/a.txt", "in/B.RDL"});
  EXPECT_EQ(made.Exit, 0) << made.Err;
  EXPECT_EQ(made.Out, MakeHog({{"a.txt", "alpha"}, {"B.RDL", "level"}}));
  EXPECT_EQ(made.Err, "");
  EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in"}));  // no backup, no scratch file left

  // Not onto a terminal.
  const CliResult onTerminal = Feed({"create", "-", "in/a.txt"}, "", 1);
  EXPECT_EQ(onTerminal.Exit, 2);
  EXPECT_EQ(onTerminal.Out, "");

  // The archive from standard input lists as the same file does.
  Write("same.hog", made.Out);
  const CliResult fromFile = Run({"list", "same.hog"});
  const CliResult fromPipe = Feed({"list", "-"}, made.Out);
  EXPECT_EQ(fromPipe.Exit, 0) << fromPipe.Err;
  EXPECT_EQ(fromPipe.Out, fromFile.Out);
  EXPECT_EQ(fromPipe.Out, "a.txt\t5\nB.RDL\t5\n");

  const CliResult extracted = Feed({"extract", "-", "b.rdl", "-C", "out"}, made.Out);
  EXPECT_EQ(extracted.Exit, 0) << extracted.Err;
  EXPECT_EQ(Read("out/B.RDL"), "level");
  EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"B.RDL"}));

  // A pipe that holds no archive is named as standard input, not as a scratch file.
  const CliResult bad = Feed({"list", "-"}, "not an archive");
  EXPECT_EQ(bad.Exit, 2);
  EXPECT_EQ(bad.Err, "zaltro-cli: standard input: Not a valid Descent HOG file\n");

  // Texts stream through both conversions.
  const CliResult encoded = Feed({"txt2txb", "-", "hello.txb"}, "Hello\r\n");
  EXPECT_EQ(encoded.Exit, 0) << encoded.Err;
  EXPECT_EQ(Read("hello.txb"), "\xFB\xB0\xF2\xF2\x32\n");
  const CliResult decoded = Run({"txb2txt", "hello.txb", "-"});
  EXPECT_EQ(decoded.Exit, 0) << decoded.Err;
  EXPECT_EQ(decoded.Out, "Hello\r\n");
  EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in", "out", "same.hog", "hello.txb"}));
}

// A pipe whose reader has gone ends the program by SIGPIPE, as it ends tar; the copies of
// an archive it made of standard input or for standard output go with it.
TEST_F(CliScripts, AClosedPipeLeavesNoScratchFileBehind) {
  Write("big.dat", std::string(1 << 20, 'b'));
  ASSERT_EQ(Run({"create", "big.hog", "big.dat"}).Exit, 0);
  const fs::path scratch = home.Dir("scratch");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* input;  // the file standard input reads, or nullptr
  } cases[] = {
      {"create to standard output", {"create", "-", "big.dat"}, nullptr},
      {"extract from standard input", {"extract", "-", "-O"}, "big.hog"},
      {"list from standard input", {"list", "-"}, "big.hog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // nobody reads
    const std::string input = c.input ? (work / c.input).string() : "";
    const pid_t pid = StartCli(c.args, work, [&] {
      ::setenv("TMPDIR", scratch.c_str(), 1);
      ::signal(SIGPIPE, SIG_DFL);
      ::dup2(ends[1], 1);
      if (!input.empty()) ::dup2(::open(input.c_str(), O_RDONLY), 0);
    });
    ::close(ends[1]);
    const CliEnd end = WaitCli(pid);
    EXPECT_TRUE(end.KilledBy(SIGPIPE)) << end.Status;
    EXPECT_TRUE(fs::is_empty(scratch)) << fs::directory_iterator(scratch)->path();
  }
}

TEST_F(CliScripts, PatternsChooseEntriesWithLetterCaseIgnored) {
  struct Case {
    std::vector<std::string> patterns;
    std::string listed;  // what list prints
    int exit;
  } const cases[] = {
      {{"*.RDL"}, "level01.rdl\t3\nLEVEL02.RDL\t3\nlevel10.rdl\t3\n", 0},
      {{"level0?.rdl"}, "level01.rdl\t3\nLEVEL02.RDL\t3\n", 0},
      {{"[bR]*"}, "brief.txb\t3\nREADME\t7\n", 0},
      {{"readme", "*.TXB"}, "brief.txb\t3\nREADME\t7\n", 0},  // archive order, not argument order
      {{"*1*", "level1*"}, "level01.rdl\t3\nlevel10.rdl\t3\n", 0},  // each entry once
      {{"*.pcx", "brief.txb"}, "brief.txb\t3\n", 1},
      {{"READ"}, "", 1},  // whole names only
  };
  Write("a.hog", kSample);
  for (const Case& c : cases) {
    std::vector<std::string> args{"list", "a.hog"};
    args.insert(args.end(), c.patterns.begin(), c.patterns.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.Exit, c.exit) << ::testing::PrintToString(c.patterns) << r.Err;
    EXPECT_EQ(r.Out, c.listed) << ::testing::PrintToString(c.patterns);
    if (c.exit != 0) {
      // The pattern that matched nothing is named.
      const std::string& missing = c.patterns.front();
      EXPECT_NE(r.Err.find("no entry matches '" + missing + "'"), std::string::npos) << r.Err;
    }
  }

  // The same patterns choose what extract writes and what remove takes away.
  const CliResult x = Run({"extract", "a.hog", "LEVEL0?.RDL", "-C", "out"});
  EXPECT_EQ(x.Exit, 0) << x.Err;
  EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"level01.rdl", "LEVEL02.RDL"}));
  EXPECT_EQ(Read("out/LEVEL02.RDL"), "two");

  const CliResult rm = Run({"remove", "a.hog", "*.rdl"});
  EXPECT_EQ(rm.Exit, 0) << rm.Err;
  EXPECT_EQ(Read("a.hog"), MakeHog({{"brief.txb", "\xFB\xB0\n"}, {"README", "read me"}}));
  EXPECT_EQ(Read("a.BAK"), kSample);

  // A pattern that matches nothing changes nothing.
  const CliResult none = Run({"remove", "a.hog", "*.rdl"});
  EXPECT_EQ(none.Exit, 1);
  EXPECT_EQ(Read("a.BAK"), kSample);
}

TEST_F(CliScripts, DoubleDashEndsOptions) {
  Write("a.hog", MakeHog({{"A", "1"}}));
  Write("-x.txt", "dash");
  const CliResult add = Run({"add", "a.hog", "--", "-x.txt"});
  EXPECT_EQ(add.Exit, 0) << add.Err;
  EXPECT_EQ(Read("a.hog"), MakeHog({{"A", "1"}, {"-x.txt", "dash"}}));
  const CliResult list = Run({"list", "--", "a.hog", "-X.TXT"});
  EXPECT_EQ(list.Exit, 0) << list.Err;
  EXPECT_EQ(list.Out, "-x.txt\t4\n");
  // Without it, the name is taken for an option, and that is said.
  const CliResult option = Run({"list", "a.hog", "-X.TXT"});
  EXPECT_EQ(option.Exit, 2);
  ExpectPrefixed(option.Err);
}

TEST_F(CliScripts, ToStdoutWritesTheDataInArchiveOrder) {
  Write("a.hog", kSample);
  const CliResult r = Run({"extract", "a.hog", "-O", "readme", "LEVEL*"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "onetwotenread me");
  EXPECT_TRUE(FilesIn(work) == (std::set<std::string>{"a.hog"}));

  const CliResult fromPipe = Feed({"extract", "--to-stdout", "-", "brief.txb"}, kSample);
  EXPECT_EQ(fromPipe.Exit, 0) << fromPipe.Err;
  EXPECT_EQ(fromPipe.Out, "\xFB\xB0\n");

  // An entry the archive holds only part of: what is there, and said.
  Write("cut.hog", "DHF" + MakeHog({{"A", "1"}}).substr(3) +
                       MakeHog({{"B.TXT", "0123456789"}}).substr(3, 17) + "0123");
  const CliResult cut = Run({"extract", "cut.hog", "-O"});
  EXPECT_EQ(cut.Exit, 1);
  EXPECT_EQ(cut.Out, "10123");
  EXPECT_NE(cut.Err.find("cut short"), std::string::npos) << cut.Err;
}

TEST_F(CliScripts, ExportAndImportRoundTrip) {
  Write("m.hog", MakeHog({{"ENDING.TXB", "\xFB\xB0\n"}, {"A.RDL", "a"}}));
  Write("m.msn", "name = M\r\ntype = normal\r\nnum_levels = 1\r\nA.RDL\r\n");
  Write("ending.txt", "The end\r\nof it\r\n");

  // The text replaces the data of the entry of its name and keeps its place.
  CliResult r = Run({"import", "m.hog", "ending.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  r = Run({"export", "m.hog", "ending.txb", "back.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("back.txt"), "The end\r\nof it\r\n");
  r = Run({"list", "m.hog"});
  EXPECT_EQ(r.Out, "ENDING.TXB\t14\nA.RDL\t1\n");
  // The save rewrote the mission file, as the editor does.
  EXPECT_EQ(Read("m.msn").rfind("name = M\r\ntype = normal\r\nnum_levels = 1\r\nA.RDL\r\n", 0), 0u);

  // A new name appends an entry; standard input needs the name given.
  r = Feed({"import", "m.hog", "-", "NEW.TXB"}, "new\r\n");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  r = Feed({"import", "m.hog", "-"}, "new\r\n");
  EXPECT_EQ(r.Exit, 2);
  r = Run({"export", "m.hog", "new.txb", "-"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "new\r\n");

  // Without OUT: the entry's name with .txt, in the current folder; an existing file stays
  // unless forced.
  r = Run({"export", "m.hog", "NEW.TXB"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("NEW.txt"), "new\r\n");
  Write("NEW.txt", "keep");
  r = Run({"export", "m.hog", "NEW.TXB"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(Read("NEW.txt"), "keep");
  r = Run({"export", "--force", "m.hog", "NEW.TXB"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(Read("NEW.txt"), "new\r\n");

  // Not a TXB: the editor's question, answered No unless --yes.
  r = Run({"export", "m.hog", "A.RDL", "a.txt"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "m.hog").string() +
                       ": This file doesn't have a TXB extension; Convert anyway? [No]\n");
  EXPECT_FALSE(Exists("a.txt"));
  r = Run({"--yes", "export", "m.hog", "A.RDL", "a.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(Exists("a.txt"));

  // Names are taken in the current folder, wherever the archive lies.
  fs::create_directory(work / "sub");
  fs::rename(work / "m.hog", work / "sub" / "m.hog");
  r = Run({"export", "sub/m.hog", "NEW.TXB", "rel.txt"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("rel.txt"), "new\r\n");
  fs::remove(work / "NEW.txt");
  r = Feed({"export", "-", "NEW.TXB"}, Read("sub/m.hog"));
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(Read("NEW.txt"), "new\r\n");
  EXPECT_EQ(FilesIn(work / "sub"), (std::set<std::string>{"m.hog"}));
  fs::rename(work / "sub" / "m.hog", work / "m.hog");

  r = Run({"export", "m.hog", "NOPE.TXB"});
  EXPECT_EQ(r.Exit, 1);
  ExpectPrefixed(r.Err);
}

TEST_F(CliScripts, JsonReadsBackWithAJsonReader) {
  const std::string odd("A\x01\x85\xe9\"\\", 6);
  Write("a.hog", MakeHog({{"LEVEL01.RDL", "abc"}, {odd, ""}}));
  const CliResult r = Run({"list", "--json", "a.hog"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const nlohmann::json list = nlohmann::json::parse(r.Out);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "LEVEL01.RDL");
  EXPECT_EQ(list[0]["size"], 3);
  EXPECT_EQ(list[0]["offset"], 20);
  EXPECT_EQ(list[0]["type"], "level (Descent 1)");
  EXPECT_EQ(list[1]["offset"], 40);
  // The name as text (each byte one code point), and its bytes in hex.
  EXPECT_EQ(list[1]["name"], "A\x01\xc2\x85\xc3\xa9\"\\");
  EXPECT_EQ(list[1]["name_hex"], "410185e9225c");

  Write("e.hog", MakeHog({}));
  EXPECT_EQ(nlohmann::json::parse(Run({"list", "--json", "e.hog"}).Out), nlohmann::json::array());

  // check: the findings and their counts.
  Write("c.hog", MakeHog({{"LONGERNAME12.RDL", "x"}, {"a.txt", "1"}, {"A.TXT", "2"}}));
  const CliResult c = Run({"check", "--json", "c.hog"});
  EXPECT_EQ(c.Exit, 1);
  const nlohmann::json found = nlohmann::json::parse(c.Out);
  EXPECT_EQ(found["archive"], (work / "c.hog").string());
  ASSERT_TRUE(found["findings"].is_array());
  int problems = 0, warnings = 0;
  for (const auto& f : found["findings"]) {
    ASSERT_TRUE(f["level"] == "problem" || f["level"] == "warning") << f;
    (f["level"] == "problem" ? problems : warnings)++;
    EXPECT_FALSE(f["where"].get<std::string>().empty());
    EXPECT_FALSE(f["text"].get<std::string>().empty());
  }
  EXPECT_GE(problems + warnings, 2);
  EXPECT_EQ(found["problems"], problems);
  EXPECT_EQ(found["warnings"], warnings);
  // The plain report says the same, line by line.
  const CliResult plain = Run({"check", "c.hog"});
  size_t lines = 0;
  for (const char ch : plain.Out) lines += ch == '\n';
  EXPECT_EQ(lines, found["findings"].size());

  // A path in UTF-8 reads back as the same path; an 8-bit entry name, as Latin-1.
  const std::string cafe = "caf\xc3\xa9.hog";
  Write(cafe, MakeHog({{"abcdefghijkl\xe9", "x"}}));
  const nlohmann::json named = nlohmann::json::parse(Run({"check", "--json", cafe}).Out);
  EXPECT_EQ(named["archive"], (work / cafe).string());
  ASSERT_EQ(named["findings"].size(), 1u) << named;
  EXPECT_EQ(named["findings"][0]["where"], "entry 1 \"abcdefghijkl\xc3\xa9\"");
}

TEST_F(CliScripts, ListLongAndEscapedNames) {
  Write("a.hog", MakeHog({{"L.RDL", "1"}, {"S.RL2", "22"}, {"NOEXT", ""},
                          {std::string("a\x9b\xe9", 3), "x"}}));
  const CliResult r = Run({"list", "-l", "a.hog"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // C1 controls are escaped; other high bytes go out as they are into a pipe.
  EXPECT_EQ(r.Out, "L.RDL\t1\t20\tlevel (Descent 1)\nS.RL2\t2\t38\tlevel (Descent 2)\n"
                   "NOEXT\t0\t57\tdata\na\\x9b\xe9\t1\t74\tdata\n");
  // On a terminal of the C locale, every byte from 0x80 up escaped (and the terminal's own
  // CR LF).
  const CliResult tty = Feed({"list", "a.hog", "A*"}, "", 1);
  EXPECT_EQ(tty.Exit, 0) << tty.Err;
  EXPECT_EQ(tty.Out, "a\\x9b\\xe9\t1\r\n");
  // The lines of -v and the messages escape a name as list does: 0x9B alone is a
  // terminal's CSI.
  const CliResult v = Run({"-v", "extract", "a.hog", "A*", "-C", "out"});
  EXPECT_EQ(v.Exit, 0) << v.Err;
  EXPECT_EQ(v.Out, "a\\x9b\xe9\n");
  const CliResult again = Run({"extract", "a.hog", "A*", "-C", "out"});
  EXPECT_EQ(again.Exit, 1);
  EXPECT_NE(again.Err.find("Entry 4 \"a\\x9b\\xe9\" is not extracted: " + (work / "out").string() +
                           "/a\\x9b\\xe9 already exists"),
            std::string::npos)
      << again.Err;

  // mission escapes control bytes as list does.
  Write("m.hog", MakeHog({}));
  Write("m.msn", std::string("name = Bad\x1b[2Jname\r\ntype = normal\r\nnum_levels = 0\r\n"));
  const CliResult m = Run({"mission", "m.hog"});
  EXPECT_EQ(m.Out.rfind("; m.msn\nname = Bad\\x1b[2Jname\n", 0), 0u) << m.Out;
}

TEST_F(CliScripts, EveryMessageNamesTheProgramAndUnknownCommandsAreNamed) {
  Write("a.hog", kSample);
  Write("bad.hog", "DHG");
  Write("x.txt", "x");
  struct Case {
    std::vector<std::string> args;
    int exit;
  } const cases[] = {
      {{"list", "missing.hog"}, 2},
      {{"list", "bad.hog"}, 2},
      {{"extract", "a.hog", "nothing*", "-C", "o"}, 1},
      {{"add", "a.hog", "missing.txt"}, 2},
      {{"rename", "a.hog", "nothing", "x"}, 1},
      {{"create", "a.hog", "x.txt"}, 1},
      {{"create", "/proc/no/such/folder.hog", "x.txt"}, 1},
      {{"txb2txt", "missing.txb", "x.txt"}, 2},
      {{"sort", "a.hog", "--by", "size"}, 2},
      {{"list"}, 2},
      {{}, 2},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, c.exit) << ::testing::PrintToString(c.args) << r.Err;
    EXPECT_FALSE(r.Err.empty()) << ::testing::PrintToString(c.args);
    ExpectPrefixed(r.Err);
    EXPECT_EQ(r.Err.find("~ZLT"), std::string::npos) << r.Err;  // never a scratch file's name
  }
  // A failed create names the archive.
  const CliResult create = Run({"create", "/proc/no/such/folder.hog", "x.txt"});
  EXPECT_NE(create.Err.find("/proc/no/such/folder.hog"), std::string::npos) << create.Err;

  EXPECT_EQ(Run({"lst", "a.hog"}).Err, "zaltro-cli: unknown command 'lst'; see zaltro-cli --help\n");
  EXPECT_EQ(Run({"--yes", "lst"}).Exit, 2);
  // An option's value forgotten: the option is named, not the archive as a command.
  const CliResult noValue = Run({"--wait", "list", "a.hog"});
  EXPECT_EQ(noValue.Exit, 2);
  EXPECT_EQ(noValue.Err.find("unknown command"), std::string::npos) << noValue.Err;
  EXPECT_NE(noValue.Err.find("--wait"), std::string::npos) << noValue.Err;
  EXPECT_EQ(Run({"list", "--frob", "a.hog"}).Err,
            "zaltro-cli: unknown option '--frob'; see zaltro-cli list --help\n");
  EXPECT_EQ(Run({}).Err, "zaltro-cli: no command given; see zaltro-cli --help\n");
}

TEST_F(CliScripts, NoMissionLeavesTheMissionFileAsItIs) {
  const std::string mission = "NAME=Kept exactly\r\n;comment\r\ntype=normal\r\nnum_levels=1\r\nA.RDL\r\n";
  Write("x.txt", "x");
  Write("t.txt", "text\r\n");
  struct Case {
    std::vector<std::string> args;
  } const cases[] = {
      {{"add", "--no-mission", "m.hog", "x.txt"}},
      {{"remove", "--no-mission", "m.hog", "B*"}},
      {{"rename", "--no-mission", "m.hog", "B.TXT", "C.TXT"}},
      {{"sort", "--no-mission", "m.hog", "--by", "type"}},
      {{"import", "--no-mission", "m.hog", "t.txt"}},
  };
  for (const Case& c : cases) {
    Write("m.hog", MakeHog({{"B.TXT", "b"}, {"A.RDL", "a"}}));
    Write("m.msn", mission);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.Exit, 0) << ::testing::PrintToString(c.args) << r.Err;
    EXPECT_NE(Read("m.hog"), MakeHog({{"B.TXT", "b"}, {"A.RDL", "a"}}));  // it did save
    EXPECT_EQ(Read("m.msn"), mission) << ::testing::PrintToString(c.args);
  }
  // Without it the mission file gets the keys it lacks; its own lines stay as written.
  Write("m.msn", mission);
  EXPECT_EQ(Run({"add", "m.hog", "x.txt"}).Exit, 0);
  EXPECT_NE(Read("m.msn"), mission);
  EXPECT_EQ(Read("m.msn").rfind("NAME=Kept exactly\r\ntype = normal\r\n;comment\r\ntype=normal\r\n", 0), 0u)
      << Read("m.msn");
}

TEST_F(CliScripts, AForcedSaveOfADamagedArchiveIsDoneWithProblems) {
  // Stray bytes after the last entry: no entry is cut short, the damage is all there is.
  const std::string damaged = MakeHog({{"A", "1"}}) + "12345";
  Write("d.hog", damaged);
  Write("x.txt", "x");
  const CliResult r = Run({"add", "--force", "d.hog", "x.txt"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_EQ(Read("d.hog"), MakeHog({{"A", "1"}, {"x.txt", "x"}}));
  EXPECT_EQ(Read("d.DAMAGED"), damaged);
}

TEST_F(CliScripts, QuietAndVerbose) {
  Write("a.hog", kSample);
  Write("good.hog", MakeHog({{"A.TXT", "a"}}));
  CliResult r = Run({"check", "good.hog"});
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "good.hog").string() + ": 0 problems, 0 warnings\n");
  r = Run({"--quiet", "check", "good.hog"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Err, "");
  // Problems are still said.
  r = Run({"-q", "list", "a.hog", "nothing"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("no entry matches 'nothing'"), std::string::npos);

  // One line per entry written, as tar -v; into standard error when standard output
  // carries the data.
  r = Run({"-v", "extract", "a.hog", "*.rdl", "-C", "out"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "level01.rdl\nLEVEL02.RDL\nlevel10.rdl\n");
  r = Run({"extract", "a.hog", "*.txb", "-O", "--verbose"});
  EXPECT_EQ(r.Out, "\xFB\xB0\n");
  EXPECT_EQ(r.Err, "zaltro-cli: " + (work / "a.hog").string() + ": brief.txb\n");
  r = Run({"--verbose", "remove", "a.hog", "level1*"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "level01.rdl\nLEVEL02.RDL\nbrief.txb\nREADME\n");
}

TEST_F(CliScripts, ProgressOnATerminalOnly) {
  Write("a.hog", kSample);
  // The line's delay made zero for the test: whether it shows must not hang on the clock.
  ::setenv("ZALTRO_PROGRESS_AFTER_MS", "0", 1);
  const CliResult tty = Feed({"extract", "a.hog", "-C", "t"}, "", 2);
  const CliResult pipe = Feed({"extract", "a.hog", "-C", "p"}, "");
  const CliResult created = Feed({"create", "new.hog", "t/README", "t/brief.txb"}, "", 2);
  const CliResult quiet = Feed({"--quiet", "create", "q.hog", "t/README"}, "", 2);
  ::unsetenv("ZALTRO_PROGRESS_AFTER_MS");
  EXPECT_EQ(created.Exit, 0) << created.Err;
  EXPECT_NE(created.Err.find("\rzaltro-cli: writing 2/2"), std::string::npos) << created.Err;
  EXPECT_EQ(created.Err.substr(created.Err.size() - 4), "\r\x1b[K");
  EXPECT_EQ(Read("new.hog"), MakeHog({{"README", "read me"}, {"brief.txb", "\xFB\xB0\n"}}));
  EXPECT_EQ(quiet.Exit, 0);
  EXPECT_EQ(quiet.Err, "");
  EXPECT_EQ(tty.Exit, 0) << tty.Err;
  EXPECT_NE(tty.Err.find("\rzaltro-cli: extracting 5/5"), std::string::npos) << tty.Err;
  // Wiped when done: the last thing on the terminal is the erase.
  EXPECT_EQ(tty.Err.substr(tty.Err.size() - 4), "\r\x1b[K");
  EXPECT_EQ(pipe.Exit, 0);
  EXPECT_EQ(pipe.Err, "");
  EXPECT_EQ(FilesIn(work / "t"), FilesIn(work / "p"));
}

TEST_F(CliScripts, HelpListsGlobalOptionsAndFailsWhenItCannotBeWritten) {
  for (const std::string command : {"list", "extract", "add", "export", "import", "check"}) {
    const CliResult help = Run({command, "--help"});
    EXPECT_EQ(help.Exit, 0) << command;
    EXPECT_NE(help.Out.find("--quiet"), std::string::npos) << command;
    EXPECT_NE(help.Out.find("--verbose"), std::string::npos) << command;
  }
  EXPECT_NE(Run({"add", "--help"}).Out.find("--no-mission"), std::string::npos);
  EXPECT_NE(Run({"add", "--help"}).Out.find("--wait"), std::string::npos);
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                              std::vector<std::string>{"--version"},
                                              std::vector<std::string>{"list", "--help"}}) {
    const CliResult r = RunCli(args, work, "/dev/full");
    EXPECT_EQ(r.Exit, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(r.Err, "zaltro-cli: standard output could not be written\n");
  }
}

}  // namespace
}  // namespace zaltro::test
