/*
 * Reads the user's and the system's base folders and the desktop names from the environment.
 * HomeBased serves the two per-user folders, SplitColons the two list variables. The environment
 * is read afresh at each call.
 */
#include "platform/xdg_dirs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/paths.h"

namespace zaltro {
namespace {

std::string HomeBased(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return JoinPath(home && home[0] ? home : "/tmp", fallback);
}

// The parts of a colon-separated list, empty parts left out.
std::vector<std::string> SplitColons(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    // After the last colon find gives npos, which min turns into the list's end; start then passes
    // size() and the loop stops.
    const size_t colon = std::min(list.find(':', start), list.size());
    if (colon > start) parts.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return parts;
}

}  // namespace

std::string DataHome() { return HomeBased("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return HomeBased("XDG_CONFIG_HOME", ".config"); }

std::vector<std::string> DataDirs() {
  const char* v = std::getenv("XDG_DATA_DIRS");
  std::vector<std::string> dirs;
  for (std::string dir : SplitColons(v && v[0] ? v : "/usr/local/share:/usr/share")) {
    // dir[0] exists because SplitColons gives no empty parts. A variable holding just relative
    // entries yields an empty list, not the default.
    if (dir[0] != '/') continue;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dirs.push_back(dir);
  }
  return dirs;
}

std::vector<std::string> CurrentDesktops() {
  const char* v = std::getenv("XDG_CURRENT_DESKTOP");
  std::vector<std::string> names;
  for (const std::string& name : SplitColons(v ? v : "")) names.push_back(ToLowerAscii(name));
  return names;
}

}  // namespace zaltro
