// Plain POSIX file access for the archive code: a descriptor that closes itself, and
// read/write loops that move the whole count or report why not. Every platform call of
// the archive engine that touches files sits here.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

namespace zaltro {

// The name the program's scratch file had in its first versions.
inline constexpr const char* ScratchFileName = "ZALTRO.TMP";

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

// What a file looked like when it was read, so that a later command can tell whether the
// offsets in the table still describe it.
struct FileStamp {
  bool Valid = false;
  uint64_t Size = 0;
  int64_t MtimeNs = 0;
  int64_t CtimeNs = 0;  // a rewrite that puts the mtime back still moves the ctime
  uint64_t Inode = 0;
  uint64_t Device = 0;
  bool Regular = false;  // a regular file (not a folder, FIFO or device)

  bool operator==(const FileStamp&) const = default;
};

// What a file is like now, taken from an open descriptor or a path
// (Valid false when the file cannot be examined).
FileStamp StampOf(const FileHandle& file);
FileStamp StampOf(const std::string& path);
FileStamp StampOf(const struct stat& st);

// Size, times, inode and device all equal.
bool SameStamp(const FileStamp& a, const FileStamp& b);

// Opens an existing file for reading; never creates it.
FileHandle OpenForReading(const std::string& path, std::error_code& error);

// Reaches many files of a few folders through their folder: the folder of a path is opened
// once and kept while the next paths are in it, and each file is found from there, so the
// system walks one name instead of the whole path for each of 100,000 files. Answers as
// the plain calls do (a folder that cannot be opened falls back to them).
class FolderWalker {
 public:
  // OpenForReading's open.
  FileHandle Open(const std::string& path, std::error_code& error);
  // ::stat and ::access: 0, or -1 with errno set.
  int Stat(const std::string& path, struct stat& st);
  int Access(const std::string& path, int mode);

 private:
  // The descriptor to resolve name against (AT_FDCWD for a path of no folder or one that
  // could not be opened) and the name: path itself where it cannot be cut.
  int Folder(const std::string& path, const char*& name);
  std::string folder_;
  FileHandle handle_;
};

// Creates a new, empty file at path for writing (mode 0644). An old file of that name is
// removed first; the new one is created exclusively, so a link planted under the name is
// never followed.
FileHandle CreateNewFile(const std::string& path, std::error_code& error);

// Creates a new, empty file at path for writing (mode 0644) exclusively: fails when
// anything (a file, a link) stands under the name.
FileHandle CreateExclusive(const std::string& path, std::error_code& error);

// Opens the existing file at path for writing, emptied; a link is not followed.
FileHandle OpenForRewriting(const std::string& path, std::error_code& error);

// Lets the kernel copy count bytes from source at from to output at to. Returns how many
// bytes it copied from the start; it stops early when it cannot copy between these files
// (no support, another file system on an older kernel), at the end of the source, or on
// any other failure. The caller moves the rest through memory, where a failure is found
// and reported as it always was. The source's holes are not copied but left unwritten (so
// output must be a new file, never written from to on): a sparse archive stays sparse.
int64_t KernelCopy(const FileHandle& source, int64_t from, const FileHandle& output, int64_t to,
                   int64_t count, bool& available);

// Starts the disk write of count bytes of file from offset, without waiting for it. Only a
// hint: where the system does not take it, a later sync does the work.
void StartWriteBack(const FileHandle& file, int64_t offset, int64_t count);

// The permission bits a file that replaces one of mode keeps: never set-user or set-group
// rights, which the old file's owner gave and a new file of ours must not carry.
mode_t KeptMode(mode_t mode);

// The permission bits a replacement of the file at path keeps (KeptMode; 0 when it cannot
// be asked), and setting them on an open file.
unsigned FileMode(const std::string& path);
std::error_code SetFileMode(const FileHandle& file, unsigned mode);

// False when the file at path exists and is read-only: no owner write bit, or this process
// may not write it.
bool WritableOrAbsent(const std::string& path);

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

// Opens an existing regular file for reading: a FIFO, a device or a folder is refused at
// once (EINVAL for a FIFO or device, EISDIR for a folder), never waited on or read.
FileHandle OpenRegularForReading(const std::string& path, std::error_code& error);

// Makes sure what the system accepted for the file is on the disk.
std::error_code SyncFile(const FileHandle& file);
// The same for the folder that holds path, so that a rename into it survives a power cut.
std::error_code SyncFolderOf(const std::string& path);

// A new file that takes a target's place in one step once it is complete. It is made in
// the target's folder (so that the rename cannot cross file systems) and belongs to this
// process alone: unnamed where the file system allows (O_TMPFILE), otherwise under a name
// of this process ("ZALTRO-<pid>-<n>.TMP") made exclusively, which the signals the program
// ends by remove. Until Commit succeeds, a destroyed ReplacementFile leaves no trace; a
// process killed part way leaves the target as it was. A file that takes a new name is
// linked in whole; one that replaces a file has a scratch name for the two calls before its
// rename, with those signals held back (a kill -9 there leaves a name that
// RemoveLeftoverScratchFiles knows).
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // A new, empty file in folder, of mode (less the umask). Removes the leftovers of killed
  // runs in folder first (RemoveLeftoverScratchFiles).
  static ReplacementFile Create(const std::string& folder, std::error_code& error,
                                mode_t mode = 0644);
  // An unnamed file already open in folder (made with O_TMPFILE there).
  static ReplacementFile Adopt(FileHandle unnamed, const std::string& folder);

