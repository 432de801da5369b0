#include "app/entry_commands.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "app/plain_operations.h"
#include "platform/file_io.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/safe_names.h"
#include "mission/mission_file.h"
#include "app/file_dialogs.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// The selected row when it names an entry, otherwise -1 after the command's message.
int SelectedEntry(const AppState& state, Ui& ui, const char* verb) {
  const int index = ui.SelectedIndex();
  if (index < 0 || index > state.LastEntry()) {
    ui.MsgBox(std::string("You need to select a file in the Hog before you can ") + verb + " it");
    return -1;
  }
  return index;
}

// GetExtension of the name field as an integer: a shorter extension is a prefix of a
// longer one, so its count after the bytes (zeros where it has none) places it first.
uint32_t TypeKey(const std::array<char, HogNameSize>& name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const auto* dot = static_cast<const unsigned char*>(std::memchr(bytes, '.', name.size()));
  const std::size_t from = dot ? static_cast<std::size_t>(dot - bytes) + 1 : 0;
  const std::size_t count = std::min<std::size_t>(3, name.size() - from);
  uint32_t key = 0;
  for (std::size_t i = 0; i < 3; ++i) key = (key << 8) | (i < count ? bytes[from + i] : 0u);
  return (key << 8) | static_cast<uint32_t>(count);
}

// An entry's sort key packed into integers that compare as its bytes do (unsigned): for a
// sort by type, the type's 4 bytes and the first 12 of the 13 name bytes, then the last
// name byte and the entry's place; for a sort by name, the 13 name bytes, then the place.
// The place makes one unstable sort of these a stable sort of the entries: 300,000
// entries are sorted once, with no string made.
struct EntryOrder {
  uint64_t High, Low;  // the key's 16 bytes, most significant first
  uint64_t Rest;       // the place in the low 32 bits

  friend bool operator<(const EntryOrder& a, const EntryOrder& b) {
    if (a.High != b.High) return a.High < b.High;
    return a.Low != b.Low ? a.Low < b.Low : a.Rest < b.Rest;
  }
  unsigned Byte(int digit) const {
    return static_cast<unsigned>((digit < 8 ? High >> (56 - 8 * digit) : Low >> (120 - 8 * digit)) & 0xff);
  }
};

// How many threads a sort of n entries takes: a few for hundreds of thousands.
std::size_t SortThreads(std::size_t n) {
  if (n < 65536) return 1;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Runs work on this thread and up to threads - 1 others (fewer where none can be had).
void SideBySide(std::size_t threads, const std::function<void(std::size_t part)>& work) {
  std::vector<std::thread> helpers;
  for (std::size_t part = 1; part < threads; ++part) {
    try {
      helpers.emplace_back(work, part);
    } catch (const std::system_error&) {
      work(part);
    }
  }
  work(0);
  for (std::thread& t : helpers) t.join();
}

// Orders a[0, n) by byte digit of the key and the bytes after it (the bytes before are
// equal), through scratch of n: one stable pass of 256 buckets per byte, each bucket on
// its own after it, and a comparison sort once a bucket is small. A few passes over the
// array instead of the twenty rounds of comparisons a comparison sort makes of 300,000.
// varies: the bytes that differ anywhere in the whole array (bit 15 - digit); a byte
// that all share moves nothing and is passed over.
void RadixSort(EntryOrder* a, EntryOrder* scratch, std::size_t n, int digit, unsigned varies,
               std::size_t threads = 1) {
  constexpr std::size_t kSmall = 48;
  std::size_t count[256];
  for (;; ++digit) {
    while (digit < 16 && !(varies & (0x8000u >> digit))) ++digit;
    if (n <= kSmall || digit == 16) {
      std::sort(a, a + n);
      return;
    }
    std::fill(std::begin(count), std::end(count), 0);
    for (std::size_t i = 0; i < n; ++i) ++count[a[i].Byte(digit)];
    if (count[a[0].Byte(digit)] != n) break;
  }
  std::size_t next[256];  // where the next of each bucket goes; at the end, past its last
  std::size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = at;
    at += count[b];
  }
  for (std::size_t i = 0; i < n; ++i) scratch[next[a[i].Byte(digit)]++] = a[i];
  std::copy(scratch, scratch + n, a);
  // The buckets are sorted each on its own; for a large sort on a few threads, the largest
  // first.
  const auto sortBucket = [&](int b) {
    const std::size_t from = next[b] - count[b];
    if (count[b] > 1) RadixSort(a + from, scratch + from, count[b], digit + 1, varies);
  };
  if (threads <= 1) {
    for (int b = 0; b < 256; ++b) sortBucket(b);
    return;
  }
  int buckets[256];
  for (int b = 0; b < 256; ++b) buckets[b] = b;
  std::sort(std::begin(buckets), std::end(buckets), [&](int x, int y) { return count[x] > count[y]; });
  std::atomic<int> taken{0};
  SideBySide(threads, [&](std::size_t) {
    for (int k; (k = taken++) < 256;) sortBucket(buckets[k]);
  });
}


