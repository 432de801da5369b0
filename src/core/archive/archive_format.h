// The archive formats the program reads and writes, one row each.
//
// A format is one file (hog.cpp, mvl.cpp) that fills an ArchiveFormat row; the table
// (archive_format.cpp) lists the rows. Everything else asks the row of an archive's table,
// never "is this a HOG?". Both formats store an entry as a 17-byte record (13 name bytes,
// NUL-padded, and a 32-bit little-endian size) and its data; they differ in where the
// records stand: a HOG puts each right before its data, a movie library puts all of them
// in one table after its count, before the first entry's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_table.h"
#include "platform/file_io.h"

namespace zaltro {

// What the table of an open archive (signature already checked) says, read without a
// message: the entries (when asked for), a digest of every record, and where the file is
// damaged. No data is read.
struct HeaderScan {
  std::vector<HogEntry> Entries;
  uint64_t Digest = 0;
  int DamagedAfter = -1;  // the number of entries read whole before the damage; -1: none
  std::string Damage;     // what is wrong there
  std::error_code Error;  // the file could not be read
};

struct ArchiveFormat {
  std::string_view Key;          // what --format takes: "hog", "mvl"
  std::string_view Noun;         // how messages name such a file: "Hog file", "movie library"
  std::string_view Short;        // and once named: "this Hog", "this movie library"
  std::string_view Kind;         // "Descent HOG file": what "Not a valid ..." names
  std::string_view Extension;    // ".hog": a name ending so (any case) is of this format
  std::string_view Filter;       // its line of a file dialog's filter: "Hog Files (*.hog)|*.HOG"
  std::string_view Signature;    // the first bytes of every file of the format
  bool MissionBeside = false;    // a mission file (.msn/.mn2) of the same stem goes with it
  bool RecordBeforeData = true;  // each record right before its data (else one table first)
  int RecordSize = HogHeaderSize;
  // What the game's reader makes of bytes after the last entry: PhysicsFS's HOG reader
  // fails the whole archive on 1 to 16 of them; its movie library reader never looks.
  bool StrayBytesUnreadable = false;
  // What every entry must start with for the game to take it ("" : anything).
  std::string_view EntrySignature;
  // What such an entry is, for check's message: "an MVE movie".
  std::string_view EntryKind;
  // The game's own files of the format (exact names, space between): never saved over,
  // nor saved as; and the two refusals that say so.
  std::string_view GameOwnNames;
  std::string_view SaveRefusedText;
  std::string_view SaveAsRefusedText;
  // The bytes before the first record: the signature, and for a table first, what it
  // says of the count entries after it.
  std::string (*Prologue)(std::size_t count) = nullptr;
  // The record of e as the writer writes it.
  void (*EncodeRecord)(const HogEntry& e, char* record) = nullptr;
  // Reads the table of an open file of the format.
  HeaderScan (*Scan)(const FileHandle& file, bool keepEntries) = nullptr;
};

// The 32-bit little-endian number at bytes, as the formats store sizes and counts.
inline int32_t LittleEndian32(const char* bytes) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<int32_t>(v);
}

// Every format, the one a new archive gets first.
const std::vector<const ArchiveFormat*>& ArchiveFormats();

// The format of the open file, by its first bytes; nullptr for none.
const ArchiveFormat* FormatOfFile(const FileHandle& file);
// The format a file name says by its extension (any case); nullptr for none.
const ArchiveFormat* FormatOfName(const std::string& path);
// The format --format names (any case); nullptr for none.
const ArchiveFormat* FormatOfKey(std::string_view key);
// "hog, mvl": the words --format takes.
std::string FormatKeys();

// True when a mission file goes beside an archive of format f saved at path: the format
// has one, and the name says no format that has none (x.msn beside x.mvl belongs to x.hog,
// whatever x.mvl holds). The one rule of the lookup, the mission editor and every save.
bool MissionGoesWith(const ArchiveFormat& f, const std::string& path);

// The format whose game-own files include path's file name (letter case as given), or nullptr.
const ArchiveFormat* GameOwnArchive(const std::string& path);

// True when path names an archive by its extension (a drop of it opens it).
bool IsArchiveName(const std::string& path);

// The file dialogs' filters, "Name (*.x)|*.X|..." as the common dialog takes them: the
// open dialog's lists every archive and each format; the save dialog's puts first the
// format the archive is in.
std::string OpenArchiveFilter();
std::string SaveArchiveFilter(const ArchiveFormat& current);
// The format of line index of SaveArchiveFilter(current): nullptr for "All Files".
const ArchiveFormat* SaveFilterFormat(const ArchiveFormat& current, int index);

// The length of the bytes before the first entry's data (or its record, for records
// before each entry) of an archive of count entries in format f.
int64_t PrologueSize(const ArchiveFormat& f, std::size_t count);

// The length of the file the writer makes from the table.
int64_t ArchiveSize(const ArchiveTable& table);

}  // namespace zaltro