  const FileHandle& File() const { return file_; }
  bool IsOpen() const { return file_.IsOpen(); }

  // Syncs the file, puts it under target and syncs the folder. replace: an existing target
  // is replaced; otherwise an existing target is an error (EEXIST) and stays as it is.
  // backup (not empty, only with replace): the old target is kept under that name, by a
  // hard link made before the rename (nothing is copied), or where the file system has no
  // hard links, by a rename once this file is complete.
  // sync false: the data is not waited for (a file that can be made again, such as an
  // extracted entry); the old target is still never lost to a half-written one.
  // Without replace, an unnamed file is linked under target directly: no other name of it
  // ever exists.
  std::error_code Commit(const std::string& target, bool replace, const std::string& backup,
                         bool sync = true);
  // After a failed Commit: true when it was the backup that could not be made.
  bool BackupFailed() const { return backupFailed_; }
  // After a successful Commit with sync: the file as it was when it took the target's name, asked
  // through its own descriptor, so that another program's file put there since cannot be
  // taken for it.
  const struct stat& Written() const { return written_; }

 private:
  static ReplacementFile Named(const std::string& folder, std::error_code& error, mode_t mode);
  std::error_code GiveName();
  std::error_code Finish(const std::string& target, bool sync);
  void Discard();

  FileHandle file_;
  std::string folder_;
  std::string scratch_;
  bool backupFailed_ = false;
  struct stat written_ {};
};

// Puts contents in place of the file at path in one step, through a ReplacementFile: the
// new file is written in path's folder, synced, renamed over path, and the folder synced.
// A failure at any point leaves the old file as it was and no scratch file behind. A link
// under the name is replaced by the new file, never written through. The new file keeps
// the permissions of the one it replaces (a link's target's, when the link leads to a
// file), and its owner and group where this process may give them; a new name gets
// newFileMode less the umask.
// beforeRename, when given, is asked once the new file is on the disk, just before it takes
// the name: false leaves the old file as it was and returns operation_canceled (a caller
// that must not replace a file another program changed meanwhile narrows the window so).
std::error_code ReplaceFile(const std::string& path, std::string_view contents,
                            mode_t newFileMode = 0666,
                            const std::function<bool()>& beforeRename = {});

// One file's bytes read 64 KiB at a time and kept: many small pieces that stand together
// in the file, taken in any order (the entries of an archive after a sort, a remove or a
// rename, or all of them extracted), then cost a read per 64 KiB instead of one each. The
// slots keep 32 MiB at most; Keep holds chosen pieces of a whole archive. For one file only.
class ReadCache {
 public:
  // slots: how many 64 KiB pieces are kept (the default, 32 MiB, for small pieces taken in
  // any order from a part of a file; a reader that goes front to back needs few).
  explicit ReadCache(std::size_t slots = 512) : slots_(slots) {}

  // Copies count bytes at offset of file into to; returns how many the file held there
  // (fewer at its end), -1 on error.
  int64_t Read(const FileHandle& file, int64_t offset, char* to, int64_t count,
               std::error_code& error);

  // Only pieces smaller than this are worth taking through the cache.
  static constexpr int64_t kSmall = 64 * 1024;
  static constexpr int64_t kChunk = 64 * 1024;

  // Keeps each of these 64 KiB pieces of file (by number: offset / kChunk; ascending,
  // each once), all at a time, instead of the slots: for a reader that takes the small
  // entries of a whole archive in another order than the file's (a sort), where a few
  // slots would read most pieces again for each entry. The pieces are read at once, a
  // megabyte a call, on a few threads side by side; one that cannot be read then is read
  // when it is first asked for. False, and the slots kept, when the memory cannot be had.
  // Reads outside these pieces go to the file.
  bool Keep(const FileHandle& file, const std::vector<int64_t>& pieces);
  // Asks the memory for the kept bytes at offset a little before they are read, where
  // they are kept and read already: the reads of a sort go all over the archive.
  void Prefetch(int64_t offset, int64_t count) const;
  ~ReadCache();
  ReadCache(const ReadCache&) = delete;
  ReadCache& operator=(const ReadCache&) = delete;

