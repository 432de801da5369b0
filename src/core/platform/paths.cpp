/*
 * Splits and joins paths and text as plain strings, and looks at the disk only to choose a
 * dialog's starting folder. The larger routines build on the small ones: cutting a file name's
 * extension, for instance, splits at the last separator first, so dots in folder names are out of
 * reach.
 */
#include "platform/paths.h"

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <system_error>

namespace zaltro {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == PathSeparator) return dir + name;
  return dir + PathSeparator + name;
}

std::string PathOnly(const std::string& path) {
  const auto p = path.rfind(PathSeparator);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string FolderOnly(const std::string& path) {
  std::string dir = PathOnly(path);
  // "/a/b" gives "/a/" and then "/a"; a lone "/" has size 1 and is kept.
  if (dir.size() > 1) dir.pop_back();
  return dir;
}

std::string FileNameOnly(const std::string& path) {
  const auto p = path.rfind(PathSeparator);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string BeforeLastDot(const std::string& text) {
  const auto p = text.rfind('.');
  return p == std::string::npos ? text : text.substr(0, p);
}

std::string GetExtension(const std::string& name) {
  // The first dot counts, not the last: "a.tar.gz" gives "tar".
  const auto p = name.find('.');
  if (p == std::string::npos) return name.substr(0, 3);
  return name.substr(p + 1, 3);
}

void TabsToSpaces(std::string& text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
}

std::string FirstWord(std::string& text) {
  TabsToSpaces(text);
  // A leading blank makes the result empty, since p is then 0.
  const auto p = text.find(' ');
  return p == std::string::npos ? text : text.substr(0, p);
}

std::string TrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string BeforeLastDotInFileName(const std::string& path) {
  return PathOnly(path) + BeforeLastDot(FileNameOnly(path));
}

// A dot in a folder name must not move the backup out of the archive's folder.
std::string BackupPath(const std::string& path) { return BeforeLastDotInFileName(path) + ".BAK"; }

std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = ToLowerAscii(c);
  return text;
}

bool HoldsAFile(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  // The error_code forms keep an unreadable folder from throwing; an error ends the loop as if the
  // listing were over.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // A separate error code, so one entry that cannot be examined is passed over without ending
    // the listing. Links are followed.
    if (it->is_regular_file(kind)) return true;
  }
  return false;
}

std::string DialogStartFolder(const std::string& hogPath, const std::string& remembered) {
  std::error_code ec;
  const std::string beside = FolderOnly(hogPath);
  // A bare file name has no folder part, so it falls through to remembered even when the file
  // exists.
  if (!beside.empty() && std::filesystem::is_regular_file(hogPath, ec) &&
      std::filesystem::is_directory(beside, ec))
    return beside;
  if (HoldsAFile(remembered)) return remembered;
  return "";
}

}  // namespace zaltro
