#include "archive/hog_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/hog.h"
#include "app/mission_commands.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

void ShowWriteError(Ui& ui) {
  ui.MsgBox("There was a problem writing the .Hog file\rDisk may be full", mb::IconStop,
            "Write Error");
}

void ShowReadError(Ui& ui, const std::string& source) {
  ui.MsgBox("There was a problem reading source file; " + source + "\rCouldn't write hog",
            mb::IconStop, "Read Error");
}

// True when the data of entry e lies wholly inside a source of length bytes (-1: its
// length could not be asked). An entry that claims more than its source holds cannot be
// copied, and is found out before a block is grown for it.
bool LiesWithin(const HogEntry& e, int64_t length) {
  return length >= 0 && e.DataOffset >= 0 && e.DataOffset + static_cast<int64_t>(e.Size) <= length;
}

enum class Moved { All, ReadFailed, WriteFailed };

// Moves count bytes from source at from to output at to, a block at a time: memory stays
// the same whatever the size of the entry.
Moved MoveThrough(CopyBuffer& block, const FileHandle& source, int64_t from,
                  const FileHandle& output, int64_t to, int64_t count) {
  std::error_code error;
  for (int64_t done = 0; done < count;) {
    const int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(block.Size()));
    if (ReadAt(source, from + done, block.Data(), piece, error) != piece) return Moved::ReadFailed;
    if (!WriteAt(output, to + done, block.Data(), piece, error)) return Moved::WriteFailed;
    done += piece;
  }
  return Moved::All;
}

// Headers and entries are gathered into writes of this size. One write per entry (or two)
// makes an archive of many small entries all syscalls, and writes of a megabyte move data
// into the output as fast as a copy of whole pages does.
constexpr std::size_t GatherSize = 1024 * 1024;

// From this size on an entry from the archive may be copied file to file by the kernel.
constexpr int32_t KernelCopyMinimum = 64 * 1024;

// The kernel copies fastest when source and output offsets lie at the same place in a
// page; otherwise every page is split in two and a copy through memory is faster.
constexpr int64_t PageSize = 4096;

