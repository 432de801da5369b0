#include "platform/file_io.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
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

namespace {
// O_NONBLOCK keeps a FIFO under the name from hanging the program; it changes nothing for
// regular files.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
}  // namespace

FileHandle OpenForReading(const std::string& path, std::error_code& error) {
  error.clear();
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) {
    error = LastError();
    return FileHandle();
  }
  return FileHandle(fd);
}

int FolderWalker::Folder(const std::string& path, const char*& name) {
  name = path.c_str();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return AT_FDCWD;
  const std::string_view base = std::string_view(path).substr(slash + 1);
  // "a/", "a/." and "a/.." mean a folder step of their own: the whole path is walked.
  if (base.empty() || base == "." || base == "..") return AT_FDCWD;
  const std::string_view folder = std::string_view(path).substr(0, slash == 0 ? 1 : slash);
  if (folder != folder_ || !handle_.IsOpen()) {
    handle_.Close();
    folder_.assign(folder);
    handle_ = FileHandle(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!handle_.IsOpen()) return AT_FDCWD;
  name = path.c_str() + slash + 1;
  return handle_.Fd();
}

FileHandle FolderWalker::Open(const std::string& path, std::error_code& error) {
  error.clear();
  const char* name = nullptr;
  const int at = Folder(path, name);
  const int fd = ::openat(at, name, kReadFlags);
  if (fd < 0) {
    error = LastError();
    return FileHandle();
  }
  return FileHandle(fd);
}

int FolderWalker::Stat(const std::string& path, struct stat& st) {
  const char* name = nullptr;
  const int at = Folder(path, name);
  return ::fstatat(at, name, &st, 0);
}

int FolderWalker::Access(const std::string& path, int mode) {
  const char* name = nullptr;
  const int at = Folder(path, name);
  return ::faccessat(at, name, mode, 0);
}

namespace {

FileStamp StampFromStat(const struct stat& st) {
  FileStamp stamp;
  stamp.Valid = true;
  stamp.Size = static_cast<uint64_t>(st.st_size);
  stamp.MtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.CtimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.Inode = static_cast<uint64_t>(st.st_ino);
  stamp.Device = static_cast<uint64_t>(st.st_dev);
  stamp.Regular = S_ISREG(st.st_mode);
  return stamp;
}

}  // namespace

FileStamp StampOf(const FileHandle& file) {
  struct stat st {};
  if (!file.IsOpen() || ::fstat(file.Fd(), &st) != 0) return FileStamp{};
  return StampFromStat(st);
}

FileStamp StampOf(const struct stat& st) {
  // A stat that was never filled in (no inode) stands for a file that could not be asked.
  return st.st_ino == 0 ? FileStamp{} : StampFromStat(st);
}

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileStamp{};
  return StampFromStat(st);
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.Valid && b.Valid && a.Size == b.Size && a.MtimeNs == b.MtimeNs &&
         a.CtimeNs == b.CtimeNs && a.Inode == b.Inode && a.Device == b.Device;
}

FileHandle CreateNewFile(const std::string& path, std::error_code& error) {
  error.clear();
  // Removing first, then O_EXCL: whatever was under the name (an old file, a link) is
  // replaced by a new file of our own and never written through.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = LastError();
    return FileHandle();
  }
  return CreateExclusive(path, error);
}

FileHandle CreateExclusive(const std::string& path, std::error_code& error) {
  error.clear();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) error = LastError();
  return FileHandle(fd);
}

FileHandle OpenForRewriting(const std::string& path, std::error_code& error) {
  error.clear();
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) error = LastError();
  return FileHandle(fd);
}

