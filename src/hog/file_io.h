// Plain POSIX file access for the archive code: a descriptor that closes itself, and
// read/write loops that move the whole count or report why not. Every platform call of
// the archive engine that touches files sits here.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace zaltro {

// Owns one open file descriptor. Moves, never copies.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Closes now and reports a failed close (which can mean lost data on a written file).
  std::error_code Close();

 private:
  int fd_ = -1;
};

// Opens an existing file for reading; never creates it.
FileHandle OpenForReading(const std::string& path, std::error_code& error);

// Creates a new, empty file at path for writing (mode 0644). An old file of that name is
// removed first; the new one is created exclusively, so a link planted under the name is
// never followed.
FileHandle CreateNewFile(const std::string& path, std::error_code& error);

// Reads up to count bytes at offset into buffer, looping over short reads; stops early
// only at the end of the file. Returns the number of bytes read, or -1 with error set.
int64_t ReadAt(const FileHandle& file, int64_t offset, char* buffer, int64_t count,
               std::error_code& error);

// Writes all count bytes at offset, looping over short writes. False with error set when
// not every byte could be written.
bool WriteAt(const FileHandle& file, int64_t offset, const char* buffer, int64_t count,
             std::error_code& error);

// Length of the open file, -1 with error set when it cannot be asked.
int64_t FileLength(const FileHandle& file, std::error_code& error);

// True when path names an existing regular file (links followed).
bool RegularFileExists(const std::string& path);

// True when anything stands under path: a file, a folder, or a link even when it leads
// nowhere (links are not followed). What a save asks about before it replaces.
bool NameTaken(const std::string& path);

// True when both paths name one existing file (links followed); false when either is
// missing or cannot be asked.
bool SameFile(const std::string& a, const std::string& b);

// errno of the call that just failed, as an error code.
std::error_code LastError();

}  // namespace zaltro
