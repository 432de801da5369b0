// Writing the archive held in memory: the whole-file writer, the one-entry copy, the
// single-block copy that extract and export use, and the Save / Save As commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "archive/hog.h"
#include "app/app_state.h"
#include "app/ui.h"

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
void NulPadEntryNames(AppState& state);

// Writes "DHF" and every entry (header, then data) to the empty output, from the open
// source archive (nullptr: no archive on disk) or from the entries' outside files.
// Outside files that are gone are skipped with a warning, and so is the entry a damaged
// archive cuts short; an outside file changed since it was added, or a read or write
// failure, makes the whole write fail (messages shown). A caller may pass its own block;
// leftOut, when given, receives each entry left out, in table order.
bool WriteHog(AppState& state, Ui& ui, const FileHandle& output, const FileHandle* source,
              CopyBuffer* block = nullptr, std::vector<LeftOutEntry>* leftOut = nullptr);

// Appends entry index (its header at outputOffset, then Size bytes read from source at
// DataOffset) through the block. On success outputOffset moves past the entry.
bool CopyEntryData(AppState& state, Ui& ui, const FileHandle& output, int64_t& outputOffset,
                   const FileHandle& source, int index, CopyBuffer& block);

// Copies count bytes from source at offset to the start of the new, empty destination,
// or as many as the source holds. "Error reading file" / "Error writing file" / "Unable to
// allocate memory" (title "Error", exclamation) and -1 on failure; otherwise the number of
// bytes copied, less than count when the source ends early.
// cache (for one source): small pieces are read through it.
int64_t CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache = nullptr);
// What an extract or export says of an entry the archive holds only copied bytes of.
std::string IncompleteEntryText(const HogEntry& entry, int64_t copied);

// Where a damaged archive saved anyway is kept: its name with ".DAMAGED" for its extension.
std::string DamagedKeepPath(const std::string& path);

// The Save command (Btn_Save_Click). Untitled: runs Save As. Refuses the game's own
// archives, an archive that vanished, changed on disk, is read-only, or that the reader
// found damaged (unless overDamage: then the damaged file is kept whole under
// DamagedKeepPath, the ".BAK" left as it was, and the new one holds what could be read). The new archive is written beside the old one and takes
// its name in one step, the old one kept as its ".BAK"; another program's save of the same
// file is waited for, then refused. A failed write leaves the old file untouched and keeps
// the table, with HogChanged still true. True when the archive was written. problems,
// when given, receives what a save that went through left undone (an entry skipped, the
// mission file not rewritten).
bool SaveHog(AppState& state, Ui& ui, bool overDamage = false,
             std::vector<std::string>* problems = nullptr);

// The Save As command (Btn_SaveAs_Click): asks for the target through the common dialog,
// writes a new file beside it that takes the target's name in one step, an existing
// target kept as its backup. True when the archive was written.
bool SaveHogAs(AppState& state, Ui& ui);

// Save As without the dialog: writes the table to target. An existing target is replaced
// after the "Overwrite?" question when confirmReplace, without it otherwise. problems as
// for SaveHog.
bool SaveHogTo(AppState& state, Ui& ui, const std::string& target, bool confirmReplace,
               std::vector<std::string>* problems = nullptr);

}  // namespace zaltro