// Lets the kernel copy count bytes from source at from to output at to. Returns how many
// bytes it copied from the start; it stops early when it cannot copy between these files
// (no support, another file system on an older kernel), at the end of the source, or on
// any other failure. The caller moves the rest through memory, where a failure is found
// and reported as it always was.
int64_t KernelCopy(const FileHandle& source, int64_t from, const FileHandle& output, int64_t to,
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

void MakeHeader(const HogEntry& e, char (&header)[HogHeaderSize]) {
  std::memcpy(header, e.Name.data(), HogNameSize);
  const auto size = static_cast<uint32_t>(e.Size);
  for (int b = 0; b < 4; ++b) header[HogNameSize + b] = static_cast<char>((size >> (8 * b)) & 0xff);
}

// What a write puts after the signature, in output order: headers and entries gathered in
// memory, and runs of large archive entries that stand in the source exactly as they go
// into the output (headers and all), copied by the kernel in one piece. Whatever is pending
// is written out before any message, so a message or a failure comes at the same entry,
// with the same bytes on disk before it, as when every entry was written on its own.
class EntryWriter {
 public:
  EntryWriter(Ui& ui, const FileHandle& output, int64_t offset)
      : ui_(ui), output_(output), start_(offset) {}

  // False when the gather buffer cannot be had.
  bool Allocate() {
    memory_.reset(new (std::nothrow) char[GatherSize + PageSize]);
    if (!memory_) return false;
    Realign();
    return true;
  }

  // Where the next byte goes.
  int64_t Offset() const { return start_ + static_cast<int64_t>(used_) + runLength_; }

  // Writes out what is pending. False (the error shown) when it cannot be.
  bool Flush() {
    std::error_code error;
    if (used_ > 0 && !WriteAt(output_, start_, pending_, static_cast<int64_t>(used_), error)) {
      ShowWriteError(ui_);
      return false;
    }
    start_ += static_cast<int64_t>(used_);
    used_ = 0;
    if (runLength_ > 0 && !CopyRun()) return false;
    Realign();
    WriteBehind();
    return true;
  }

  // Shows a message once everything before it is written; false when that write failed
  // (its error shown instead: the entries before it could not be written).
  bool Show(const std::string& text, int flags, const std::string& title) {
    if (!Flush()) return false;
    ui_.MsgBox(text, flags, title);
    return true;
  }

  // The read error for source, after everything before it is written. Always false.
  bool ReadFailed(const std::string& source) {
    if (Flush()) ShowReadError(ui_, source);
    return false;
  }

  // Appends entry e: its header, then Size bytes read from source at DataOffset. archive:
  // source is the archive, open until the writer is flushed for the last time.
  bool Append(const HogEntry& e, const FileHandle& source, CopyBuffer& block, bool archive) {
    char header[HogHeaderSize];
    MakeHeader(e, header);
    bool continues = false;
    if (archive && JoinsRun(e, source, header, continues)) {
      if (!continues) {
        if (!Flush()) return false;
        runSource_ = &source;
        runFrom_ = e.DataOffset - HogHeaderSize;
      }
      run_.push_back(&e);
      runLength_ += HogHeaderSize + static_cast<int64_t>(e.Size);
      block_ = &block;
      return true;
    }
    if (runLength_ > 0 && !Flush()) return false;

    if (!Gather(header, HogHeaderSize)) return false;
    const auto size = static_cast<std::size_t>(e.Size);
    if (GatherSize - used_ < size && !Flush()) return false;
    std::error_code error;
    if (size <= GatherSize - used_) {
      const int64_t got = archive && e.Size < ReadCache::kSmall
                              ? cache_.Read(source, e.DataOffset, pending_ + used_, e.Size, error)
                              : ReadAt(source, e.DataOffset, pending_ + used_, e.Size, error);
      if (got != e.Size) return ReadFailed(e.Source);
      used_ += size;
      return true;
    }
    // Larger than the gather buffer: through the block, written where it goes.
    if (!Flush()) return false;
    switch (MoveThrough(block, source, e.DataOffset, output_, start_, e.Size)) {
      case Moved::ReadFailed: ShowReadError(ui_, e.Source); return false;
      case Moved::WriteFailed: ShowWriteError(ui_); return false;
      case Moved::All: break;
    }
    start_ += e.Size;
    Realign();
    return true;
  }

 private:
  // Lets the gathered bytes stand at the same place in a page of memory as they go in the
  // output, so that the system copies them into the output page by page, as for a copy
  // that keeps the alignment.
  void Realign() {
    const auto address = reinterpret_cast<std::uintptr_t>(memory_.get());
    const auto want = static_cast<std::uintptr_t>(start_ % PageSize);
    pending_ = memory_.get() + ((want - address % PageSize + PageSize) % PageSize);
  }

  bool Gather(const char* data, std::size_t count) {
    if (GatherSize - used_ < count && !Flush()) return false;
    std::memcpy(pending_ + used_, data, count);
    used_ += count;
    return true;
  }

  // True when e (header included) can go into the run the kernel copies: a large entry
  // whose header in the source is the one it gets, right after the run so far (continues)
  // or as the first of a run whose offsets suit the kernel. Writes and shows nothing: an
  // entry that does not join goes the way through memory.
  bool JoinsRun(const HogEntry& e, const FileHandle& source, const char (&header)[HogHeaderSize],
                bool& continues) const {
    if (!kernelCopy_ || e.Size < KernelCopyMinimum) return false;
    const int64_t from = e.DataOffset - HogHeaderSize;
    continues = runLength_ > 0 && runSource_ == &source && from == runFrom_ + runLength_;
    if (!continues && (from < 0 || (from - Offset()) % PageSize != 0)) return false;
    char there[HogHeaderSize];
    std::error_code error;
    return ReadAt(source, from, there, HogHeaderSize, error) == HogHeaderSize &&
           std::memcmp(there, header, HogHeaderSize) == 0;
  }

  // Copies the pending run to start_. Where the kernel stops short, the rest goes entry
  // by entry through the block, which reports a failure as a copy through memory does.
  bool CopyRun() {
    const int64_t copied = KernelCopy(*runSource_, runFrom_, output_, start_, runLength_, kernelCopy_);
    const int64_t reached = start_ + copied;
    std::error_code error;
    for (const HogEntry* e : run_) {
      if (copied == runLength_) break;
      const int64_t at = start_ + (e->DataOffset - HogHeaderSize - runFrom_);
      if (at + HogHeaderSize + e->Size <= reached) continue;
      char header[HogHeaderSize];
      MakeHeader(*e, header);
      if (!WriteAt(output_, at, header, HogHeaderSize, error)) {
        ShowWriteError(ui_);
        return false;
      }
      switch (MoveThrough(*block_, *runSource_, e->DataOffset, output_, at + HogHeaderSize, e->Size)) {
        case Moved::ReadFailed: ShowReadError(ui_, e->Source); return false;
        case Moved::WriteFailed: ShowWriteError(ui_); return false;
        case Moved::All: break;
      }
    }
    start_ += runLength_;
    runLength_ = 0;
    run_.clear();
    return true;
  }

  Ui& ui_;
  const FileHandle& output_;
  std::unique_ptr<char[]> memory_;
  char* pending_ = nullptr;  // GatherSize bytes inside memory_
  std::size_t used_ = 0;
  int64_t start_;  // where the pending bytes go: the gathered ones, then the run
  const FileHandle* runSource_ = nullptr;
  int64_t runFrom_ = 0;
  int64_t runLength_ = 0;
  std::vector<const HogEntry*> run_;
  CopyBuffer* block_ = nullptr;
  bool kernelCopy_ = true;
  ReadCache cache_;
  int64_t started_ = 0;  // the output up to here is on its way to the disk

  // The save syncs the new file before it takes the archive's name. Starting the disk
  // write of each few megabytes as soon as they are written lets the disk work while the
  // rest is copied, instead of all of it waiting for the sync at the end.
  void WriteBehind() {
    constexpr int64_t kStep = 8 * 1024 * 1024;
    if (start_ - started_ < kStep) return;
    // Only a hint: where the system does not take it, the sync at the end does the work.
    ::sync_file_range(output_.Fd(), started_, start_ - started_, SYNC_FILE_RANGE_WRITE);
    started_ = start_;
  }
};

void ShowInUse(Ui& ui, const std::string& path) {
  ui.MsgBox(
      TableDataText(path, "It would be replaced before they are copied, so nothing was written"),
      mb::IconExclamation, "Error");
}

// True when an entry takes its data from the file at path as an outside file: the save
// puts the new archive in that file's place.
bool OutsideEntryReads(const AppState& state, const std::string& path) {
  for (const HogEntry& e : state.Entries) {
    if (e.Source != InsideHogMarker && SameFile(e.Source, path)) return true;
  }
  return false;
}

bool AnyEntryInside(const AppState& state) {
  for (const HogEntry& e : state.Entries)
    if (e.Source == InsideHogMarker) return true;
  return false;
}

// The entries a successful write left out, as problems of the command (when it collects them).
void TellLeftOut(const std::vector<LeftOutEntry>& leftOut, std::vector<std::string>* problems) {
  if (!problems) return;
  for (const LeftOutEntry& l : leftOut) problems->push_back(l.Why);
}

// After a successful write: the table becomes what a fresh reading of the written file
// gives.
void Reload(AppState& state, Ui& ui, const std::vector<LeftOutEntry>& leftOut,
            const FileStamp& written) {
  AdoptWrittenTable(state, leftOut, written);
  // The list is filled anew from the written file: no row stays selected.
  ui.SelectIndex(-1);
  ui.TableChanged();
}

// The file a save writes for path: a symbolic link is kept and the file it leads to is
// replaced, in that file's own folder.
std::string FileBehind(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? path : real.string();
}

// The lock for writing path: the one the command already holds on it, or a new one, which
// the caller keeps until the file is in place. nullptr after a message.
std::shared_ptr<ArchiveLock> LockForWriting(AppState& state, Ui& ui, const std::string& path) {
  if (state.HogLock && state.HogLock->Covers(path)) return state.HogLock;
  std::error_code error;
  auto lock = ArchiveLock::Acquire(path, state.LockWaitMs, error);
  if (lock) return lock;
  if (error == std::errc::operation_would_block) {
    ui.MsgBox("The Hog file " + path + " is being written by another program" +
                  "\rNothing was saved; try again once it has finished",
              mb::IconExclamation, "Error");
  } else {
    ShowErrorTrap(ui, error);
  }
  return nullptr;
}

// A damaged archive is never saved over itself: what stood after the damage would be lost.
void ShowNotOverDamage(Ui& ui, const std::string& path, int damagedAfter, const std::string& advice) {
  ui.MsgBox("The Hog file " + path + " is damaged after entry " + std::to_string(damagedAfter) +
                "\rSaving over it would lose what stands after the damage, so nothing was saved\r" +
                advice,
            mb::IconExclamation, "Error");
}

bool RefuseReadOnly(Ui& ui, const std::string& path, const std::string& shown) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0) return false;
  ui.MsgBox("The Hog file " + shown + " is read-only\rNothing was saved; make it writable, " +
                "or use Save Hog As to save under another name",
            mb::IconExclamation, "Error");
  return true;
}

