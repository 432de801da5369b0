// The entries and the table of an archive held in memory, whatever its format
// (archive_format.h).
//
// A HOG file is "DHF" followed by entries back to back, each a 17-byte header (13 name
// bytes, NUL-padded; a 32-bit little-endian signed size) and then its data; a movie
// library keeps the same records in one table before the data. Only the records are read
// into the table; an entry's data stays in its source (the archive file, or an outside
// file) until it is written or extracted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace zaltro {

struct ArchiveFormat;
// The format of the archives the program makes unless told otherwise (hog.cpp).
extern const ArchiveFormat HogArchiveFormat;

inline constexpr const char* HogSignature = "DHF";
inline constexpr int HogSignatureSize = 3;
inline constexpr int HogNameSize = 13;
inline constexpr int HogHeaderSize = 17;

// The Source of an entry whose data is in the archive file the table was read from.
inline constexpr const char* InsideHogMarker = "*hog";
// The name of an archive that was never saved.
inline constexpr const char* UntitledName = "Untitled.Hog";

// An entry's Source: InsideHogMarker or the full path of an outside file. The text is held
// once and shared (a pointer and a count: 16 bytes in each entry instead of a string's 32),
// and every entry read from an archive shares the one marker, so that a table of 300,000
// entries holds no copy of it. Reads like a const std::string.
class SourcePath {
 public:
  SourcePath() = default;
  SourcePath& operator=(const std::string& text) { return Set(std::string_view(text)); }
  SourcePath& operator=(const char* text) {
    // The marker is given to every entry a reader makes: one pointer compared.
    if (text == InsideHogMarker) {
      text_ = Marker();
      return *this;
    }
    return Set(std::string_view(text));
  }

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return str().empty(); }

  friend bool operator==(const SourcePath& a, const SourcePath& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }
  friend bool operator==(const SourcePath& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SourcePath& a, const std::string& b) { return a.str() == b; }
  // The marker is asked about for every entry of a save: one pointer compared.
  friend bool operator==(const SourcePath& a, const char* b) {
    if (b == InsideHogMarker) return a.text_ == Marker();
    return a.str() == b;
  }
  // In the order of their texts, for the map of sources' stamps keyed by the entries' own.
  friend bool operator<(const SourcePath& a, const SourcePath& b) { return a.str() < b.str(); }
  friend bool operator<(const SourcePath& a, std::string_view b) { return a.str() < b; }
  friend bool operator<(std::string_view a, const SourcePath& b) { return a < b.str(); }
  friend std::string operator+(const SourcePath& a, std::string_view b) {
    std::string out = a.str();
    out += b;
    return out;
  }
  friend std::string operator+(std::string_view a, const SourcePath& b) {
    std::string out(a);
    out += b.str();
    return out;
  }
  friend std::string operator+(const SourcePath& a, char b) { return a.str() + b; }
  friend std::ostream& operator<<(std::ostream& out, const SourcePath& a) { return out << a.str(); }

 private:
  SourcePath& Set(std::string_view text);
  static const std::string& Empty();
  // The one text every entry of an archive shares: Set gives it for InsideHogMarker's text.
  // One marker for every entry of every table, owned by none (a shared pointer without a
  // count): assigning it copies a pointer, and neither that nor dropping it touches a
  // counter, which in a program with threads is a locked instruction per entry. Inline:
  // every entry of a save asks for it.
  static const std::shared_ptr<const std::string>& Marker() {
    static const std::string text(InsideHogMarker);
    static const std::shared_ptr<const std::string> marker(std::shared_ptr<const std::string>(), &text);
    return marker;
  }
  std::shared_ptr<const std::string> text_;
};

// One entry of the archive.
struct HogEntry {
  // The 13 name bytes: as read from the header (NUL padding and any bytes after the
  // first NUL kept), or, for a name the program set, the text cut to 13 bytes and
  // padded with spaces (the writer turns spaces into NULs).
  std::array<char, HogNameSize> Name{};
  int32_t Size = 0;
  // Where the data starts in Source. 64-bit: the format's sizes are 32-bit, but an
  // archive of many entries may be larger than 2 GiB.
  int64_t DataOffset = 0;
  // InsideHogMarker, or the full path of an outside file whose whole content is the data.
  SourcePath Source;
  // What the entry list shows: the name up to its first NUL for an entry read from a
  // file, or the text the user gave (which may be longer than 13 bytes).
  std::string Listed;

  bool operator==(const HogEntry&) const = default;
};

// Each outside file's stamp, keyed by an entry's source (the key shares the entry's text:
// an add of 100,000 files holds each path once), found by a path's text too.
using SourceStampMap = std::map<SourcePath, FileStamp, std::less<>>;

// The archive held in memory: its entries and what they were read from.
struct ArchiveTable {
  std::vector<HogEntry> Entries;  // exactly LastEntry() + 1 elements
  // What the archive is read and written as.
  const ArchiveFormat* Format = &HogArchiveFormat;
  std::string HogPath = UntitledName;
  FileStamp HogStamp;  // HogPath as it was when the table was read from it
  // A digest of the headers read from HogPath: a file whose stamp changed but whose
  // headers are these is the same archive (touched, or copied back).
  uint64_t HogDigest = 0;
  // The reader found the archive damaged after this many whole entries (-1: not damaged).
  // Such a file is never saved over: what stood after the damage would be lost.
  int HogDamagedAfter = -1;
  std::string HogDamage;  // what the reader found wrong there
  // Each outside file as it was when it was added: a save refuses one that changed since.
  SourceStampMap SourceStamps;

  int LastEntry() const { return static_cast<int>(Entries.size()) - 1; }
};

}  // namespace zaltro
