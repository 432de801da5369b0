/*
 * Reads a folder into sorted name lists, narrows file names by wildcard patterns, splits a folder
 * path into its ancestors and words the message for a read error. ListFolder applies no pattern;
 * FilterFiles is a separate pass over names already gathered, so a new pattern needs no second
 * read of the folder. The functions share no state and hand failures back as error codes, which
 * DriveErrorMessage can turn into text and an icon.
 */
#include "app/file_lists.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/ui.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace zaltro {

namespace {

// Classic wildcard match with one point of backtracking for the last "*".
bool GlobMatch(const std::string& name, const std::string& pattern) {
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  // On a mismatch after a "*", that star takes one more character and matching resumes behind it.
  // For "a.b.txt" and "*.txt", the first "." fits but "b" is not "t", so the star grows until it
  // covers "a.b". Earlier stars need no retry, since the last one can absorb whatever they would.
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the name ended too soon: "a" against "a?" stops at p = 1 of 2.
  return p == pattern.size();
}

bool MatchesOne(const std::string& name, const std::string& pattern) {
  // Without this, GlobMatch would accept an empty name for an empty pattern.
  if (pattern.empty()) return false;
  if (GlobMatch(name, pattern)) return true;
  // "NAME.*" also stands for NAME without an extension, as it always did on DOS.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return GlobMatch(name, pattern.substr(0, pattern.size() - 2));
  return false;
}

bool LessIgnoreCase(const std::string& a, const std::string& b) {
  const std::string la = ToLowerAscii(a), lb = ToLowerAscii(b);
  if (la != lb) return la < lb;
  // Names equal but for case still get a fixed order: "A.txt" comes before "a.txt".
  return a < b;
}

}  // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
  size_t start = 0;
  // With <=, an empty pattern or a trailing ";" yields one empty part, which MatchesOne turns
  // down. After the last part start becomes size + 1, which ends the loop.
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    // Spaces around the parts of "*.txb; *.txt" are not part of the patterns.
    const std::string one = TrimSpaces(pattern.substr(start, end - start));
    if (MatchesOne(name, one)) return true;
    start = end + 1;
  }
  return false;
}

bool IsFilePattern(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

FolderListing ListFolder(const std::string& folder) {
  FolderListing out;
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) {
    out.Error = ec;
    return out;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      out.Error = ec;
      break;
    }
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Kept apart from ec so that one entry that cannot be examined is skipped without marking the
    // whole folder as failed.
    std::error_code typeError;
    const auto status = it->status(typeError);  // follows links
    if (typeError) continue;
    if (fs::is_directory(status))
      out.Folders.push_back(name);
    else if (fs::is_regular_file(status))
      out.Files.push_back(name);
  }
  std::sort(out.Files.begin(), out.Files.end(), LessIgnoreCase);
  std::sort(out.Folders.begin(), out.Folders.end(), LessIgnoreCase);
  return out;
}

std::vector<std::string> FilterFiles(const std::vector<std::string>& names,
                                     const std::string& pattern) {
  std::vector<std::string> out;
  // A name that fits several parts of the pattern is still listed once.
  for (const auto& n : names)
    if (MatchesFilePattern(n, pattern)) out.push_back(n);
  return out;
}

std::vector<std::string> ParentChain(const std::string& folder) {
  std::vector<std::string> out;
  std::string current;
  const bool absolute = !folder.empty() && folder[0] == '/';
  if (absolute) {
    current.assign(1, '/');
    out.push_back(current);
  }
  size_t p = 0;
  // Each turn skips a run of "/" and takes one component, so "/home//al/" gives "/", "/home" and
  // "/home/al".
  while (p < folder.size()) {
    while (p < folder.size() && folder[p] == '/') ++p;
    if (p >= folder.size()) break;
    size_t q = folder.find('/', p);
    if (q == std::string::npos) q = folder.size();
    const std::string part = folder.substr(p, q - p);
    current = current.empty() ? part : JoinPath(current, part);
    out.push_back(current);
    p = q;
  }
  return out;
}

std::string FolderLabel(const std::string& folder) {
  const auto chain = ParentChain(folder);
  // The chain is empty only for an empty path, and back() must not be called on it.
  if (chain.empty()) return folder;
  const std::string& last = chain.back();
  return last == "/" ? last : FileNameOnly(last);
}

DriveErrorText DriveErrorMessage(const std::error_code& error) {
  DriveErrorText out;
  out.Text = ErrorNumberText(error);
  // The device is not there or not ready: the old "device unavailable" and "disk not
  // ready" cases, which a disk in the drive would mend.
  const bool systemError =
      error.category() == std::generic_category() || error.category() == std::system_category();
  const int e = error.value();
  // Error numbers mean these conditions only in the generic and system categories; another
  // category may use the same values for something else.
  const bool notReady = systemError && (e == ENXIO || e == ENODEV || e == ENOMEDIUM || e == EIO ||
                                        e == ENOTCONN || e == ESTALE || e == EHOSTDOWN ||
                                        e == ETIMEDOUT);
  if (notReady) {
    out.Text += "\rCheck to make sure there is a disk in the drive";
    out.Flags = mb::IconExclamation;
  } else {
    out.Flags = mb::IconStop;
  }
  return out;
}

}  // namespace zaltro