// Writes the table to a new file that takes target's place once it is complete (keeping
// the old target as backup, when given), reading the archive's entries from sourcePath (or
// no source). replace false: a target that appears meanwhile is left alone. At every
// moment target holds the old file or the whole new one; nothing of the new one remains
// when the write fails.
bool WriteNewArchive(AppState& state, Ui& ui, const std::string& target, bool replace,
                     const std::string& backup, const std::string* sourcePath, mode_t mode,
                     std::vector<LeftOutEntry>& leftOut, FileStamp& written) {
  std::error_code error;
  FileHandle source;
  if (sourcePath) {
    source = OpenHog(ui, *sourcePath);
    if (!source.IsOpen()) return false;
  }
  const std::string folder = FolderOnly(target);
  ReplacementFile output = ReplacementFile::Create(folder, error);
  if (!output.IsOpen()) {
    ui.MsgBox("Could not create a new file in " + folder + "\r" + error.message(), mb::IconStop,
              "Write Error");
    return false;
  }
  if (mode != 0 && ::fchmod(output.File().Fd(), mode) != 0) errno = 0;  // keep the old file's mode
  if (!WriteHog(state, ui, output.File(), sourcePath ? &source : nullptr, nullptr, &leftOut))
    return false;
  error = output.Commit(target, replace, backup);
  if (!error) {
    written = StampOf(output.Written());
    return true;
  }
  if (output.BackupFailed()) {
    ui.MsgBox("The Hog file " + target + " could not be moved to its backup " + backup + "\r" +
                  error.message() + "\rNothing was saved",
              mb::IconExclamation, "Error");
  } else if (error == std::errc::file_exists && !replace) {
    ui.MsgBox(target + " was made by another program while the Hog was written" +
                  "\rIt was left as it is; nothing was saved",
              mb::IconExclamation, "Write Error");
  } else {
    ui.MsgBox("There was a problem writing the .Hog file\r" + error.message() +
                  "\r" + target + " was left as it was",
              mb::IconStop, "Write Error");
  }
  return false;
}

}  // namespace

