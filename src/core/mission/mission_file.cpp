#include "mission/mission_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <list>
#include <limits>
#include <vector>

#include "mission/extended_keys.h"
#include "mission/game_reading.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

class MissionErrorCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "mission"; }
  std::string message(int value) const override {
    switch (static_cast<MissionError>(value)) {
      case MissionError::NoGameVersion: return "No game version chosen for the mission";
      case MissionError::TooLarge: return "The file is larger than a mission file can be (1 MiB)";
    }
    return "Unknown mission file error";
  }
};

constexpr const char* kCrLf = "\r\n";

// The caller's line gets its tabs replaced; the working copy also loses a ";" comment
// together with the spaces around what is left. A line without ";" keeps its spaces.
std::string PrepareLine(std::string& line) {
  TabsToSpaces(line);
  std::string work = line;
  const auto semicolon = work.find(';');
  if (semicolon != std::string::npos) {
    work.erase(semicolon);
    work = TrimSpaces(work);
  }
  return work;
}


// The name as listed in folder (a path ending in "/", or "" for the current folder)
// of the regular file whose name equals wanted ignoring ASCII letter case. Among
// several, the one equal to preferred, then the one spelled exactly as wanted, then
// the first in byte order. "" when there is none.
std::string ListedName(const std::string& folder, const std::string& wanted,
                       const std::string& preferred) {
  namespace fs = std::filesystem;
  std::vector<std::string> matches;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string listed = it->path().filename().string();
    if (!EqualsIgnoreCase(listed, wanted)) continue;
    if (!RegularFileExists(it->path().string())) continue;
    matches.push_back(listed);
  }
  if (matches.empty()) return {};
  for (const auto* choice : {&preferred, &wanted})
    for (const auto& m : matches)
      if (m == *choice) return m;
  std::string first = matches.front();
  for (const auto& m : matches)
    if (m < first) first = m;
  return first;
}

// The archive's folder (with its final separator, or "") and its name without extension.
// Only the file-name part loses an extension: a dot in a folder name never moves the
// mission file out of the archive's folder.
void SplitArchivePath(const std::string& hogPath, std::string& folder, std::string& stem) {
  folder = PathOnly(hogPath);
  stem = FileNameOnly(BeforeLastDotInFileName(hogPath));
}

// The file a name leads to through symbolic links, also when the last one leads nowhere
// yet; the name itself when it is no link.
std::string BehindLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at = path;
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(at, error); ++hops) {
    const fs::path to = fs::read_symlink(at, error);
    if (error) break;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return at.string();
}

// The file's bytes up to one past MissionFileLimit: the byte past the limit tells a file
// that is too large from one that just fits. False on a read failure.
bool ReadMissionBytes(const FileHandle& fd, std::string& text, std::error_code& error) {
  text.assign(MissionFileLimit + 1, '\0');
  const int64_t got = ReadAt(fd, 0, text.data(), static_cast<int64_t>(text.size()), error);
  if (got < 0) return false;
  text.resize(static_cast<size_t>(got));
  return true;
}

}  // namespace

const std::error_category& MissionErrorCategory() {
  static const MissionErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(MissionError e) {
  return {static_cast<int>(e), MissionErrorCategory()};
}

std::string MissionExtension(int version) {
  if (version == 1) return MissionExtensionD1;
  if (version == 2) return MissionExtensionD2;
  return {};
}

std::string TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

long long MissionNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  // The whole part saturates far beyond anything a caller accepts.
  constexpr long long kCap = 1'000'000'000'000'000'000LL;
  long long whole = 0;
  bool digits = false;
  for (; isDigit(i); ++i) {
    digits = true;
    whole = whole > kCap / 10 ? kCap : whole * 10 + (text[i] - '0');
  }
  // Round to nearest by the fraction's digits, halves to even, as the whole-number
  // conversion of the original platform did.
  int firstFraction = 0;
  bool moreFraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (isDigit(i)) {
      digits = true;
      firstFraction = text[i++] - '0';
    }
    for (; isDigit(i); ++i) moreFraction = moreFraction || text[i] != '0';
  }
  if (!digits) return 0;
  long long rounded = whole;
  if (firstFraction > 5 || (firstFraction == 5 && (moreFraction || whole % 2 == 1))) ++rounded;
  if (whole >= kCap) rounded = std::numeric_limits<long long>::max();
  return negative ? -rounded : rounded;
}

