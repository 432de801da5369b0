// The companion library missing, too old or lacking a function, as a user meets it: a
// copy of zaltro-cli in a folder of its own with one or another library beside it (the
// folder it looks in first). The conversions refuse with the start-up check's message and
// write nothing; the archive commands, which do not need the library, still work.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int Exit = -1;
  std::string Err;
};

// program with args, its standard output thrown away, its standard error kept.
ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 1);
    close(err[0]);
    close(err[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(err[1]);
  ProgramRun run;
  char buffer[4096];
  ssize_t got;
  while ((got = read(err[0], buffer, sizeof buffer)) > 0) run.Err.append(buffer, static_cast<size_t>(got));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct LibraryCase {
  const char* What;
  const char* Variant;  // folder below the test builds of the library; nullptr: none at all
  int Exit;             // of txt2txb
  const char* Message;  // what standard error must hold ("" when it converts)
};

TEST(CompanionFaults, ConversionsRefuseWithTheCheckMessageAndArchiveCommandsGoOn) {
  const LibraryCase cases[] = {
      {"no library", nullptr, 2, "zaltro-cli: Cannot find libzaltro.so\n"},
      {"a library that answers 255", "version255", 2,
       "zaltro-cli: libzaltro.so is too old; Please get a new version from the Zaltro homepage\n"},
      {"a library without TxtToTxb", "no_txt_to_txb", 2,
       "zaltro-cli: libzaltro.so is too old; It has no function TxtToTxb"},
      {"a library that answers 256", "version256", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempHome home;
    const fs::path bin = home.Dir("bin");
    const fs::path program = bin / "zaltro-cli";
    fs::copy_file(ZALTRO_BIN_DIR "/zaltro-cli", program);
    fs::permissions(program, fs::perms::owner_all);
    if (c.Variant)
      fs::copy_file(fs::path(ZALTRO_COMPANION_VARIANTS_DIR) / c.Variant / "libzaltro.so",
                    bin / "libzaltro.so");
    const fs::path work = home.Dir("work");
    WriteFile(work / "in.txt", "Hello\r\n");
    WriteFile(work / "A.HOG", MakeHog({{"LEVEL.RDL", "level"}}));

    const ProgramRun convert = RunProgram(program, {"txt2txb", (work / "in.txt").string(), (work / "out.txb").string()});
    EXPECT_EQ(convert.Exit, c.Exit) << convert.Err;
    if (c.Exit == 0) {
      EXPECT_EQ(ReadFile(work / "out.txb"), "\xFB\xB0\xF2\xF2\x32\n");
    } else {
      EXPECT_NE(convert.Err.find(c.Message), std::string::npos) << convert.Err;
      EXPECT_FALSE(fs::exists(work / "out.txb"));
    }
    EXPECT_EQ(ReadFile(work / "in.txt"), "Hello\r\n");

    const ProgramRun list = RunProgram(program, {"list", (work / "A.HOG").string()});
    EXPECT_EQ(list.Exit, 0) << list.Err;
    const ProgramRun extract = RunProgram(program, {"extract", (work / "A.HOG").string(), "-C", work.string()});
    EXPECT_EQ(extract.Exit, 0) << extract.Err;
    EXPECT_EQ(ReadFile(work / "LEVEL.RDL"), "level");
  }
}

}  // namespace
}  // namespace zaltro::test
