/*
 * Creates empty temporary files under unused names and records each path in the caller's list,
 * which decides what may later be removed. A path is also registered for removal on signals while
 * its file exists, so the list and that registration have to change together.
 */
#include "platform/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace zaltro {

namespace {
constexpr unsigned kNameCount = 0x10000;  // four hexadecimal digits
}

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}

std::string CreateTempFile(TempFileList& created, std::error_code& error) {
  // Start somewhere random so that two copies of the program rarely probe the same names.
  return CreateTempFile(created, std::random_device{}() % kNameCount, error);
}

std::string CreateTempFile(TempFileList& created, unsigned first, std::error_code& error) {
  error.clear();
  const std::string dir = TempDirectory();
  unsigned number = first % kNameCount;
  int lastError = EEXIST;
  // Wraps from FFFF to 0000, so each name is tried at most once wherever the search starts.
  for (unsigned tried = 0; tried < kNameCount; ++tried, number = (number + 1) % kNameCount) {
    char name[16];
    std::snprintf(name, sizeof name, "~%s%04X.TMP", TempPrefix, number);
    std::string path = JoinPath(dir, name);
    // O_EXCL makes the existence check and the creation one step: a name already taken, even by a
    // link, fails with EEXIST and the next is tried.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (close(fd) != 0) {
        error.assign(errno, std::generic_category());
        unlink(path.c_str());
        return "";
      }
      created.push_back(path);
      RemoveFileOnSignals(path);
      return path;
    }
    lastError = errno;
    if (lastError != EEXIST) break;  // the folder itself is the problem
  }
  // Still EEXIST when every name was taken.
  error.assign(lastError, std::generic_category());
  return "";
}

void RemoveTempFile(TempFileList& created, const std::string& path) {
  auto& files = created;
  auto it = std::find(files.begin(), files.end(), path);
  if (it == files.end()) return;  // not one of ours
  ForgetFileOnSignals(path);
  unlink(path.c_str());
  // Erased last, because path may refer to the very element being removed.
  files.erase(it);
}

void DeleteTempFiles(TempFileList& created) {
  for (const auto& path : created) {
    ForgetFileOnSignals(path);
    unlink(path.c_str());
  }
  created.clear();
}

}  // namespace zaltro