 private:
  struct Slot {
    std::unique_ptr<char[]> Bytes;
    int64_t Chunk = -1;
    int64_t Filled = 0;
  };
  std::vector<Slot> slots_;
  // Keep: one block for all the pieces (inside the mapping), each piece's place in it (-1:
  // not kept), and how many bytes of each kept piece were read (-1: not yet).
  char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  char* kept_ = nullptr;
  std::vector<int32_t> place_;
  std::vector<int32_t> filled_;
  static constexpr int32_t kTogether = 16;  // kept pieces read in one call
  int64_t ReadKept(const FileHandle& file, int64_t offset, char* to, int64_t count,
                   std::error_code& error);
  // Reads kept pieces [from, to) (pieces: their numbers in the file).
  void Fill(const FileHandle& file, const std::vector<int64_t>& pieces, int32_t from, int32_t to);
  // Reads the kept piece at (number chunk of the file) and those right after it in the
  // file and among the kept ones, not read yet and before end, up to kTogether in one call:
  // how many, -1 on a read error.
  int32_t ReadRun(const FileHandle& file, int64_t chunk, int32_t at, int32_t end, std::error_code& error);
};
// True when a failed open of O_TMPFILE with this errno means the file system (or the
// kernel) has no unnamed files, rather than that the folder refused.
bool NoUnnamedFiles(int error);

// False when folder is on a file system without unnamed files (O_TMPFILE); true when it
// has them or the folder refused for another reason (which the write itself then reports).
bool HasUnnamedFiles(const std::string& folder);

// While one lives, the signals the program cleans up for and ends by (SIGINT, SIGTERM,
// SIGHUP, SIGXFSZ, SIGPIPE) wait: for the few calls in which a file stands under a name
// that their handler would not know. A write past a file-size limit then fails (EFBIG)
// instead of ending the program at once; the signal comes when the holder is gone.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

// New unnamed files of one folder for many small ones in a row (an extraction): a helper
// thread makes the next few while the caller fills the one before, so that making the file
// (the costly part of an unnamed one) does not add to each file's time. Where the folder
// has no unnamed files, Next gives ReplacementFile::Create's named ones.
class UnnamedFiles {
 public:
  UnnamedFiles(const std::string& folder, mode_t mode);
  ~UnnamedFiles();
  UnnamedFiles(const UnnamedFiles&) = delete;
  UnnamedFiles& operator=(const UnnamedFiles&) = delete;

  ReplacementFile Next(std::error_code& error);

 private:
  struct Shared;
  std::string folder_;
  mode_t mode_;
  std::unique_ptr<Shared> shared_;
};

// True for a file name the program or its library gives its scratch files (and for
// "ZALTRO.TMP", its first versions' one): a name no file of the user's should have.
bool IsScratchFileName(const std::string& name);

// Removes, in folder, what killed runs of this program left: scratch names of processes
// that are gone ("ZALTRO-<pid>-<n>.TMP", and the companion library's
// ".zaltro-<pid>-<n>.tmp"), when the data is safe without them: the file has another name
// too (the link a save makes on the way to the .BAK), or, on a file system of unnamed files
// (where a scratch name is given to a complete file only for the moment before its rename),
// it never took the name it was for, which still holds what it held. Once a process per
// folder; a folder that cannot be read is passed over.
void RemoveLeftoverScratchFiles(const std::string& folder);

// Makes SIGINT, SIGTERM, SIGHUP and SIGXFSZ remove the named scratch file of a save in
// progress before the program ends as the signal says. Where the file system has no
// unnamed files, a Ctrl-C or a file-size limit would otherwise leave a partial archive
// behind under a scratch name, a new one at every interrupted save. Call once, early.
void RemoveScratchFileOnSignals();

// A file of this process that those signals, and SIGPIPE, remove as well (a spooled
// standard input, an archive on its way to standard output): a pipe closed early or a
// Ctrl-C must not leave a copy of a whole archive behind. A few at a time; Forget before
// the file goes or gets another name.
void RemoveFileOnSignals(const std::string& path);
void ForgetFileOnSignals(const std::string& path);

// An exclusive lock (flock) on an existing file, taken through its name and checked
// against the name once it is held, so that it locks the file the name stands for now.
class ArchiveLock {
 public:
  // Waits up to waitMs for the lock. On failure error is set (EWOULDBLOCK: another
  // program held it all that time) and nullptr returned.
  static std::shared_ptr<ArchiveLock> Acquire(const std::string& path, int waitMs,
                                              std::error_code& error);
  // True when this lock is held on the file that path names now.
  bool Covers(const std::string& path) const;

 private:
  FileHandle file_;
};

}  // namespace zaltro
