#include "app/game_check.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <unordered_map>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/hog_commands.h"
#include "archive/safe_names.h"
#include "app/mission_commands.h"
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

// One line of a mission file and the number of bytes of its line end (0 for a last line
// without one).
struct TextLine {
  std::string Text;
  size_t EndBytes = 0;
};

// Lines as the mission reader takes them: ended by CR LF, LF or CR; a last line may
// have no end.
std::vector<TextLine> SplitTextLines(const std::string& text) {
  std::vector<TextLine> lines;
  std::string current;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      size_t end = 1;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        end = 2;
      }
      lines.push_back({current, end});
      current.clear();
      pending = false;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back({current, 0});
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (TextLine& line : SplitTextLines(text)) lines.push_back(std::move(line.Text));
  return lines;
}

// Where the keys and the counted lines of a mission file stand (1-based; 0 = nowhere).
// The counted blocks follow the reader: the lines after a count are taken whatever they
// hold, and a later block replaces an earlier one.
struct MissionLines {
  int Name = 0, Briefing = 0, Ending = 0, NumLevels = 0, NumSecrets = 0;
  std::vector<int> Levels, Secrets;
};

MissionLines LocateMissionLines(const std::vector<std::string>& lines) {
  MissionLines at;
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i < count; ++i) {
    std::string line = lines[static_cast<size_t>(i)];
    std::string key, value;
    if (!ParseMissionLine(line, key, value)) continue;
    key = ToLowerAscii(key);
    // The reader keeps the name of line 1 against later name lines.
    if (IsMissionNameKey(key) && at.Name != 1) at.Name = i + 1;
    if (key == "briefing") at.Briefing = i + 1;
    if (key == "ending") at.Ending = i + 1;
    if (key != "num_levels" && key != "num_secrets") continue;
    const long long n = MissionNumber(value);
    if (n < 0 || n > INT16_MAX) break;  // the reader stops here too
    std::vector<int>& block = key == "num_levels" ? at.Levels : at.Secrets;
    (key == "num_levels" ? at.NumLevels : at.NumSecrets) = i + 1;
    block.clear();
    for (int j = 1; j <= n && i + j < count; ++j) block.push_back(i + j + 1);
    i += static_cast<int>(n);
  }
  return at;
}

std::string LineWhere(const std::string& fileName, int line) {
  return line > 0 ? fileName + " line " + std::to_string(line) : fileName;
}

int LineOf(const std::vector<int>& lines, size_t i) {
  return i < lines.size() ? lines[i] : 0;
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
  return std::string_view(entry.Listed).substr(0, GameNameLength);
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

 private:
  const std::vector<HogEntry>& entries_;
  NameSlots slots_;
};

// Empty, too long, or not in the archive: the rules every level name obeys.
void CheckLevelName(const HeldNames& state, const std::string& what, const std::string& name,
                    const std::string& where, std::vector<Finding>& out) {
  if (name.empty()) {
    out.push_back(Problem(where, what + " has no name"));
  } else if (name.size() > GameNameLength) {
    out.push_back(Problem(where, what + " " + Quoted(name) + " is longer than 12 characters"));
  } else if (!state.Holds(name)) {
    out.push_back(Problem(where, what + " " + Quoted(name) + " is not in the archive"));
  }
}

void CheckTextFile(const HeldNames& state, const std::string& key, const std::string& value,
                   const std::string& where, std::vector<Finding>& out) {
  if (value.empty()) return;
  if (value.size() >= GameTextValueLimit) {
    out.push_back(Problem(where, key + " " + Quoted(value) +
                                     " has 13 characters or more; the game ignores it"));
    return;
  }
  const std::vector<std::string> names = GameTextFileNames(value);
  for (const std::string& name : names)
    if (state.Holds(name)) return;
  out.push_back(Problem(where, key + " " + Quoted(value) + ": the archive holds neither " +
                                   PrintableName(names[0]) + " nor " + PrintableName(names[1])));
}

// The engine's own mission reader compares a key with the start of a line, from its first
// column, ignoring letter case; what follows the key does not matter.
bool IsGameSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool StartsWithKey(const std::string& line, const std::string& key) {
  return line.size() >= key.size() && EqualsIgnoreCase(line.substr(0, key.size()), key);
}

// Where the value of a key line starts: after the first "=" and the blanks after it; npos
// when there is no "=" or nothing after it (the game then takes the line as valueless).
size_t GameValueStart(const std::string& line) {
  size_t at = line.find('=');
  if (at == std::string::npos) return at;
  ++at;
  while (at < line.size() && IsGameSpace(line[at])) ++at;
  return at < line.size() ? at : std::string::npos;
}