void ResetMissionExtras(MissionExtrasRecord& extras) {
  for (const ExtendedKey& k : ExtendedKeys())
    extras.*k.Value = k.Default ? std::string(k.Default) : TodayDate();
}

bool ParseMissionLine(std::string& line, std::string& key, std::string& value) {
  const std::string work = PrepareLine(line);
  if (work.empty()) return false;
  const auto equals = work.find('=');
  if (equals == std::string::npos) return false;
  key = TrimSpaces(work.substr(0, equals));
  value = TrimSpaces(work.substr(equals + 1));
  return true;
}

std::string PlainNameKey(bool vertigo) { return vertigo ? "zname" : "name"; }

std::string MissionNameKey(const MissionRecord& mission) {
  if (!mission.Vertigo && (mission.NameKey == "xname" || mission.NameKey == "!name")) return mission.NameKey;
  return PlainNameKey(mission.Vertigo);
}

void ParseSecretLine(std::string& line, std::string& name, std::string& levelText) {
  const std::string work = PrepareLine(line);
  const auto comma = work.find(',');
  if (comma == std::string::npos) return;
  name = TrimSpaces(work.substr(0, comma));
  levelText = TrimSpaces(work.substr(comma + 1));
}

MissionFilesFound FindMissionFilesBeside(const std::string& hogPath) {
  std::string folder, stem;
  SplitArchivePath(hogPath, folder, stem);
  MissionFilesFound found{ListedName(folder, stem + MissionExtensionD1, ""),
                          ListedName(folder, stem + MissionExtensionD2, "")};
  // An archive named like a mission file has none beside it: the name is the archive's.
  for (std::string* name : {&found.Descent1, &found.Descent2})
    if (!name->empty() && SameFile(folder + *name, hogPath)) name->clear();
  return found;
}

bool TakeFoundMissionFile(MissionRecord& m, const MissionFilesFound& found, int bothVersion) {
  m.Present = true;
  if (!found.Descent1.empty() && !found.Descent2.empty()) {
    m.Version = bothVersion == 2 ? 2 : 1;
    m.FileName = m.Version == 1 ? found.Descent1 : found.Descent2;
  } else if (!found.Descent1.empty()) {
    m.FileName = found.Descent1;
    m.Version = 1;
  } else if (!found.Descent2.empty()) {
    m.FileName = found.Descent2;
    m.Version = 2;
  } else {
    m.FileName.clear();
    m.Present = false;
    return false;
  }
  return true;
}

