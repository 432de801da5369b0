#include "archive/safe_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <set>

#include <sys/stat.h>

#include "platform/paths.h"

namespace zaltro {

std::string UnsafeNameReason(const std::string& name) {
  if (name.empty()) return "its name is empty";
  if (name == "." || name == "..") return "its name is \"" + name + "\"";
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/') return "its name holds \"/\"";
    if (c == '\\') return "its name holds \"\\\"";
    if (b < 0x20 || b == 0x7f) return "its name holds a control byte";
  }
  return "";
}

std::string GameNameRefusal(const std::string& name) {
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      return std::string("it holds a control byte (") + hex + ")";
    }
  }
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

std::string PrintableName(const std::string& name) {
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

std::vector<ExtractionStep> PlanExtraction(const HogTable& table, const std::vector<int>& indexes,
                                           const std::string& dir, bool replace) {
  std::vector<NamedEntry> named;
  for (const int index : indexes)
    if (index >= 0 && index <= table.LastEntry())
      named.push_back({index, table.Entries[static_cast<size_t>(index)].Listed});
  return PlanWrites(named, dir, replace, "extracted");
}

std::vector<ExtractionStep> PlanWrites(const std::vector<NamedEntry>& named,
                                       const std::string& dir, bool replace, const char* verb) {
  std::vector<ExtractionStep> steps;
  steps.reserve(named.size());
  int most = -1;
  for (const NamedEntry& item : named) most = std::max(most, item.Index);
  std::vector<bool> seen(static_cast<size_t>(most + 1), false);
  // Names compared without regard to ASCII letter case, as views of the names given:
  // nothing is copied per entry.
  struct FoldedHash {
    size_t operator()(std::string_view name) const {
      size_t h = 1469598103934665603ull;
      for (const char c : name) h = (h ^ static_cast<unsigned char>(ToLowerAscii(c))) * 1099511628211ull;
      return h;
    }
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const {
      return EqualsIgnoreCase(a, b);
    }
  };
  std::unordered_map<std::string_view, int, FoldedHash, FoldedEqual> firstWithName;
  firstWithName.reserve(named.size());
  for (const NamedEntry& item : named) {
    const int index = item.Index;
    if (index < 0 || seen[static_cast<size_t>(index)]) continue;
    seen[static_cast<size_t>(index)] = true;
    const std::string& name = item.FileName;
    ExtractionStep step;
    step.Index = index;
    const std::string intro = "Entry " + std::to_string(index + 1) + " \"" + PrintableName(name) +
                              "\" is not " + verb + ": ";

    const std::string unsafe = UnsafeNameReason(name);
    if (!unsafe.empty()) {
      step.Refusal = intro + unsafe;
      steps.push_back(std::move(step));
      continue;
    }
    step.Target = JoinPath(dir, name);
    // In messages the name is escaped, as everywhere else.
    const std::string shown = JoinPath(dir, PrintableName(name));

    const auto [earlier, isFirst] = firstWithName.emplace(name, index);
    if (!isFirst) {
      step.Refusal = intro + "its name equals that of entry " + std::to_string(earlier->second + 1) +
                     " (letter case ignored)";
      steps.push_back(std::move(step));
      continue;
    }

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
    steps.push_back(std::move(step));
  }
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
