#include "app/game_check.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <unordered_map>
#include <iterator>
#include <map>
#include <set>

#include "app/hog_commands.h"
#include "archive/entry_types.h"
#include "archive/entry_view.h"
#include "archive/game_files.h"
#include "archive/level_file.h"
#include "archive/safe_names.h"
#include "app/mission_commands.h"
#include "mission/game_reading.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

std::string Quoted(std::string_view name) {
  std::string quoted(1, '"');
  quoted += PrintableName(std::string(name));
  quoted += '"';
  return quoted;
}

std::string EntryWhere(const AppState& state, int index) {
  return "entry " + std::to_string(index + 1) + " " +
         Quoted(state.Entries[static_cast<size_t>(index)].Listed);
}

Finding Problem(std::string where, std::string text) {
  return {FindingLevel::Problem, std::move(where), std::move(text)};
}

Finding Warning(std::string where, std::string text) {
  return {FindingLevel::Warning, std::move(where), std::move(text)};
}

std::string LineWhere(const std::string& fileName, int line) {
  return line > 0 ? fileName + " line " + std::to_string(line) : fileName;
}


// FNV-1a over the bytes, letter case folded when fold; mixed so that the low bits vary.
uint64_t HashOf(std::string_view text, bool fold) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text)
    h = (h ^ static_cast<unsigned char>(fold ? ToLowerAscii(c) : c)) * 1099511628211ull;
  return h ^ (h >> 32);  // the low bits choose the slot
}

// The name the game sees of an entry, as a view of its listed name.
std::string_view SeenName(const HogEntry& entry) {
  return std::string_view(entry.Listed).substr(0, GameEntryNameLength);
}

// Entry indexes found by a 64-bit hash of their names, for archives of hundreds of
// thousands: one array of 32-bit slots probed in turn, no node, string or hash kept per
// name, so that the look-ups stay in the cache and 300,000 names cost some 7 bytes each.
// A slot holds the entry's index + 1 in its low bits and, in the bits the index leaves
// free, the top bits of the name's hash: a probe compares names (where the entries hold
// them, all over memory) only when those bits agree. same(j) says whether entry j's name
// is the one looked for.
class NameSlots {
 public:
  static constexpr size_t None = static_cast<size_t>(-1);

  explicit NameSlots(size_t count) {
    size_t slots = 16;
    while (slots < count + count / 2) slots *= 2;
    slots_.assign(slots, 0);
    while (indexBits_ < 32 && (uint64_t{1} << indexBits_) <= count) ++indexBits_;
  }
  // The index of the first entry added whose name is the same, or else index, added.
  template <class Same>
  size_t FindOrAdd(uint64_t hash, size_t index, Same same) {
    const uint32_t tag = Tag(hash);
    for (size_t at = Start(hash);; at = Next(at)) {
      if (slots_[at] == 0) {
        slots_[at] = tag | static_cast<uint32_t>(index + 1);
        return index;
      }
      if (Matches(slots_[at], tag, same)) return IndexIn(slots_[at]);
    }
  }
  // Empty again, for another set of names of the same entries.
  void Clear() { std::fill(slots_.begin(), slots_.end(), 0); }
  // The entry found for the name, None when none was added.
  template <class Same>
  size_t Find(uint64_t hash, Same same) const {
    const uint32_t tag = Tag(hash);
    for (size_t at = Start(hash); slots_[at] != 0; at = Next(at))
      if (Matches(slots_[at], tag, same)) return IndexIn(slots_[at]);
    return None;
  }

 private:
  size_t Start(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }
  size_t Next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
  uint32_t Tag(uint64_t hash) const {
    return indexBits_ >= 32 ? 0 : static_cast<uint32_t>(hash >> 32) & ~((uint32_t{1} << indexBits_) - 1);
  }
  size_t IndexIn(uint32_t slot) const {
    const uint32_t index = indexBits_ >= 32 ? slot : slot & ((uint32_t{1} << indexBits_) - 1);
    return static_cast<size_t>(index) - 1;
  }
  template <class Same>
  bool Matches(uint32_t slot, uint32_t tag, Same same) const {
    return (indexBits_ >= 32 || (slot & ~((uint32_t{1} << indexBits_) - 1)) == tag) && same(IndexIn(slot));
  }
  std::vector<uint32_t> slots_;  // 0 is free
  unsigned indexBits_ = 1;       // bits that hold the largest index + 1
};

// The archive's names as the game sees them, letter case ignored, for the many look-ups of
// a mission.
class HeldNames {
 public:
  explicit HeldNames(const AppState& state) : entries_(state.Entries), slots_(entries_.size()) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const std::string_view name = SeenName(entries_[i]);
      slots_.FindOrAdd(HashOf(name, true), i,
                       [&](size_t j) { return EqualsIgnoreCase(SeenName(entries_[j]), name); });
    }
  }
  bool Holds(std::string_view name) const {
    return slots_.Find(HashOf(name, true), [&](size_t j) {
      return EqualsIgnoreCase(SeenName(entries_[j]), name);
    }) != NameSlots::None;
  }
  // The entry of that name, letter case ignored (the first of them), or -1.
  int Find(std::string_view name) const {
    const size_t found = slots_.Find(HashOf(name, true), [&](size_t j) {
      return EqualsIgnoreCase(SeenName(entries_[j]), name);
    });
    return found == NameSlots::None ? -1 : static_cast<int>(found);
  }

 private:
  const std::vector<HogEntry>& entries_;
  NameSlots slots_;
};