void SortEntriesBy(AppState& state, bool byType) {
  std::vector<HogEntry>& entries = state.Entries;
  const std::size_t n = entries.size();
  const auto keyOf = [&](std::size_t i) -> EntryOrder {
    const std::array<char, HogNameSize>& name = entries[i].Name;
    // The name bytes as big-endian words: 8, then 5 at the top of the second.
    uint64_t first = 0, last = 0;
    std::memcpy(&first, name.data(), 8);
    std::memcpy(&last, name.data() + 8, 5);
    first = __builtin_bswap64(first);
    last = __builtin_bswap64(last);
    if (!byType) return {first, last, i};
    const auto lastByte = static_cast<unsigned char>(name[HogNameSize - 1]);
    return {(static_cast<uint64_t>(TypeKey(name)) << 32) | (first >> 32), (first << 32) | (last >> 32),
            (static_cast<uint64_t>(lastByte) << 32) | i};
  };
  if (n < 2) return;
  // Left unset until written, so that the threads that write them take their pages.
  std::unique_ptr<EntryOrder[]> order(new EntryOrder[n]);
  const std::size_t threads = SortThreads(n);
  const EntryOrder firstKey = keyOf(0);
  std::vector<uint64_t> differ(2 * threads, 0);  // the key bits each part finds differing from the first's
  SideBySide(threads, [&](std::size_t part) {
    const std::size_t from = n * part / threads, to = n * (part + 1) / threads;
    uint64_t high = 0, low = 0;
    for (std::size_t i = from; i < to; ++i) {
      order[i] = keyOf(i);
      high |= order[i].High ^ firstKey.High;
      low |= order[i].Low ^ firstKey.Low;
    }
    differ[2 * part] = high;
    differ[2 * part + 1] = low;
  });
  {
    std::unique_ptr<EntryOrder[]> scratch(new EntryOrder[n]);
    uint64_t high = 0, low = 0;
    for (std::size_t part = 0; part < threads; ++part) {
      high |= differ[2 * part];
      low |= differ[2 * part + 1];
    }
    unsigned varies = 0;
    for (int digit = 0; digit < 16; ++digit)
      if ((digit < 8 ? high >> (56 - 8 * digit) : low >> (120 - 8 * digit)) & 0xff) varies |= 0x8000u >> digit;
    RadixSort(order.get(), scratch.get(), n, 0, varies, threads);
  }
  // Each entry moved once, to its place, cycle by cycle: no second table of 300,000 entries
  // (fresh memory, a page fault every 50 of them), and the place a move fills is the one the
  // move before emptied. The places of every cycle are listed first (a walk through 4 bytes
  // an entry), so that the moves can ask memory for the entries a few moves ahead: one
  // after another, each would wait for memory in turn.
  std::vector<uint32_t> from(n);
  for (std::size_t i = 0; i < n; ++i) from[i] = static_cast<uint32_t>(order[i].Rest);
  order.reset();
  std::vector<uint32_t> walk;  // the places of each cycle in turn, from its start
  std::vector<uint32_t> lengths;
  walk.reserve(n);
  {
    std::vector<bool> placed(n, false);
    for (std::size_t start = 0; start < n; ++start) {
      if (placed[start] || from[start] == start) continue;
      const std::size_t before = walk.size();
      std::size_t to = start;
      do {
        placed[to] = true;
        walk.push_back(static_cast<uint32_t>(to));
        to = from[to];
      } while (to != start);
      lengths.push_back(static_cast<uint32_t>(walk.size() - before));
    }
  }
  from = {};
  constexpr std::size_t ahead = 12;
  const auto ask = [&](std::size_t k) {
    if (k >= walk.size()) return;
    const char* at = reinterpret_cast<const char*>(&entries[walk[k]]);
    __builtin_prefetch(at, 1);
    __builtin_prefetch(at + sizeof(HogEntry) - 1, 1);
  };
  std::size_t k = 0;
  for (const uint32_t length : lengths) {
    HogEntry aside = std::move(entries[walk[k]]);
    const std::size_t end = k + length - 1;
    for (; k < end; ++k) {
      ask(k + ahead);
      entries[walk[k]] = std::move(entries[walk[k + 1]]);
    }
    entries[walk[k]] = std::move(aside);
    ++k;
  }
}

