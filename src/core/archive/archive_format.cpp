/*
 * Keeps the list of archive formats and answers questions from it: which format a file's first
 * bytes, its name or a typed key point to, what the file dialogs offer, and how long a written
 * archive will be. Nearly every function walks the list from ArchiveFormats() in order and returns
 * the first row that fits, or nullptr. Callers get pointers to the shared rows, so a format can be
 * compared by address.
 */
#include "archive/archive_format.h"

#include <algorithm>
#include <cstring>

#include "archive/hog.h"
#include "archive/mvl.h"
#include "platform/paths.h"

namespace zaltro {

const std::vector<const ArchiveFormat*>& ArchiveFormats() {
  // One row a format; a new format is its file and a line here.
  static const std::vector<const ArchiveFormat*> formats = {&HogArchiveFormat, &MvlArchiveFormat};
  return formats;
}

const ArchiveFormat* FormatOfFile(const FileHandle& file) {
  char first[16];
  std::error_code error;
  // An empty or unreadable file gives no format. Since at most 16 bytes are read, a signature
  // longer than that could never match.
  const int64_t got = ReadAt(file, 0, first, sizeof first, error);
  if (got <= 0) return nullptr;
  for (const ArchiveFormat* f : ArchiveFormats()) {
    const auto n = static_cast<int64_t>(f->Signature.size());
    if (got >= n && std::memcmp(first, f->Signature.data(), f->Signature.size()) == 0) return f;
  }
  return nullptr;
}

const ArchiveFormat* FormatOfName(const std::string& path) {
  const std::string name = FileNameOnly(path);
  for (const ArchiveFormat* f : ArchiveFormats()) {
    const std::size_t n = f->Extension.size();
    // The name must be longer than the extension, so a file called just ".hog" has no format; the
    // test also keeps the subtraction from wrapping.
    if (name.size() > n && EqualsIgnoreCase(std::string_view(name).substr(name.size() - n), f->Extension))
      return f;
  }
  return nullptr;
}

const ArchiveFormat* FormatOfKey(std::string_view key) {
  for (const ArchiveFormat* f : ArchiveFormats())
    if (EqualsIgnoreCase(key, f->Key)) return f;
  return nullptr;
}

std::string FormatKeys() {
  std::string out;
  for (const ArchiveFormat* f : ArchiveFormats()) {
    if (!out.empty()) out += ", ";
    out += f->Key;
  }
  return out;
}

bool IsArchiveName(const std::string& path) { return FormatOfName(path) != nullptr; }

const ArchiveFormat* GameOwnArchive(const std::string& path) {
  const std::string name = FileNameOnly(path);
  for (const ArchiveFormat* f : ArchiveFormats()) {
    std::string_view names = f->GameOwnNames;
    while (!names.empty()) {
      // Without a further space, find gives npos, which min cuts to the length, so the last name
      // is compared too. The same cut below keeps remove_prefix within the text and ends the loop.
      const std::size_t end = std::min(names.find(' '), names.size());
      if (names.substr(0, end) == name) return f;
      names.remove_prefix(std::min(end + 1, names.size()));
    }
  }
  return nullptr;
}

bool MissionGoesWith(const ArchiveFormat& f, const std::string& path) {
  const ArchiveFormat* named = FormatOfName(path);
  return f.MissionBeside && (!named || named->MissionBeside);
}

namespace {

constexpr std::string_view AllFilesFilter = "All Files (*.*)|*.*";

}  // namespace

std::string OpenArchiveFilter() {
  // The first line shows every archive at once; a format's own line shows only its files.
  std::string names, patterns, each;
  for (const ArchiveFormat* f : ArchiveFormats()) {
    std::string star = "*";
    star += f->Extension;
    if (!names.empty()) names += ' ';
    names += star;
    if (!patterns.empty()) patterns += ';';
    // Only a to z are raised, whatever the locale: "*.hog" becomes "*.HOG".
    for (const char c : star) patterns += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    each += f->Filter;
    each += '|';
  }
  std::string out = "Descent Archives (";
  out += names;
  out += ")|";
  out += patterns;
  out += '|';
  out += each;
  out += AllFilesFilter;
  return out;
}

std::string SaveArchiveFilter(const ArchiveFormat& current) {
  std::string out(current.Filter);
  out += '|';
  for (const ArchiveFormat* f : ArchiveFormats()) {
    if (f == &current) continue;
    out += f->Filter;
    out += '|';
  }
  out += AllFilesFilter;
  return out;
}

// Must skip and count as SaveArchiveFilter does, or a save gets the wrong format. With the movie
// library current, 0 is that, 1 is the HOG and 2, "All Files", is nullptr.
const ArchiveFormat* SaveFilterFormat(const ArchiveFormat& current, int index) {
  if (index == 0) return &current;
  int line = 1;
  for (const ArchiveFormat* f : ArchiveFormats()) {
    if (f == &current) continue;
    if (line++ == index) return f;
  }
  return nullptr;
}

int64_t PrologueSize(const ArchiveFormat& f, std::size_t count) {
  return static_cast<int64_t>(f.Prologue(count).size()) +
         (f.RecordBeforeData ? 0 : static_cast<int64_t>(count) * f.RecordSize);
}

int64_t ArchiveSize(const ArchiveTable& table) {
  const ArchiveFormat& f = *table.Format;
  int64_t total = PrologueSize(f, table.Entries.size());
  // Records are counted once: here, or already in PrologueSize. Two entries of 10 and 20 bytes
  // with 17-byte records add 64 bytes to the prologue either way.
  const int64_t each = f.RecordBeforeData ? f.RecordSize : 0;
  for (const HogEntry& e : table.Entries) total += each + static_cast<int64_t>(e.Size);
  return total;
}

}  // namespace zaltro