namespace {

// Where the values of a mission file stand, as the game reads it (GameMission), and the
// lines of Zaltro's own keys, which the game does not read.
struct MissionLayout {
  GameMission Game;
  int NameLine = -1;
  std::vector<int> BriefingLines, EndingLines;  // every line the game takes, the last wins
  std::vector<int> ExtraLines;                  // per extended key, -1 where none
};

// Fills the model's values from text as the game reads it. What the game passes over is
// not a value: it stays in the file as the author's text.
MissionLayout LayOut(std::string_view text, int version, MissionDocument& m) {
  MissionLayout at;
  at.Game = ReadAsGame(text, version, true);
  const GameMission& g = at.Game;
  at.ExtraLines.assign(ExtendedKeys().size(), -1);

  m.Name.clear();
  m.NameKey.clear();
  m.Vertigo = false;
  m.Type = MissionTypeNormal;
  m.Briefing.clear();
  m.Ending.clear();
  m.Levels.clear();
  m.Secrets.clear();
  ResetMissionExtras(m.Extras);

  if (g.NameKeyOnLine1) {
    at.NameLine = 0;
    m.NameKey = g.Key;
    m.Vertigo = g.Key == "zname";
    m.Name = g.Name;
  }
  for (size_t i = 0; i < g.Lines.size(); ++i) {
    const std::string& t = g.Lines[i].Text;
    switch (g.Uses[i].Use) {
      case GameLineUse::Type: {
        std::string line = t, key, value;
        m.Type = ParseMissionLine(line, key, value) ? value : std::string();
        break;
      }
      case GameLineUse::Briefing:
      case GameLineUse::Ending: {
        const bool briefing = g.Uses[i].Use == GameLineUse::Briefing;
        (briefing ? at.BriefingLines : at.EndingLines).push_back(static_cast<int>(i));
        (briefing ? m.Briefing : m.Ending) =
            std::string(GameFirstWord(std::string_view(t).substr(GameValueStart(t))));
        break;
      }
      case GameLineUse::Unread: {
        std::string line = t, key, value;
        if (!ParseMissionLine(line, key, value)) break;
        const auto keys = ExtendedKeys();
        for (size_t k = 0; k < keys.size(); ++k) {
          if (!EqualsIgnoreCase(key, keys[k].Key)) continue;
          m.Extras.*keys[k].Value = value;
          at.ExtraLines[k] = static_cast<int>(i);
        }
        break;
      }
      default:
        break;
    }
  }
  m.Levels = g.Levels;
  m.NumLevels = static_cast<int16_t>(m.Levels.size());
  for (const auto& [name, from] : g.Secrets)
    m.Secrets.push_back({name, static_cast<int16_t>(from)});
  m.NumSecrets = static_cast<int16_t>(m.Secrets.size());
  return at;
}

// The value of a key line: from after "=" and its blanks to a ";" and the blanks before it
// (firstWord: to the first blank, as the game reads a briefing). npos start: no value.
void ValueSpan(const std::string& line, bool firstWord, size_t& begin, size_t& end) {
  begin = GameValueStart(line);
  if (begin == std::string::npos) return;
  if (firstWord) {
    end = begin + GameFirstWord(std::string_view(line).substr(begin)).size();
    return;
  }
  end = line.find(';', begin);
  if (end == std::string::npos) end = line.size();
  while (end > begin && IsGameBlank(line[end - 1])) --end;
}

// The line with value in place of its value: the key, the spacing and a comment after the
// value stay as the author wrote them.
std::string WithValue(const std::string& line, const std::string& value, bool firstWord = false) {
  size_t begin = 0, end = 0;
  ValueSpan(line, firstWord, begin, end);
  if (begin == std::string::npos) {
    if (line.find('=') == std::string::npos) return line + " = " + value;
    return line + (line.back() == '=' ? " " : "") + value;
  }
  return line.substr(0, begin) + value + line.substr(end);
}

std::string WithFirstWord(const std::string& line, const std::string& word) {
  return word + line.substr(GameFirstWord(line).size());
}

// How the file ends its lines, for the lines a save adds.
std::string LineEndOf(const GameMission& g) {
  for (const GameLine& line : g.Lines)
    if (line.End == "\r\n" || line.End == "\n" || line.End == "\r") return line.End;
  return kCrLf;
}

}  // namespace

void TakeMissionText(MissionDocument& m, std::string_view text) {
  LayOut(text, m.Version, m);
  m.Source.Read = true;
  m.Source.Text = std::string(text);
}

