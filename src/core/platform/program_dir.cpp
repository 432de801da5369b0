/*
 * Finds the executable through the kernel's link to it, and tells an installed layout from a build
 * folder by where the companion library lies.
 */
#include "platform/program_dir.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace zaltro {

std::string ProgramPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ProgramDir() {
  auto dir = std::filesystem::path(ProgramPath()).parent_path().string();
  // A failed link read leaves an empty path, which ends up here as "/".
  return dir.empty() ? std::string("/") : dir;
}

std::string InstalledLibraryDir(const std::string& programDir) {
  return JoinPath(programDir, "../lib/zaltro");
}

bool IsInstalledProgram(const std::string& programDir) {
  std::error_code ec;
  return !std::filesystem::exists(JoinPath(programDir, CompanionLibraryName), ec) &&
         std::filesystem::exists(JoinPath(InstalledLibraryDir(programDir), CompanionLibraryName), ec);
}

}  // namespace zaltro
