/*
 * Turns the kernel's mounts table into the list of volumes a user can pick from, and finds the
 * volume a path lies on. MountedVolumes reads the table, ParseMounts splits it into entries and
 * UserVolumes filters them; VolumeOf then works on such a list. Nothing is cached, so each call of
 * MountedVolumes reads the table anew.
 */
#include "platform/volumes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace zaltro {

namespace {

// A backslash not followed by three octal digits is copied as it is. "\040" gives 0 << 6 | 4 << 3
// | 0 = 32, a space.
std::string Unescape(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      auto octal = [](char ch) { return ch >= '0' && ch <= '7'; };
      if (octal(a) && octal(b) && octal(c)) {
        out += static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsPseudoFileSystem(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "autofs",  "binfmt_misc", "bpf",        "cgroup",    "cgroup2",    "configfs",
      "debugfs", "devpts",      "devtmpfs",   "efivarfs",  "fusectl",    "hugetlbfs",
      "mqueue",  "nsfs",        "proc",       "pstore",    "rpc_pipefs", "securityfs",
      "selinuxfs", "sysfs",     "tracefs",    "ramfs"};
  return pseudo.count(type) != 0;
}

// The prefix must end at a slash or at the end of path, so "/process" is not below "/proc". "/"
// needs its own case because it already ends in that slash.
bool IsBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace

std::vector<MountEntry> ParseMounts(const std::string& text) {
  std::vector<MountEntry> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    // Unescaped only after the split: done earlier, a space in a mount point would cut the field
    // in two.
    out.push_back({Unescape(device), Unescape(point), Unescape(type)});
  }
  return out;
}

std::vector<std::string> UserVolumes(const std::vector<MountEntry>& mounts) {
  std::set<std::string> others;
  for (const auto& m : mounts) {
    if (m.MountPoint.empty() || m.MountPoint[0] != '/' || m.MountPoint == "/") continue;
    if (IsPseudoFileSystem(m.FsType)) continue;
    if (IsBelow(m.MountPoint, "/proc") || IsBelow(m.MountPoint, "/sys") ||
        IsBelow(m.MountPoint, "/dev"))
      continue;
    others.insert(m.MountPoint);
  }
  std::vector<std::string> out{"/"};
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

std::vector<std::string> MountedVolumes() {
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  if (!in) return {"/"};
  const std::string text(std::istreambuf_iterator<char>(in), {});
  return UserVolumes(ParseMounts(text));
}

std::string VolumeOf(const std::string& path, const std::vector<std::string>& volumes) {
  std::string best = "/";
  for (const auto& v : volumes)
    if (IsBelow(path, v) && v.size() > best.size()) best = v;
  return best;
}

}  // namespace zaltro