std::error_code ReadMissionFile(MissionDocument& m, const std::string& path) {
  const std::string fileName = FileNameOnly(path);
  const auto dot = fileName.find('.');
  if (dot != std::string::npos) {
    const std::string ext = ToLowerAscii(fileName.substr(dot + 1, 3));
    if (ext == "msn") m.Version = 1;
    if (ext == "mn2") m.Version = 2;
  }
  m.Present = true;
  m.FileName = path;
  m.Source = {};
  TakeMissionText(m, "");
  m.Source = {};

  std::error_code error;
  FileHandle fd = OpenForReading(path, error);
  if (!fd.IsOpen()) return error;
  const FileStamp stamp = StampOf(fd);
  std::string text;
  if (!ReadMissionBytes(fd, text, error)) return error;
  const bool tooLarge = text.size() > MissionFileLimit;
  if (tooLarge) text.resize(MissionFileLimit);
  TakeMissionText(m, text);
  m.Source.Stamp = stamp;
  m.Source.Path = BehindLinks(path);
  return tooLarge ? make_error_code(MissionError::TooLarge) : std::error_code();
}

std::error_code ReadMissionFileBeside(MissionDocument& mission, const std::string& hogPath) {
  // The found name is bare; it is read from the archive's folder, not from wherever the
  // process happens to stand.
  const std::error_code error = ReadMissionFile(mission, PathOnly(hogPath) + mission.FileName);
  mission.Incomplete = static_cast<bool>(error);
  return error;
}

void WriteMissionExtras(const MissionExtrasRecord& extras, std::string& out) {
  for (const ExtendedKey& k : ExtendedKeys()) {
    if (k.BlankBefore) out += kCrLf;
    out += k.Key;
    out += " = ";
    out += extras.*k.Value;
    out += kCrLf;
  }
}

std::string FixedLayoutText(const MissionDocument& m) {
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kCrLf; };
  line(MissionNameKey(m) + " = " + m.Name);
  line("type = " + m.Type);
  if (!m.Briefing.empty()) line("briefing = " + m.Briefing);
  if (!m.Ending.empty()) line("ending = " + m.Ending);
  line("num_levels = " + std::to_string(m.NumLevels));
  // The count always matches the lines that follow it, even when the list is short.
  for (int i = 0; i < m.NumLevels; ++i)
    line(static_cast<size_t>(i) < m.Levels.size() ? m.Levels[i] : "");
  if (m.NumSecrets > 0) {
    line("num_secrets = " + std::to_string(m.NumSecrets));
    for (int i = 0; i < m.NumSecrets; ++i) {
      const SecretLevelRecord s =
          static_cast<size_t>(i) < m.Secrets.size() ? m.Secrets[i] : SecretLevelRecord{};
      line(s.Name + "," + std::to_string(s.FromLevel));
    }
  }
  WriteMissionExtras(m.Extras, out);
  return out;
}

namespace {

// The lists of the model as far as its counts go.
std::vector<std::string> CountedLevels(const MissionDocument& m) {
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int>(m.NumLevels, 0)), m.Levels.size());
  return {m.Levels.begin(), m.Levels.begin() + static_cast<std::ptrdiff_t>(n)};
}
std::vector<SecretLevelRecord> CountedSecrets(const MissionDocument& m) {
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int>(m.NumSecrets, 0)), m.Secrets.size());
  return {m.Secrets.begin(), m.Secrets.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Which of the model's values differ from those the file was read with.
struct MissionChanges {
  bool Name = false, Type = false, Briefing = false, Ending = false, Levels = false, Secrets = false;
};
MissionChanges ChangesSince(const MissionDocument& m, const MissionDocument& read) {
  MissionChanges c;
  c.Name = m.Name != read.Name || MissionNameKey(m) != MissionNameKey(read);
  c.Type = m.Type != read.Type;
  c.Briefing = m.Briefing != read.Briefing;
  c.Ending = m.Ending != read.Ending;
  c.Levels = CountedLevels(m) != read.Levels;
  c.Secrets = CountedSecrets(m) != read.Secrets;
  return c;
}

}  // namespace

