#include "archive/hog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>

#include <unistd.h>

#include "platform/pages_ahead.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

constexpr uint64_t kDigestStart = HeaderDigestStart;
constexpr int kSampleEntries = 64;
constexpr int64_t kMostGuessed = 1 << 20;  // entries of room taken on a guess (80 MB)

std::string GroupThousands(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<size_t>(i)];
  }
  return negative ? "-" + out : out;
}

}  // namespace

SourcePath& SourcePath::Set(std::string_view text) {
  const std::shared_ptr<const std::string>& marker = Marker();
  if (text.empty())
    text_.reset();
  else if (text == *marker)
    text_ = marker;
  else
    text_ = std::make_shared<const std::string>(text);
  return *this;
}

const std::string& SourcePath::Empty() {
  static const std::string empty;
  return empty;
}

void EncodeHeader(const HogEntry& e, char (&header)[HogHeaderSize]) {
  std::memcpy(header, e.Name.data(), HogNameSize);
  const auto size = static_cast<uint32_t>(e.Size);
  for (int b = 0; b < 4; ++b) header[HogNameSize + b] = static_cast<char>((size >> (8 * b)) & 0xff);
}

void AddReadEntry(std::vector<HogEntry>& entries, const char* record, int32_t size, int64_t dataOffset) {
  HogEntry& entry = entries.emplace_back();
  std::memcpy(entry.Name.data(), record, HogNameSize);
  entry.Size = size;
  entry.DataOffset = dataOffset;
  entry.Source = InsideHogMarker;
  entry.Listed.assign(record, ::strnlen(record, HogNameSize));  // the name up to its first NUL
}

void EncodeHeaderRecord(const HogEntry& e, char* record) {
  EncodeHeader(e, *reinterpret_cast<char(*)[HogHeaderSize]>(record));
}

void AdoptWrittenTable(ArchiveTable& table, const std::vector<LeftOutEntry>& leftOut,
                       const FileStamp& written, const WrittenSummary& summary) {
  const ArchiveFormat& f = *table.Format;
  if (!leftOut.empty()) {
    auto next = leftOut.begin();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.Entries.size(); ++i) {
      if (next != leftOut.end() && next->Index == i) {
        ++next;
        continue;
      }
      if (kept != i) table.Entries[kept] = std::move(table.Entries[i]);
      ++kept;
    }
    table.Entries.resize(kept);
  }
  int64_t offset = PrologueSize(f, table.Entries.size());
  const int64_t before = f.RecordBeforeData ? f.RecordSize : 0;
  // The front that stood as read (an add at the end): its places, sources and names are
  // what reading it back gives already. The writer took the digest of what it wrote.
  std::size_t from = 0;
  const std::size_t standing = summary.Standing;
  if (standing > 0 && standing <= table.Entries.size() && f.RecordBeforeData) {
    const HogEntry& last = table.Entries[standing - 1];
    offset = last.DataOffset + last.Size;
    from = standing;
  }
  for (auto it = table.Entries.begin() + static_cast<std::ptrdiff_t>(from); it != table.Entries.end(); ++it) {
    HogEntry& e = *it;
    e.DataOffset = offset + before;
    // Most entries were in the archive, listed by their name, before the save too: only
    // what differs is set (300,000 string assignments are a few milliseconds).
    if (!(e.Source == InsideHogMarker)) e.Source = InsideHogMarker;
    if (!ListedByItsName(e)) e.Listed.assign(e.Name.data(), ::strnlen(e.Name.data(), HogNameSize));
    offset += before + static_cast<int64_t>(e.Size);
  }
  table.HogStamp = written;
  table.HogDigest = summary.Digest;
  table.HogDamagedAfter = -1;
  table.HogDamage.clear();
  table.SourceStamps.clear();
}

const ArchiveFormat HogArchiveFormat = {
    .Key = "hog",
    .Noun = "Hog file",
    .Short = "Hog",
    .Kind = "Descent HOG file",
    .Extension = ".hog",
    .Filter = "Hog Files (*.hog)|*.HOG",
    .Signature = "DHF",
    .MissionBeside = true,
    .RecordBeforeData = true,
    .RecordSize = HogHeaderSize,
    .StrayBytesUnreadable = true,
    .EntrySignature = "",
    .EntryKind = "",
    .GameOwnNames = "descent.hog descent2.hog d2x.hog",
    .SaveRefusedText = "This file is one of the main Descent Hog files\rYou cannot save this file, sorry",
    .SaveAsRefusedText = "This file name is the same as one of the main Descent\r"
                         "Hog files. You cannot save under this name, sorry",
    .Prologue = [](std::size_t) { return std::string(HogSignature, HogSignatureSize); },
    .EncodeRecord = EncodeHeaderRecord,
    .Scan = ScanHeaders,
};

bool IsMainHog(const std::string& path) { return GameOwnArchive(path) == &HogArchiveFormat; }

// Reads the headers of an archive front to back: where they stand close together (small
// entries) through one block of the file, so that one read brings hundreds of them and each
// is looked at where it lies; where entries are large, one 17-byte read each, so that their
// data is never read.
class HeaderReader {
 public:
  explicit HeaderReader(const FileHandle& file) : file_(file) {}