// Empty, too long, or not in the archive: the rules every level name obeys.
void CheckLevelName(const HeldNames& state, const std::string& what, const std::string& name,
                    const std::string& where, std::vector<Finding>& out) {
  if (name.empty()) {
    out.push_back(Problem(where, what + " has no name"));
  } else if (name.size() > GameEntryNameLength) {
    out.push_back(Problem(where, what + " " + Quoted(name) + " is longer than 12 characters"));
  } else if (!state.Holds(name)) {
    out.push_back(Problem(where, what + " " + Quoted(name) + " is not in the archive"));
  }
}

void CheckTextFile(const HeldNames& state, const std::string& key, const std::string& value,
                   const std::string& where, std::vector<Finding>& out) {
  if (value.empty()) return;
  const std::vector<std::string> names = GameTextFileNames(value);
  for (const std::string& name : names)
    if (state.Holds(name)) return;
  // The game adds the extension itself: a value with one names a file nobody made.
  const bool dotted = value.find('.') != std::string::npos;
  out.push_back(Problem(where, key + " " + Quoted(value) + ": the archive holds neither " +
                                   PrintableName(names[0]) + " nor " + PrintableName(names[1]) +
                                   (dotted ? "; the game adds \".tex\" or \".txb\" to the value's "
                                             "first 8 characters, so the value names the file "
                                             "without its extension"
                                           : "")));
}

// Line 1 and line 2, as the game lists a mission: the name key and its value through a
// buffer of 80 bytes, then "type".
void CheckNameAndType(const std::string& fileName, bool descent2, const GameMission& g,
                      std::vector<Finding>& out) {
  const std::string where1 = LineWhere(fileName, 1);
  const auto refuse = [&](const std::string& where, const std::string& text) {
    Finding f = Problem(where, text);
    f.Refusal = true;
    out.push_back(std::move(f));
  };
  if (g.Lines.empty()) {
    refuse(where1, "the mission's name key is not on this line; the game does not offer the mission");
    return;
  }
  const GameLine& first = g.Lines[0];
  constexpr size_t kFirstLineBytes = 79;
  const std::string seen = first.Text.substr(0, kFirstLineBytes);

  std::string key;
  for (const char* k : GameNameKeys)
    if (key.empty() && StartsWithGameKey(seen, k)) key = k;
  if (key.empty()) {
    size_t blanks = 0;
    while (blanks < seen.size() && IsGameBlank(seen[blanks])) ++blanks;
    bool hidden = false;
    for (const char* k : GameNameKeys)
      hidden = hidden || (blanks > 0 && StartsWithGameKey(std::string_view(seen).substr(blanks), k));
    refuse(where1, hidden ? "a blank stands before the name key; the game reads keys from the "
                            "first column and does not offer the mission"
                          : "the mission's name key is not on this line; the game does not "
                            "offer the mission");
  } else if (key != "name" && !descent2) {
    refuse(where1, "\"" + key + "\" is a key of Descent 2 missions; Descent 1 reads only "
                   "\"name\" and does not offer the mission");
  } else {
    const size_t at = GameValueStart(seen);
    std::string value = at == std::string::npos ? std::string() : seen.substr(at);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && IsGameBlank(value.back())) value.pop_back();
    if (at == std::string::npos)
      refuse(where1, "the mission name is empty; the game does not offer the mission");
    else if (value.empty())
      refuse(where1, "the mission name is empty; the game lists the mission without a name");
  }

  if (g.FirstLineSpills) {
    out.push_back(Problem(where1, "the line takes " +
                                      std::to_string(first.Text.size() + first.End.size()) +
                                      " bytes with its line end; the game reads 79, so the rest "
                                      "counts as line 2 and \"type\" is not seen"));
  } else if (g.TypeLine < 0 && g.NameKeyOnLine1) {
    out.push_back(Problem(LineWhere(fileName, 2),
                          "\"type\" is not on this line; the game reads the mission type only "
                          "here"));
  }
}

// The rest of the file as the game reads it when the mission is chosen (game_reading.h):
// every line it passes over is a warning; what makes it refuse the mission is a problem at
// the line that does.
void CheckGameReading(const std::string& fileName, const GameMission& g, std::vector<Finding>& out) {
  const auto refuse = [&](int line, const std::string& text) {
    Finding f = Problem(LineWhere(fileName, line), text);
    f.Refusal = true;
    out.push_back(std::move(f));
  };
  for (size_t i = 0; i < g.Uses.size(); ++i) {
    const GameLineInfo& use = g.Uses[i];
    const int line = static_cast<int>(i + 1);
    switch (use.Use) {
      case GameLineUse::Skipped:
        // Line 1 and the type on line 2 are the list's, reported with them.
        if (i > 1 || (i == 1 && !g.FirstLineSpills))
          out.push_back(Warning(LineWhere(fileName, line),
                                use.Why + (use.Why.ends_with(" and") ? " ignores this line"
                                                                     : "; the game ignores this line")));
        break;
      case GameLineUse::BlockEnd: {
        const bool secret = use.Why.find("secret") != std::string::npos;
        // The block the game keeps, ended at its first line with no level read: that line is
        // why the game refuses the mission.
        if (!secret && g.Levels.empty() && !g.RefusedByDirective &&
            static_cast<int>(i) == g.LevelCountLine + 1) {
          refuse(line, use.Why + "; " + g.Refusal);
          break;
        }
        out.push_back(Warning(LineWhere(fileName, line),
                              use.Why + (secret ? "; the game reads no secret level from here on"
                                                : "; the game reads no level from here on")));
        break;
      }
      case GameLineUse::Refusal:
        refuse(line, use.Why);
        break;
      default:
        break;
    }
  }
  const bool refusedAtLine = std::any_of(out.begin(), out.end(), [](const Finding& f) {
    return f.Refusal && f.Text.find("Failed to parse") != std::string::npos;
  });
  if (!g.RefusedByDirective && g.Levels.empty() && !refusedAtLine)
    refuse(g.LevelCountLine >= 0 ? g.LevelCountLine + 1 : 0, g.Refusal);
}

}  // namespace

