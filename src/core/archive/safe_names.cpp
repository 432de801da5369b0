#include "archive/safe_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <set>

#include <sys/stat.h>

#include "platform/paths.h"

namespace zaltro {

std::string ControlByteIn(std::string_view name) {
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      return hex;
    }
  }
  return "";
}

std::string UnsafeNameReason(const std::string& name) {
  if (name.empty()) return "its name is empty";
  if (name == "." || name == "..") return "its name is \"" + name + "\"";
  for (const char c : name) {
    if (c == '/') return "its name holds \"/\"";
    if (c == '\\') return "its name holds \"\\\"";
  }
  if (!ControlByteIn(name).empty()) return "its name holds a control byte";
  return "";
}

std::string GameNameRefusal(const std::string& name) {
  if (const std::string hex = ControlByteIn(name); !hex.empty())
    return "it holds a control byte (" + hex + ")";
  // What check reports as a name the game cannot open is refused where it is typed too.
  if (name.find('/') != std::string::npos)
    return "it holds \"/\", which the game takes for a folder";
  for (const char c : {'\\', ':'})
    if (name.find(c) != std::string::npos)
      return std::string("it holds \"") + c + "\", and the game cannot open such a name";
  if (name == "." || name == "..") return "the game cannot open a file of that name";
  if (const auto space = name.find(' '); space != std::string::npos)
    return "it holds a space, and the game reads a name only up to its first space (\"" +
           name.substr(0, space) + "\")";
  if (name.size() > GameEntryNameLength)
    return "it has " + std::to_string(name.size()) + " characters; the game reads at most 12";
  return "";
}

std::string GameNameRefusalText(const std::string& name) {
  const std::string reason = GameNameRefusal(name);
  if (reason.empty()) return "";
  return "The game cannot read the name \"" + PrintableName(name) + "\": " + reason;
}

namespace {
bool namesRaw = false;
}  // namespace

void KeepNamesRawInMessages() { namesRaw = true; }

std::string PrintableName(const std::string& name) {
  if (namesRaw) return name;
  // Nearly every name needs nothing escaped: then it is itself.
  if (std::none_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0);
      }))
    return name;
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0)) {  // C0, DEL and C1 controls
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
std::string RefusalIntro(int index, const std::string& name, const char* verb) {
  return "Entry " + std::to_string(index + 1) + " \"" + PrintableName(name) + "\" is not " + verb +
         ": ";
}
}  // namespace