bool MissionEdited(const MissionDocument& m) {
  if (!m.Source.Read) return true;
  MissionDocument read;
  read.Version = m.Version;
  LayOut(m.Source.Text, m.Version, read);
  const MissionChanges c = ChangesSince(m, read);
  return c.Name || c.Type || c.Briefing || c.Ending || c.Levels || c.Secrets || m.Extras != read.Extras;
}

std::string MissionFileText(const MissionDocument& m) {
  if (!m.Source.Read) return FixedLayoutText(m);
  MissionDocument read;
  read.Version = m.Version;
  const MissionLayout at = LayOut(m.Source.Text, m.Version, read);
  const GameMission& g = at.Game;
  const MissionChanges changed = ChangesSince(m, read);

  // The file's lines as they stand, and the lines a save adds between them.
  struct OutLine {
    std::string Text, End;
    bool Added = false, Removed = false;
  };
  std::list<OutLine> out;
  out.push_back({});  // the place before line 1
  const auto head = out.begin();
  std::vector<std::list<OutLine>::iterator> line;
  for (const GameLine& l : g.Lines) line.push_back(out.insert(out.end(), {l.Text, l.End}));
  const auto add = [&out](std::list<OutLine>::iterator after, std::string text) {
    OutLine added;
    added.Text = std::move(text);
    added.Added = true;
    return out.insert(std::next(after), std::move(added));
  };
  // Each value goes after the one the layout writes before it, where the file has none.
  auto anchor = head;

  const std::string key = MissionNameKey(m);
  if (at.NameLine >= 0) {
    anchor = line[static_cast<size_t>(at.NameLine)];
    if (changed.Name) {
      std::string text = key + anchor->Text.substr(std::min(g.Key.size(), anchor->Text.size()));
      anchor->Text = WithValue(text, m.Name);
    }
  } else {
    anchor = add(head, key + " = " + m.Name);
  }

  // The game reads the type from line 2 only, and not at all when line 1 (as it is now
  // written) is too long for its buffer.
  const std::string firstLine = anchor->Text + (anchor->End.empty() ? LineEndOf(g) : anchor->End);
  if (g.TypeLine >= 0) {
    anchor = line[static_cast<size_t>(g.TypeLine)];
    if (changed.Type) anchor->Text = WithValue(anchor->Text, m.Type);
  } else if (!ReadAsGame(firstLine, m.Version).FirstLineSpills) {
    anchor = add(anchor, "type = " + m.Type);
  }

  for (const bool briefing : {true, false}) {
    const std::vector<int>& lines = briefing ? at.BriefingLines : at.EndingLines;
    const std::string& value = briefing ? m.Briefing : m.Ending;
    const bool valueChanged = briefing ? changed.Briefing : changed.Ending;
    if (lines.empty()) {
      if (!value.empty()) anchor = add(anchor, std::string(briefing ? "briefing" : "ending") + " = " + value);
      continue;
    }
    if (valueChanged && value.empty()) {
      // None any more: every line the game would take goes, or an earlier one would count.
      for (const int i : lines) line[static_cast<size_t>(i)]->Removed = true;
      continue;
    }
    anchor = line[static_cast<size_t>(lines.back())];
    if (valueChanged) anchor->Text = WithValue(anchor->Text, value, true);
  }

  // A counted block rewritten in place: its count, and its lines one for one (a level line
  // keeps what follows its name); lines beyond the new count go, new ones follow the last.
  // A block the file's end cut short is rewritten too where lines are added after it, so
  // that none of them is read as one of its lines.
  const bool addsAfterBlocks =
      changed.Levels || changed.Secrets ||
      std::any_of(at.ExtraLines.begin(), at.ExtraLines.end(), [](int i) { return i < 0; });
  const auto rewriteBlock = [&](int countLine, size_t taken, size_t wanted,
                                const std::function<std::string(size_t, const std::string&)>& lineText) {
    auto count = line[static_cast<size_t>(countLine)];
    count->Text = WithValue(count->Text, std::to_string(wanted));
    auto last = count;
    for (size_t k = 0; k < std::max(taken, wanted); ++k) {
      if (k < taken) {
        auto it = line[static_cast<size_t>(countLine) + 1 + k];
        if (k < wanted) {
          it->Text = lineText(k, it->Text);
          last = it;
        } else {
          it->Removed = true;
        }
      } else {
        last = add(last, lineText(k, ""));
      }
    }
    // The block now ends at its last line: a line that ended it early before is read on its
    // own from now on, so what the layout adds goes before it, never into a block it may count.
    return last;
  };

  const std::vector<std::string> levels = CountedLevels(m);
  if (g.LevelCountLine >= 0) {
    if (changed.Levels || (g.LevelBlockCut && addsAfterBlocks)) {
      anchor = rewriteBlock(g.LevelCountLine, g.Levels.size(), levels.size(),
                            [&](size_t k, const std::string& old) {
                              return old.empty() ? levels[k] : WithFirstWord(old, levels[k]);
                            });
    } else {
      anchor = line[static_cast<size_t>(g.LevelBlockEnd - 1)];
    }
  } else {
    anchor = add(anchor, "num_levels = " + std::to_string(levels.size()));
    for (const std::string& level : levels) anchor = add(anchor, level);
  }

  const std::vector<SecretLevelRecord> secrets = CountedSecrets(m);
  const auto secretText = [&](size_t k, const std::string&) {
    return secrets[k].Name + "," + std::to_string(secrets[k].FromLevel);
  };
  if (changed.Secrets && secrets.empty()) {
    for (size_t i = 0; i < g.Uses.size(); ++i)
      if (g.Uses[i].Use == GameLineUse::SecretCount || g.Uses[i].Use == GameLineUse::Secret)
        line[i]->Removed = true;
  } else if (g.SecretCountLine >= 0 && !changed.Secrets && !changed.Levels &&
             !(g.SecretBlockCut && addsAfterBlocks)) {
    // As the game read it, wherever it stands.
    if (g.SecretCountLine > g.LevelCountLine) anchor = line[static_cast<size_t>(g.SecretBlockEnd - 1)];
  } else if (g.SecretCountLine >= 0 && g.SecretCountLine > g.LevelCountLine) {
    anchor = rewriteBlock(g.SecretCountLine, g.Secrets.size(), secrets.size(),
                          secretText);
  } else if (!secrets.empty()) {
    // Secret levels are read against the levels before them: a block goes after the levels.
    anchor = add(anchor, "num_secrets = " + std::to_string(secrets.size()));
    for (size_t k = 0; k < secrets.size(); ++k) anchor = add(anchor, secretText(k, ""));
  }

  const auto keys = ExtendedKeys();
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string& value = m.Extras.*keys[k].Value;
    if (at.ExtraLines[k] >= 0) {
      anchor = line[static_cast<size_t>(at.ExtraLines[k])];
      if (value != read.Extras.*keys[k].Value) anchor->Text = WithValue(anchor->Text, value);
      continue;
    }
    if (keys[k].BlankBefore && anchor != head &&
        anchor->Text.find_first_not_of(" \t") != std::string::npos)
      anchor = add(anchor, "");
    anchor = add(anchor, std::string(keys[k].Key) + " = " + value);
  }

  const std::string end = LineEndOf(g);
  std::string text;
  // Whether the line written last stands before this one only since the save (it was
  // added, or lines between them went).
  bool newNeighbours = false;
  for (auto it = std::next(head); it != out.end(); ++it) {
    if (it->Removed) {
      newNeighbours = true;
      continue;
    }
    // A lone CR that now stands before an empty line ended by LF would make one line end of
    // the two: the CR becomes a CR LF. (Where the file had them so, the game read them apart.)
    if ((newNeighbours || it->Added) && !text.empty() && text.back() == '\r' && it->Text.empty() &&
        it->End.starts_with("\n"))
      text += '\n';
    newNeighbours = it->Added;
    text += it->Text;
    // A line that had no end gets one when a line is added after it.
    auto next = std::next(it);
    while (next != out.end() && next->Removed) ++next;
    const bool nextAdded = next != out.end() && next->Added;
    text += it->End.empty() && (it->Added || nextAdded) ? end : it->End;
  }
  return text;
}

