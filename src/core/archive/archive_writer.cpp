#include "archive/archive_writer.h"

#include "archive/archive_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/hog.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// True when the data of entry e lies wholly inside a source of length bytes (-1: its
// length could not be asked). An entry that claims more than its source holds cannot be
// copied, and is found out before a block is grown for it.
bool LiesWithin(const HogEntry& e, int64_t length) {
  return length >= 0 && e.DataOffset >= 0 && e.DataOffset + static_cast<int64_t>(e.Size) <= length;
}

enum class Moved { All, ReadFailed, WriteFailed };

// Moves count bytes from source at from to output at to, a block at a time: memory stays
// the same whatever the size of the entry.
Moved MoveThrough(CopyBuffer& block, const FileHandle& source, int64_t from,
                  const FileHandle& output, int64_t to, int64_t count) {
  std::error_code error;
  for (int64_t done = 0; done < count;) {
    const int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(block.Size()));
    if (ReadAt(source, from + done, block.Data(), piece, error) != piece) return Moved::ReadFailed;
    if (!WriteAt(output, to + done, block.Data(), piece, error)) return Moved::WriteFailed;
    done += piece;
  }
  return Moved::All;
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

// What a write puts after the signature, in output order: headers and entries gathered in
// memory, and runs of large archive entries that stand in the source exactly as they go
// into the output (headers and all), copied by the kernel in one piece. Whatever is pending
// is written out before any message, so a message or a failure comes at the same entry,
// with the same bytes on disk before it, as when every entry was written on its own.
class EntryWriter {
 public:
  // cacheSlots: how many 64 KiB pieces of the archive are kept for its small entries.
  // format: records go before each entry's data where its layout puts them there.
  EntryWriter(WriteObserver& observer, const FileHandle& output, int64_t offset,
              std::size_t cacheSlots, const ArchiveFormat& format)
      : observer_(observer), output_(output), format_(format),
        before_(format.RecordBeforeData ? format.RecordSize : 0), start_(offset), cache_(cacheSlots) {}

  // False when the gather buffer cannot be had.
  bool Allocate() {
    memory_.reset(new (std::nothrow) char[GatherSize + PageSize]);
    if (!memory_) return false;
    Realign();
    return true;
  }

  // Where the next byte goes.
  int64_t Offset() const { return start_ + static_cast<int64_t>(used_) + runLength_; }

  // Lets the kernel copy count bytes of source from `from` to where the next byte goes,
  // bytes that stand in the source exactly as they go into the output; returns how many
  // it copied from the start (it may stop short, or copy nothing), -1 when what was
  // pending could not be written. The caller Skips what was copied.
  int64_t CopyAsTheyStand(const FileHandle& source, int64_t from, int64_t count) {
    if (!Flush()) return -1;
    return kernelCopy_ ? CopyBehind(source, from, start_, count) : 0;
  }
  // The next count bytes of the output are written already.
  void Skip(int64_t count) {
    start_ += count;
    Realign();
    WriteBehind();
  }

  // Keeps these 64 KiB pieces of the archive source whole (ReadCache::Keep).
  void Keep(const FileHandle& source, const std::vector<int64_t>& pieces) { cache_.Keep(source, pieces); }
  // Asks for e's bytes ahead of their read (ReadCache::Prefetch).
  void Prefetch(const HogEntry& e) const { cache_.Prefetch(e.DataOffset, e.Size); }

  // Writes out what is pending. False (the error shown) when it cannot be.
  bool Flush() {
    std::error_code error;
    if (used_ > 0 && !WriteAt(output_, start_, pending_, static_cast<int64_t>(used_), error)) {
      observer_.Tell(WriteEvent::WriteFailed, nullptr);
      return false;
    }
    start_ += static_cast<int64_t>(used_);
    used_ = 0;
    if (runLength_ > 0 && !CopyRun()) return false;
    Realign();
    WriteBehind();
    return true;
  }

  // Tells what happened at entry e once everything before it is written; false when that
  // write failed (told instead: the entries before it could not be written).
  bool Tell(WriteEvent event, const HogEntry& e) {
    if (!Flush()) return false;
    observer_.Tell(event, &e);
    return true;
  }