  // The header at pos; previousSize is the size of the entry before it (-1: none). Returns
  // where its bytes are, got set to how many (17, or fewer at the end of the file); nullptr
  // on error.
  const char* Read(int64_t pos, int64_t previousSize, int64_t& got, std::error_code& error) {
    if (pos >= start_ && pos + HogHeaderSize <= start_ + filled_) {
      got = HogHeaderSize;
      return block_.get() + (pos - start_);
    }
    if (previousSize < ReadCache::kSmall && !block_) block_.reset(new (std::nothrow) char[kBlock]);
    if (previousSize >= ReadCache::kSmall || !block_) {
      got = ReadAt(file_, pos, single_, HogHeaderSize, error);
      return got < 0 ? nullptr : single_;
    }
    // From the header's page on, as the system copies best.
    start_ = pos / kPage * kPage;
    filled_ = ReadAt(file_, start_, block_.get(), kBlock, error);
    if (filled_ < 0) {
      start_ = -1;
      filled_ = 0;
      return nullptr;
    }
    got = std::clamp<int64_t>(start_ + filled_ - pos, 0, HogHeaderSize);
    return block_.get() + (pos - start_);
  }

 private:
  static constexpr int64_t kBlock = 64 * 1024;  // a block the processor's cache holds
  static constexpr int64_t kPage = 4096;
  const FileHandle& file_;
  std::unique_ptr<char[]> block_;
  int64_t start_ = -1;
  int64_t filled_ = 0;
  char single_[HogHeaderSize];
};

HeaderScan ScanHeaders(const FileHandle& file, bool keepEntries) {
  HeaderScan scan;
  scan.Digest = kDigestStart;
  const int64_t length = FileLength(file, scan.Error);
  if (length < 0) return scan;
  HeaderReader reader(file);
  int64_t previousSize = -1;

  int64_t pos = HogSignatureSize;
  int count = 0;
  PagesAhead ahead;
  std::size_t aheadFrom = 0;
  // One stray byte after the last entry has always been ignored; from two bytes on, what
  // is left must be a whole header.
  while (pos + 1 < length) {
    if (length - pos < HogHeaderSize) {
      scan.DamagedAfter = count;
      scan.Damage = "The rest of the file is too short for an entry header";
      return scan;
    }
    int64_t got = 0;
    const char* header = reader.Read(pos, previousSize, got, scan.Error);
    if (!header || got != HogHeaderSize) {
      if (!scan.Error) {
        scan.DamagedAfter = count;
        scan.Damage = "The rest of the file is too short for an entry header";
      }
      return scan;
    }
    const int32_t size = LittleEndian32(header + HogNameSize);
    if (size < 0) {
      scan.DamagedAfter = count;
      scan.Damage = "The next entry header declares a negative size";
      return scan;
    }
    scan.Digest = AddToDigest(scan.Digest, header, HogHeaderSize);
    if (keepEntries) {
      // Past the room, the table moves: the thread must be done with the old one.
      if (scan.Entries.size() == scan.Entries.capacity()) ahead.Stop();
      AddReadEntry(scan.Entries, header, size, pos + HogHeaderSize);
      ahead.Reached((scan.Entries.size() - aheadFrom) * sizeof(HogEntry));
    }
    ++count;
    previousSize = size;
    pos += HogHeaderSize + static_cast<int64_t>(size);
    // Room for the rest, judged by the entries so far, instead of growing the table (and
    // moving every entry) a dozen times on the way to a few hundred thousand; its pages
    // are faulted in a little ahead of the entries on a thread of their own.
    if (keepEntries && count == kSampleEntries && pos < length) {
      const int64_t average = (pos - HogSignatureSize) / count;
      const int64_t rest = (length - pos) / std::max<int64_t>(average, 1);
      const int64_t most = (length - pos) / HogHeaderSize;
      // A guess never takes more than a few tens of megabytes: first entries far smaller
      // than the rest (empty ones, before entries of gigabytes) would have it ask for more
      // memory than there is. Past it the table grows as it goes.
      const int64_t guess = std::min({rest + rest / 8, most, kMostGuessed});
      try {
        scan.Entries.reserve(static_cast<std::size_t>(count + guess));
      } catch (const std::bad_alloc&) {
        // No room ahead: the table grows as it goes.
      }
      aheadFrom = scan.Entries.size();
      ahead.Start(scan.Entries.data() + aheadFrom, (scan.Entries.capacity() - aheadFrom) * sizeof(HogEntry));
    }
    if (pos > length) {
      // Listed with its declared size, as the header says; only what the file holds of it
      // can be extracted, and it is never written into a new archive.
      scan.DamagedAfter = count - 1;
      scan.Damage = "The data of the entry after it runs past the end of the file";
      return scan;
    }
  }
  return scan;
}

int FindListedName(const ArchiveTable& table, const std::string& name) {
  const int count = static_cast<int>(table.Entries.size());
  for (int i = 0; i < count; ++i) {
    if (EqualsIgnoreCase(table.Entries[static_cast<size_t>(i)].Listed, name)) return i;
  }
  return -1;
}

