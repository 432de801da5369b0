// Writing the archive held in memory: the whole-file writer, the one-entry copy, the
// single-block copy that extract and export use, and the Save / Save As commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hog/file_io.h"
#include "shell/app_state.h"
#include "shell/ui.h"

namespace zaltro {

inline constexpr std::size_t InitialCopyBlockSize = 200000;

// The one copy block of a write: 200,000 bytes at first, grown to exactly the largest
// entry met, never shrunk. Entries larger than the writer's 1 MiB gather buffer are moved
// through it; smaller ones are gathered with their headers, and runs that stand in the old
// archive as they go into the new one are copied by the kernel file to file. Growths counts the reallocations;
// GrowLimit (0 = none) lets a test make a growth fail as an allocation failure would.
class CopyBuffer {
 public:
  // Allocates the first block. False when even that cannot be had.
  bool Allocate();
  // Makes the block at least size bytes. False when it cannot grow (the block keeps its
  // old size and contents).
  bool MakeRoom(std::size_t size);
  char* Data() { return block_.data(); }
  std::size_t Size() const { return block_.size(); }

  int Growths = 0;
  std::size_t GrowLimit = 0;

 private:
  std::vector<char> block_;
};

// Every space byte of each name the program set becomes a NUL, in the table itself; a name
// read from an archive (its list text is its bytes up to the first NUL) keeps its bytes.
void NulPadEntryNames(AppState& state);

// Writes "DHF" and every entry (header, then data) to the empty output, from the open
// source archive (nullptr: no archive on disk) or from the entries' outside files.
// Entries that cannot be had are skipped with a warning; a read or write failure makes the
// whole write fail (messages shown). A caller may pass its own block to observe it.
bool WriteHog(AppState& state, Ui& ui, const FileHandle& output, const FileHandle* source,
              CopyBuffer* block = nullptr);

// Appends entry index (its header at outputOffset, then Size bytes read from source at
// DataOffset) through the block, which already holds at least Size bytes. On success
// outputOffset moves past the entry.
bool CopyEntryData(AppState& state, Ui& ui, const FileHandle& output, int64_t& outputOffset,
                   const FileHandle& source, int index, CopyBuffer& block);

// Copies count bytes from source at offset to the start of the new, empty destination.
// A read that ends early is not an error: the missing part is written as zero bytes.
// "Error reading file" / "Error writing file" / "Unable to allocate memory" (title "Error",
// exclamation) on failure. True when all count bytes were written.
bool CopyBlock(Ui& ui, const FileHandle& source, const FileHandle& destination, int64_t count,
               int64_t offset);

// The Save command (Btn_Save_Click). Untitled: runs Save As. Refuses the game's own
// archives, an archive that vanished, changed on disk or cannot be moved to its ".BAK"
// backup. A failed write puts the old file back byte-identical and keeps the table, with
// HogChanged still true. True when the archive was written.
bool SaveHog(AppState& state, Ui& ui);

// The Save As command (Btn_SaveAs_Click): asks for the target through the common dialog,
// writes to "ZALTRO.TMP" beside it, then moves an existing target to its backup and the
// scratch file to the target. True when the archive was written.
bool SaveHogAs(AppState& state, Ui& ui);

}  // namespace zaltro