  // The read error of entry e, after everything before it is written. Always false.
  bool ReadFailed(const HogEntry& e) {
    Tell(WriteEvent::ReadFailed, e);
    return false;
  }

  // Gathers bytes that go before the entries (the format's prologue and table).
  bool Put(const char* data, std::size_t count) { return Gather(data, count); }
  // A record of the table that goes before the entries, taken into the digest.
  bool PutRecord(const char* record, std::size_t count) {
    digest_ = AddToDigest(digest_, record, count);
    return Gather(record, count);
  }
  // The digest of the records written so far, in file order; the records of what went
  // before without the writer seeing them (the old archive copied whole) are given.
  uint64_t Digest() const { return digest_; }
  void DigestFrom(uint64_t digest) { digest_ = digest; }

  // Appends entry e: its record where the format puts it before the data, then Size bytes
  // read from source at DataOffset. archive: source is the archive, open until the writer
  // is flushed for the last time.
  bool Append(const HogEntry& e, const FileHandle& source, CopyBuffer& block, bool archive) {
    char header[kMaxRecord];
    if (before_ > 0) {
      format_.EncodeRecord(e, header);
      digest_ = AddToDigest(digest_, header, static_cast<std::size_t>(before_));
    }
    bool continues = false;
    if (archive && JoinsRun(e, source, header, continues)) {
      if (!continues) {
        if (!Flush()) return false;
        runSource_ = &source;
        runFrom_ = e.DataOffset - before_;
      }
      run_.push_back(&e);
      runLength_ += before_ + static_cast<int64_t>(e.Size);
      block_ = &block;
      return true;
    }
    if (runLength_ > 0 && !Flush()) return false;

    if (before_ > 0 && !Gather(header, static_cast<std::size_t>(before_))) return false;
    const auto size = static_cast<std::size_t>(e.Size);
    if (GatherSize - used_ < size && !Flush()) return false;
    std::error_code error;
    if (size <= GatherSize - used_) {
      const int64_t got = archive && e.Size < ReadCache::kSmall
                              ? cache_.Read(source, e.DataOffset, pending_ + used_, e.Size, error)
                              : ReadAt(source, e.DataOffset, pending_ + used_, e.Size, error);
      if (got != e.Size) return ReadFailed(e);
      used_ += size;
      return true;
    }
    // Larger than the gather buffer: through the block, written where it goes.
    if (!Flush()) return false;
    switch (MoveThrough(block, source, e.DataOffset, output_, start_, e.Size)) {
      case Moved::ReadFailed: observer_.Tell(WriteEvent::ReadFailed, &e); return false;
      case Moved::WriteFailed: observer_.Tell(WriteEvent::WriteFailed, nullptr); return false;
      case Moved::All: break;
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

  // True when e (its record included, where it stands before the data) can go into the
  // run the kernel copies: a large entry whose record in the source is the one it gets,
  // right after the run so far in the source (continues) or as the first of a run whose
  // offsets suit the kernel. Writes and shows nothing: an entry that does not join goes
  // the way through memory.
  bool JoinsRun(const HogEntry& e, const FileHandle& source, const char* header,
                bool& continues) const {
    if (!kernelCopy_ || e.Size < KernelCopyMinimum) return false;
    const int64_t from = e.DataOffset - before_;
    continues = runLength_ > 0 && runSource_ == &source && from == runFrom_ + runLength_;
    if (!continues && (from < 0 || (from - Offset()) % PageSize != 0)) return false;
    if (before_ == 0) return true;
    char there[kMaxRecord];
    std::error_code error;
    return ReadAt(source, from, there, before_, error) == before_ &&
           std::memcmp(there, header, static_cast<std::size_t>(before_)) == 0;
  }

  // Copies the pending run to start_. Where the kernel stops short, the rest goes entry
  // by entry through the block, which reports a failure as a copy through memory does.
  bool CopyRun() {
    const int64_t copied = CopyBehind(*runSource_, runFrom_, start_, runLength_);
    const int64_t reached = start_ + copied;
    std::error_code error;
    for (const HogEntry* e : run_) {
      if (copied == runLength_) break;
      const int64_t at = start_ + (e->DataOffset - before_ - runFrom_);
      if (at + before_ + e->Size <= reached) continue;
      if (before_ > 0) {
        char header[kMaxRecord];
        format_.EncodeRecord(*e, header);
        if (!WriteAt(output_, at, header, before_, error)) {
          observer_.Tell(WriteEvent::WriteFailed, nullptr);
          return false;
        }
      }
      switch (MoveThrough(*block_, *runSource_, e->DataOffset, output_, at + before_, e->Size)) {
        case Moved::ReadFailed: observer_.Tell(WriteEvent::ReadFailed, e); return false;
        case Moved::WriteFailed: observer_.Tell(WriteEvent::WriteFailed, nullptr); return false;
        case Moved::All: break;
      }
    }
    start_ += runLength_;
    runLength_ = 0;
    run_.clear();
    return true;
  }

  static constexpr int kMaxRecord = 64;  // the longest record a format has

  WriteObserver& observer_;
  const FileHandle& output_;
  const ArchiveFormat& format_;
  const int64_t before_;  // the record's bytes before each entry's data (0: a table first)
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
  ReadCache cache_;
  uint64_t digest_ = HeaderDigestStart;
  int64_t started_ = 0;  // the output up to here is on its way to the disk

  // The save syncs the new file before it takes the archive's name. Starting the disk
  // write of each few megabytes as soon as they are written lets the disk work while the
  // rest is copied, instead of all of it waiting for the sync at the end.
  static constexpr int64_t kWriteStep = 8 * 1024 * 1024;
  void WriteBehind() {
    if (start_ - started_ < kWriteStep) return;
    StartWriteBack(output_, started_, start_ - started_);
    started_ = start_;
  }

  // The kernel's copy of count bytes of source from `from` to `to` in the output, a few
  // megabytes at a time, each on its way to the disk as soon as it is copied: the disk
  // writes while the rest is copied, where one copy of the whole left it all to the sync.
  // How many bytes it copied from the start.
  int64_t CopyBehind(const FileHandle& source, int64_t from, int64_t to, int64_t count) {
    if (to > started_) StartWriteBack(output_, started_, to - started_);
    int64_t done = 0;
    while (done < count) {
      const int64_t piece = std::min(count - done, kWriteStep);
      const int64_t copied = KernelCopy(source, from + done, output_, to + done, piece, kernelCopy_);
      if (copied > 0) StartWriteBack(output_, to + done, copied);
      done += std::max<int64_t>(copied, 0);
      if (copied < piece) break;
    }
    started_ = std::max(started_, to + done);
    return done;
  }
};

// The most of an archive a save in another order than the archive's holds in memory.
constexpr int64_t KeepLimit = 128 * 1024 * 1024;

// The 64 KiB pieces of the archive (of length bytes) that its small entries lie in, the
// entries that go through the cache: none when they are more than KeepLimit, so that a
// large archive of small entries keeps to the cache's slots. An archive of large entries
// has none to keep (they go through the copy block).
std::vector<int64_t> SmallEntryPieces(const ArchiveTable& table, int64_t length) {
  std::vector<int64_t> pieces;
  if (length <= 0) return pieces;
  constexpr int64_t chunk = ReadCache::kChunk;
  std::vector<bool> wanted(static_cast<std::size_t>((length + chunk - 1) / chunk), false);
  std::size_t count = 0;
  for (const HogEntry& e : table.Entries) {
    if (e.Size <= 0 || e.Size >= ReadCache::kSmall || e.Source != InsideHogMarker || !LiesWithin(e, length))
      continue;
    for (int64_t c = e.DataOffset / chunk; c <= (e.DataOffset + e.Size - 1) / chunk; ++c) {
      if (wanted[static_cast<std::size_t>(c)]) continue;
      wanted[static_cast<std::size_t>(c)] = true;
      if (static_cast<int64_t>(++count) * chunk > KeepLimit) return pieces;
    }
  }
  pieces.reserve(count);
  for (std::size_t c = 0; c < wanted.size(); ++c)
    if (wanted[c]) pieces.push_back(static_cast<int64_t>(c));
  return pieces;
}

// How many entries at the front of the table are the archive as it was read, every byte
// of it: each in the archive, one after the other from its start to its end, with the
// headers it was read with (their digest is the one taken at the read). 0 when the table
// does not start so. An add at the end then copies the whole old archive as it stands.
std::size_t ArchiveAsRead(const ArchiveTable& table, int64_t length) {
  const ArchiveFormat& f = *table.Format;
  // With the table first, an entry more moves every entry's data: nothing stands as it was.
  if (!f.RecordBeforeData) return 0;
  int64_t pos = PrologueSize(f, 0);
  if (table.HogDamagedAfter >= 0 || length <= pos) return 0;
  uint64_t digest = HeaderDigestStart;
  std::size_t count = 0;
  std::vector<char> record(static_cast<std::size_t>(f.RecordSize));
  for (; count < table.Entries.size() && pos < length; ++count) {
    const HogEntry& e = table.Entries[count];
    // Listed by its name too: after the save, these entries are taken as read back.
    if (e.Source != InsideHogMarker || e.DataOffset != pos + f.RecordSize || e.Size < 0 || !ListedByItsName(e))
      return 0;
    f.EncodeRecord(e, record.data());
    digest = AddToDigest(digest, record.data(), record.size());
    pos += f.RecordSize + static_cast<int64_t>(e.Size);
  }
  return pos == length && digest == table.HogDigest ? count : 0;
}

}  // namespace

bool CopyBuffer::Allocate() {
  if (block_.size() == CopyBlockSize) return true;
  if (Refuse) return false;
  try {
    block_.assign(CopyBlockSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void NulPadEntryName(HogEntry& e) {
  // A name read from an archive is written back byte for byte, spaces and all; only a
  // name the program set is padded with spaces.
  if (ListedByItsName(e)) return;
  std::replace(e.Name.begin(), e.Name.end(), ' ', '\0');
}

void NulPadEntryNames(ArchiveTable& table) {
  for (HogEntry& e : table.Entries) NulPadEntryName(e);
}

namespace {

// A table's entries as a feed: references into it, which stay for the whole write.
class TableFeed : public EntryFeed {
 public:
  explicit TableFeed(ArchiveTable& table) : table_(table) {}
  const ArchiveFormat& Format() const override { return *table_.Format; }
  std::size_t Count() const override { return table_.Entries.size(); }
  int64_t SizeOf(std::size_t i) const override { return table_.Entries[i].Size; }
  const HogEntry& At(std::size_t i) override { return table_.Entries[i]; }
  bool Unchanged(std::size_t i, const FileStamp& now) const override {
    const auto added = table_.SourceStamps.find(table_.Entries[i].Source);
    return added == table_.SourceStamps.end() || SameStamp(now, added->second);
  }
  const ArchiveTable* Table() const override { return &table_; }

 private:
  ArchiveTable& table_;
};

// What the write does with one entry.
enum class Take { Copy, LeaveOut, Fail };

// Decides entry e (at place at): where its bytes come from (source, or outside opened
// here), or why it is left out (told and recorded), or the failure (told).
class EntryResolver {
 public:
  EntryResolver(const EntryFeed& feed, const FileHandle* source, std::vector<LeftOutEntry>* leftOut)
      : feed_(feed), damagedAfter_(feed.Table() ? feed.Table()->HogDamagedAfter : -1), source_(source),
        leftOut_(leftOut) {}

  // The archive's length, asked once, before its first entry; a source that shrinks later
  // shows up as a short read of the entry it took away.
  int64_t SourceLength() {
    if (!sourceAsked_ && source_) {
      std::error_code error;
      sourceLength_ = FileLength(*source_, error);
    }
    sourceAsked_ = true;
    return sourceLength_;
  }

  // quiet: an entry to leave out is only said to be one, not told or recorded.
  Take Resolve(const HogEntry& e, std::size_t at, EntryWriter& writer, FileHandle& outside,
               bool quiet = false) {
    const auto leaveOut = [&](std::string why) {
      if (leftOut_ && !quiet) leftOut_->push_back({at, std::move(why)});
      return Take::LeaveOut;
    };
    if (e.Source == InsideHogMarker) {
      if (!source_) {
        if (!quiet && !writer.Tell(WriteEvent::NotInArchive, e)) return Take::Fail;
        return leaveOut(NameText(e) + " is not in a " + std::string(feed_.Format().Noun) +
                        " that exists; it was left out");
      }
      if (!LiesWithin(e, SourceLength())) {
        // The entry cut off by the damage the reader reported: not copied, as was said.
        if (damagedAfter_ >= 0) return leaveOut(NameText(e) + " lies after the damage; it was left out");
        writer.ReadFailed(e);
        return Take::Fail;
      }
      return Take::Copy;
    }
    // One open and one look at what was opened: a save of 100,000 added files does not
    // ask about each of them four times.
    std::error_code error;
    outside = folders_.Open(e.Source, error);
    const FileStamp now = StampOf(outside);
    const bool gone = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    if (gone || (now.Valid && !now.Regular)) {
      if (!quiet && !writer.Tell(WriteEvent::SourceMissing, e)) return Take::Fail;
      return leaveOut(e.Source + " is not there; " + NameText(e) + " was left out");
    }
    if (!outside.IsOpen() || !now.Valid) {
      writer.ReadFailed(e);
      return Take::Fail;
    }
    if (!feed_.Unchanged(at, now)) {
      writer.Tell(WriteEvent::SourceChanged, e);
      return Take::Fail;
    }
    if (!LiesWithin(e, static_cast<int64_t>(now.Size))) {
      writer.ReadFailed(e);
      return Take::Fail;
    }
    return Take::Copy;
  }

 private:
  const EntryFeed& feed_;
  const int damagedAfter_;
  const FileHandle* source_;
  std::vector<LeftOutEntry>* leftOut_;
  FolderWalker folders_;  // the added files of a glob share their folder
  bool sourceAsked_ = false;
  int64_t sourceLength_ = -1;
};

}  // namespace

namespace {

enum class Written { Done, Failed, Again };

// One write of the whole archive. With one table first, left (when given) names the
// entries decided out before; without it every entry is taken to go in, and an entry that
// must be left out ends the write as Again, nothing of it told. The entries of a source
// archive come from the feed's table.
// summary: filled in when the write is Done.
Written WriteOnce(EntryFeed& feed, WriteObserver& observer, const FileHandle& output,
                  const FileHandle* source, CopyBuffer& buffer, bool inOrder, EntryResolver& resolver,
                  const std::vector<bool>* left, WrittenSummary& summary) {
  const ArchiveFormat& format = feed.Format();
  const bool tableFirst = !format.RecordBeforeData;
  const std::size_t count = feed.Count();
  const ArchiveTable* table = source ? feed.Table() : nullptr;
  EntryWriter writer(observer, output, 0, inOrder ? 16 : 512, format);
  if (!writer.Allocate()) {
    observer.Tell(WriteEvent::NoMemory, nullptr);
    return Written::Failed;
  }
  const auto leftOut = [&](std::size_t i) { return left && (*left)[i]; };
  std::size_t kept = count;
  for (std::size_t i = 0; left && i < count; ++i) kept -= leftOut(i) ? 1 : 0;
  const std::string prologue = format.Prologue(kept);
  if (!writer.Put(prologue.data(), prologue.size())) return Written::Failed;
  if (tableFirst) {
    char record[64];
    for (std::size_t i = 0; i < count; ++i) {
      if (leftOut(i)) continue;
      format.EncodeRecord(feed.At(i), record);
      if (!writer.PutRecord(record, static_cast<std::size_t>(format.RecordSize))) return Written::Failed;
    }
  }

  if (!inOrder && table) {
    // In another order, the small entries' pieces are kept whole where they fit: read
    // once each, whatever the order.
    writer.Keep(*source, SmallEntryPieces(*table, resolver.SourceLength()));
  }
  // Stopped by the user between two entries, the save fails as a failed write does: the
  // caller removes the new file and the archive stays as it was.
  int64_t totalBytes = 0, bytesDone = 0, item = 0;
  for (std::size_t i = 0; i < count; ++i) totalBytes += feed.SizeOf(i);
  const auto items = static_cast<int64_t>(count);
  // The old archive whole at the front (an add at the end): copied by the kernel as it
  // stands, as cp copies a file; the entries it did not copy whole go the usual way.
  // Each entry's step is told before its bytes go, as for the runs the kernel copies.
  std::size_t first = 0, told = 0, asRead = 0;
  if (table && inOrder) {
    const int64_t sourceLength = resolver.SourceLength();
    if (const std::size_t whole = ArchiveAsRead(*table, sourceLength); whole > 0) {
      asRead = whole;
      int64_t bytes = 0;
      for (; told < whole; ++told) {
        if (!observer.Progress(static_cast<int64_t>(told), items, bytes, totalBytes)) return Written::Failed;
        bytes += table->Entries[told].Size;
      }
      const auto start = static_cast<int64_t>(prologue.size());
      const int64_t copied = writer.CopyAsTheyStand(*source, start, sourceLength - start);
      if (copied < 0) return Written::Failed;
      int64_t done = 0;
      while (first < whole && done + format.RecordSize + table->Entries[first].Size <= copied) {
        done += format.RecordSize + static_cast<int64_t>(table->Entries[first].Size);
        bytesDone += table->Entries[first].Size;
        ++first;
      }
      writer.Skip(done);
      item = static_cast<int64_t>(first);
      // The headers copied: the whole old file's (its digest as read), or where the kernel
      // stopped short, those of the entries it copied whole.
      if (first == whole) {
        writer.DigestFrom(table->HogDigest);
      } else {
        uint64_t digest = HeaderDigestStart;
        char record[64];
        for (std::size_t i = 0; i < first; ++i) {
          format.EncodeRecord(table->Entries[i], record);
          digest = AddToDigest(digest, record, static_cast<std::size_t>(format.RecordSize));
        }
        writer.DigestFrom(digest);
      }
    }
  }
  // Kept pieces are read all over the archive: each entry's bytes are asked for from memory
  // a few entries before they are copied.
  constexpr std::size_t ahead = 8;
  const bool prefetch = !inOrder && table;
  for (std::size_t next = first; next < count; ++next) {
    if (prefetch && static_cast<std::size_t>(item) + ahead < count) {
      const HogEntry& later = table->Entries[static_cast<std::size_t>(item) + ahead];
      if (later.Source == InsideHogMarker) writer.Prefetch(later);
    }
    if (static_cast<std::size_t>(item) >= told && !observer.Progress(item, items, bytesDone, totalBytes))
      return Written::Failed;
    ++item;
    bytesDone += feed.SizeOf(next);
    const auto at = static_cast<std::size_t>(item - 1);
    if (leftOut(at)) continue;
    // Only a table's entries stay where they are: an entry copied with a run of the source
    // archive is one of them (the writer keeps it until the run is written).
    const HogEntry& e = table ? table->Entries[next] : feed.At(next);
    FileHandle outside;
    switch (resolver.Resolve(e, at, writer, outside, tableFirst)) {
      case Take::Copy: break;
      case Take::LeaveOut:
        if (!tableFirst) continue;
        // In the table already: begun again with it left out, or, decided in before and
        // gone since, it can no longer be.
        if (!left) return Written::Again;
        writer.ReadFailed(e);
        return Written::Failed;
      case Take::Fail: return Written::Failed;
    }
    const FileHandle* from = outside.IsOpen() ? &outside : source;
    if (!writer.Append(e, *from, buffer, from == source)) return Written::Failed;
  }
  if (!observer.Progress(items, items, bytesDone, totalBytes) || !writer.Flush()) return Written::Failed;
  summary.Standing = asRead;
  summary.Digest = writer.Digest();
  return Written::Done;
}

}  // namespace

bool WriteArchive(ArchiveTable& table, WriteObserver& observer, const FileHandle& output,
                  const FileHandle* source, CopyBuffer* block, std::vector<LeftOutEntry>* leftOut,
                  WrittenSummary* summary) {
  NulPadEntryNames(table);
  TableFeed feed(table);
  return WriteArchive(feed, observer, output, source, block, leftOut, summary);
}

bool WriteArchive(EntryFeed& feed, WriteObserver& observer, const FileHandle& output,
                  const FileHandle* source, CopyBuffer* block, std::vector<LeftOutEntry>* leftOut,
                  WrittenSummary* summary) {
  if (leftOut) leftOut->clear();
  WrittenSummary ownSummary;
  WrittenSummary& written = summary ? *summary : ownSummary;
  // A source archive's entries are copied from where its table says; a feed without a
  // table has none to copy.
  if (source && !feed.Table()) source = nullptr;
  CopyBuffer ownBlock;
  CopyBuffer& buffer = block ? *block : ownBlock;
  if (!buffer.Allocate()) {
    observer.Tell(WriteEvent::NoMemory, nullptr);
    return false;
  }
  // Entries of the archive taken front to back (a remove, a rename, an add) need a few
  // pieces of it at a time; in another order (a sort) the whole archive is kept, so that
  // nothing is read twice. A few pieces are reused where a whole archive would be new
  // memory for every 64 KiB.
  int64_t lastOffset = -1;
  bool inOrder = true;
  if (source) {
    for (const HogEntry& e : feed.Table()->Entries) {
      if (e.Source != InsideHogMarker) continue;
      if (e.DataOffset < lastOffset) inOrder = false;
      lastOffset = e.DataOffset;
    }
  }
  std::vector<LeftOutEntry> ownLeftOut;
  EntryResolver resolver(feed, source, leftOut ? leftOut : &ownLeftOut);
  const Written once = WriteOnce(feed, observer, output, source, buffer, inOrder, resolver, nullptr, written);
  if (once != Written::Again) return once == Written::Done;

  // With one table before the data, an entry left out (its file gone since it was added)
  // changes the table: the write begins again with every entry decided first, what is
  // left out told then.
  if (::ftruncate(output.Fd(), 0) != 0) {
    observer.Tell(WriteEvent::WriteFailed, nullptr);
    return false;
  }
  EntryWriter teller(observer, output, 0, 1, feed.Format());
  if (!teller.Allocate()) {
    observer.Tell(WriteEvent::NoMemory, nullptr);
    return false;
  }
  std::vector<bool> left(feed.Count(), false);
  for (std::size_t i = 0; i < feed.Count(); ++i) {
    FileHandle outside;
    switch (resolver.Resolve(feed.At(i), i, teller, outside)) {
      case Take::Copy: break;
      case Take::LeaveOut: left[i] = true; break;
      case Take::Fail: return false;
    }
  }
  return WriteOnce(feed, observer, output, source, buffer, inOrder, resolver, &left, written) == Written::Done;
}

int64_t CopyBytes(const FileHandle& source, const FileHandle& destination, int64_t count,
                  int64_t offset, ReadCache* cache, CopyFailure& failure) {
  failure = CopyFailure::None;
  if (count <= 0) return 0;
  std::error_code error;
  if (cache && count < ReadCache::kSmall) {
    // A small entry among many: from the cache, in one write.
    char piece[ReadCache::kSmall];
    const int64_t got = cache->Read(source, offset, piece, count, error);
    if (got < 0) {
      failure = CopyFailure::Read;
      return -1;
    }
    if (got > 0 && !WriteAt(destination, 0, piece, got, error)) {
      failure = CopyFailure::Write;
      return -1;
    }
    return got;
  }
  // Moved in pieces of the writer's block size, without holding a whole (possibly bogus,
  // up to 2 GiB) entry in memory.
  std::vector<char> block;
  try {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(CopyBlockSize))));
  } catch (const std::bad_alloc&) {
    failure = CopyFailure::Memory;
    return -1;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(block.size()));
    const int64_t got = ReadAt(source, offset + done, block.data(), piece, error);
    if (got < 0) {
      failure = CopyFailure::Read;
      return -1;
    }
    if (got > 0 && !WriteAt(destination, done, block.data(), got, error)) {
      failure = CopyFailure::Write;
      return -1;
    }
    done += got;
    // Past the end of the source there is nothing to copy: the caller says the entry is
    // incomplete instead of passing zeros off as its data.
    if (got < piece) break;
  }
  return done;
}

std::string DamagedKeepPath(const std::string& path) { return BeforeLastDotInFileName(path) + ".DAMAGED"; }

}  // namespace zaltro