// A briefing or ending is named without its extension when it is a TXB (or TEX) text.
bool IsEncodedText(const std::string& name) {
  const std::string ext = ToLowerAscii(GetExtension(name));
  return ext == "txb" || ext == "tex";
}

// Whether the mission's briefing or ending value names the entry called name.
bool TextNames(const std::string& value, const std::string& name) {
  if (value.empty()) return false;
  return EqualsIgnoreCase(value, name) ||
         (IsEncodedText(name) && EqualsIgnoreCase(value, BeforeLastDot(name)));
}

// The value after the rename, in the form it had: whole name, or without the extension.
std::string RenamedText(const std::string& value, const std::string& from, const std::string& to) {
  if (EqualsIgnoreCase(value, from) || !IsEncodedText(to)) return to;
  return BeforeLastDot(to);
}

// What the mission (when it is written with the archive) calls the entry name: "a level",
// "the briefing", ... joined with " and "; "" when nothing.
std::string MissionUses(const AppState& state, const std::string& name) {
  if (!MissionToWrite(state.Mission)) return "";
  std::vector<std::string> uses;
  if (std::any_of(state.Mission.Levels.begin(), state.Mission.Levels.end(),
                  [&](const std::string& l) { return EqualsIgnoreCase(l, name); }))
    uses.push_back("a level");
  if (std::any_of(state.Mission.Secrets.begin(), state.Mission.Secrets.end(),
                  [&](const SecretLevelRecord& s) { return EqualsIgnoreCase(s.Name, name); }))
    uses.push_back("a secret level");
  if (TextNames(state.Mission.Briefing, name)) uses.push_back("the briefing");
  if (TextNames(state.Mission.Ending, name)) uses.push_back("the ending");
  std::string out;
  for (std::size_t i = 0; i < uses.size(); ++i) out += (i ? " and " : "") + uses[i];
  return out;
}

void RenameInMission(AppState& state, const std::string& from, const std::string& to) {
  for (std::string& level : state.Mission.Levels)
    if (EqualsIgnoreCase(level, from)) level = to;
  for (SecretLevelRecord& secret : state.Mission.Secrets)
    if (EqualsIgnoreCase(secret.Name, from)) secret.Name = to;
  for (std::string* text : {&state.Mission.Briefing, &state.Mission.Ending})
    if (TextNames(*text, from)) *text = RenamedText(*text, from, to);
}

}  // namespace

bool AddFile(AppState& state, Ui& ui) {
  const std::string path = AskOpenFile(state, ui, "");
  if (path.empty()) return false;
  const std::string name = FileNameOnly(path);
  // Stored as it is, the name would be another one for the game, or one it shares with
  // another entry: refused before anything changes.
  if (const std::string refusal = GameNameRefusalText(name); !refusal.empty()) {
    ui.MsgBox(refusal + "\rThe file " + path + " is not added", mb::IconExclamation, "Add File");
    return false;
  }
  return AddFileAs(state, ui, name, path).IsDone();
}

bool ExtractEntryTo(AppState& state, Ui& ui, int index, const std::string& target) {
  if (index < 0 || index > state.LastEntry()) return false;
  const HogEntry& entry = state.Entries[static_cast<size_t>(index)];
  const bool inside = entry.Source == InsideHogMarker;
  if (inside && RefuseIfHogChanged(state, ui)) return false;
  if (HoldsTableData(state, target)) {
    ui.MsgBox(TableDataText(target, "It cannot be replaced by an extracted file", *state.Format),
              mb::IconExclamation, "Error");
    return false;
  }
  FileHandle source = OpenEntrySource(state, ui, entry);
  if (!source.IsOpen()) return false;
  return WriteEntryFile(ui, entry, source, target, nullptr, nullptr);
}

