// The archive table and its reader.
//
// A HOG file is "DHF" followed by entries back to back, each a 17-byte header (13 name
// bytes, NUL-padded; a 32-bit little-endian signed size) and then its data. Only the
// headers are read into AppState::Entries; an entry's data stays in its source (the
// archive file, or an outside file) until it is written or extracted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

using EntryName = std::array<char, HogNameSize>;

// True when the first three bytes of the open file are exactly "DHF".
bool IsHogFile(const FileHandle& file);

// True when the file-name part of path is exactly (with case) one of the game's own
// archives: "descent.hog", "descent2.hog", "d2x.hog".
bool IsMainHog(const std::string& path);

// Opens path read-only (never creates it). On failure shows
// "<description>, <errno> In OpenHog sub" (title "Problem", OK) and returns a handle that
// is not open; the caller abandons its command.
FileHandle OpenHog(Ui& ui, const std::string& path);

// What the headers of an open archive (signature already checked) say, read without a
// message: the entries (when asked for), a digest of every header, and where the file is
// damaged. One positioned 17-byte read per header, no data read.
struct HeaderScan {
  std::vector<HogEntry> Entries;
  uint64_t Digest = 0;
  int DamagedAfter = -1;  // the number of entries read whole before the damage; -1: none
  std::string Damage;     // what is wrong there
  std::error_code Error;  // the file could not be read
};
HeaderScan ScanHeaders(const FileHandle& file, bool keepEntries);

// FNV-1a over every header in file order: two files with one digest hold the same table
// (names, sizes, and so places).
inline constexpr uint64_t HeaderDigestStart = 1469598103934665603ull;
uint64_t AddToDigest(uint64_t digest, const char* bytes, std::size_t count);

// An entry a write left out, and why (one sentence).
struct LeftOutEntry {
  std::size_t Index = 0;
  std::string Why;
};

// After the writer wrote the table (its names NUL-padded) to the file of stamp written,
// leaving out the entries in leftOut (in table order): the table becomes what reading that
// file back gives (offsets, sources, listed names, stamp and digest), without reading it.
void AdoptWrittenTable(AppState& state, const std::vector<LeftOutEntry>& leftOut,
                       const FileStamp& written);

// Rebuilds Entries from the headers of the open archive file (signature already checked)
// and records its FileStamp in HogStamp, its digest and its damage. A damaged tail (a
// header cut short, a negative size) ends the table there with one message naming the
// last entry read whole; an entry whose data runs past the end is listed and reported. Does not touch
// HogPath or HogChanged and does not call TableChanged. Returns false when the file was
// damaged (the entries before the damage are kept).
bool ReadEntries(AppState& state, Ui& ui, const FileHandle& file, const std::string& path);

// Open sequence: path made absolute, its folder made current, file opened, signature
// checked ("Not a valid Descent HOG file", title "Error", table untouched on failure),
// table read, HogPath set, HogChanged false, TableChanged. True when the archive loaded.
bool LoadHog(AppState& state, Ui& ui, const std::string& path);

// An empty, untitled archive (what New leaves): no entries, HogPath "Untitled.Hog", no
// stamp, HogChanged false. Mission state is not touched.
void ClearHog(AppState& state);

// Index of the first entry whose listed name equals name with ASCII case ignored (the
// whole name), or -1.
int FindListedName(const AppState& state, const std::string& name);

// The 13 name bytes for a name the program sets: text cut to 13 bytes, padded with spaces.
EntryName NameFromText(const std::string& text);

// What the list shows for a name read from a file: the bytes up to the first NUL (all 13
// when there is none).
std::string DisplayName(const EntryName& name);

// The entry's name for messages: its 13 bytes up to the first NUL.
std::string MessageName(const HogEntry& entry);

// The name a list or a proposed file name starts from: the 13 name bytes up to the first
// NUL, without the space padding of a name the program set.
std::string EntryListName(const HogEntry& entry);

// Adds the outside file at path as an entry named name, or, when an entry of that listed
// name exists (case ignored), lets the file supply that entry's data (name and place
// stay). Size is the file's current length. Sets HogChanged and calls TableChanged.
// Returns the entry's index, or -1 after a message when the file cannot be used (it
// cannot be read, or it is larger than an entry can be).
int AddOrReplaceEntry(AppState& state, Ui& ui, const std::string& name, const std::string& path);

// AddOrReplaceEntry for each (name, path) in turn, the names found through an index of
// the table's letter-case-folded names, so that adding N files costs N lookups instead of
// N times the table. Returns each file's entry index, -1 where it could not be used.
// looked, when given, holds what the caller found each file to be just before (StampOf
// its stat; not Valid where it did not look): those files are not asked again.
std::vector<int> AddOrReplaceEntries(AppState& state, Ui& ui,
                                     const std::vector<std::pair<std::string, std::string>>& files,
                                     const std::vector<FileStamp>* looked = nullptr);

// Removes entry index from the table, later entries move down one place. Only the table
// changes; the caller sets HogChanged and calls TableChanged.
void RemoveEntry(AppState& state, int index);

// 3 + the sum of (17 + Size): the length of the file the writer makes from the table.
int64_t HogSize(const AppState& state);

// Display formats of the main window's labels.
std::string FormatCount(int64_t value);     // plain decimal
std::string FormatHogSize(int64_t value);   // digits grouped in threes: "1,234,567"; 0 is "0"
std::string FormatFileSize(int64_t value);  // grouped like the above, but 0 is ""
std::string EntryCountText(const AppState& state);            // Lbl_NumFiles
std::string HogSizeText(const AppState& state);               // Lbl_HogSize
std::string FileSizeText(const AppState& state, int index);   // Lbl_FileSize; "" for no entry

// What the archive file is like now, taken from an open descriptor or a path
// (Valid false when the file cannot be examined).
FileStamp StampOf(const FileHandle& file);
FileStamp StampOf(const std::string& path);
FileStamp StampOf(const struct stat& st);

enum class HogFileState {
  NotRead,    // the table was never read from a file (new archive): nothing to check
  Unchanged,  // HogPath is still the file the table was read from
  Changed,    // HogPath has been replaced or rewritten since: its offsets no longer hold
  Missing,    // HogPath is gone
};
// A stamp that differs (a touch, a copy back) with the same headers at the same places
// still counts as Unchanged.
HogFileState CheckHogFile(const AppState& state);
// Size, times, inode and device all equal.
bool SameStamp(const FileStamp& a, const FileStamp& b);

// For every command that copies entry data out of the archive: when HogPath changed on
// disk since it was read, shows why nothing can be copied (title "Error", exclamation)
// and returns true; the caller then stops. Table and HogChanged are left as they are.
bool RefuseIfHogChanged(const AppState& state, Ui& ui);
// The text of that message.
std::string HogChangedText(const std::string& path);

// True when path is an existing file that still holds data of the table: the archive the
// table was read from, or an entry's outside source. Such a file must not be replaced
// while the table needs it.
bool HoldsTableData(const AppState& state, const std::string& path);
// The refusal for such a file: "The file <path> holds data of entries in this Hog", then
// the line consequence that says what was kept from happening.
std::string TableDataText(const std::string& path, const std::string& consequence);

}  // namespace zaltro