namespace {

// Where the source's next data starts at or after from (SEEK_DATA), within limit: a hole
// up to there need not be copied, since the output's bytes there were never written and
// read as zeros. from itself where the system cannot say.
int64_t NextData(const FileHandle& source, int64_t from, int64_t limit) {
  const off_t data = ::lseek(source.Fd(), static_cast<off_t>(from), SEEK_DATA);
  if (data < 0) return errno == ENXIO ? limit : from;  // ENXIO: only a hole up to the end
  return std::min<int64_t>(data, limit);
}

// Where the data that starts at from ends (SEEK_HOLE), within limit.
int64_t NextHole(const FileHandle& source, int64_t from, int64_t limit) {
  const off_t hole = ::lseek(source.Fd(), static_cast<off_t>(from), SEEK_HOLE);
  return hole < 0 ? limit : std::min<int64_t>(hole, limit);
}

// Copies [from, end) of source to to, as far as the kernel does.
int64_t CopyRange(const FileHandle& source, int64_t from, const FileHandle& output, int64_t to,
                  int64_t count, bool& available) {
  int64_t done = 0;
  while (available && done < count) {
    off_t in = static_cast<off_t>(from + done);
    off_t out = static_cast<off_t>(to + done);
    const ssize_t n = ::copy_file_range(source.Fd(), &in, output.Fd(), &out,
                                        static_cast<std::size_t>(count - done), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSYS) available = false;  // not on this system at all
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int64_t KernelCopy(const FileHandle& source, int64_t from, const FileHandle& output, int64_t to,
                   int64_t count, bool& available) {
  // The source's holes stay holes: only its data is copied (the kernel's copy would write
  // a hole's zeros out in full). Two seeks per piece, for the large pieces that come here.
  const int64_t end = from + count;
  int64_t at = from;
  while (available && at < end) {
    const int64_t data = NextData(source, at, end);
    if (data >= end) {
      // A hole to the end: the output reaches that far by its length alone.
      struct stat st {};
      const int64_t reach = to + count;
      if (::fstat(output.Fd(), &st) != 0 ||
          (st.st_size < reach && ::ftruncate(output.Fd(), static_cast<off_t>(reach)) != 0))
        break;
      at = end;
      break;
    }
    const int64_t hole = std::max(NextHole(source, data, end), data + 1);
    const int64_t copied = CopyRange(source, data, output, to + (data - from), hole - data, available);
    if (copied < hole - data) return data - from + copied;
    at = hole;
  }
  return at - from;
}

void StartWriteBack(const FileHandle& file, int64_t offset, int64_t count) {
  ::sync_file_range(file.Fd(), offset, count, SYNC_FILE_RANGE_WRITE);
}

mode_t KeptMode(mode_t mode) { return mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID); }

unsigned FileMode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(KeptMode(st.st_mode)) : 0;
}

std::error_code SetFileMode(const FileHandle& file, unsigned mode) {
  if (::fchmod(file.Fd(), static_cast<mode_t>(mode)) != 0) return LastError();
  return {};
}

bool WritableOrAbsent(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  return (st.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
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

namespace zaltro {

namespace {

std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name in folder that this process makes for itself: it carries the process id, so that
// a later run can tell the leftover of a process that was killed from a file in use.
std::string ScratchName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "ZALTRO-%ld-%u.TMP", static_cast<long>(::getpid()), ++counter);
  return folder + "/" + name;
}

// The signals the program ends by and cleans up for. Held back while a complete file has a
// scratch name, the few calls until it has its own: none of them can leave it there.
const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};

}  // namespace

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kCleanedSignals) sigaddset(&held, signal);
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

namespace {

constexpr unsigned kNameAttempts = 1000;

// The named scratch file that exists now, for a signal handler to remove: a save writes one
// file at a time. Filled once the name is this process's, emptied before the file has
// another name or none, so that the handler never removes a file that is not its own.
char liveScratch[PATH_MAX];
volatile std::sig_atomic_t haveLiveScratch = 0;

void NoteScratch(const std::string& name) {
  if (name.size() >= sizeof liveScratch) return;
  haveLiveScratch = 0;
  std::memcpy(liveScratch, name.c_str(), name.size() + 1);
  haveLiveScratch = 1;
}

void ForgetScratch() { haveLiveScratch = 0; }

// The other files of this process that a signal removes: fixed slots, which the handler
// can read without taking a lock or memory.
constexpr int kOwnFileSlots = 8;
char ownFiles[kOwnFileSlots][PATH_MAX];
volatile std::sig_atomic_t ownFileUsed[kOwnFileSlots] = {};

extern "C" void RemoveScratchAndEnd(int signal) {
  if (haveLiveScratch) ::unlink(liveScratch);
  for (int i = 0; i < kOwnFileSlots; ++i)
    if (ownFileUsed[i]) ::unlink(ownFiles[i]);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The file systems that have no hard links answer one of these.
bool NoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

}  // namespace

void RemoveFileOnSignals(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kOwnFileSlots; ++i) {
    if (ownFileUsed[i]) continue;
    std::memcpy(ownFiles[i], path.c_str(), path.size() + 1);
    ownFileUsed[i] = 1;
    return;
  }
}