std::vector<Finding> CheckMissionText(const std::string& fileName, int version,
                                      const std::string& missionText) {
  std::vector<Finding> out;
  const GameMission g = ReadAsGame(missionText, version);
  CheckNameAndType(fileName, version == 2, g, out);
  CheckGameReading(fileName, g, out);
  return out;
}

std::vector<std::string> GameRefusals(const AppState& state) {
  std::vector<std::string> reasons;
  const std::string text = MissionFileText(state.Mission);
  for (const Finding& f : CheckMissionText("", state.Mission.Version, text))
    if (f.Refusal) reasons.push_back(f.Text);
  return reasons;
}

std::string FindingLine(const Finding& finding) {
  return std::string(finding.Level == FindingLevel::Problem ? "problem: " : "warning: ") +
         finding.Where + ": " + finding.Text;
}

bool HasProblem(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.Level == FindingLevel::Problem; });
}

bool ArchiveHolds(const AppState& state, const std::string& name) {
  return std::any_of(state.Entries.begin(), state.Entries.end(), [&](const HogEntry& e) {
    return EqualsIgnoreCase(SeenName(e), name);
  });
}

std::vector<std::string> GameTextFileNames(const std::string& value) {
  // record_briefing (similar/main/mission.cpp) takes the value's first 8 characters as they
  // are, a "." among them too.
  const std::string stem = value.substr(0, GameTextStemLength);
  return {stem + ".tex", stem + ".txb"};
}

std::vector<Finding> CheckEntryNames(const AppState& state) {
  std::vector<Finding> out;
  const int count = static_cast<int>(state.Entries.size());
  const auto n = static_cast<size_t>(count);
  // Each name as the game sees it.
  const auto seen = [&](size_t i) { return SeenName(state.Entries[i]); };
  // The last entry of each name (the first found going from the end), and the first of
  // each name with letter case folded: four bytes an entry each, through one array of
  // slots used twice.
  std::vector<uint32_t> lastExact(n), firstFolded(n);
  {
    NameSlots slots(n);
    for (size_t i = n; i-- > 0;) {
      const std::string_view name = seen(i);
      lastExact[i] = static_cast<uint32_t>(
          slots.FindOrAdd(HashOf(name, false), i, [&](size_t j) { return seen(j) == name; }));
    }
    slots.Clear();
    for (size_t i = 0; i < n; ++i) {
      const std::string_view name = seen(i);
      firstFolded[i] = static_cast<uint32_t>(slots.FindOrAdd(
          HashOf(name, true), i, [&](size_t j) { return EqualsIgnoreCase(seen(j), name); }));
    }
  }

  // A "/" in a name makes folders of what stands before it (a leading one makes none).
  // The game cannot open a file whose name a folder made earlier already holds, and
  // cannot read the archive at all when the file comes first.
  std::unordered_map<std::string, int> firstFolder;  // folder path -> first entry making it
  for (int i = 0; i < count; ++i) {
    const std::string_view name = seen(static_cast<size_t>(i));
    for (auto slash = name.find('/', 1); slash != std::string_view::npos; slash = name.find('/', slash + 1))
      firstFolder.emplace(name.substr(0, slash), i);
  }

  std::unordered_set<std::string_view> variantReported;
  for (int i = 0; i < count; ++i) {
    const std::string& listed = state.Entries[static_cast<size_t>(i)].Listed;
    const std::string_view name = seen(static_cast<size_t>(i));
    // Made only for an entry that has something to report.
    std::string whereText;
    const auto where = [&]() -> const std::string& {
      if (whereText.empty()) whereText = EntryWhere(state, i);
      return whereText;
    };
    if (listed.size() > GameEntryNameLength)
      out.push_back(Problem(where(), "name has " + std::to_string(listed.size()) +
                                         " characters; the game sees " + Quoted(name)));
    const int last = static_cast<int>(lastExact[static_cast<size_t>(i)]);
    if (last != i) {
      out.push_back(Problem(where(), "entry " + std::to_string(last + 1) + " has the same name " +
                                         Quoted(name) + "; the game sees only entry " +
                                         std::to_string(last + 1)));
    }
    const int first = static_cast<int>(firstFolded[static_cast<size_t>(i)]);
    const std::string_view firstSeen = seen(static_cast<size_t>(first));
    if (firstSeen != name && variantReported.insert(name).second) {
      out.push_back(Problem(where(), "name differs from that of entry " + std::to_string(first + 1) +
                                         " " + Quoted(firstSeen) +
                                         " only in letter case; the game may find either"));
    }
    if (listed.find('/') != std::string::npos)
      out.push_back(Problem(where(), "name holds \"/\", which the game takes for a folder"));
    // What extract refuses to make a file of is a problem here too.
    if (const std::string hex = ControlByteIn(listed); !hex.empty())
      out.push_back(Problem(where(), "name holds a control byte (" + hex + "); extract does not write it"));
    if (listed.find('\\') != std::string::npos)
      out.push_back(Problem(where(), "name holds \"\\\"; the game cannot open it"));
    if (listed.find(':') != std::string::npos)
      out.push_back(Problem(where(), "name holds \":\"; the game cannot open it"));
    if (!firstFolder.empty()) {
      if (const auto folder = firstFolder.find(std::string(name)); folder != firstFolder.end()) {
        const std::string maker = "entry " + std::to_string(folder->second + 1);
        if (folder->second < i)
          out.push_back(Problem(where(), maker + " makes a folder of this name; the game cannot open it"));
        else
          out.push_back(Problem("archive", "entry " + std::to_string(i + 1) + " " + Quoted(name) +
                                               " is a file and " + maker +
                                               " makes a folder of that name; the game cannot read the archive"));
      }
    }
    // An empty name is the game's root folder, and "." and ".." are refused as steps out.
    if (name.empty())
      out.push_back(Problem(where(), "name is empty; the game cannot open it"));
    else if (name == "." || name == "..")
      out.push_back(Problem(where(), "name is " + Quoted(name) + "; the game cannot open it"));
  }
  return out;
}