// A count as the game takes it: digits and then only blanks or a ";" comment. False when
// the game ignores the line.
bool GameCount(const std::string& line, unsigned long& count, bool& junk) {
  junk = false;
  const size_t at = GameValueStart(line);
  if (at == std::string::npos) return false;
  size_t i = at;
  count = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    count = std::min<unsigned long>(count * 10 + static_cast<unsigned long>(line[i] - '0'), 1u << 20);
    ++i;
  }
  while (i < line.size() && IsGameSpace(line[i])) ++i;
  junk = i < line.size() && line[i] != ';';
  return !junk;
}

// The first word of a level line: up to the first blank.
std::string GameWord(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !IsGameSpace(line[end])) ++end;
  return line.substr(0, end);
}

// The keys whose place the game's reader relies on: a blank before one of them hides it.
constexpr const char* kGameKeys[] = {"type", "briefing", "ending", "num_levels", "num_secrets"};

// Line 1 and line 2, as the game lists a mission: the name key and its value through a
// buffer of 80 bytes, then "type".
void CheckNameAndType(const std::string& fileName, bool descent2,
                      const std::vector<TextLine>& lines, std::vector<Finding>& out) {
  const std::string where1 = LineWhere(fileName, 1);
  const auto refuse = [&](const std::string& where, const std::string& text) {
    Finding f = Problem(where, text);
    f.Refusal = true;
    out.push_back(std::move(f));
  };
  if (lines.empty()) {
    refuse(where1, "the mission's name key is not on this line; the game does not offer the mission");
    return;
  }
  const TextLine& first = lines[0];
  constexpr size_t kFirstLineBytes = 79;
  const bool spills = first.Text.size() + first.EndBytes > kFirstLineBytes;
  const std::string seen = first.Text.substr(0, kFirstLineBytes);

  std::string key;
  for (const char* k : {"name", "xname", "zname", "!name"})
    if (StartsWithKey(seen, k)) key = k;
  if (key.empty()) {
    size_t blanks = 0;
    while (blanks < seen.size() && IsGameSpace(seen[blanks])) ++blanks;
    bool hidden = false;
    for (const char* k : {"name", "xname", "zname", "!name"})
      hidden = hidden || (blanks > 0 && StartsWithKey(seen.substr(blanks), k));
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
    while (!value.empty() && IsGameSpace(value.back())) value.pop_back();
    if (at == std::string::npos)
      refuse(where1, "the mission name is empty; the game does not offer the mission");
    else if (value.empty())
      refuse(where1, "the mission name is empty; the game lists the mission without a name");
  }

  if (spills) {
    out.push_back(Problem(where1, "the line takes " +
                                      std::to_string(first.Text.size() + first.EndBytes) +
                                      " bytes with its line end; the game reads 79, so the rest "
                                      "counts as line 2 and \"type\" is not seen"));
  } else if (lines.size() < 2 || !StartsWithKey(lines[1].Text, "type")) {
    out.push_back(Problem(LineWhere(fileName, 2),
                          "\"type\" is not on this line; the game reads the mission type only "
                          "here"));
  }
}