bool CopyBuffer::Allocate() {
  if (block_.size() == CopyBlockSize) return true;
  if (Refuse) return false;
  try {
    block_.assign(CopyBlockSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void NulPadEntryNames(AppState& state) {
  for (HogEntry& e : state.Entries) {
    // A name read from an archive is written back byte for byte, spaces and all; only a
    // name the program set is padded with spaces.
    if (e.Listed == DisplayName(e.Name)) continue;
    std::replace(e.Name.begin(), e.Name.end(), ' ', '\0');
  }
}

bool WriteHog(AppState& state, Ui& ui, const FileHandle& output, const FileHandle* source,
              CopyBuffer* block, std::vector<LeftOutEntry>* leftOut) {
  if (leftOut) leftOut->clear();
  std::size_t index = 0;
  NulPadEntryNames(state);
  std::error_code error;
  if (!WriteAt(output, 0, HogSignature, HogSignatureSize, error)) {
    ShowWriteError(ui);
    return false;
  }
  CopyBuffer ownBlock;
  CopyBuffer& buffer = block ? *block : ownBlock;
  EntryWriter writer(ui, output, HogSignatureSize);
  if (!buffer.Allocate() || !writer.Allocate()) {
    ui.MsgBox("Could not allocate enough memory for procedure", mb::IconStop, "Memory Error");
    return false;
  }

  // The archive's length is asked once, at its first entry; a source that shrinks later
  // shows up as a short read of the entry it took away.
  bool sourceAsked = false;
  int64_t sourceLength = -1;
  // Stopped by the user between two entries, the save fails as a failed write does: the
  // caller removes the new file and the archive stays as it was.
  ProgressScope progress(ui, "Saving");
  int64_t totalBytes = 0, bytesDone = 0, item = 0;
  for (const HogEntry& e : state.Entries) totalBytes += e.Size;
  const auto items = static_cast<int64_t>(state.Entries.size());
  for (const HogEntry& e : state.Entries) {
    if (!progress.Step(item++, items, bytesDone, totalBytes)) return false;
    bytesDone += e.Size;
    const std::size_t at = index++;
    const auto leaveOut = [&](std::string why) {
      if (leftOut) leftOut->push_back({at, std::move(why)});
    };
    FileHandle outside;
    const FileHandle* from = source;
    if (e.Source == InsideHogMarker) {
      if (!source) {
        if (!writer.Show("File " + MessageName(e) +
                             " is listed as being\rin a Hog file that doesn't exist.\rSkipping file",
                         mb::IconExclamation, "Error"))
          return false;
        leaveOut(MessageName(e) + " is not in a Hog file that exists; it was left out");
        continue;
      }
      if (!sourceAsked) {
        sourceLength = FileLength(*source, error);
        sourceAsked = true;
      }
      if (!LiesWithin(e, sourceLength)) {
        // The entry cut off by the damage the reader reported: not copied, as was said.
        if (state.HogDamagedAfter >= 0) {
          leaveOut(MessageName(e) + " lies after the damage; it was left out");
          continue;
        }
        return writer.ReadFailed(e.Source);
      }
    } else {
      // One open and one look at what was opened: a save of 100,000 added files does not
      // ask about each of them four times.
      outside = OpenForReading(e.Source, error);
      const FileStamp now = StampOf(outside);
      const bool gone = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
      if (gone || (now.Valid && !now.Regular)) {
        if (!writer.Show("Couldn't find file " + e.Source + "\rSaving Hog file without this file",
                         mb::IconExclamation, "File Not Found Error"))
          return false;
        leaveOut(e.Source + " is not there; " + MessageName(e) + " was left out");
        continue;
      }
      if (!outside.IsOpen() || !now.Valid) return writer.ReadFailed(e.Source);
      const auto added = state.SourceStamps.find(e.Source);
      if (added != state.SourceStamps.end() && !SameStamp(now, added->second)) {
        if (writer.Flush())
          ui.MsgBox("The file " + e.Source + " has changed since it was added" +
                        "\rAdd it again to store it as it is now; nothing was saved",
                    mb::IconExclamation, "Error");
        return false;
      }
      if (!LiesWithin(e, static_cast<int64_t>(now.Size))) return writer.ReadFailed(e.Source);
      from = &outside;
    }
    if (!writer.Append(e, *from, buffer, from == source)) return false;
  }
  if (!progress.Step(items, items, bytesDone, totalBytes)) return false;
  return writer.Flush();
}

bool CopyEntryData(AppState& state, Ui& ui, const FileHandle& output, int64_t& outputOffset,
                   const FileHandle& source, int index, CopyBuffer& block) {
  EntryWriter writer(ui, output, outputOffset);
  if (!writer.Allocate()) {
    ui.MsgBox("Could not allocate enough memory for procedure", mb::IconStop, "Memory Error");
    return false;
  }
  if (!writer.Append(state.Entries[static_cast<size_t>(index)], source, block, true) || !writer.Flush())
    return false;
  outputOffset = writer.Offset();
  return true;
}

int64_t CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache) {
  if (count <= 0) return 0;
  std::error_code error;
  if (cache && count < ReadCache::kSmall) {
    // A small entry among many: from the cache, in one write.
    char piece[ReadCache::kSmall];
    const int64_t got = cache->Read(source, offset, piece, count, error);
    if (got < 0) {
      ui.MsgBox("Error reading file", mb::IconExclamation, "Error");
      return -1;
    }
    if (got > 0 && !WriteAt(destination, 0, piece, got, error)) {
      ui.MsgBox("Error writing file", mb::IconExclamation, "Error");
      return -1;
    }
    return got;
  }
  // Moved in pieces of the writer's block size, without holding a whole (possibly bogus,
  // up to 2 GiB) entry in memory.
  std::vector<char> block;
  try {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(CopyBlockSize))));
  } catch (const std::bad_alloc&) {
    ui.MsgBox("Unable to allocate memory", mb::IconExclamation, "Error");
    return -1;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(block.size()));
    const int64_t got = ReadAt(source, offset + done, block.data(), piece, error);
    if (got < 0) {
      ui.MsgBox("Error reading file", mb::IconExclamation, "Error");
      return -1;
    }
    if (got > 0 && !WriteAt(destination, done, block.data(), got, error)) {
      ui.MsgBox("Error writing file", mb::IconExclamation, "Error");
      return -1;
    }
    done += got;
    // Past the end of the source there is nothing to copy: the caller says the entry is
    // incomplete instead of passing zeros off as its data.
    if (got < piece) break;
  }
  return done;
}

