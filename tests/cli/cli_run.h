// Runs the built zaltro-cli as a process and collects what it wrote and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace zaltro::testing
