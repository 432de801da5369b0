#include "hog/hog_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "hog/hog.h"
#include "mission/mission_file.h"
#include "ui/paths.h"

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

std::string NoRoomText(const HogEntry& e) {
  return "Could not allocate memory to copy file " + MessageName(e) +
         "\rWill attempt to write .Hog without this file";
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

  // Appends entry e: its header, then Size bytes read from source at DataOffset. The block
  // already holds at least Size bytes. archive: source is the archive, open until the
  // writer is flushed for the last time.
  bool Append(const HogEntry& e, const FileHandle& source, CopyBuffer& block, bool archive) {
    char header[HogHeaderSize];
    MakeHeader(e, header);
    bool continues = false;
    if (archive && JoinsRun(e, source, block, header, continues)) {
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
    if (block.Size() < static_cast<std::size_t>(e.Size)) return ReadFailed(e.Source);
    const auto size = static_cast<std::size_t>(e.Size);
    if (GatherSize - used_ < size && !Flush()) return false;
    std::error_code error;
    if (size <= GatherSize - used_) {
      if (ReadAt(source, e.DataOffset, pending_ + used_, e.Size, error) != e.Size)
        return ReadFailed(e.Source);
      used_ += size;
      return true;
    }
    // Larger than the gather buffer: through the block, written where it goes.
    if (ReadAt(source, e.DataOffset, block.Data(), e.Size, error) != e.Size)
      return ReadFailed(e.Source);
    if (!WriteAt(output_, start_, block.Data(), e.Size, error)) {
      ShowWriteError(ui_);
      return false;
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
  bool JoinsRun(const HogEntry& e, const FileHandle& source, const CopyBuffer& block,
                const char (&header)[HogHeaderSize], bool& continues) const {
    if (!kernelCopy_ || e.Size < KernelCopyMinimum || block.Size() < static_cast<std::size_t>(e.Size))
      return false;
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
      if (ReadAt(*runSource_, e->DataOffset, block_->Data(), e->Size, error) != e->Size) {
        ShowReadError(ui_, e->Source);
        return false;
      }
      if (!WriteAt(output_, at + HogHeaderSize, block_->Data(), e->Size, error)) {
        ShowWriteError(ui_);
        return false;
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
};

void ShowInUse(Ui& ui, const std::string& path) {
  ui.MsgBox(
      TableDataText(path, "It would be replaced before they are copied, so nothing was written"),
      mb::IconExclamation, "Error");
}

// True when an entry takes its data from the file at path as an outside file. Save writes
// the new archive under the archive's own name, so such an entry would be read from the
// half-written new file instead of the old one.
bool OutsideEntryReads(const AppState& state, const std::string& path) {
  for (const HogEntry& e : state.Entries) {
    if (e.Source != InsideHogMarker && SameFile(e.Source, path)) return true;
  }
  return false;
}

// After a successful write: the table becomes a fresh reading of the written file.
void Reload(AppState& state, Ui& ui) {
  FileHandle file = OpenHog(ui, state.HogPath);
  if (file.IsOpen()) {
    ReadEntries(state, ui, file, state.HogPath);
    state.HogChanged = false;
  }
  // The list is filled anew from the written file: no row stays selected.
  ui.SelectIndex(-1);
  ui.TableChanged();
}

// Writes the table to a new file at outputPath from sourcePath (or no source). Nothing of
// the output remains when it fails.
bool WriteNewArchive(AppState& state, Ui& ui, const std::string& outputPath,
                     const std::string* sourcePath, mode_t mode) {
  std::error_code error;
  FileHandle source;
  if (sourcePath) {
    source = OpenHog(ui, *sourcePath);
    if (!source.IsOpen()) return false;
  }
  FileHandle output = CreateNewFile(outputPath, error);
  if (!output.IsOpen()) {
    ui.MsgBox("Could not create " + outputPath + "\r" + error.message(), mb::IconStop,
              "Write Error");
    return false;
  }
  if (mode != 0 && ::fchmod(output.Fd(), mode) != 0) errno = 0;  // keep the old file's mode
  bool ok = WriteHog(state, ui, output, sourcePath ? &source : nullptr);
  if (ok && output.Close()) {
    // Data that the system accepted may still be lost when close fails.
    ShowWriteError(ui);
    ok = false;
  }
  if (!ok) {
    output.Close();
    ::unlink(outputPath.c_str());
  }
  return ok;
}

}  // namespace

bool CopyBuffer::Allocate() {
  if (block_.size() >= InitialCopyBlockSize) return true;
  try {
    block_.assign(InitialCopyBlockSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CopyBuffer::MakeRoom(std::size_t size) {
  if (size <= block_.size()) return true;
  if (GrowLimit != 0 && size > GrowLimit) return false;
  try {
    std::vector<char> bigger(size);
    block_.swap(bigger);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++Growths;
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
              CopyBuffer* block) {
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
  for (const HogEntry& e : state.Entries) {
    FileHandle outside;
    const FileHandle* from = source;
    if (e.Source == InsideHogMarker) {
      if (!source) {
        if (!writer.Show("File " + MessageName(e) +
                             " is listed as being\rin a Hog file that doesn't exist.\rSkipping file",
                         mb::IconExclamation, "Error"))
          return false;
        continue;
      }
      if (!sourceAsked) {
        sourceLength = FileLength(*source, error);
        sourceAsked = true;
      }
      if (!LiesWithin(e, sourceLength)) return writer.ReadFailed(e.Source);
    } else {
      if (!RegularFileExists(e.Source)) {
        if (!writer.Show("Couldn't find file " + e.Source + "\rSaving Hog file without this file",
                         mb::IconExclamation, "File Not Found Error"))
          return false;
        continue;
      }
      outside = OpenForReading(e.Source, error);
      if (!outside.IsOpen() || !LiesWithin(e, FileLength(outside, error)))
        return writer.ReadFailed(e.Source);
      from = &outside;
    }
    // The "make room" step: an entry the block cannot grow for is left out, with a warning.
    if (!buffer.MakeRoom(static_cast<std::size_t>(e.Size))) {
      if (!writer.Show(NoRoomText(e), mb::IconExclamation, "Warning!")) return false;
      continue;
    }
    if (!writer.Append(e, *from, buffer, from == source)) return false;
  }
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

bool CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
               int64_t offset) {
  if (count <= 0) return count == 0;
  // Moved in pieces of the writer's block size: the result is the same as one block of
  // count bytes, without holding a whole (possibly bogus, up to 2 GiB) entry in memory.
  std::vector<char> block;
  try {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(count, InitialCopyBlockSize)));
  } catch (const std::bad_alloc&) {
    ui.MsgBox("Unable to allocate memory", mb::IconExclamation, "Error");
    return false;
  }
  std::error_code error;
  bool atEnd = false;
  for (int64_t done = 0; done < count;) {
    const int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(block.size()));
    int64_t got = 0;
    if (!atEnd) {
      got = ReadAt(source, offset + done, block.data(), piece, error);
      if (got < 0) {
        ui.MsgBox("Error reading file", mb::IconExclamation, "Error");
        return false;
      }
      atEnd = got < piece;
    }
    // Past the end of the source the missing part is zeros.
    std::fill(block.begin() + got, block.begin() + piece, '\0');
    if (!WriteAt(destination, done, block.data(), piece, error)) {
      ui.MsgBox("Error writing file", mb::IconExclamation, "Error");
      return false;
    }
    done += piece;
  }
  return true;
}

bool SaveHog(AppState& state, Ui& ui) {
  if (state.HogPath == UntitledName) return SaveHogAs(state, ui);
  if (IsMainHog(state.HogPath)) {
    ui.MsgBox("This file is one of the main Descent Hog files\rYou cannot save this file, sorry",
              mb::IconInformation, "Notice");
    return false;
  }
  const std::string path = state.HogPath;
  const std::string backup = BackupPath(path);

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
  // On a case-blind file system x.bak and x.BAK are one file, so compare without case.
  if (EqualsIgnoreCase(backup, path)) {
    ui.MsgBox("The Hog file " + path + " is itself a .BAK backup" +
                  "\rSaving would make it its own backup; use Save Hog As with another name",
              mb::IconExclamation, "Error");
    return false;
  }
  if (HoldsTableData(state, backup)) {
    ShowInUse(ui, backup);
    return false;
  }
  if (OutsideEntryReads(state, path)) {
    ShowInUse(ui, path);
    return false;
  }

  BusyPointer busy(ui);
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0;
  try {
    MakeBackup(path);
  } catch (const std::system_error& ex) {
    ui.MsgBox("The Hog file " + path + " could not be moved to its backup " + backup + "\r" +
                  ex.code().message() + "\rNothing was saved",
              mb::IconExclamation, "Error");
    return false;
  }

  if (!WriteNewArchive(state, ui, path, &backup, mode)) {
    // The old file takes its name back, untouched; the table keeps the changes so that
    // the user can try again or save elsewhere.
    if (::rename(backup.c_str(), path.c_str()) != 0) {
      ui.MsgBox("The old Hog file could not be given its name back\rIt is kept as " + backup,
                mb::IconStop, "Error");
    }
    state.HogChanged = true;
    ui.TableChanged();
    return false;
  }

  // The mission file beside the archive is rewritten once the archive is complete; a
  // failure there is reported and leaves the saved archive as it is.
  if (MissionToWrite(state)) WriteMissionFile(state, ui, path);

  Reload(state, ui);
  return true;
}

bool SaveHogAs(AppState& state, Ui& ui) {
  try {
    CommonDialogRequest request;
    request.Save = true;
    request.Title = "Output file";
    request.Filter = "Hog Files (*.hog)|*.HOG|All Files (*.*)|*.*";
    request.InitialName = FileNameOnly(state.HogPath);
    request.ConfirmOverwrite = true;
    {
      std::error_code error;
      if (!state.SavePath.empty()) {
        for (const auto& item : std::filesystem::directory_iterator(state.SavePath, error)) {
          if (item.is_regular_file(error)) {
            request.InitialDir = state.SavePath;
            break;
          }
        }
      }
    }
    const std::optional<std::string> chosen = ui.CommonDialog(request);
    if (!chosen || chosen->empty()) return false;
    const std::string target = std::filesystem::absolute(*chosen).string();

    if (IsMainHog(target)) {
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
    if (replacing && ui.MsgBox("File already exists\rOverwrite?", mb::YesNo | mb::IconQuestion,
                               "Save Hog") != mb::IdYes) {
      return false;
    }

    const std::string scratch = PathOnly(target) + ScratchFileName;
    if (EqualsIgnoreCase(FileNameOnly(target), ScratchFileName)) {
      ui.MsgBox("A Hog file cannot be saved as " + target +
                    "\rThe program needs that name for its own files; choose another name",
                mb::IconExclamation, "Error");
      return false;
    }
    const HogFileState hogState = CheckHogFile(state);
    if (hogState == HogFileState::Changed) {
      ui.MsgBox(HogChangedText(state.HogPath), mb::IconExclamation, "Error");
      return false;
    }
    if (HoldsTableData(state, scratch)) {
      ShowInUse(ui, scratch);
      return false;
    }

    BusyPointer busy(ui);
    const std::string source = state.HogPath;
    const bool haveSource = hogState == HogFileState::Unchanged;
    if (!WriteNewArchive(state, ui, scratch, haveSource ? &source : nullptr, 0)) return false;

    std::string backup;
    if (replacing) {
      try {
        backup = MakeBackup(target);
      } catch (...) {
        ::unlink(scratch.c_str());
        throw;
      }
    }
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
      const std::error_code renameError = LastError();
      if (!backup.empty()) ::rename(backup.c_str(), target.c_str());
      ::unlink(scratch.c_str());
      ShowErrorTrap(ui, renameError);
      return false;
    }
    state.HogPath = target;

    // The mission file beside the archive is rewritten once the archive is complete; a
    // failure there is reported and leaves the saved archive as it is.
    if (MissionToWrite(state)) WriteMissionFile(state, ui, target);

    Reload(state, ui);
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
