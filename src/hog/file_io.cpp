#include "hog/file_io.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaltro {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::error_code FileHandle::Close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  fd_ = -1;
  // The descriptor is gone after close() whatever it answers, so it is never retried.
  if (::close(fd) != 0) return LastError();
  return {};
}

FileHandle OpenForReading(const std::string& path, std::error_code& error) {
  error.clear();
  // O_NONBLOCK keeps a FIFO under the name from hanging the program; it changes nothing
  // for regular files.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = LastError();
    return FileHandle();
  }
  return FileHandle(fd);
}

FileHandle CreateNewFile(const std::string& path, std::error_code& error) {
  error.clear();
  // Removing first, then O_EXCL: whatever was under the name (an old file, a link) is
  // replaced by a new file of our own and never written through.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = LastError();
    return FileHandle();
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = LastError();
    return FileHandle();
  }
  return FileHandle(fd);
}

int64_t ReadAt(const FileHandle& file, int64_t offset, char* buffer, int64_t count,
               std::error_code& error) {
  error.clear();
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(file.Fd(), buffer + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return -1;
    }
    if (n == 0) break;  // end of file
    done += n;
  }
  return done;
}

bool WriteAt(const FileHandle& file, int64_t offset, const char* buffer, int64_t count,
             std::error_code& error) {
  error.clear();
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(file.Fd(), buffer + done, static_cast<size_t>(count - done),
                               static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return false;
    }
    if (n == 0) {
      error = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    done += n;
  }
  return true;
}

int64_t FileLength(const FileHandle& file, std::error_code& error) {
  error.clear();
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) {
    error = LastError();
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool RegularFileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameTaken(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace zaltro
