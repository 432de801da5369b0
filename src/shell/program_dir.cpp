/*
 * Finds the running executable through Linux's /proc and takes its parent folder.
 */
#include "shell/program_dir.h"

#include <filesystem>
#include <system_error>

namespace zaltro {

std::string ProgramPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ProgramDir() {
  // An unreadable link leaves this empty, so "/" is returned.
  auto dir = std::filesystem::path(ProgramPath()).parent_path().string();
  return dir.empty() ? std::string("/") : dir;
}

}  // namespace zaltro