// The rest of the file as the game reads it when the mission is chosen: each line from its
// first column; the counted blocks up to their first bad line; "!" directives.
void CheckGameReading(const std::string& fileName, bool extensible,
                      const std::vector<TextLine>& lines, std::vector<Finding>& out) {
  const auto refuse = [&](const std::string& where, const std::string& text) {
    Finding f = Problem(where, text);
    f.Refusal = true;
    out.push_back(std::move(f));
  };
  const size_t count = lines.size();
  unsigned long levelsRead = 0;
  int levelsLine = 0;  // the last count line the game took
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i].Text;
    const std::string where = LineWhere(fileName, static_cast<int>(i + 1));
    if (StartsWithKey(line, "type") || StartsWithKey(line, "briefing") ||
        StartsWithKey(line, "ending"))
      continue;
    const bool levels = StartsWithKey(line, "num_levels");
    if (levels || StartsWithKey(line, "num_secrets")) {
      const std::string what = levels ? "levels" : "secret levels";
      unsigned long n = 0;
      bool junk = false;
      if (!GameCount(line, n, junk)) {
        out.push_back(Problem(where, junk ? "after the number of " + what +
                                                " only blanks or a \";\" comment may follow; "
                                                "the game ignores this line"
                                          : "the number of " + what +
                                                " is missing; the game ignores this line"));
        continue;
      }
      if (n > static_cast<unsigned long>(GameMaxLevels)) continue;  // reported from the model
      const int countLine = static_cast<int>(i + 1);
      unsigned long read = 0;
      for (unsigned long j = 0; j < n && i + 1 < count; ++j) {
        const std::string& item = lines[++i].Text;
        const std::string itemWhere = LineWhere(fileName, static_cast<int>(i + 1));
        if (levels) {
          if (GameWord(item).size() > GameNameLength) break;  // reported from the model
        } else {
          const size_t comma = item.find(',');
          if (comma == std::string::npos) {
            out.push_back(Problem(itemWhere, "the secret level line has no \",\"; the game "
                                             "reads no secret level from here on"));
            break;
          }
          if (GameWord(item.substr(0, comma)).size() > GameNameLength) break;
          const std::string number = TrimSpaces(item.substr(comma + 1));
          const long long from = std::atoll(number.c_str());
          if (from < 1 || static_cast<unsigned long long>(from) > levelsRead) break;
        }
        ++read;
      }
      if (levels) {
        levelsRead = read;
        levelsLine = countLine;
      }
      continue;
    }
    if (!line.empty() && line[0] == '!') {
      if (i == 0) continue;  // the "!name" line itself
      if (!extensible) {
        out.push_back(Problem(where, "\"!\" directives are read only in a mission whose name "
                                     "key is \"!name\"; the game ignores this line"));
      } else if (!StartsWithKey(line.substr(1), "ham")) {
        refuse(where, "the game knows no directive \"" + TrimSpaces(line.substr(0, line.find('='))) +
                          "\" and refuses the mission");
      }
      continue;
    }
    // A key the game reads, hidden behind blanks.
    size_t blanks = 0;
    while (blanks < line.size() && IsGameSpace(line[blanks])) ++blanks;
    if (blanks == 0 || blanks == line.size() || i == 0) continue;
    const std::string rest = line.substr(blanks);
    for (const char* k : kGameKeys) {
      if (!StartsWithKey(rest, k)) continue;
      out.push_back(Problem(where, std::string("a blank stands before \"") + k +
                                       "\"; the game reads keys from the first column and "
                                       "ignores this line"));
      break;
    }
    if (rest[0] == '!' && extensible)
      out.push_back(Problem(where, "a blank stands before the \"!\" directive; the game ignores this line"));
  }
  if (levelsRead == 0)
    refuse(LineWhere(fileName, levelsLine),
           "no level can be read; the game refuses the mission (\"Failed to parse mission file\")");
}

}  // namespace