std::string MissionTextDifference(const MissionDocument& m, const std::string& text) {
  const int version = m.Version;
  const GameMission now = ReadAsGame(text, version);
  const GameMission wanted = ReadAsGame(FixedLayoutText(m), version);
  MissionChanges changed;
  GameMission before = wanted;
  if (m.Source.Read) {
    MissionDocument read;
    read.Version = version;
    LayOut(m.Source.Text, version, read);
    before = ReadAsGame(m.Source.Text, version);
    changed = ChangesSince(m, read);
  } else {
    changed = {true, true, true, true, true, true};
  }
  // Each value as the game read it from the file, or, where the user changed it, as the
  // model holds it: the name and the type as the game lists them (a line 1 too long for the
  // game's buffer would cut the one and hide the other), the rest as the game reads the
  // model written plainly (or a value it depends on).
  if (changed.Name) {
    const std::string key = MissionNameKey(m);
    std::string value = m.Name.substr(std::min(m.Name.size(), m.Name.find_first_not_of(" \t\n\v\f\r")));
    value = value.substr(0, value.find(';'));
    while (!value.empty() && IsGameBlank(value.back())) value.pop_back();
    const bool listed = (key == "name" || version == 2) && !m.Name.empty() &&
                        m.Name.find_first_not_of(" \t\n\v\f\r") != std::string::npos;
    if (now.Listed != listed || (listed && (now.Key != key || now.Name != value.substr(0, 75))))
      return "the mission's name";
  } else if (now.Listed != before.Listed || now.Key != before.Key || now.Name != before.Name) {
    return "the mission's name";
  }
  const std::string typeValue = m.Type.substr(std::min(m.Type.size(), m.Type.find_first_not_of(" \t\n\v\f\r")));
  if (now.AnarchyOnly != (changed.Type ? StartsWithGameKey(typeValue, "anarchy") : before.AnarchyOnly))
    return "the mission type";
  if (now.Briefing != (changed.Briefing ? wanted : before).Briefing) return "the briefing";
  if (now.Ending != (changed.Ending ? wanted : before).Ending) return "the ending";
  if (now.HamGiven != before.HamGiven || now.Ham != before.Ham) return "the mission's HAM";
  if (now.RefusedByDirective != before.RefusedByDirective) return "the \"!\" directives";
  // A mission the game refuses at a directive loads no level either way.
  if (now.RefusedByDirective) return {};
  if (now.Levels != (changed.Levels ? wanted : before).Levels) return "the levels";
  if (now.Secrets != (changed.Secrets || changed.Levels ? wanted : before).Secrets)
    return "the secret levels";
  return {};
}