void ForgetFileOnSignals(const std::string& path) {
  for (int i = 0; i < kOwnFileSlots; ++i)
    if (ownFileUsed[i] && path == ownFiles[i]) ownFileUsed[i] = 0;
}

void RemoveScratchFileOnSignals() {
  // SIGPIPE too: the program still ends by it, as tools in a pipeline do.
  for (const int signal : kCleanedSignals) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = RemoveScratchAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

FileHandle OpenRegularForReading(const std::string& path, std::error_code& error) {
  FileHandle file = OpenForReading(path, error);
  if (!file.IsOpen()) return file;
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) {
    error = LastError();
    return FileHandle();
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                     : std::errc::invalid_argument);
    return FileHandle();
  }
  return file;
}

std::error_code SyncFile(const FileHandle& file) {
  while (::fsync(file.Fd()) != 0) {
    if (errno != EINTR) return LastError();
  }
  return {};
}

std::error_code SyncFolderOf(const std::string& path) {
  const int fd = ::open(FolderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  FileHandle folder(fd);
  // Some file systems cannot sync a folder; their renames are as durable as they get.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return LastError();
  return {};
}

ReplacementFile::~ReplacementFile() { Discard(); }

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : file_(std::move(other.file_)),
      folder_(std::move(other.folder_)),
      scratch_(std::move(other.scratch_)) {
  other.scratch_.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    folder_ = std::move(other.folder_);
    scratch_ = std::move(other.scratch_);
    other.scratch_.clear();
  }
  return *this;
}

void ReplacementFile::Discard() {
  if (!scratch_.empty()) {
    ForgetScratch();
    ::unlink(scratch_.c_str());
  }
  scratch_.clear();
  file_.Close();
}

ReplacementFile ReplacementFile::Create(const std::string& folder, std::error_code& error,
                                        mode_t mode) {
  error.clear();
  ReplacementFile made;
  made.folder_ = folder.empty() ? "." : folder;
  RemoveLeftoverScratchFiles(made.folder_);
  // Unnamed: nothing of it is left behind by a process that dies before it is complete.
  int fd = ::open(made.folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    made.file_ = FileHandle(fd);
    return made;
  }
  if (!NoUnnamedFiles(errno)) {
    error = LastError();
    return ReplacementFile();
  }
  return Named(made.folder_, error, mode);
}

ReplacementFile ReplacementFile::Adopt(FileHandle unnamed, const std::string& folder) {
  ReplacementFile made;
  made.folder_ = folder.empty() ? "." : folder;
  made.file_ = std::move(unnamed);
  return made;
}

ReplacementFile ReplacementFile::Named(const std::string& folder, std::error_code& error,
                                       mode_t mode) {
  ReplacementFile made;
  made.folder_ = folder;
  int fd = -1;
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = ScratchName(made.folder_);
    // Known to the signal handler from the moment it exists.
    HeldSignals held;
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      made.file_ = FileHandle(fd);
      made.scratch_ = name;
      NoteScratch(name);
      return made;
    }
    if (errno != EEXIST) break;
  }
  error = LastError();
  return ReplacementFile();
}

