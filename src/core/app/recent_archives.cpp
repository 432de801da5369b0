/*
 * Stores a short list of paths as numbered keys of one INI section, the position in the list
 * giving the key. No state is held here: the caller owns the vector that loading returns,
 * remembering reorders and saving writes back. Remembering alone changes nothing on disk.
 */
#include "app/recent_archives.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <minIni.h>

namespace zaltro {

namespace {
std::string Key(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

std::vector<std::string> LoadRecentArchives(const std::string& file) {
  std::vector<std::string> list;
  for (int i = 0; i < MaxRecentArchives; ++i) {
    char buffer[512];
    const int n = ini_gets(RecentSection, Key(i).c_str(), "", buffer, sizeof buffer, file.c_str());
    // An empty or absent key is skipped, not taken as the end, so File3 still loads when File2 is
    // gone.
    if (n <= 0) continue;
    const std::string path(buffer, static_cast<size_t>(n));
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
  }
  return list;
}

bool SaveRecentArchives(const std::string& file, const std::vector<std::string>& list) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  bool ok = true;
  for (int i = 0; i < MaxRecentArchives; ++i) {
    const bool present = i < static_cast<int>(list.size());
    if (!present) {
      char probe[2];
      // Two bytes hold one character, enough to tell that a stale key has a value; keys without
      // one need no write.
      if (ini_gets(RecentSection, Key(i).c_str(), "", probe, sizeof probe, file.c_str()) <= 0) continue;
    }
    // A null value makes ini_puts delete the key. After a failure the remaining keys are still
    // tried.
    ok &= ini_puts(RecentSection, Key(i).c_str(),
                   present ? list[static_cast<size_t>(i)].c_str() : nullptr, file.c_str()) != 0;
  }
  return ok;
}

void RememberRecent(std::vector<std::string>& list, const std::string& path) {
  // Erasing first keeps a reopened path from appearing twice: A, B, C with C becomes C, A, B.
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  if (list.size() > static_cast<size_t>(MaxRecentArchives)) list.resize(MaxRecentArchives);
}

}  // namespace zaltro