void LookAtTarget(ExtractionStep& step, const std::string& dir, const std::string& name,
                  bool replace, const char* verb) {
  step.Refusal.clear();
  step.Exists = false;
  step.Absent = false;
  const std::string intro = RefusalIntro(step.Index, name, verb);
  // In messages the name is escaped, as everywhere else.
  const std::string shown = JoinPath(dir, PrintableName(name));
  // lstat, not stat: a link under the name is refused whatever it points at.
  struct stat st {};
  if (::lstat(step.Target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      step.Refusal = intro + shown + " is a link, which is not followed";
    else if (S_ISDIR(st.st_mode))
      step.Refusal = intro + shown + " is a folder";
    else if (!S_ISREG(st.st_mode))
      step.Refusal = intro + shown + " is not a regular file";
    else if (!replace) {
      step.Refusal = intro + shown + " already exists";
      step.Exists = true;
    }
  } else {
    step.Absent = errno == ENOENT;
  }
}

namespace {

// The steps for count items, each given by at(i) as (entry index, file name), handed to
// take one by one in order. What is kept while they go is four bytes an item (the earlier
// item each name repeats, found by sorting positions), not a step or a map node each: an
// extraction of 300,000 entries does not hold 300,000 steps before the first write.
// look: whether each target is looked at (LookAtTarget) before its step is handed over;
// without, a step with a target comes as Absent.
template <class At, class Take>
void PlanSteps(std::size_t count, At at, const std::string& dir, bool replace, const char* verb,
               bool look, Take take) {
  int most = -1;
  for (std::size_t p = 0; p < count; ++p) most = std::max(most, at(p).first);
  // For each position: kSkipped (no entry, or an index given before), kUnsafe, or the
  // index of the first earlier entry whose name equals its own, letter case ignored (-1:
  // none).
  constexpr int kSkipped = -2, kUnsafe = -3;
  std::vector<int> earlier(count, -1);
  {
    std::vector<bool> seen(static_cast<std::size_t>(most + 1), false);
    std::vector<uint32_t> named;
    named.reserve(count);
    for (std::size_t p = 0; p < count; ++p) {
      const auto [index, name] = at(p);
      if (index < 0 || seen[static_cast<std::size_t>(index)]) {
        earlier[p] = kSkipped;
        continue;
      }
      seen[static_cast<std::size_t>(index)] = true;
      if (UnsafeNameReason(name).empty())
        named.push_back(static_cast<uint32_t>(p));
      else
        earlier[p] = kUnsafe;
    }
    const auto folded = [](std::string_view a, std::string_view b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(ToLowerAscii(x)) < static_cast<unsigned char>(ToLowerAscii(y));
      });
    };
    // By name, letter case folded, and in plan order within one name.
    std::sort(named.begin(), named.end(), [&](uint32_t a, uint32_t b) {
      const std::string& na = at(a).second;
      const std::string& nb = at(b).second;
      if (folded(na, nb)) return true;
      if (folded(nb, na)) return false;
      return a < b;
    });
    for (std::size_t k = 1; k < named.size(); ++k) {
      const uint32_t before = named[k - 1];
      const uint32_t here = named[k];
      if (!EqualsIgnoreCase(at(before).second, at(here).second)) continue;
      // Every later one of a name refers to the first of it in plan order.
      earlier[here] = earlier[before] >= 0 ? earlier[before] : at(before).first;
    }
  }

  for (std::size_t p = 0; p < count; ++p) {
    if (earlier[p] == kSkipped) continue;
    const auto [index, name] = at(p);
    ExtractionStep step;
    step.Index = index;
    const std::string intro = RefusalIntro(index, name, verb);

    if (earlier[p] == kUnsafe) {
      step.Refusal = intro + UnsafeNameReason(name);
      take(std::move(step));
      continue;
    }
    step.Target = JoinPath(dir, name);

    if (earlier[p] >= 0) {
      step.Refusal = intro + "its name equals that of entry " + std::to_string(earlier[p] + 1) +
                     " (letter case ignored)";
      take(std::move(step));
      continue;
    }

    if (look)
      LookAtTarget(step, dir, name, replace, verb);
    else
      step.Absent = true;
    take(std::move(step));
  }
}

// The table's entries at indexes (those that are in it), by their listed names.
template <class Take>
void PlanTableSteps(const ArchiveTable& table, const std::vector<int>& indexes, const std::string& dir,
                    bool replace, bool look, Take take) {
  // An index the table does not have is passed over as a negative one is.
  static const std::string none;
  PlanSteps(
      indexes.size(),
      [&](std::size_t p) -> std::pair<int, const std::string&> {
        const int index = indexes[p];
        if (index < 0 || index > table.LastEntry()) return {-1, none};
        return {index, table.Entries[static_cast<std::size_t>(index)].Listed};
      },
      dir, replace, "extracted", look, take);
}

}  // namespace

std::vector<ExtractionStep> PlanExtraction(const ArchiveTable& table, const std::vector<int>& indexes,
                                           const std::string& dir, bool replace) {
  std::vector<ExtractionStep> steps;
  steps.reserve(indexes.size());
  PlanTableSteps(table, indexes, dir, replace, true,
                 [&](ExtractionStep&& step) { steps.push_back(std::move(step)); });
  return steps;
}

void PlanExtractionEach(const ArchiveTable& table, const std::vector<int>& indexes,
                        const std::string& dir, bool replace,
                        const std::function<void(const ExtractionStep&)>& take) {
  PlanTableSteps(table, indexes, dir, replace, false, [&](ExtractionStep&& step) { take(step); });
}

std::vector<ExtractionStep> PlanWrites(const std::vector<NamedEntry>& named,
                                       const std::string& dir, bool replace, const char* verb) {
  std::vector<ExtractionStep> steps;
  steps.reserve(named.size());
  PlanSteps(
      named.size(),
      [&](std::size_t p) -> std::pair<int, const std::string&> {
        return {named[p].Index, named[p].FileName};
      },
      dir, replace, verb, true, [&](ExtractionStep&& step) { steps.push_back(std::move(step)); });
  return steps;
}

std::string ProposedFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 32 || b == 127) c = '_';
  }
  if (out.empty() || out == "." || out == "..") out.insert(out.begin(), '_');
  return out;
}

}  // namespace zaltro
