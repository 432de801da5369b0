// Writing the archive held in memory: the whole-file writer and the copy of one entry's
// bytes that extract and export use. They show nothing: what they meet is told to the
// caller (app/hog_save.h shows it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "archive/archive_format.h"
#include "archive/hog.h"
#include "archive/archive_table.h"

namespace zaltro {

// The block that entries larger than the writer's gather buffer are moved through, a piece
// at a time: memory stays the same whatever the size of the entries.
inline constexpr std::size_t CopyBlockSize = 1024 * 1024;

// The one copy block of a write. Smaller entries are gathered with their headers, and runs
// that stand in the old archive as they go into the new one are copied by the kernel file
// to file. Refuse lets a test make the allocation fail as it would under a memory limit.
class CopyBuffer {
 public:
  // Allocates the block. False when it cannot be had: the save is abandoned.
  bool Allocate();
  char* Data() { return block_.data(); }
  std::size_t Size() const { return block_.size(); }

  bool Refuse = false;

 private:
  std::vector<char> block_;
};

// Every space byte of each name the program set becomes a NUL, in the table itself; a name
// read from an archive (its list text is its bytes up to the first NUL) keeps its bytes.
void NulPadEntryNames(ArchiveTable& table);
// The same for one entry.
void NulPadEntryName(HogEntry& entry);

// What a write meets on its way. Each is told once everything before it is written, so
// that what the caller shows comes at the same entry, with the same bytes on disk.
enum class WriteEvent {
  WriteFailed,    // the output could not be written: the write stops
  ReadFailed,     // the entry's source could not be read whole: the write stops
  NoMemory,       // the write's buffers could not be had: the write stops
  NotInArchive,   // the entry is listed as in an archive that does not exist: left out
  SourceMissing,  // the entry's outside file is not there (or not a file): left out
  SourceChanged,  // the entry's outside file changed since it was added: the write stops
};

class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  // entry: the entry concerned (nullptr for WriteFailed and NoMemory).
  virtual void Tell(WriteEvent event, const HogEntry* entry) = 0;
  // Between two entries: item of items done, bytes of totalBytes. False stops the write,
  // which then fails as a failed write does.
  virtual bool Progress(int64_t item, int64_t items, int64_t bytes, int64_t totalBytes) = 0;
};

// The entries a write takes, in order: a table's, or those a list makes one at a time as
// they are written (a create of many files holds no table of them).
class EntryFeed {
 public:
  virtual ~EntryFeed() = default;
  virtual const ArchiveFormat& Format() const = 0;
  virtual std::size_t Count() const = 0;
  virtual int64_t SizeOf(std::size_t i) const = 0;
  // Entry i as it is written (names NUL-padded), valid until the next call.
  virtual const HogEntry& At(std::size_t i) = 0;
  // Whether entry i's outside file, found as now, is as it was when it was added (true
  // when nothing was kept of it then).
  virtual bool Unchanged(std::size_t i, const FileStamp& now) const = 0;
  // The table behind the feed, whose entries stay where they are for the whole write: the
  // copy of entries from a source archive needs it. nullptr for a feed of outside files.
  virtual const ArchiveTable* Table() const { return nullptr; }
};

// Writes the archive in the table's format to the empty output (a HOG: "DHF", then each
// entry's header and data; a movie library: its count and table, then the data), from the
// open source archive (nullptr: no archive on disk) or from the entries' outside files. An
// entry whose outside file is gone, or that a damaged archive cuts short, is left out and
// the write goes on; an outside file changed since it was added, or a read or write
// failure, makes the whole write fail. A caller may pass its own block; leftOut, when
// given, receives each entry left out, in table order; summary, when given, what the
// write knows of the file it wrote, for AdoptWrittenTable. True when the whole file was
// written.
bool WriteArchive(ArchiveTable& table, WriteObserver& observer, const FileHandle& output,
                  const FileHandle* source, CopyBuffer* block = nullptr,
                  std::vector<LeftOutEntry>* leftOut = nullptr, WrittenSummary* summary = nullptr);
// The same from a feed of entries, in its format; a source archive needs the feed's Table.
bool WriteArchive(EntryFeed& feed, WriteObserver& observer, const FileHandle& output,
                  const FileHandle* source, CopyBuffer* block = nullptr,
                  std::vector<LeftOutEntry>* leftOut = nullptr, WrittenSummary* summary = nullptr);

enum class CopyFailure { None, Read, Write, Memory };
// Copies count bytes from source at offset to the start of the new, empty destination,
// or as many as the source holds: the number of bytes copied, less than count when the
// source ends early; -1 with failure set when it cannot. cache (for one source): small
// pieces are read through it.
int64_t CopyBytes(const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache, CopyFailure& failure);

// Where a damaged archive saved anyway is kept: its name with ".DAMAGED" for its extension.
std::string DamagedKeepPath(const std::string& path);

}  // namespace zaltro