std::vector<Finding> CheckArchiveEnd(const AppState& state, int64_t fileLength) {
  std::vector<Finding> out;
  const int count = static_cast<int>(state.Entries.size());
  for (int i = 0; i < count; ++i) {
    const HogEntry& e = state.Entries[static_cast<size_t>(i)];
    const int64_t end = e.DataOffset + e.Size;
    if (end > fileLength) {
      const int64_t there = std::max<int64_t>(0, fileLength - e.DataOffset);
      out.push_back(Problem(EntryWhere(state, i),
                            "data runs past the end of the archive: " + std::to_string(e.Size) +
                                " bytes declared, " + std::to_string(there) + " there"));
    }
  }
  const int64_t end = state.Entries.empty()
                          ? PrologueSize(*state.Format, 0)
                          : state.Entries.back().DataOffset + state.Entries.back().Size;
  // The game's readers (PhysicsFS) count places in the archive in 32 bits: from 4 GiB on
  // they read an entry (a HOG: its header) from another place.
  constexpr int64_t kFourGiB = int64_t{1} << 32;
  const int64_t before = state.Format->RecordBeforeData ? state.Format->RecordSize : 0;
  int past = 0, firstPast = -1;
  for (int i = 0; i < count; ++i) {
    if (state.Entries[static_cast<size_t>(i)].DataOffset - before < kFourGiB) continue;
    if (past++ == 0) firstPast = i;
  }
  if (past > 0)
    out.push_back(Problem("archive", std::to_string(past) + (past == 1 ? " entry starts" : " entries start") +
                                         " 4 GiB or more into the archive (the first: " +
                                         EntryWhere(state, firstPast) +
                                         "); the game counts places in 32 bits and reads other bytes for them"));
  // Damage no other finding shows (a movie library's table): the game may not read it at all.
  if (state.HogDamagedAfter >= 0 && !state.Format->StrayBytesUnreadable && out.empty())
    out.push_back(Problem("archive", "damaged after entry " + std::to_string(state.HogDamagedAfter) + ": " +
                                         state.HogDamage));
  if (state.Format->StrayBytesUnreadable && fileLength > end) {
    const int64_t stray = fileLength - end;
    out.push_back(Problem("archive offset " + std::to_string(end),
                          std::to_string(stray) + (stray == 1 ? " byte" : " bytes") +
                              " after the last entry " + (stray == 1 ? "is" : "are") +
                              " not a whole entry; the game cannot read the archive"));
  }
  return out;
}

std::vector<Finding> CheckEntrySignatures(const AppState& state, const FileHandle& file) {
  std::vector<Finding> out;
  const std::string_view want = state.Format->EntrySignature;
  if (want.empty()) return out;
  std::string first(want.size(), '\0');
  std::error_code error;
  for (int i = 0; i <= state.LastEntry(); ++i) {
    const HogEntry& e = state.Entries[static_cast<size_t>(i)];
    const int64_t got = e.Size >= static_cast<int64_t>(want.size())
                            ? ReadAt(file, e.DataOffset, first.data(), static_cast<int64_t>(want.size()), error)
                            : -1;
    if (got == static_cast<int64_t>(want.size()) && std::string_view(first) == want) continue;
    // libmve (mvelib.cpp, MVEFILE::open) takes a movie only after its signature and the
    // three values that follow it.
    out.push_back(Problem(EntryWhere(state, i), "does not start as " + std::string(state.Format->EntryKind) +
                                                    " does; the game cannot play it"));
  }
  return out;
}

void TxbScan::Add(const char* data, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (data[i] == '\r') {
      if (FirstRawCr < 0) FirstRawCr = Scanned + i;
      ++RawCrCount;
    }
  }
  if (count > 0) EndsWithLineEnd = data[count - 1] == '\n';
  Scanned += count;
}

std::vector<Finding> CheckTxbScan(const AppState& state, int index, const TxbScan& scan,
                                  bool complete) {
  std::vector<Finding> out;
  const std::string where = EntryWhere(state, index);
  if (scan.RawCrCount > 0) {
    out.push_back(Problem(where, "holds " + std::to_string(scan.RawCrCount) +
                                     " raw CR byte(s), the first at offset " +
                                     std::to_string(scan.FirstRawCr) +
                                     "; the game decodes them to stray characters"));
  }
  if (complete && !scan.EndsWithLineEnd)
    out.push_back(Problem(where, "does not end with a line end; the game may lose its last line"));
  return out;
}

