// Runs the built zaltro-cli as a process and collects what it wrote and how it ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro::test {

struct CliResult {
  int Exit = -1;  // the exit status; -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// zaltro-cli with args, started in the folder cwd (no shell in between). With stdoutFile,
// standard output goes to that file (opened for writing) instead of Out.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const char* stdoutFile = nullptr);

// zaltro-cli with input fed to its standard input through a pipe. terminal 1 or 2: that
// stream is a pseudo-terminal instead of a pipe (what arrives there is still collected;
// a terminal turns "\n" into "\r\n").
CliResult RunCliWithInput(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const std::string& input, int terminal = 0);

// zaltro-cli started in cwd and left running, its output thrown away; inChild runs in the
// new process just before the program starts (to set a limit, say). The caller waits.
pid_t StartCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
               const std::function<void()>& inChild = {});

// How a started zaltro-cli ended: the raw wait status, and the most memory it held.
struct CliEnd {
  int Status = 0;
  long MaxRssKb = 0;
  bool Exited(int code) const { return WIFEXITED(Status) && WEXITSTATUS(Status) == code; }
  bool KilledBy(int signal) const { return WIFSIGNALED(Status) && WTERMSIG(Status) == signal; }
};
CliEnd WaitCli(pid_t pid);

// A fixture with a fresh folder "work" in which zaltro-cli runs and the test's files lie.
class CliFolderTest : public ::testing::Test {
 protected:
  TempHome home;
  std::filesystem::path work = home.Dir("work");

  CliResult Run(const std::vector<std::string>& args) { return RunCli(args, work); }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(work / name, bytes); }
  std::string Read(const std::string& name) { return ReadFile(work / name); }
  bool Exists(const std::string& name) {
    return std::filesystem::exists(std::filesystem::symlink_status(work / name));
  }
};

}  // namespace zaltro::test
