#include "archive/mvl.h"

#include <cstring>

#include "archive/hog.h"

namespace zaltro {

namespace {

std::string Prologue(std::size_t count) {
  std::string out(MvlSignature);
  const auto n = static_cast<uint32_t>(count);
  for (int b = 0; b < 4; ++b) out += static_cast<char>((n >> (8 * b)) & 0xff);
  return out;
}

}  // namespace

HeaderScan ScanMvl(const FileHandle& file, bool keepEntries) {
  HeaderScan scan;
  scan.Digest = HeaderDigestStart;
  // Damage found before any entry; a read error is said as such instead.
  const auto damagedAtOnce = [&scan](std::string what) {
    if (scan.Error) return scan;
    scan.DamagedAfter = 0;
    scan.Damage = std::move(what);
    return scan;
  };
  const int64_t length = FileLength(file, scan.Error);
  if (length < 0) return scan;
  char countBytes[4];
  if (length < MvlPrologueSize || ReadAt(file, 4, countBytes, 4, scan.Error) != 4)
    return damagedAtOnce("The file is too short for the count of its entries");
  const auto count = static_cast<uint32_t>(LittleEndian32(countBytes));
  const int64_t tableEnd = MvlPrologueSize + static_cast<int64_t>(count) * HogHeaderSize;
  // A count larger than the file could hold would have the table read (and memory taken)
  // for records that are not there: the table is judged whole before it is read.
  const std::string tooShort = "The file is too short for its table of " + std::to_string(count) + " entries";
  if (tableEnd > length) return damagedAtOnce(tooShort);
  std::string table(static_cast<std::size_t>(tableEnd - MvlPrologueSize), '\0');
  if (ReadAt(file, MvlPrologueSize, table.data(), static_cast<int64_t>(table.size()), scan.Error) !=
      static_cast<int64_t>(table.size()))
    return damagedAtOnce(tooShort);
  if (keepEntries) scan.Entries.reserve(count);
  int64_t pos = tableEnd;
  for (uint32_t i = 0; i < count; ++i) {
    const char* record = table.data() + static_cast<std::size_t>(i) * HogHeaderSize;
    const int32_t size = LittleEndian32(record + HogNameSize);
    // PhysicsFS takes the size as unsigned; from 2 GiB on it names no entry this format's
    // 32-bit offsets could hold together with the others.
    if (size < 0) {
      scan.DamagedAfter = static_cast<int>(i);
      scan.Damage = "The next entry's record declares a negative size";
      return scan;
    }
    scan.Digest = AddToDigest(scan.Digest, record, HogHeaderSize);
    if (keepEntries) AddReadEntry(scan.Entries, record, size, pos);
    pos += size;
    if (pos > length) {
      // Listed with its declared size, as for a HOG: what the file holds of it can be
      // extracted; it is never written into a new archive.
      scan.DamagedAfter = static_cast<int>(i);
      scan.Damage = "The data of the entry after it runs past the end of the file";
      return scan;
    }
  }
  return scan;
}

const ArchiveFormat MvlArchiveFormat = {
    .Key = "mvl",
    .Noun = "movie library",
    .Short = "movie library",
    .Kind = "Descent 2 movie library",
    .Extension = ".mvl",
    .Filter = "Movie Libraries (*.mvl)|*.MVL",
    .Signature = MvlSignature,
    .MissionBeside = false,
    .RecordBeforeData = false,
    .RecordSize = HogHeaderSize,
    .StrayBytesUnreadable = false,
    .EntrySignature = MveSignature,
    .EntryKind = "an MVE movie",
    // Descent 2's own (intro, the other briefings, the robots; high and low resolution)
    // and Vertigo's.
    .GameOwnNames = "intro-h.mvl intro-l.mvl other-h.mvl other-l.mvl robots-h.mvl robots-l.mvl "
                    "d2x-h.mvl d2x-l.mvl",
    .SaveRefusedText = "This file is one of the main Descent 2 movie libraries\rYou cannot save this file, sorry",
    .SaveAsRefusedText = "This file name is the same as one of the main Descent 2\r"
                         "movie libraries. You cannot save under this name, sorry",
    .Prologue = Prologue,
    .EncodeRecord = EncodeHeaderRecord,
    .Scan = ScanMvl,
};

}  // namespace zaltro