bool WriteEntryFile(Ui& ui, const HogEntry& entry, const FileHandle& source,
                    const std::string& target, UnnamedFiles* fresh, ReadCache* cache, bool* taken) {
  std::error_code error;
  // Written where nobody sees it (unnamed, or under a scratch name of this process) and
  // given its name once complete: a failure, or a kill part way, leaves nothing half-made
  // under the name, and a file that stood there as it was. Made as tar and unzip make
  // theirs: 0666 less the umask.
  ReplacementFile file = fresh ? fresh->Next(error)
                               : ReplacementFile::Create(FolderOnly(target), error, 0666);
  if (!file.IsOpen()) {
    // Said about the file, as tar says it, though it is the folder that refused.
    ShowErrorTrap(ui, error, target);
    return false;
  }
  const int64_t copied =
      CopyBlock(ui, source, file.File(), entry.Size, entry.DataOffset, cache, target);
  if (copied < 0) return false;
  // An extracted file can be made again: its data is not waited for on the disk. A new file
  // takes a name that is free (whatever appeared there since, a link or another program's
  // file, is neither followed nor replaced); otherwise it replaces what is there.
  error = file.Commit(target, fresh == nullptr, "", false);
  if (error) {
    if (taken && error == std::errc::file_exists) {
      *taken = true;
      return false;
    }
    ui.FileError(target, error, "Error writing file", mb::IconExclamation, "Error");
    return false;
  }
  if (copied < entry.Size) {
    // The archive itself holds no more of it: what is there is kept, and said to be partial.
    ui.MsgBox(IncompleteEntryText(entry, copied), mb::IconExclamation, "Error");
    return false;
  }
  return true;
}

bool ExtractFile(AppState& state, Ui& ui) {
  const int index = SelectedEntry(state, ui, "extract");
  if (index < 0) return false;
  const std::string name = state.Entries[static_cast<size_t>(index)].Listed;
  // The name comes from the archive: the proposal keeps it inside the folder shown.
  const std::string target = AskSaveFile(state, ui, ProposedFileName(name), GetExtension(name));
  if (target.empty()) return false;
  if (NameTaken(target) &&
      ui.MsgBox("File already exists\rOverwrite?", mb::YesNo | mb::IconQuestion, "Save Hog") !=
          mb::IdYes) {
    return false;
  }
  BusyPointer busy(ui);
  return ExtractEntryTo(state, ui, index, target);
}

bool DeleteFile(AppState& state, Ui& ui) {
  const int index = SelectedEntry(state, ui, "delete");
  if (index < 0) return false;
  const std::string& name = state.Entries[static_cast<size_t>(index)].Listed;
  if (ui.MsgBox("Delete file " + name + "?", mb::YesNo, "Delete file") != mb::IdYes) return false;
  RemoveEntries(state, {index});
  ui.SelectIndex(-1);
  ui.TableChanged();
  return true;
}

bool RenameFile(AppState& state, Ui& ui) {
  const int index = SelectedEntry(state, ui, "rename");
  if (index < 0) return false;
  const std::string current = state.Entries[static_cast<size_t>(index)].Listed;
  std::string typed = current;
  for (;;) {
    typed = AskInput(ui, "Rename file " + current, "Rename File", typed);
    if (typed.empty()) return false;
    const std::string refusal = GameNameRefusalText(typed);
    if (refusal.empty()) break;
    // Asked again, with what was typed, so that the user can shorten it.
    ui.MsgBox(refusal + "\rGive a name of at most 12 characters without spaces",
              mb::IconExclamation, "Rename File");
  }
  // A second entry of that name is allowed, but the game finds only the first of the two:
  // the user says so first.
  for (size_t i = 0; i < state.Entries.size(); ++i) {
    if (static_cast<int>(i) == index || !EqualsIgnoreCase(state.Entries[i].Listed, typed)) continue;
    if (ui.MsgBox("The Hog already holds a file named " + state.Entries[i].Listed +
                      "\rThe game reads only the first of two files of one name\rRename anyway?",
                  mb::YesNo | mb::IconQuestion, "Rename File") != mb::IdYes)
      return false;
    break;
  }
  // A mission that names the entry would point at a file no longer in the archive.
  const std::string uses = EqualsIgnoreCase(typed, current) ? "" : MissionUses(state, current);
  const bool inMission =
      !uses.empty() &&
      ui.MsgBox("The mission names " + current + " as " + uses + "\rRename it in the mission too?",
                mb::YesNo | mb::IconQuestion, "Rename File") == mb::IdYes;
  RenameEntry(state, index, typed);
  if (inMission) RenameInMission(state, current, typed);
  ui.TableChanged();
  return true;
}

bool SortFiles(AppState& state, Ui& ui) {
  const std::string answer = ui.ShowSortWindow();
  if (answer != "1" && answer != "2") return false;
  BusyPointer busy(ui);
  SortEntries(state, answer == "1" ? SortKey::Type : SortKey::Name);
  // The list is filled anew in the new order: the row that was selected now shows another
  // entry, so nothing stays selected.
  ui.SelectIndex(-1);
  ui.TableChanged();
  return true;
}

void SortByName(AppState& state) { SortEntriesBy(state, false); }

void SortByType(AppState& state) { SortEntriesBy(state, true); }

}  // namespace zaltro