namespace {

std::vector<Finding> CheckMissionWith(const AppState& state, const HeldNames& held, const std::string& fileName,
                                      const std::string& missionText) {
  std::vector<Finding> out;
  const MissionRecord& m = state.Mission;
  const GameMission g = ReadAsGame(missionText, m.Version);
  CheckNameAndType(fileName, m.Version == 2, g, out);
  const auto lineAfter = [](int line, size_t i) { return line < 0 ? 0 : line + 2 + static_cast<int>(i); };

  const std::string levelsWhere = LineWhere(fileName, g.LevelCountLine + 1);
  if (g.Levels.size() > static_cast<size_t>(OriginalMaxLevels))
    out.push_back(Warning(levelsWhere, std::to_string(g.Levels.size()) +
                                           " levels; the original games take at most 30"));
  const size_t originalSecrets =
      static_cast<size_t>(m.Version == 1 ? OriginalMaxSecretsD1 : OriginalMaxSecretsD2);
  if (g.Secrets.size() > originalSecrets)
    out.push_back(Warning(LineWhere(fileName, g.SecretCountLine + 1),
                          std::to_string(g.Secrets.size()) + " secret levels; the original Descent " +
                              std::to_string(m.Version == 1 ? 1 : 2) + " takes at most " +
                              std::to_string(originalSecrets)));

  for (size_t i = 0; i < g.Levels.size(); ++i)
    CheckLevelName(held, "level " + std::to_string(i + 1), g.Levels[i],
                   LineWhere(fileName, lineAfter(g.LevelCountLine, i)), out);
  // Levels the count promises but the file has no line for: said once, not once each (a
  // count of 99 with one line is one fault, not 98).
  if (g.LevelBlockCut) {
    const unsigned long missing = g.LevelCount - g.Levels.size();
    const int after = static_cast<int>(g.Lines.size());
    out.push_back(Problem(LineWhere(fileName, after),
                          std::to_string(missing) + (missing == 1 ? " level line" : " level lines") +
                              " missing after line " + std::to_string(after)));
  }
  for (size_t i = 0; i < g.Secrets.size(); ++i)
    CheckLevelName(held, "secret level " + std::to_string(i + 1), g.Secrets[i].first,
                   LineWhere(fileName, lineAfter(g.SecretCountLine, i)), out);

  CheckTextFile(held, "briefing", g.BriefingLine < 0 ? "" : m.Briefing,
                LineWhere(fileName, g.BriefingLine + 1), out);
  CheckTextFile(held, "ending", g.EndingLine < 0 ? "" : m.Ending,
                LineWhere(fileName, g.EndingLine + 1), out);
  CheckGameReading(fileName, g, out);
  return out;
}

}  // namespace

std::vector<Finding> CheckMission(const AppState& state, const std::string& fileName,
                                  const std::string& missionText) {
  return CheckMissionWith(state, HeldNames(state), fileName, missionText);
}

namespace {

// A level, POG or HXM larger than this is not a file the game could hold either; what lies
// past it is not read into memory.
constexpr int64_t kMostHeld = 64 << 20;
// A song list or briefing text past this is not one the game would read to its end.
constexpr int64_t kMostText = 1 << 20;

std::string IssueWhere(const AppState& state, int index, const FileIssue& issue) {
  std::string where = EntryWhere(state, index);
  if (issue.Line > 0) where += " line " + std::to_string(issue.Line);
  if (issue.Record >= 0) where += " record " + std::to_string(issue.Record);
  return where;
}

void AddIssues(const AppState& state, int index, std::vector<FileIssue>&& issues, std::vector<Finding>& out) {
  for (FileIssue& issue : issues) {
    Finding f{issue.Problem ? FindingLevel::Problem : FindingLevel::Warning, IssueWhere(state, index, issue),
              std::move(issue.Text)};
    f.Kind = std::move(issue.Kind);
    out.push_back(std::move(f));
  }
}

Finding Kinded(Finding f, std::string kind) {
  f.Kind = std::move(kind);
  return f;
}

// The palettes Descent 2's own data holds (each with the PIG of its name).
bool IsGamePalette(std::string_view name) {
  for (const char* own : {"groupa.256", "alien1.256", "alien2.256", "fire.256", "ice.256", "water.256"})
    if (EqualsIgnoreCase(name, own)) return true;
  return false;
}

std::string StemOf(std::string_view name) {
  return ToLowerAscii(std::string(name.substr(0, name.rfind('.'))));
}

// The entry the game opens for a briefing or ending value: ".tex" first, then ".txb".
int TextEntry(const HeldNames& held, const std::string& value) {
  for (const std::string& name : GameTextFileNames(value))
    if (const int at = held.Find(name); at >= 0) return at;
  return -1;
}

void CheckBriefing(const AppState& state, const HeldNames& held, const EntryReader& read, int index,
                   bool descent2, std::vector<Finding>& out) {
  const HogEntry& e = state.Entries[static_cast<size_t>(index)];
  std::string text = read(index, 0, std::min<int64_t>(e.Size, kMostText));
  // load_screen_text (similar/main/titles.cpp): a .txb is decoded; Descent 2 drops byte 13.
  if (EntryKindOf(e.Listed) == EntryKind::EncodedText) text = DecodeTxb(text);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  const BriefingCommands commands = ReadBriefingCommands(text, descent2);
  AddIssues(state, index, std::vector<FileIssue>(commands.Issues), out);
  std::vector<std::string> movies;
  for (const BriefingReference& ref : commands.References) {
    // The game opens these through PhysicsFS, whose HOG reader ignores letter case.
    const std::string where = EntryWhere(state, index) + " line " + std::to_string(ref.Line);
    switch (ref.Target) {
      case BriefingTarget::Picture:
        if (!held.Holds(ref.Name) && !held.Holds(ref.HiresName))
          out.push_back(Kinded(Warning(where, "$Z names " + Quoted(ref.Name) + ", which the archive does not hold (nor " +
                                                  Quoted(ref.HiresName) +
                                                  "); unless the game's own descent2.hog holds it, the game "
                                                  "stops with \"Error loading briefing screen\""),
                               "briefing-picture-missing"));
        break;
      case BriefingTarget::Bitmap:
        if (!held.Holds(ref.Name))
          out.push_back(Kinded(Warning(where, "$B names " + Quoted(ref.Name) +
                                                  ", which the archive does not hold; unless the game's own "
                                                  "data holds it, the game shows no picture there"),
                               "briefing-bitmap-missing"));
        break;
      case BriefingTarget::RobotMovie:
        if (!held.Holds(ref.Name) && std::find(movies.begin(), movies.end(), ref.Name) == movies.end())
          movies.push_back(ref.Name);
        break;
    }
  }
  if (!movies.empty()) {
    std::string names;
    for (const std::string& m : movies) names += (names.empty() ? "" : ", ") + m;
    out.push_back(Kinded(Warning(EntryWhere(state, index),
                                 "$R plays " + names + ", which the archive does not hold; the game plays "
                                 "robot movies from its own robots-h.mvl and robots-l.mvl or from the "
                                 "mission's own movie library beside it (<mission>-h.mvl, <mission>-l.mvl), "
                                 "and shows no robot where none holds them"),
                         "briefing-robot-movie"));
  }
}

}  // namespace

