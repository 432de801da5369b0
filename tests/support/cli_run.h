// Runs the built zaltro-cli as a process and collects what it wrote and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro::testing {

struct CliResult {
  int Exit = -1;  // the exit status; -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// zaltro-cli with args, started in the folder cwd (no shell in between). With stdoutFile,
// standard output goes to that file (opened for writing) instead of Out.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const char* stdoutFile = nullptr);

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

}  // namespace zaltro::testing