std::string MissionFilePath(const MissionRecord& mission, const std::string& hogPath) {
  const std::string ext = MissionExtension(mission.Version);
  if (ext.empty()) return {};
  std::string folder, stem;
  SplitArchivePath(hogPath, folder, stem);
  const std::string wanted = stem + ext;
  const std::string listed = ListedName(folder, wanted, FileNameOnly(mission.FileName));
  return folder + (listed.empty() ? wanted : listed);
}

namespace {

// What stands under the mission file's name now.
struct MissionTarget {
  bool Exists = false;
  std::string Text;
  FileStamp Stamp;
};

// Reads the target; a result other than Written when it is no file to write over.
MissionWriteResult LookAtTarget(const std::string& real, const std::string& hogPath, int version,
                                MissionTarget& target, std::error_code& error) {
  target = {};
  FileHandle fd = OpenRegularForReading(real, error);
  if (!fd.IsOpen()) {
    const bool taken = NameTaken(real);
    if (!taken) error.clear();
    // A folder, a FIFO, a device, or a file this process may not read.
    if (!taken) return MissionWriteResult::Written;
    return error == std::errc::permission_denied ? MissionWriteResult::ReadOnly
                                                 : MissionWriteResult::NotAMissionFile;
  }
  target.Exists = true;
  target.Stamp = StampOf(fd);
  if (!ReadMissionBytes(fd, target.Text, error)) return MissionWriteResult::Failed;
  if (target.Text.size() > MissionFileLimit || SameFile(real, hogPath) ||
      !IsMissionFileText(target.Text, version))
    return MissionWriteResult::NotAMissionFile;
  return MissionWriteResult::Written;
}

void Adopt(MissionDocument& m, const std::string& text, const FileStamp& stamp, const std::string& real) {
  TakeMissionText(m, text);
  m.Source.Stamp = stamp;
  m.Source.Path = real;
}

}  // namespace