namespace {

std::vector<Finding> CheckMissionFilesWith(const AppState& state, const HeldNames& held, const EntryReader& read,
                                           int missionVersion, const GameMission* mission) {
  std::vector<Finding> out;
  // The names the mission opens its levels by, and their stems (a level's POG and HXM are
  // "<stem>.pog" and "<stem>.hxm": load_bitmap_replacements, load_robot_replacements).
  std::unordered_map<std::string, std::string> levelNames;  // seen name, lower case -> as the mission says it
  std::set<std::string> stems;
  if (mission) {
    for (const std::string& level : mission->Levels) levelNames.emplace(ToLowerAscii(level), level);
    for (const auto& secret : mission->Secrets) levelNames.emplace(ToLowerAscii(secret.first), secret.first);
    for (const auto& [lower, name] : levelNames) stems.insert(StemOf(lower));
  }
  bool ownHam = false;
  for (const HogEntry& e : state.Entries) ownHam = ownHam || EntryKindOf(e.Listed) == EntryKind::GameData;
  HxmLimits limits;
  if (ownHam) {
    // A mission's own HAM adds robots, joints and models, up to the game's arrays.
    limits.Robots = 85;
    limits.Joints = 1600;
    limits.Models = 200;
    limits.Why = " (the most the game holds with the mission's own HAM)";
  } else {
    limits.Why = " (Descent 2's own)";
  }
  const bool rebirthSongs = held.Holds("dxx-r.sng");

  for (int i = 0; i <= state.LastEntry(); ++i) {
    const HogEntry& e = state.Entries[static_cast<size_t>(i)];
    const EntryTypeInfo& type = EntryTypeOf(e.Listed);
    const std::string ext = ToLowerAscii(std::string(ExtensionOf(e.Listed)));
    const std::string seen = ToLowerAscii(std::string(SeenName(e)));
    if (type.Kind == EntryKind::Palette) {
      AddIssues(state, i, CheckPaletteSize(e.Size), out);
    } else if (ext == "pcx") {
      const std::string head = read(i, 0, 128);
      const std::string tail = read(i, std::max<int64_t>(0, e.Size - 769), 769);
      AddIssues(state, i, CheckPcx(head, tail, e.Size), out);
    } else if (type.Kind == EntryKind::Level) {
      const auto named = levelNames.find(seen);
      const std::string opened = named != levelNames.end() ? named->second : std::string(SeenName(e));
      LevelSummary level = ReadLevel(read(i, 0, std::min<int64_t>(e.Size, kMostHeld)), opened);
      AddIssues(state, i, std::move(level.Issues), out);
      const std::string where = EntryWhere(state, i);
      // Of another game than the mission's: what matters of the levels the mission loads.
      const bool loaded = named != levelNames.end();
      if (loaded && missionVersion == 1 && level.Version > 1 && level.Version <= 8)
        out.push_back(Kinded(Problem(where, "a Descent 2 level (version " + std::to_string(level.Version) +
                                                ") in a Descent 1 mission; Descent 1 reads only version 1 "
                                                "and misreads it"),
                             "level-game"));
      if (loaded && missionVersion == 2 && level.Version == 1)
        out.push_back(Kinded(Warning(where, "a Descent 1 level in a Descent 2 mission; the game changes its "
                                            "textures to Descent 2's (convert_d1_tmap_num), and those only "
                                            "Descent 1 has come out otherwise without Descent 1's descent.pig"),
                             "level-game"));
      // load_level: a Descent 2 level names its palette; the game opens it from the
      // mission's archive or its own data.
      if (level.PaletteNamed && level.Game != LevelGame::Unknown && !IsGamePalette(level.Palette) && !held.Holds(level.Palette))
        out.push_back(Kinded(Problem(where, "names the palette " + Quoted(level.Palette) +
                                                ", which neither the archive nor the game's own data holds "
                                                "(groupa, alien1, alien2, fire, ice, water); the game cannot "
                                                "load the level's colours"),
                             "level-palette"));
    } else if (ext == "pog" || type.Kind == EntryKind::Robots) {
      const std::string bytes = read(i, 0, std::min<int64_t>(e.Size, kMostHeld));
      AddIssues(state, i, ext == "pog" ? CheckPog(bytes) : CheckHxm(bytes, limits), out);
      if (mission && !stems.count(StemOf(seen)))
        out.push_back(Kinded(Warning(EntryWhere(state, i), "no level of the mission is named " +
                                                               Quoted(StemOf(seen) + ".*") +
                                                               "; the game loads this file for no level"),
                             ext + "-unused"));
    } else if (seen == "descent.sng" || seen == "dxx-r.sng") {
      const bool rebirth = seen == "dxx-r.sng";
      SongList songs = ReadSongList(read(i, 0, std::min<int64_t>(e.Size, kMostText)), rebirth);
      AddIssues(state, i, std::move(songs.Issues), out);
      for (const SongEntry& song : songs.Songs)
        if (!held.Holds(song.Name) && !IsGameSong(song.Name))
          out.push_back(Kinded(Warning(EntryWhere(state, i) + " line " + std::to_string(song.Line),
                                       Quoted(song.Name) + " is neither in the archive nor a song of the "
                                       "game's own; the game plays no music there"),
                               "song-missing"));
      // songs_init reads dxx-r.sng first and then no descent.sng.
      if (!rebirth && rebirthSongs)
        out.push_back(Kinded(Warning(EntryWhere(state, i), "DXX-Rebirth reads dxx-r.sng instead, and no line "
                                                           "of this file; only other versions of the game play it"),
                             "song-list-unread"));
    }
  }

  if (mission && missionVersion > 0) {
    std::set<int> briefings;
    for (const std::string* value : {&mission->Briefing, &mission->Ending})
      if (!value->empty())
        if (const int at = TextEntry(held, *value); at >= 0 && briefings.insert(at).second)
          CheckBriefing(state, held, read, at, missionVersion == 2, out);
  }
  return out;
}

}  // namespace