std::string DamagedKeepPath(const std::string& path) { return StripFileExtension(path) + ".DAMAGED"; }

std::string IncompleteEntryText(const HogEntry& entry, int64_t copied) {
  return "The entry " + MessageName(entry) + " is cut short in the Hog file: it holds " +
         FormatHogSize(copied) + " of its " + FormatHogSize(entry.Size) + " bytes" +
         "\rOnly what is there was written";
}

bool SaveHog(AppState& state, Ui& ui, bool overDamage, std::vector<std::string>* problems) {
  if (state.HogPath == UntitledName) return SaveHogAs(state, ui);
  // Also when the name is a link to one: a save writes the file behind the link.
  if (IsMainHog(state.HogPath) || IsMainHog(FileBehind(state.HogPath))) {
    ui.MsgBox("This file is one of the main Descent Hog files\rYou cannot save this file, sorry",
              mb::IconInformation, "Notice");
    return false;
  }
  const std::string path = state.HogPath;
  if (state.HogDamagedAfter >= 0 && !overDamage) {
    ShowNotOverDamage(ui, path, state.HogDamagedAfter,
                      "Use Save Hog As to save the entries under another name");
    return false;
  }
  const std::string real = FileBehind(path);
  // A damaged archive saved anyway is kept whole under a name of its own, which no later
  // save replaces (a ".BAK" would be replaced by the next one), and the older backup stays.
  const bool keepDamaged = state.HogDamagedAfter >= 0;
  const std::string backup = keepDamaged ? DamagedKeepPath(real) : BackupPath(real);
  if (keepDamaged && NameTaken(backup)) {
    ui.MsgBox("The damaged Hog file " + path + " would be kept as " + backup +
                  ", but that name is taken\rMove it away first; nothing was saved",
              mb::IconExclamation, "Error");
    return false;
  }

  // On a case-blind file system x.bak and x.BAK are one file, so compare without case.
  if (EqualsIgnoreCase(backup, real)) {
    ui.MsgBox("The Hog file " + path + " is itself a .BAK backup" +
                  "\rSaving would make it its own backup; use Save Hog As with another name",
              mb::IconExclamation, "Error");
    return false;
  }
  // The archive itself under the backup name (the hard link a save killed between its
  // backup and its rename leaves, or a link) is no obstacle: its entries are copied before
  // any name changes, and the backup then holds it anyway.
  if (OutsideEntryReads(state, backup)) {
    ShowInUse(ui, backup);
    return false;
  }
  if (OutsideEntryReads(state, path)) {
    ShowInUse(ui, path);
    return false;
  }
  if (RefuseReadOnly(ui, real, path)) return false;

  // From the check of the file to its replacement, no other writer gets between.
  std::shared_ptr<ArchiveLock> lock;
  if (NameTaken(real)) {
    lock = LockForWriting(state, ui, real);
    if (!lock) return false;
  }
  switch (CheckHogFile(state)) {
    case HogFileState::Missing:
      ui.MsgBox("The Hog file " + path + " is no longer on disk, so it cannot be saved" +
                    "\rSave Hog As can still write the entries that come from other files",
                mb::IconExclamation, "Error");
      return false;
    case HogFileState::Changed:
      ui.MsgBox(HogChangedText(path), mb::IconExclamation, "Error");
      return false;
    case HogFileState::NotRead:
    case HogFileState::Unchanged:
      break;
  }

  BusyPointer busy(ui);
  struct stat old {};
  const mode_t mode = ::stat(real.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0;
  std::vector<LeftOutEntry> leftOut;
  FileStamp written;
  if (!WriteNewArchive(state, ui, real, true, backup, &real, mode, leftOut, written)) {
    // The old file was never touched; the table keeps the changes so that the user can
    // try again or save elsewhere.
    state.HogChanged = true;
    ui.TableChanged();
    return false;
  }
  lock.reset();
  TellLeftOut(leftOut, problems);

  // The mission file beside the archive is rewritten once the archive is complete; a
  // failure there is reported and leaves the saved archive as it is.
  if (MissionToWrite(state.Mission) && !WriteMissionFile(state, ui, path) && problems)
    problems->push_back("the mission file beside " + path + " was not rewritten");

  Reload(state, ui, leftOut, written);
  return true;
}

bool SaveHogAs(AppState& state, Ui& ui) {
  try {
    CommonDialogRequest request;
    request.Save = true;
    request.Title = "Output file";
    request.Filter = "Hog Files (*.hog)|*.HOG|All Files (*.*)|*.*";
    request.InitialName = FileNameOnly(state.HogPath);
    // "File already exists / Overwrite?" below is the one question before a file is replaced.
    request.ConfirmOverwrite = false;
    request.InitialDir = DialogStartFolder(state.HogPath, state.SavePath);
    const std::optional<std::string> chosen = ui.CommonDialog(request);
    if (!chosen || chosen->empty()) return false;
    const std::string target = std::filesystem::absolute(*chosen).string();
    // The folder the dialog ended in becomes the current one, as after Open, so the
    // program's own file window next starts there.
    if (::chdir(FolderOnly(target).c_str()) != 0) errno = 0;
    return SaveHogTo(state, ui, target, true);
  } catch (const std::system_error& ex) {
    ShowErrorTrap(ui, ex.code());
  } catch (const std::bad_alloc&) {
    ShowErrorTrap(ui, std::make_error_code(std::errc::not_enough_memory));
  }
  return false;
}

bool SaveHogTo(AppState& state, Ui& ui, const std::string& chosen, bool confirmReplace,
               std::vector<std::string>* problems) {
  try {
    const std::string target = std::filesystem::absolute(chosen).string();

    if (IsMainHog(target) || IsMainHog(FileBehind(target))) {
      ui.MsgBox("This file name is the same as one of the main Descent\r"
                "Hog files. You cannot save under this name, sorry",
                mb::IconInformation, "Notice");
      return false;
    }
    std::error_code error;
    const bool replacing = std::filesystem::exists(target, error);
    // Only a file is ever replaced: a folder under the chosen name would otherwise be
    // moved to the backup name and the archive put in its place.
    if (replacing && !RegularFileExists(target)) {
      ui.MsgBox(target + " is not a file\rChoose another name; nothing was written",
                mb::IconExclamation, "Error");
      return false;
    }
    if (replacing && confirmReplace &&
        ui.MsgBox("File already exists\rOverwrite?", mb::YesNo | mb::IconQuestion,
                  "Save Hog") != mb::IdYes) {
      return false;
    }

    if (EqualsIgnoreCase(FileNameOnly(target), ScratchFileName)) {
      ui.MsgBox("A Hog file cannot be saved as " + target +
                    "\rThe program needs that name for its own files; choose another name",
                mb::IconExclamation, "Error");
      return false;
    }
    const HogFileState hogState = CheckHogFile(state);
    // Entries that come from other files can still be saved from an archive that changed.
    if (hogState == HogFileState::Changed && AnyEntryInside(state)) {
      ui.MsgBox(HogChangedText(state.HogPath), mb::IconExclamation, "Error");
      return false;
    }
    const std::string real = replacing ? FileBehind(target) : target;
    if (replacing && RefuseReadOnly(ui, real, target)) return false;
    const bool ontoItself = replacing && state.HogStamp.Valid && SameFile(real, state.HogPath);
    if (ontoItself && state.HogDamagedAfter >= 0) {
      ShowNotOverDamage(ui, target, state.HogDamagedAfter, "Choose another name");
      return false;
    }

    std::shared_ptr<ArchiveLock> lock;
    if (replacing) {
      lock = LockForWriting(state, ui, real);
      if (!lock) return false;
    }

    BusyPointer busy(ui);
    const std::string source = state.HogPath;
    const bool haveSource = hogState == HogFileState::Unchanged;
    const std::string backup = replacing ? BackupPath(real) : "";
    // A replaced file keeps its permissions, as Save keeps the archive's: a private one
    // does not become readable by everyone.
    struct stat old {};
    const mode_t mode = replacing && ::stat(real.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0;
    std::vector<LeftOutEntry> leftOut;
    FileStamp written;
    if (!WriteNewArchive(state, ui, real, replacing, backup, haveSource ? &source : nullptr, mode,
                         leftOut, written))
      return false;
    lock.reset();
    TellLeftOut(leftOut, problems);
    if (haveSource && state.HogDamagedAfter >= 0) {
      ui.MsgBox("The Hog file " + source + " is damaged after entry " +
                    std::to_string(state.HogDamagedAfter) + "\r" + target +
                    " holds the entries before the damage; what stood after it is not in it",
                mb::IconExclamation, "Warning");
    }
    state.HogPath = target;

    // The mission file beside the archive is rewritten once the archive is complete; a
    // failure there is reported and leaves the saved archive as it is.
    if (MissionToWrite(state.Mission) && !WriteMissionFile(state, ui, target) && problems)
      problems->push_back("the mission file beside " + target + " was not rewritten");

    Reload(state, ui, leftOut, written);
    state.SavePath = FolderOnly(target);
    return true;
  } catch (const std::system_error& ex) {
    ShowErrorTrap(ui, ex.code());
  } catch (const std::bad_alloc&) {
    ShowErrorTrap(ui, std::make_error_code(std::errc::not_enough_memory));
  }
  return false;
}

}  // namespace zaltro