MissionWriteOutcome WriteMissionFile(MissionDocument& m, const std::string& hogPath, bool replace) {
  MissionWriteOutcome out;
  out.Path = MissionFilePath(m, hogPath);
  if (out.Path.empty()) {
    out.Error = make_error_code(MissionError::NoGameVersion);
    return out;
  }
  const std::string real = BehindLinks(out.Path);
  const auto result = [&out](MissionWriteResult r) {
    out.Result = r;
    return out;
  };

  // Another program may change the file while this one writes: the file is looked at again
  // just before the new one takes its name, and the whole write done again when it moved.
  for (int attempt = 0;; ++attempt) {
    MissionTarget target;
    const MissionWriteResult looked = LookAtTarget(real, hogPath, m.Version, target, out.Error);
    if (looked != MissionWriteResult::Written) return result(looked);

    if (target.Exists && !replace) {
      const bool theFileRead = m.Source.Read && (real == m.Source.Path ||
                                                 (target.Stamp.Inode == m.Source.Stamp.Inode &&
                                                  target.Stamp.Device == m.Source.Stamp.Device));
      // A mission file that is not the one read: one that appeared since, or a link that
      // leads elsewhere now. Never replaced without the user's word.
      if (!theFileRead) return result(MissionWriteResult::AnotherFile);
      // The file read, changed by another program since (its bytes, not only its times).
      if (!SameStamp(target.Stamp, m.Source.Stamp) && target.Text != m.Source.Text) {
        if (MissionEdited(m)) return result(MissionWriteResult::ChangedOnDisk);
        Adopt(m, target.Text, target.Stamp, real);
      }
    }

    const std::string text = MissionFileText(m);
    if (target.Exists && text == target.Text) {
      Adopt(m, target.Text, target.Stamp, real);
      return result(MissionWriteResult::Unchanged);
    }
    if (!WritableOrAbsent(real)) return result(MissionWriteResult::ReadOnly);
    out.Why = MissionTextDifference(m, text);
    if (!out.Why.empty()) return result(MissionWriteResult::ReadBackDiffers);
    out.Error = ReplaceFile(real, text, 0666, [&] {
      const FileStamp now = StampOf(real);
      return target.Exists ? SameStamp(now, target.Stamp) : !now.Valid;
    });
    if (out.Error == std::errc::operation_canceled && attempt < 8) continue;
    if (out.Error == std::errc::operation_canceled) return result(MissionWriteResult::ChangedOnDisk);
    if (out.Error) return out;
    Adopt(m, text, StampOf(real), real);
    return result(MissionWriteResult::Written);
  }
}

bool MissionToWrite(const MissionDocument& mission) {
  return mission.Present && !mission.Incomplete;
}

}  // namespace zaltro