std::vector<Finding> CheckMissionFiles(const AppState& state, const EntryReader& read, int missionVersion,
                                       const GameMission* mission) {
  return CheckMissionFilesWith(state, HeldNames(state), read, missionVersion, mission);
}

bool CheckArchive(AppState& state, Ui& ui, const std::string& path, std::vector<Finding>& findings) {
  findings.clear();
  if (!LoadHog(state, ui, path)) return false;
  const auto fileLength = static_cast<int64_t>(state.HogStamp.Size);

  const auto add = [&](std::vector<Finding> found, const char* kind) {
    for (Finding& f : found) {
      if (f.Kind.empty()) f.Kind = kind;
      findings.push_back(std::move(f));
    }
  };
  add(CheckEntryNames(state), "entry-name");
  add(CheckArchiveEnd(state, fileLength), "archive-end");

  // The data of TXB entries, in pieces, and of the mission's files: the rest of the archive
  // is not read.
  FileHandle file;
  if (!RefuseIfHogChanged(state, ui)) {
    file = OpenHog(ui, state.HogPath);
    std::vector<char> piece(1 << 16);
    for (int i = 0; file.IsOpen() && i <= state.LastEntry(); ++i) {
      const HogEntry& e = state.Entries[static_cast<size_t>(i)];
      if (EntryKindOf(e.Listed) != EntryKind::EncodedText) continue;
      const int64_t available = std::clamp<int64_t>(fileLength - e.DataOffset, 0, e.Size);
      TxbScan scan;
      std::error_code error;
      while (scan.Scanned < available) {
        const int64_t want =
            std::min<int64_t>(static_cast<int64_t>(piece.size()), available - scan.Scanned);
        const int64_t got = ReadAt(file, e.DataOffset + scan.Scanned, piece.data(), want, error);
        if (got <= 0) break;
        scan.Add(piece.data(), got);
      }
      if (error) ShowErrorTrap(ui, error);
      add(CheckTxbScan(state, i, scan, scan.Scanned == e.Size), "txb-text");
    }
    if (file.IsOpen()) add(CheckEntrySignatures(state, file), "entry-signature");
  }
  // The entries are asked for in the archive's order, most of them small: they are served
  // from a window of the file read a megabyte at a time, not a read each.
  std::string window;
  int64_t windowStart = 0;
  const EntryReader read = [&](int index, int64_t offset, int64_t count) {
    const HogEntry& e = state.Entries[static_cast<size_t>(index)];
    count = std::clamp<int64_t>(std::min<int64_t>(count, e.Size - offset), 0, fileLength);
    const int64_t at = e.DataOffset + offset;
    if (!file.IsOpen() || count <= 0) return std::string();
    const auto held = [&] { return at >= windowStart && at + count <= windowStart + static_cast<int64_t>(window.size()); };
    if (!held()) {
      constexpr int64_t kWindow = 1 << 20;
      const int64_t want = std::clamp<int64_t>(std::max(count, kWindow), 0, std::max<int64_t>(fileLength - at, 0));
      window.resize(static_cast<size_t>(want));
      std::error_code error;
      const int64_t got = ReadAt(file, at, window.data(), want, error);
      window.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
      windowStart = at;
      if (!held()) return window.substr(0, window.size());  // the file ends early
    }
    return window.substr(static_cast<size_t>(at - windowStart), static_cast<size_t>(count));
  };
  int missionVersion = 0;
  GameMission game;
  const HeldNames held(state);  // built once: the mission and its files look names up in it

  if (FindMissionFile(state, ui, state.HogPath)) {
    const std::string fileName = state.Mission.FileName;
    const std::string missionPath = JoinPath(PathOnly(state.HogPath), fileName);
    // The reader keeps the bytes it read (a file past MissionFileLimit, the first megabyte):
    // those are checked, line by line as the game reads them.
    const std::error_code error = ReadMissionFile(state.Mission, missionPath);
    const std::string text = state.Mission.Source.Text;
    if (error == make_error_code(MissionError::TooLarge))
      findings.push_back(Kinded(Warning(fileName, "is larger than 1 MiB; only its first megabyte was checked"),
                                "mission-too-large"));
    if (error) {
      std::string why = MissionReadErrorText(error);
      std::replace(why.begin(), why.end(), '\r', ' ');
      findings.push_back(Kinded(Problem(fileName, "cannot be read to its end: " + why), "mission-unreadable"));
    }
    std::vector<Finding> mission = CheckMissionWith(state, held, fileName, text);
    for (Finding& f : mission) f.Kind = f.Refusal ? "mission-refusal" : "mission-file";
    add(std::move(mission), "mission-file");
    // read_mission_file (similar/main/mission.cpp) takes a mission's name up to the first "."
    // of its file name and looks for that name with ".msn"/".mn2" and ".hog".
    if (fileName.find('.') != fileName.rfind('.')) {
      Finding f = Problem(fileName, "the game takes the mission's name up to the first \".\" of the "
                                    "file's name, and looks for " +
                                        PrintableName(fileName.substr(0, fileName.find('.'))) +
                                        ".hog and its mission file; it never finds this mission");
      f.Refusal = true;
      findings.push_back(Kinded(f, "mission-refusal"));
    }
    // What keeps a save from rewriting the file, though the game reads it.
    if (text.find('\0') != std::string::npos)
      findings.push_back(Kinded(Warning(fileName, "holds NUL bytes, which end a line for the game; "
                                                  "a save leaves such a file as it is"),
                                "mission-file"));
    if (text.starts_with("\xEF\xBB\xBF"))
      findings.push_back(Kinded(Warning(fileName, "starts with a UTF-8 byte order mark, which the game "
                                                  "reads as part of line 1"),
                                "mission-file"));
    missionVersion = state.Mission.Version;
    game = ReadAsGame(text, missionVersion);
  }
  add(CheckMissionFilesWith(state, held, read, missionVersion, missionVersion > 0 ? &game : nullptr),
      "mission-files");
  return true;
}