namespace {

// Gives the unnamed file fd the name path: through the descriptor itself where this process
// may (newer systems allow it for a file one opened oneself), else through /proc.
bool LinkUnnamed(int fd, const std::string& path) {
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

std::error_code ReplacementFile::GiveName() {
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = ScratchName(folder_);
    if (LinkUnnamed(file_.Fd(), name)) {
      scratch_ = name;
      return {};
    }
    if (errno != EEXIST) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code ReplacementFile::Commit(const std::string& target, bool replace,
                                        const std::string& backup, bool sync) {
  if (!file_.IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  if (std::error_code error = sync ? SyncFile(file_) : std::error_code()) {
    Discard();
    return error;
  }
  backupFailed_ = false;
  // A new name for an unnamed file: it appears complete, in one step, or not at all.
  if (!replace && scratch_.empty()) {
    if (!LinkUnnamed(file_.Fd(), target)) {
      const std::error_code error = LastError();
      Discard();
      return error;
    }
    return Finish(target, sync);
  }
  // From here on a complete file, or a second name of the old one, may stand under a
  // scratch name for a few calls: the signals the program cleans up for wait until it is
  // gone. (A kill -9 in between leaves a name a later run knows for a leftover.)
  std::optional<HeldSignals> held;
  held.emplace();
  bool backupByRename = false;
  // A target that is its own backup (a .BAK saved as itself) just gets replaced.
  if (replace && !backup.empty() && backup != target && NameTaken(target)) {
    // A second name for the old file, then that name over the old backup: at no moment is
    // there no backup, and nothing is copied. Where there is no backup yet, the link is
    // made under its name at once.
    std::error_code error;
    if (::link(target.c_str(), backup.c_str()) != 0) {
      if (errno != EEXIST) {
        if (NoHardLinks(errno))
          backupByRename = true;
        else
          error = LastError();
      } else {
        for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
          const std::string link = ScratchName(FolderPart(backup));
          if (::link(target.c_str(), link.c_str()) == 0) {
            if (::rename(link.c_str(), backup.c_str()) != 0) error = LastError();
            // Gone after a rename, except when the backup already was this very file (then
            // rename does nothing).
            ::unlink(link.c_str());
            break;
          }
          if (errno == EEXIST) continue;
          if (NoHardLinks(errno))
            backupByRename = true;
          else
            error = LastError();
          break;
        }
      }
    }
    if (error) {
      backupFailed_ = true;
      Discard();
      return error;
    }
  }
  // Named only now, right before the rename, so that a process killed in between leaves
  // its complete new file under a scratch name as seldom as can be.
  if (scratch_.empty()) {
    if (std::error_code error = GiveName()) {
      Discard();
      return error;
    }
  }
  if (backupByRename) {
    // Both files are complete now; the name is without an archive only between the renames.
    if (::rename(target.c_str(), backup.c_str()) != 0) {
      const std::error_code error = LastError();
      backupFailed_ = true;
      Discard();
      return error;
    }
    if (::rename(scratch_.c_str(), target.c_str()) != 0) {
      const std::error_code error = LastError();
      ::rename(backup.c_str(), target.c_str());
      Discard();
      return error;
    }
  } else if (replace) {
    if (::rename(scratch_.c_str(), target.c_str()) != 0) {
      const std::error_code error = LastError();
      Discard();
      return error;
    }
  } else if (::renameat2(AT_FDCWD, scratch_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      const std::error_code error = LastError();
      Discard();
      return error;
    }
    // No such rename on this file system: a new link fails as well when the name is taken.
    if (::link(scratch_.c_str(), target.c_str()) == 0) {
      ::unlink(scratch_.c_str());
    } else if (const std::error_code linkError = LastError();
               !NoHardLinks(linkError.value()) || NameTaken(target)) {
      const std::error_code error = NoHardLinks(linkError.value())
                                        ? std::make_error_code(std::errc::file_exists)
                                        : linkError;
      Discard();
      return error;
      // Neither kind of rename nor hard links (FAT through FUSE, some network file
      // systems): the name was free just now, as close as such a file system lets us check.
    } else if (::rename(scratch_.c_str(), target.c_str()) != 0) {
      const std::error_code error = LastError();
      Discard();
      return error;
    }
  }
  // The scratch name is gone: no signal may remove a file under it now.
  ForgetScratch();
  scratch_.clear();
  held.reset();
  return Finish(target, sync);
}

std::error_code ReplacementFile::Finish(const std::string& target, bool sync) {
  if (sync) {
    // The rename has happened; the data itself is synced, so a folder that cannot be synced
    // costs at most the new name after a power cut, never the old file.
    if (::fstat(file_.Fd(), &written_) != 0) written_ = {};
    SyncFolderOf(target);
  }
  return file_.Close();
}

std::error_code ReplaceFile(const std::string& path, std::string_view contents,
                            mode_t newFileMode, const std::function<bool()>& beforeRename) {
  std::error_code error;
  ReplacementFile file = ReplacementFile::Create(FolderPart(path), error);
  if (error) return error;
  struct stat old {};
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = KeptMode(old.st_mode);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = newFileMode & ~mask;
  }
  // The replaced file's owner too, where this process may give it (root, or a group of
  // its own); a file it may not give away stays this process's.
  if (S_ISREG(old.st_mode) && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(file.File().Fd(), old.st_uid, old.st_gid) != 0 &&
      ::fchown(file.File().Fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither is this process's to give: the file stays its own.
  }
  if (::fchmod(file.File().Fd(), mode) != 0) return LastError();
  if (!WriteAt(file.File(), 0, contents.data(), static_cast<int64_t>(contents.size()), error))
    return error;
  if (beforeRename) {
    // Synced first, so that only the rename stands between the question and the name.
    if (std::error_code synced = SyncFile(file.File())) return synced;
    if (!beforeRename()) return std::make_error_code(std::errc::operation_canceled);
  }
  return file.Commit(path, true, "");
}

bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool HasUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return !NoUnnamedFiles(errno);
  ::close(fd);
  return true;
}

// The made files wait in a ring for the caller; the helper stops at the first failure, and
// the caller then makes its files itself (which reports the failure as Create does).
struct UnnamedFiles::Shared {
  static constexpr std::size_t kAhead = 32;
  std::mutex lock;
  std::condition_variable changed;
  int ready[kAhead] = {};
  std::size_t taken = 0, made = 0;
  bool stop = false, failed = false;
  FileHandle folder;
  std::thread helper;
};

UnnamedFiles::UnnamedFiles(const std::string& folder, mode_t mode)
    : folder_(folder.empty() ? "." : folder), mode_(mode) {
  RemoveLeftoverScratchFiles(folder_);
  FileHandle at(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.IsOpen()) return;
  // The first file made here says whether the folder has unnamed files at all.
  const int first = ::openat(at.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_);
  if (first < 0) return;
  shared_ = std::make_unique<Shared>();
  Shared& shared = *shared_;
  shared.folder = std::move(at);
  shared.ready[0] = first;
  shared.made = 1;
  // The signals go to the caller's thread, which handles them as it always did.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  shared.helper = std::thread([&shared, mode] {
    std::unique_lock<std::mutex> guard(shared.lock);
    for (;;) {
      shared.changed.wait(guard, [&] { return shared.stop || shared.made - shared.taken < Shared::kAhead; });
      if (shared.stop) return;
      guard.unlock();
      const int fd = ::openat(shared.folder.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      guard.lock();
      if (fd < 0) {
        shared.failed = true;
        shared.changed.notify_all();
        return;
      }
      shared.ready[shared.made++ % Shared::kAhead] = fd;
      shared.changed.notify_all();
    }
  });
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

UnnamedFiles::~UnnamedFiles() {
  if (!shared_) return;
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stop = true;
  }
  shared_->changed.notify_all();
  shared_->helper.join();
  // Files made and never taken: unnamed, they go with their descriptors.
  for (std::size_t i = shared_->taken; i < shared_->made; ++i)
    ::close(shared_->ready[i % Shared::kAhead]);
}

ReplacementFile UnnamedFiles::Next(std::error_code& error) {
  error.clear();
  if (shared_) {
    std::unique_lock<std::mutex> guard(shared_->lock);
    shared_->changed.wait(guard, [&] { return shared_->failed || shared_->made > shared_->taken; });
    if (shared_->made > shared_->taken) {
      const int fd = shared_->ready[shared_->taken++ % Shared::kAhead];
      guard.unlock();
      shared_->changed.notify_all();
      return ReplacementFile::Adopt(FileHandle(fd), folder_);
    }
  }
  return ReplacementFile::Create(folder_, error, mode_);
}

namespace {

// The process id of a scratch name of this program ("ZALTRO-<pid>-<n>.TMP" or the
// library's ".zaltro-<pid>-<n>.tmp"), 0 for any other name.
long ScratchOwner(const char* name) {
  const char* rest = nullptr;
  const char* end = nullptr;
  if (std::strncmp(name, "ZALTRO-", 7) == 0) {
    rest = name + 7;
    end = ".TMP";
  } else if (std::strncmp(name, ".zaltro-", 8) == 0) {
    rest = name + 8;
    end = ".tmp";
  } else {
    return 0;
  }
  char* after = nullptr;
  const long pid = std::strtol(rest, &after, 10);
  if (after == rest || *after != '-' || pid <= 0) return 0;
  rest = after + 1;
  std::strtoul(rest, &after, 10);
  if (after == rest || std::strcmp(after, end) != 0) return 0;
  return pid;
}

}  // namespace

bool IsScratchFileName(const std::string& name) {
  return name == ScratchFileName || ScratchOwner(name.c_str()) != 0;
}

namespace {

bool ProcessGone(long pid) {
  return pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
         errno == ESRCH;
}

}  // namespace

void RemoveLeftoverScratchFiles(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> looked;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!looked.insert(folder).second) return;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  int unnamed = -1;  // whether the folder has unnamed files: asked at the first leftover
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = ScratchOwner(entry->d_name);
    if (pid == 0 || !ProcessGone(pid)) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (st.st_nlink < 2) {
      if (unnamed < 0) {
        const int probe = ::openat(fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = probe >= 0;
        if (probe >= 0) ::close(probe);
      }
      // Without unnamed files a lone scratch may be a half-written file or the only copy of
      // a finished one: kept.
      if (!unnamed) continue;
    }
    ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

ReadCache::~ReadCache() {
  if (!mapped_) return;
  // Giving back 80 MB of pages takes milliseconds: done beside what follows (the sync and
  // the rename of a save).
  try {
    std::thread([block = mapped_, size = mappedSize_] { ::munmap(block, size); }).detach();
  } catch (const std::system_error&) {
    ::munmap(mapped_, mappedSize_);
  }
}

bool ReadCache::Keep(const FileHandle& file, const std::vector<int64_t>& pieces) {
  if (pieces.empty()) return true;
  if (kept_ || pieces.back() >= INT32_MAX || pieces.size() >= INT32_MAX) return false;
  // One block of its own, given back whole at the end.
  const std::size_t size = pieces.size() * static_cast<std::size_t>(kChunk);
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  mapped_ = kept_ = static_cast<char*>(block);
  mappedSize_ = size;
  try {
    place_.assign(static_cast<std::size_t>(pieces.back()) + 1, -1);
    filled_.assign(pieces.size(), -1);
  } catch (const std::bad_alloc&) {
    ::munmap(mapped_, mappedSize_);
    mapped_ = kept_ = nullptr;
    place_.clear();
    filled_.clear();
    return false;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    place_[static_cast<std::size_t>(pieces[i])] = static_cast<int32_t>(i);

  // Every piece will be asked for: all are read now, in parts side by side on a few
  // threads. Most of the time is the system's giving the block its pages (a fault per
  // 4 KiB: 20,000 for 80 MB), which goes as many times faster as there are threads; the
  // reads themselves come from the page cache. Where a thread cannot be had, its part is
  // read on this one.
  const auto count = static_cast<int32_t>(pieces.size());
  constexpr int32_t kPartMinimum = 4 * kTogether;  // 4 MiB: below that, not worth a thread
  const int32_t parts = std::clamp<int32_t>(count / kPartMinimum, 1, 4);
  const int32_t step = (count + parts - 1) / parts;
  std::vector<std::thread> helpers;
  for (int32_t part = 1; part < parts; ++part) {
    const int32_t from = part * step, to = std::min(count, from + step);
    try {
      helpers.emplace_back([this, &file, &pieces, from, to] { Fill(file, pieces, from, to); });
    } catch (const std::system_error&) {
      Fill(file, pieces, from, to);
    }
  }
  Fill(file, pieces, 0, std::min(count, step));
  for (std::thread& t : helpers) t.join();
  return true;
}

void ReadCache::Fill(const FileHandle& file, const std::vector<int64_t>& pieces, int32_t from, int32_t to) {
#ifdef MADV_POPULATE_WRITE
  // The part's pages all at once rather than a fault at a time in the middle of each read;
  // a hint (the reads fault them in where it fails).
  ::madvise(kept_ + static_cast<int64_t>(from) * kChunk, static_cast<std::size_t>(to - from) * kChunk,
            MADV_POPULATE_WRITE);
#endif
  // A piece that cannot be read now is left for its first read, which tells the error.
  std::error_code error;
  for (int32_t at = from; at < to;) {
    const int32_t run = ReadRun(file, pieces[static_cast<std::size_t>(at)], at, to, error);
    at += std::max(run, 1);
  }
}

int32_t ReadCache::ReadRun(const FileHandle& file, int64_t chunk, int32_t at, int32_t end,
                           std::error_code& error) {
  int32_t run = 1;
  while (run < kTogether && at + run < end && filled_[static_cast<std::size_t>(at + run)] < 0 &&
         static_cast<std::size_t>(chunk + run) < place_.size() &&
         place_[static_cast<std::size_t>(chunk + run)] == at + run)
    ++run;
  int64_t got = ReadAt(file, chunk * kChunk, kept_ + static_cast<int64_t>(at) * kChunk, run * kChunk, error);
  if (got < 0) return -1;
  for (int32_t k = 0; k < run; ++k, got -= kChunk)
    filled_[static_cast<std::size_t>(at + k)] = static_cast<int32_t>(std::clamp<int64_t>(got, 0, kChunk));
  return run;
}

void ReadCache::Prefetch(int64_t offset, int64_t count) const {
  if (!kept_ || count <= 0 || count > 512) return;
  const int64_t chunk = offset / kChunk;
  if (chunk >= static_cast<int64_t>(place_.size()) || (offset + count - 1) / kChunk != chunk) return;
  const int32_t at = place_[static_cast<std::size_t>(chunk)];
  if (at < 0 || filled_[static_cast<std::size_t>(at)] < 0) return;
  const char* bytes = kept_ + static_cast<int64_t>(at) * kChunk + (offset - chunk * kChunk);
  for (int64_t line = 0; line < count + 64; line += 64) __builtin_prefetch(bytes + line);
}

int64_t ReadCache::ReadKept(const FileHandle& file, int64_t offset, char* to, int64_t count,
                            std::error_code& error) {
  int64_t done = 0;
  while (done < count) {
    const int64_t chunk = (offset + done) / kChunk;
    const int32_t at = chunk < static_cast<int64_t>(place_.size()) ? place_[static_cast<std::size_t>(chunk)] : -1;
    if (at < 0) {
      const int64_t got = ReadAt(file, offset + done, to + done, count - done, error);
      return got < 0 ? -1 : done + got;
    }
    char* piece = kept_ + static_cast<int64_t>(at) * kChunk;
    if (filled_[static_cast<std::size_t>(at)] < 0 &&
        ReadRun(file, chunk, at, static_cast<int32_t>(filled_.size()), error) < 0)
      return -1;
    const int64_t filled = filled_[static_cast<std::size_t>(at)];
    const int64_t within = offset + done - chunk * kChunk;
    const int64_t n = std::min(count - done, filled - within);
    if (n <= 0) break;  // the end of the file
    std::memcpy(to + done, piece + within, static_cast<std::size_t>(n));
    done += n;
    if (filled < kChunk && within + n == filled) break;
  }
  return done;
}

int64_t ReadCache::Read(const FileHandle& file, int64_t offset, char* to, int64_t count,
                        std::error_code& error) {
  if (kept_) return ReadKept(file, offset, to, count, error);
  int64_t done = 0;
  while (done < count) {
    const int64_t chunk = (offset + done) / kChunk;
    Slot& slot = slots_[static_cast<std::size_t>(chunk) % slots_.size()];
    if (!slot.Bytes || slot.Chunk != chunk) {
      if (!slot.Bytes) slot.Bytes.reset(new (std::nothrow) char[kChunk]);
      if (!slot.Bytes) return ReadAt(file, offset, to, count, error);  // no room: read directly
      slot.Chunk = -1;
      slot.Filled = ReadAt(file, chunk * kChunk, slot.Bytes.get(), kChunk, error);
      if (slot.Filled < 0) return -1;
      slot.Chunk = chunk;
    }
    const int64_t at = offset + done - chunk * kChunk;
    const int64_t n = std::min(count - done, slot.Filled - at);
    if (n <= 0) break;  // the end of the file
    std::memcpy(to + done, slot.Bytes.get() + at, static_cast<std::size_t>(n));
    done += n;
    if (slot.Filled < kChunk && at + n == slot.Filled) break;
  }
  return done;
}

std::shared_ptr<ArchiveLock> ArchiveLock::Acquire(const std::string& path, int waitMs,
                                                  std::error_code& error) {
  error.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    auto lock = std::make_shared<ArchiveLock>();
    // Open for writing where allowed: on NFS an exclusive flock needs it. Nothing is ever
    // written through this descriptor; a file we may only read is locked all the same.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0)
      lock->file_ = FileHandle(fd);
    else
      lock->file_ = OpenForReading(path, error);
    if (!lock->file_.IsOpen()) return nullptr;
    while (::flock(lock->file_.Fd(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        error = LastError();
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The writer we waited for may have put a new file under the name: lock that one.
    if (lock->Covers(path)) return lock;
    if (std::chrono::steady_clock::now() >= deadline) {
      error = std::make_error_code(std::errc::operation_would_block);
      return nullptr;
    }
  }
}

bool ArchiveLock::Covers(const std::string& path) const {
  struct stat held {}, named {};
  return file_.IsOpen() && ::fstat(file_.Fd(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace zaltro
