// The archive's reader and the operations on its table that show nothing: the commands
// that show messages over them are in app/hog_commands.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "archive/archive_format.h"
#include "archive/archive_table.h"

namespace zaltro {

using EntryName = std::array<char, HogNameSize>;


// True when the file-name part of path is exactly (with case) one of the game's own
// archives: "descent.hog", "descent2.hog", "d2x.hog".
bool IsMainHog(const std::string& path);

// The HOG format's reader: the headers of an open HOG (signature already checked), read
// without a message. Where entries are large, one 17-byte read each, no data read.
HeaderScan ScanHeaders(const FileHandle& file, bool keepEntries);

// A hash in the manner of FNV-1a (eight bytes a step) over every header in file order: two
// files with one digest hold the same table (names, sizes, and so places).
inline constexpr uint64_t HeaderDigestStart = 1469598103934665603ull;
// Inline: a load, an add and a save each take it for every header, and for a header's 17
// bytes it becomes three steps with no loop.
inline uint64_t AddToDigest(uint64_t digest, const char* bytes, std::size_t count) {
  // Eight bytes a step (a header is three steps instead of seventeen): the digest is only
  // ever compared with another made here, so its exact values are the program's own.
  constexpr uint64_t kPrime = 1099511628211ull;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    digest = (digest ^ word) * kPrime;
    digest ^= digest >> 29;
  }
  for (; i < count; ++i) digest = (digest ^ static_cast<unsigned char>(bytes[i])) * kPrime;
  return digest;
}

// True when e is listed by its name bytes up to their first NUL, as every entry read from
// an archive is (and not by a text the user gave).
inline bool ListedByItsName(const HogEntry& e) {
  const std::size_t length = ::strnlen(e.Name.data(), HogNameSize);
  return e.Listed.size() == length && std::memcmp(e.Listed.data(), e.Name.data(), length) == 0;
}

// What a write that went through knows of the file it wrote, for AdoptWrittenTable.
struct WrittenSummary {
  // How many entries at the front were the archive as read, every byte of it, and went in
  // as they stood: nothing of them changes.
  std::size_t Standing = 0;
  // The digest of the records written, in file order (HeaderDigestStart onwards).
  uint64_t Digest = 0;
};

// An entry a write left out, and why (one sentence).
struct LeftOutEntry {
  std::size_t Index = 0;
  std::string Why;
};

// The 17 header bytes of e as the writer writes them: its 13 name bytes, then its size,
// 32-bit little-endian.
void EncodeHeader(const HogEntry& e, char (&header)[HogHeaderSize]);
// The same into a format row's record (HOG and movie libraries share the record).
void EncodeHeaderRecord(const HogEntry& e, char* record);
// A new entry at the end of entries from a record read (its 13 name bytes, then size), its
// data at dataOffset in the archive: made in its place, no name string made twice.
void AddReadEntry(std::vector<HogEntry>& entries, const char* record, int32_t size, int64_t dataOffset);

// After the writer wrote the table (its names NUL-padded) in the table's format to the
// file of stamp written, leaving out the entries in leftOut (in table order): the table
// becomes what reading that file back gives (offsets, sources, listed names, stamp and
// digest), without reading it: summary, the writer's, gives the digest and the entries
// at the front that stood as read.
void AdoptWrittenTable(ArchiveTable& table, const std::vector<LeftOutEntry>& leftOut,
                       const FileStamp& written, const WrittenSummary& summary);

// Index of the first entry whose listed name equals name with ASCII case ignored (the
// whole name), or -1.
int FindListedName(const ArchiveTable& table, const std::string& name);

// The 13 name bytes for a name the program sets: text cut to 13 bytes, padded with spaces.
EntryName NameFromText(const std::string& text);

// What the list shows for a name read from a file: the bytes up to the first NUL (all 13
// when there is none).
std::string NameText(const EntryName& name);

// The same for an entry: how messages name it.
std::string NameText(const HogEntry& entry);

// The name a list or a proposed file name starts from: the 13 name bytes up to the first
// NUL, without the space padding of a name the program set.
std::string UnpaddedName(const HogEntry& entry);

// Lets the outside file at path (whose stamp, StampOf its stat, is stamp) supply entry
// index, or a new entry named name at the end when index is -1, and records the stamp; the
// stamp's Size is the entry's size. Returns the index.
int PutOutsideFile(ArchiveTable& table, int index, const std::string& name, const std::string& path,
                   const FileStamp& stamp);

// Removes entry index from the table, later entries move down one place. Only the table
// changes; the caller sets HogChanged and calls TableChanged.
void RemoveEntry(ArchiveTable& table, int index);

// Removes the entries at these indexes (ascending; repeats and indexes out of range are
// passed over) in one pass over the table: the others keep their order. Removing a third
// of 300,000 entries one by one would move the rest of the table each time.
void RemoveEntriesAt(ArchiveTable& table, const std::vector<int>& ascending);

// Display formats of the main window's labels.
std::string FormatCount(int64_t value);     // plain decimal
std::string FormatHogSize(int64_t value);   // digits grouped in threes: "1,234,567"; 0 is "0"
std::string FormatFileSize(int64_t value);  // grouped like the above, but 0 is ""
std::string EntryCountText(const ArchiveTable& table);            // Lbl_NumFiles
std::string HogSizeText(const ArchiveTable& table);               // Lbl_HogSize: ArchiveSize
std::string FileSizeText(const ArchiveTable& table, int index);   // Lbl_FileSize; "" for no entry


enum class HogFileState {
  NotRead,    // the table was never read from a file (new archive): nothing to check
  Unchanged,  // HogPath is still the file the table was read from
  Changed,    // HogPath has been replaced or rewritten since: its offsets no longer hold
  Missing,    // HogPath is gone
};
// A stamp that differs (a touch, a copy back) with the same headers at the same places
// still counts as Unchanged.
HogFileState CheckHogFile(const ArchiveTable& table);

// The text of that message.
std::string HogChangedText(const std::string& path, const ArchiveFormat& format = HogArchiveFormat);

// True when path is an existing file that still holds data of the table: the archive the
// table was read from, or an entry's outside source. Such a file must not be replaced
// while the table needs it.
bool HoldsTableData(const ArchiveTable& table, const std::string& path);
// True when an entry takes its data from the file at path as an outside file.
bool OutsideEntryReads(const ArchiveTable& table, const std::string& path);
// The refusal for such a file: "The file <path> holds data of entries in this Hog", then
// the line consequence that says what was kept from happening.
std::string TableDataText(const std::string& path, const std::string& consequence,
                          const ArchiveFormat& format = HogArchiveFormat);

}  // namespace zaltro