std::vector<Finding> CheckMissionText(const std::string& fileName, int version,
                                      const std::string& missionText) {
  std::vector<Finding> out;
  const std::vector<TextLine> lines = SplitTextLines(missionText);
  const bool descent2 = version == 2;
  CheckNameAndType(fileName, descent2, lines, out);
  const bool extensible = descent2 && !lines.empty() && StartsWithKey(lines[0].Text, "!name");
  CheckGameReading(fileName, extensible, lines, out);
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
  const std::string stem = value.substr(0, value.find('.')).substr(0, GameTextStemLength);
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
    if (listed.size() > GameNameLength)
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
                          ? HogSignatureSize
                          : state.Entries.back().DataOffset + state.Entries.back().Size;
  if (fileLength > end) {
    const int64_t stray = fileLength - end;
    out.push_back(Problem("archive offset " + std::to_string(end),
                          std::to_string(stray) + (stray == 1 ? " byte" : " bytes") +
                              " after the last entry " + (stray == 1 ? "is" : "are") +
                              " not a whole entry; the game cannot read the archive"));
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

std::vector<Finding> CheckMission(const AppState& state, const std::string& fileName,
                                  const std::string& missionText) {
  std::vector<Finding> out;
  const std::vector<std::string> lines = SplitLines(missionText);

  const MissionRecord& m = state.Mission;
  const std::vector<TextLine> textLines = SplitTextLines(missionText);
  CheckNameAndType(fileName, m.Version == 2, textLines, out);

  const MissionLines at = LocateMissionLines(lines);
  if (m.Name.size() > GameMissionNameLength)
    out.push_back(Warning(LineWhere(fileName, at.Name),
                          "the mission name has " + std::to_string(m.Name.size()) +
                              " characters; the game shows the first 75"));

  const std::string levelsWhere = LineWhere(fileName, at.NumLevels);
  if (m.NumLevels > GameMaxLevels)
    out.push_back(Problem(levelsWhere, std::to_string(m.NumLevels) +
                                           " levels; the game takes at most 127"));
  else if (m.NumLevels > OriginalMaxLevels)
    out.push_back(Warning(levelsWhere, std::to_string(m.NumLevels) +
                                           " levels; the original games take at most 30"));

  const int originalSecrets = m.Version == 1 ? OriginalMaxSecretsD1 : OriginalMaxSecretsD2;
  const std::string secretsWhere = LineWhere(fileName, at.NumSecrets);
  if (m.NumSecrets > GameMaxLevels)
    out.push_back(Problem(secretsWhere, std::to_string(m.NumSecrets) +
                                            " secret levels; the game takes at most 127"));
  else if (m.NumSecrets > originalSecrets)
    out.push_back(Warning(secretsWhere, std::to_string(m.NumSecrets) +
                                            " secret levels; the original Descent " +
                                            std::to_string(m.Version == 1 ? 1 : 2) +
                                            " takes at most " + std::to_string(originalSecrets)));

  const HeldNames held(state);
  // Levels the count promises but the file has no line for: said once, not once each (a
  // count of 9999 with one line is one fault, not 9998).
  size_t missing = 0;
  for (size_t i = 0; i < state.Mission.Levels.size(); ++i) {
    if (i >= at.Levels.size() && state.Mission.Levels[i].empty()) {
      ++missing;
      continue;
    }
    CheckLevelName(held, "level " + std::to_string(i + 1), state.Mission.Levels[i],
                   LineWhere(fileName, LineOf(at.Levels, i)), out);
  }
  if (missing > 0) {
    const int after = at.Levels.empty() ? at.NumLevels : at.Levels.back();
    out.push_back(Problem(LineWhere(fileName, after),
                          std::to_string(missing) + (missing == 1 ? " level line" : " level lines") +
                              " missing after line " + std::to_string(after)));
  }
  for (size_t i = 0; i < state.Mission.Secrets.size(); ++i) {
    const SecretLevelRecord& s = state.Mission.Secrets[i];
    const std::string what = "secret level " + std::to_string(i + 1);
    const std::string where = LineWhere(fileName, LineOf(at.Secrets, i));
    CheckLevelName(held, what, s.Name, where, out);
    if (s.FromLevel < 1 || s.FromLevel > m.NumLevels)
      out.push_back(Problem(where, what + " is reached from level " + std::to_string(s.FromLevel) +
                                       ", but the levels are numbered 1 to " +
                                       std::to_string(m.NumLevels)));
  }

  CheckTextFile(held, "briefing", m.Briefing, LineWhere(fileName, at.Briefing), out);
  CheckTextFile(held, "ending", m.Ending, LineWhere(fileName, at.Ending), out);
  const bool extensible =
      m.Version == 2 && !textLines.empty() && StartsWithKey(textLines[0].Text, "!name");
  CheckGameReading(fileName, extensible, textLines, out);
  return out;
}

bool CheckArchive(AppState& state, Ui& ui, const std::string& path, std::vector<Finding>& findings) {
  findings.clear();
  if (!LoadHog(state, ui, path)) return false;
  const auto fileLength = static_cast<int64_t>(state.HogStamp.Size);

  findings = CheckEntryNames(state);
  const std::vector<Finding> end = CheckArchiveEnd(state, fileLength);
  findings.insert(findings.end(), end.begin(), end.end());

  // The data of TXB entries, in pieces: nothing else of the archive is read.
  if (!RefuseIfHogChanged(state, ui)) {
    FileHandle file = OpenHog(ui, state.HogPath);
    std::vector<char> piece(1 << 16);
    for (int i = 0; file.IsOpen() && i <= state.LastEntry(); ++i) {
      const HogEntry& e = state.Entries[static_cast<size_t>(i)];
      if (ToLowerAscii(GetExtension(e.Listed)) != "txb") continue;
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
      const std::vector<Finding> txb = CheckTxbScan(state, i, scan, scan.Scanned == e.Size);
      findings.insert(findings.end(), txb.begin(), txb.end());
    }
  }

  if (FindMissionFile(state, ui, state.HogPath)) {
    const std::string fileName = state.Mission.FileName;
    const std::string missionPath = JoinPath(PathOnly(state.HogPath), fileName);
    // A mission file is a few hundred bytes; what lies past the first megabyte is not a
    // mission any game would read, and is not held in memory to be checked.
    constexpr std::size_t kMostChecked = 1 << 20;
    std::string text(kMostChecked, '\0');
    bool cut = false;
    {
      std::ifstream in(missionPath, std::ios::binary);
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<std::size_t>(in.gcount()));
      cut = text.size() == kMostChecked && in.peek() != std::char_traits<char>::eof();
    }
    if (cut)
      findings.push_back(Warning(fileName, "is larger than 1 MiB; only its first megabyte was checked"));
    const std::error_code error = ReadMissionFile(state.Mission, missionPath);
    if (error) {
      std::string why = MissionReadErrorText(error);
      std::replace(why.begin(), why.end(), '\r', ' ');
      findings.push_back(Problem(fileName, "cannot be read to its end: " + why));
    }
    const std::vector<Finding> mission = CheckMission(state, fileName, text);
    findings.insert(findings.end(), mission.begin(), mission.end());
  }
  return true;
}

}  // namespace zaltro
