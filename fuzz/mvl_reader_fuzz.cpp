// The movie library reader on arbitrary bytes written to a file, and the writer on what it
// read.
//
// Properties, for every input:
//  - a file not starting with "DMVL" (nor "DHF") is refused and leaves the table empty;
//  - the table describes the file: the count's records in order, the first entry's data
//    right after the table, each next one right after the previous, no negative size; a
//    table the file cannot hold lists nothing;
//  - writing what could be read gives a movie library of the entries that lie inside the
//    file (the count and table made anew), their bytes as the input holds them; reading
//    that back gives the same names and sizes, not damaged;
//  - the game's own library (PhysicsFS, movie library reader only) reads every entry of an
//    undamaged library with those bytes, when the check says nothing about its name.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <physfs.h>
#include <unistd.h>

#include "app/game_check.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/mvl.h"
#include "fuzz_support.h"
#include "physfs_second_reader.h"
#include "quiet_ui.h"

using namespace zaltro::fuzz;

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void AppendLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Every entry inside the file that the check is silent about reads back with its bytes.
void CompareWithTheGame(const std::string& path, const uint8_t* data) {
  static const bool started = StartPhysfsWith("MVL");
  if (!started) Fail("PhysicsFS does not start");
  zaltro::AppState state;
  QuietUi ui;
  std::vector<zaltro::Finding> findings;
  if (!CheckArchive(state, ui, path, findings)) Fail("check cannot read what LoadHog read");
  // Past a damaged record the game reads on (its sizes unsigned, wrapping at 4 GiB), where
  // a later record may hide an earlier one of the same name: the check can say no more
  // there than that the library is damaged.
  if (state.HogDamagedAfter >= 0) return;
  std::map<int, bool> flagged;
  for (const auto& f : findings)
    if (f.Where.rfind("entry ", 0) == 0 && f.Kind == "entry-name") flagged[std::atoi(f.Where.c_str() + 6)] = true;
  if (!MountsAsTheCheckSays(path, findings)) return;
  ExpectEntriesAsTheGameReads(path, state, data, flagged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = ScratchDir() + "/in.mvl";
  const std::string output = ScratchDir() + "/out.mvl";
  WriteWhole(input, data, size);

  zaltro::AppState state;
  QuietUi ui;
  const bool isMvl = size >= 4 && std::memcmp(data, "DMVL", 4) == 0;
  const bool isHog = size >= 3 && std::memcmp(data, "DHF", 3) == 0;
  const bool loaded = LoadHog(state, ui, input);
  if (loaded != (isMvl || isHog)) Fail("LoadHog disagrees with the signature");
  if (!loaded || isHog) {
    if (!loaded && !state.Entries.empty()) Fail("a refused file left entries");
    return 0;
  }
  if (state.Format != &zaltro::MvlArchiveFormat) Fail("a movie library was read as another format");

  const auto fileSize = static_cast<int64_t>(size);
  if (fileSize < 8) {
    if (!state.Entries.empty() || state.HogDamagedAfter != 0) Fail("a file without a count lists entries");
    return 0;
  }
  const uint32_t count = Le32(data + 4);
  const int64_t tableEnd = 8 + 17 * static_cast<int64_t>(count);
  if (tableEnd > fileSize) {
    if (!state.Entries.empty() || state.HogDamagedAfter != 0) Fail("a table past the end lists entries");
    return 0;
  }
  int64_t pos = tableEnd;
  for (size_t i = 0; i < state.Entries.size(); ++i) {
    const auto& e = state.Entries[i];
    const uint8_t* record = data + 8 + 17 * i;
    if (e.Source != zaltro::InsideHogMarker) Fail("a read entry is not marked as inside");
    if (e.Size < 0) Fail("an entry has a negative size");
    if (e.DataOffset != pos) Fail("an entry's data does not follow the one before");
    if (std::memcmp(e.Name.data(), record, zaltro::HogNameSize) != 0) Fail("an entry's name is not its record's");
    if (static_cast<uint32_t>(e.Size) != Le32(record + 13)) Fail("an entry's size is not its record's");
    pos += e.Size;
  }
  if (state.HogDamagedAfter < 0 && state.Entries.size() != count) Fail("an undamaged table lists fewer entries");
  if (state.HogDamagedAfter < 0 && pos > fileSize) Fail("an entry past the end is not reported as damage");
  CompareWithTheGame(input, data);

  // Only what lies inside the file is written, in a table of its own.
  std::vector<const zaltro::HogEntry*> inside;
  for (const auto& e : state.Entries)
    if (e.DataOffset + e.Size <= fileSize) inside.push_back(&e);
  std::string expected = "DMVL";
  AppendLe32(expected, static_cast<uint32_t>(inside.size()));
  for (const auto* e : inside) {
    expected.append(e->Name.data(), zaltro::HogNameSize);
    AppendLe32(expected, static_cast<uint32_t>(e->Size));
  }
  for (const auto* e : inside) expected.append(reinterpret_cast<const char*>(data) + e->DataOffset, e->Size);

  if (WrittenAgain(state, ui, input, output) != expected) Fail("the written library differs");

  zaltro::AppState back;
  if (!LoadHog(back, ui, output) || back.HogDamagedAfter >= 0) Fail("the written library does not read back whole");
  if (back.Entries.size() != inside.size()) Fail("the written library holds another count");
  for (size_t i = 0; i < inside.size(); ++i)
    if (back.Entries[i].Name != inside[i]->Name || back.Entries[i].Size != inside[i]->Size)
      Fail("the written library holds another table");
  return 0;
}
