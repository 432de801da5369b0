// The archives opened last, newest first, kept in ZALTRO.INI in a section of their own
// ("Recent Archives", keys File1 to File8), so that the settings the window writes at
// close are not touched.
#pragma once

#include <string>
#include <vector>

namespace zaltro {

inline constexpr const char* RecentSection = "Recent Archives";
inline constexpr int MaxRecentArchives = 8;

std::vector<std::string> LoadRecentArchives(const std::string& file);
// Writes list (at most MaxRecentArchives) and removes the keys after it. False when a key
// could not be written.
bool SaveRecentArchives(const std::string& file, const std::vector<std::string>& list);
// path put first, once; the oldest fall off.
void RememberRecent(std::vector<std::string>& list, const std::string& path);

}  // namespace zaltro
