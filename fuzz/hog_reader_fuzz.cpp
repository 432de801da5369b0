// The archive reader on arbitrary bytes written to a file, and the writer on what it read.
//
// Properties, for every input:
//  - a file not starting with "DHF" (nor "DMVL", a movie library) is refused and leaves
//    the table empty;
//  - the table describes the file: the first entry's data at 20, each next one 17 bytes
//    after the previous data, no header starting past the end, no negative size, and no
//    whole header left unread unless a negative size makes it damaged;
//  - when every entry lies inside the file, writing the table again succeeds and gives
//    exactly the input up to the end of the last entry, with spaces in names turned into
//    NULs; reading that back gives the same sizes. When an entry runs past the end (and
//    is small enough to try), writing fails and reports it;
//  - the game's own archive library (PhysicsFS, HOG reader only) mounts the file exactly
//    when the check finds nothing wrong with the archive as a whole, and reads every
//    entry that the check says nothing about under its listed name, with its bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <physfs.h>
#include <unistd.h>

#include <map>

#include "fuzz_support.h"
#include "physfs_second_reader.h"
#include "quiet_ui.h"
#include "app/game_check.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"

using namespace zaltro::fuzz;

namespace {

// Entries past the end are copied (and fail) only when the writer's block for them stays
// small; a huge declared size would only measure the allocator.
constexpr int64_t kLargestTriedSize = 1 << 20;

// The check against the game's library: whole-archive problems decide whether it mounts;
// an entry the check is silent about reads back as listed.
void CompareWithTheGame(const std::string& path, const uint8_t* data) {
  static const bool started = StartPhysfsWith("HOG");
  if (!started) Fail("PhysicsFS does not start");
  zaltro::AppState state;
  QuietUi ui;
  std::vector<zaltro::Finding> findings;
  if (!CheckArchive(state, ui, path, findings)) Fail("check cannot read what LoadHog read");
  std::map<int, bool> flagged;  // entry number (from 1) -> some finding names it
  for (const auto& f : findings) {
    if (f.Where.rfind("entry ", 0) == 0) {
      const int n = std::atoi(f.Where.c_str() + 6);
      if (n < 1 || n > static_cast<int>(state.Entries.size())) Fail("a finding names no entry");
      flagged[n] = true;
    }
  }
  // The game reads sizes as unsigned 32-bit numbers and adds them up modulo 2^32, so
  // after a negative size it may read anything as headers; the check cannot say more
  // there than that the archive is damaged.
  bool negativeSize = false;
  {
    int64_t pos = zaltro::HogSignatureSize;
    for (const auto& e : state.Entries) pos = e.DataOffset + e.Size;
    const int64_t length = static_cast<int64_t>(state.HogStamp.Size);
    if (length - pos >= zaltro::HogHeaderSize) {
      int32_t next;
      std::memcpy(&next, data + pos + zaltro::HogNameSize, sizeof next);
      negativeSize = next < 0;
    }
  }
  if (negativeSize) return;
  // Data that runs past the end only cuts that entry short; the rest still reads.
  if (!MountsAsTheCheckSays(path, findings)) return;
  ExpectEntriesAsTheGameReads(path, state, data, flagged);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = ScratchDir() + "/in.hog";
  const std::string output = ScratchDir() + "/out.hog";
  WriteWhole(input, data, size);

  zaltro::AppState state;
  QuietUi ui;
  const bool isHog = size >= 3 && std::memcmp(data, "DHF", 3) == 0;
  const bool isMvl = size >= 4 && std::memcmp(data, "DMVL", 4) == 0;  // mvl_reader_fuzz's
  const bool loaded = LoadHog(state, ui, input);
  if (loaded != (isHog || isMvl)) Fail("LoadHog disagrees with the signature");
  if (isMvl) return 0;
  if (!loaded) {
    if (!state.Entries.empty()) Fail("a refused file left entries");
    return 0;
  }

  const int64_t fileSize = static_cast<int64_t>(size);
  int64_t pos = 3;
  bool allInside = true;
  int64_t largest = 0;
  for (const auto& e : state.Entries) {
    if (e.Source != zaltro::InsideHogMarker) Fail("a read entry is not marked as inside");
    if (e.Size < 0) Fail("an entry has a negative size");
    if (e.DataOffset != pos + zaltro::HogHeaderSize) Fail("an entry's offset is not its header's + 17");
    if (e.DataOffset > fileSize) Fail("an entry's header lies past the end");
    if (std::memcmp(e.Name.data(), data + pos, zaltro::HogNameSize) != 0)
      Fail("an entry's name is not its header's 13 bytes");
    if (e.DataOffset + e.Size > fileSize) allInside = false;
    if (e.Size > largest) largest = e.Size;
    pos = e.DataOffset + e.Size;
  }
  // The table may stop early only at a damaged header: one that a negative size ends.
  if (allInside && fileSize - pos >= zaltro::HogHeaderSize) {
    int32_t next;
    std::memcpy(&next, data + pos + zaltro::HogNameSize, sizeof next);
    if (next >= 0) Fail("the table stops before a whole header that lies inside the file");
  }
  CompareWithTheGame(input, data);
  if (!allInside && largest > kLargestTriedSize) return 0;

  // An entry whose data runs past the end is the damage the reader reported: the writer
  // leaves it out and writes the rest.
  std::string expected = "DHF";
  for (const auto& e : state.Entries) {
    if (e.DataOffset + e.Size > fileSize) continue;
    // Names read from an archive go back byte for byte, spaces and all.
    expected.append(reinterpret_cast<const char*>(data) + e.DataOffset - zaltro::HogHeaderSize,
                    zaltro::HogHeaderSize);
    expected.append(reinterpret_cast<const char*>(data) + e.DataOffset, e.Size);
  }
  if (!allInside && state.HogDamagedAfter < 0) Fail("an entry past the end is not reported as damage");

  if (WrittenAgain(state, ui, input, output) != expected) Fail("the written archive differs");

  // What the writer wrote reads back whole: the entries that lay inside, in their order.
  zaltro::AppState again;
  if (!LoadHog(again, ui, output)) Fail("the written archive does not load");
  if (again.HogDamagedAfter >= 0) Fail("the written archive is damaged");
  size_t kept = 0;
  for (const auto& e : state.Entries) {
    if (e.DataOffset + e.Size > fileSize) continue;
    if (kept >= again.Entries.size() || again.Entries[kept].Size != e.Size)
      Fail("an entry written is not read back as it was");
    ++kept;
  }
  if (kept != again.Entries.size()) Fail("the entry count changed");
  return 0;
}