EntryName NameFromText(const std::string& text) {
  EntryName name;
  name.fill(' ');
  std::memcpy(name.data(), text.data(), std::min<size_t>(text.size(), HogNameSize));
  return name;
}

std::string NameText(const EntryName& name) {
  const auto end = std::find(name.begin(), name.end(), '\0');
  return std::string(name.begin(), end);
}

std::string NameText(const HogEntry& entry) { return NameText(entry.Name); }

std::string UnpaddedName(const HogEntry& entry) {
  std::string name = NameText(entry.Name);
  // A name the program set is padded with spaces, which the writer turns into NULs.
  const auto last = name.find_last_not_of(' ');
  name.resize(last == std::string::npos ? 0 : last + 1);
  return name;
}

int PutOutsideFile(ArchiveTable& table, int index, const std::string& name, const std::string& path,
                   const FileStamp& stamp) {
  if (index < 0) {
    HogEntry entry;
    entry.Name = NameFromText(name);
    entry.Listed = name;
    table.Entries.push_back(std::move(entry));
    index = table.LastEntry();
  }
  HogEntry& entry = table.Entries[static_cast<size_t>(index)];
  entry.Size = static_cast<int32_t>(stamp.Size);
  entry.DataOffset = 0;
  entry.Source = path;
  // The save copies the file as it is now: one that changes before then is refused.
  // Files given in sorted order (a glob) go in at the end without a search.
  auto& stamps = table.SourceStamps;
  if (stamps.empty() || std::prev(stamps.end())->first < path)
    stamps.emplace_hint(stamps.end(), entry.Source, stamp);
  else
    stamps[entry.Source] = stamp;
  return index;
}

void RemoveEntry(ArchiveTable& table, int index) {
  if (index < 0 || index > table.LastEntry()) return;
  table.Entries.erase(table.Entries.begin() + index);
}

void RemoveEntriesAt(ArchiveTable& table, const std::vector<int>& ascending) {
  std::vector<HogEntry>& entries = table.Entries;
  std::size_t kept = 0, next = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    while (next < ascending.size() && ascending[next] < static_cast<int>(i)) ++next;
    if (next < ascending.size() && ascending[next] == static_cast<int>(i)) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

std::string FormatCount(int64_t value) { return std::to_string(value); }

std::string FormatHogSize(int64_t value) { return GroupThousands(value); }

std::string FormatFileSize(int64_t value) { return value == 0 ? "" : GroupThousands(value); }

std::string EntryCountText(const ArchiveTable& table) { return FormatCount(table.LastEntry() + 1); }

std::string HogSizeText(const ArchiveTable& table) { return FormatHogSize(ArchiveSize(table)); }

std::string FileSizeText(const ArchiveTable& table, int index) {
  if (index < 0 || index > table.LastEntry()) return "";
  return FormatFileSize(table.Entries[static_cast<size_t>(index)].Size);
}

HogFileState CheckHogFile(const ArchiveTable& table) {
  if (!table.HogStamp.Valid) return HogFileState::NotRead;
  const FileStamp now = StampOf(table.HogPath);
  if (!now.Valid) return HogFileState::Missing;
  if (SameStamp(now, table.HogStamp)) return HogFileState::Unchanged;
  // A touch, a chmod or a copy back leaves the bytes the table describes where they were:
  // the same length and the same headers at the same places.
  if (now.Size != table.HogStamp.Size) return HogFileState::Changed;
  std::error_code error;
  FileHandle file = OpenRegularForReading(table.HogPath, error);
  if (!file.IsOpen() || FormatOfFile(file) != table.Format) return HogFileState::Changed;
  const HeaderScan scan = table.Format->Scan(file, false);
  return !scan.Error && scan.Digest == table.HogDigest && scan.DamagedAfter == table.HogDamagedAfter
             ? HogFileState::Unchanged
             : HogFileState::Changed;
}

std::string HogChangedText(const std::string& path, const ArchiveFormat& format) {
  return "The " + std::string(format.Noun) + " " + path + " has changed on disk since it was read" +
         "\rIts entries can no longer be copied from it, so nothing was written" +
         "\rOpen the file again to work with its new contents";
}

bool OutsideEntryReads(const ArchiveTable& table, const std::string& path) {
  // The same file is the same device and inode; path is asked once (not at all again when
  // it does not exist) instead of once per entry.
  const FileStamp at = StampOf(path);
  if (!at.Valid) return false;
  for (const HogEntry& e : table.Entries) {
    if (e.Source == InsideHogMarker) continue;
    const FileStamp st = StampOf(e.Source.str());
    if (st.Valid && st.Device == at.Device && st.Inode == at.Inode) return true;
  }
  return false;
}

bool HoldsTableData(const ArchiveTable& table, const std::string& path) {
  return (table.HogStamp.Valid && SameFile(path, table.HogPath)) || OutsideEntryReads(table, path);
}

std::string TableDataText(const std::string& path, const std::string& consequence,
                          const ArchiveFormat& format) {
  return "The file " + path + " holds data of entries in this " +
         std::string(format.Short) + "\r" + consequence;
}

}  // namespace zaltro