std::string CheckSummaryText(const std::vector<Finding>& findings, size_t most) {
  size_t problems = 0;
  for (const Finding& f : findings) problems += f.Level == FindingLevel::Problem;
  const size_t warnings = findings.size() - problems;
  std::string text = std::to_string(problems) + (problems == 1 ? " problem, " : " problems, ") +
                     std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  for (size_t i = 0; i < findings.size() && i < most; ++i) {
    text += '\r';
    text += FindingLine(findings[i]);
  }
  if (findings.size() > most)
    text += "\r... and " + std::to_string(findings.size() - most) +
            " more; zaltro-cli check lists them all";
  return text;
}

namespace {

// The check's messages and questions go to the window; what would touch its list (the
// check loads the archive into a table of its own) does not.
class CheckUi : public Ui {
 public:
  explicit CheckUi(Ui& outer) : outer_(outer) {}
  std::optional<std::string> CommonDialog(const CommonDialogRequest& r) override { return outer_.CommonDialog(r); }
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& r) override { return outer_.ShowFileWindow(r); }
  std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                              const std::string& answer) override {
    return outer_.ShowInputWindow(prompt, title, answer);
  }
  std::string ShowSortWindow() override { return outer_.ShowSortWindow(); }
  int ShowVersionWindow() override { return outer_.ShowVersionWindow(); }
  void SetBusy(bool busy) override { outer_.SetBusy(busy); }
  int SelectedIndex() override { return -1; }
  void SelectIndex(int) override {}
  void TableChanged() override {}

 protected:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override {
    return outer_.MsgBox(text, flags, title);
  }

 private:
  Ui& outer_;
};

}  // namespace

void CheckSavedArchive(const AppState& state, Ui& windowUi) {
  CheckUi ui(windowUi);
  if (!RegularFileExists(state.HogPath)) {
    ui.MsgBox("The check reads the archive from its file\rSave it first", mb::IconInformation, "Check");
    return;
  }
  // A state of its own: the check loads the archive anew, which must not touch the session.
  AppState scratch;
  scratch.LockoutOn = state.LockoutOn;
  scratch.VersionAnswer = state.VersionAnswer;
  std::vector<Finding> findings;
  if (!CheckArchive(scratch, ui, state.HogPath, findings)) return;
  std::string text = CheckSummaryText(findings);
  if (state.HogChanged) text += "\rThis is the archive as saved; the changes not saved yet are not in it";
  ui.MsgBox(text, mb::Ok | (HasProblem(findings) ? mb::IconExclamation : mb::IconInformation), "Check");
}

}  // namespace zaltro
