// A temporary folder for one test, with HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, TMPDIR and
// XDG_DATA_DIRS (an empty "system") pointed into it, XDG_CURRENT_DESKTOP unset, LC_ALL=C,
// and the current directory and variables restored afterwards.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <string_view>

namespace zaltro::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // A folder below the root for the test's files (created).
  std::filesystem::path Dir(const std::string& name) const;

  static constexpr int kVarCount = 7;

 private:
  std::filesystem::path root_;
  std::filesystem::path oldCwd_;
  std::string oldVars_[kVarCount];
  bool hadVar_[kVarCount] = {};
};

// Whole-file helpers for fixtures.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// The names in a folder (not below it), for checking what a command left there.
std::set<std::string> FilesIn(const std::filesystem::path& dir);
// A HOG image from (name, data) pairs; names are NUL-padded to 13 bytes.
std::string MakeHog(std::initializer_list<std::pair<std::string, std::string>> entries);
std::string MakeHog(const std::vector<std::pair<std::string, std::string>>& entries);
// A movie library image from the same pairs: "DMVL", the count, the table, then the data.
std::string MakeMvl(const std::vector<std::pair<std::string, std::string>>& entries);
// The 26 bytes an MVE movie starts with, then filler of n bytes.
std::string MveMovie(std::size_t n, char filler = 'm');

}  // namespace zaltro::test
