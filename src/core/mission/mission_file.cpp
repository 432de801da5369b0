#include "mission/mission_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "mission/extended_keys.h"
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
      case MissionError::NumberOutOfRange: return "Number out of range";
      case MissionError::PastEndOfFile: return "Input past end of file";
      case MissionError::TooLarge: return "The file is larger than a mission file can be (1 MiB)";
    }
    return "Unknown mission file error";
  }
};

constexpr const char* kCrLf = "\r\n";

// The longest file name the game reads from a mission file's value.
constexpr size_t kGameFileNameLength = 12;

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

bool FitsInt16(long long n) { return n >= 0 && n <= std::numeric_limits<int16_t>::max(); }
// A level number is any 16-bit value; only a count cannot be negative.
bool FitsSigned16(long long n) {
  return n >= std::numeric_limits<int16_t>::min() && n <= std::numeric_limits<int16_t>::max();
}

// Lines of a file whatever its line ends: CR LF, bare LF or bare CR; a last line
// without an end counts. Reads through a fixed buffer, so a long line or a binary file
// costs no more than its own size.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // False at the end of the file or on a read failure (then Error() is set).
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      const int c = Get();
      if (c < 0) {
        if (any) ++lines_;
        return any;
      }
      any = true;
      if (c == '\n') break;
      if (c == '\r') {
        const int after = Peek();
        if (after == '\n') ++pos_;
        break;
      }
      line.push_back(static_cast<char>(c));
    }
    ++lines_;
    return true;
  }

  // The number of the line Next returned last, from 1.
  int64_t LineNumber() const { return lines_; }

  const std::error_code& Error() const { return error_; }

 private:
  int Peek() {
    if (pos_ == len_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  int Get() {
    if (read_ >= MissionFileLimit) {
      if (!error_) error_ = make_error_code(MissionError::TooLarge);
      return -1;
    }
    const int c = Peek();
    if (c >= 0) {
      ++pos_;
      ++read_;
    }
    return c;
  }
  bool Fill() {
    if (eof_) return false;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        pos_ = 0;
        len_ = static_cast<size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = LastError();
      eof_ = true;
      return false;
    }
  }

  int fd_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t read_ = 0;
  bool eof_ = false;
  int64_t lines_ = 0;
  std::error_code error_;
};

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

bool IsMissionNameKey(const std::string& key) {
  const std::string k = ToLowerAscii(key);
  return k == "name" || k == "xname" || k == "zname" || k == "!name";
}

std::string MissionNameKey(const MissionRecord& mission) {
  if (mission.Vertigo) return "zname";
  if (mission.NameKey == "xname" || mission.NameKey == "!name") return mission.NameKey;
  return "name";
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
  return {ListedName(folder, stem + MissionExtensionD1, ""),
          ListedName(folder, stem + MissionExtensionD2, "")};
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
  // A file without a name line must not inherit the previous mission's name.
  m.Name.clear();
  m.Vertigo = false;
  m.NameKey.clear();
  m.Type = MissionTypeNormal;
  m.NumSecrets = 0;
  m.NumLevels = 0;
  m.Briefing.clear();
  m.Ending.clear();
  m.Levels.clear();
  m.Secrets.clear();
  m.KeptLines.clear();
  ResetMissionExtras(m.Extras);

  std::error_code opened;
  FileHandle fd = OpenForReading(path, opened);
  if (!fd.IsOpen()) return opened;
  LineReader reader(fd.Fd());
  const auto endInsideBlock = [&reader]() -> std::error_code {
    return reader.Error() ? reader.Error() : make_error_code(MissionError::PastEndOfFile);
  };

  // What the fixed layout does not hold is kept as it stands in the file; only lines of
  // nothing but blanks go, since the layout has blank lines of its own.
  const auto keep = [&m](const std::string& raw) {
    if (raw.find_first_not_of(" \t") != std::string::npos) m.KeptLines.push_back(raw);
  };

  // The game takes the name from line 1 and the type from line 2 only: a mission that has
  // them there keeps them, and a later line of that key is kept as it stands instead of
  // taking their place (the layout would move it to where the game reads it).
  bool nameOnLine1 = false, typeOnLine2 = false;
  std::string line, key, value;
  while (reader.Next(line)) {
    const std::string raw = line;
    if (!ParseMissionLine(line, key, value)) {
      keep(raw);
      continue;
    }
    const std::string k = ToLowerAscii(key);
    const int64_t at = reader.LineNumber();
    if (IsMissionNameKey(k)) {
      if (nameOnLine1) {
        keep(raw);
        continue;
      }
      nameOnLine1 = at == 1;
      m.Name = value;
      m.NameKey = k;
      m.Vertigo = k == "zname";
    } else if (k == "type") {
      // Below line 2 of a mission the game lists, the game never reads it: taken into the
      // layout it would land on line 2 and change what the game reads (an "anarchy" there
      // hides the mission from single play). It is kept as it stands, and the type stays the
      // one the game sees.
      if (typeOnLine2 || (nameOnLine1 && at != 2)) {
        keep(raw);
        continue;
      }
      typeOnLine2 = at == 2;
      m.Type = value;
    } else if (k == "briefing" || k == "ending") {
      // The game passes over a value whose first word is too long for a file name and keeps
      // the one it read before: such a later line must not take that one's place.
      std::string& field = k == "briefing" ? m.Briefing : m.Ending;
      std::string word = value;
      if (!field.empty() && FirstWord(word).size() > kGameFileNameLength) {
        keep(raw);
        continue;
      }
      field = value;
    } else if (k == "num_levels") {
      const long long n = MissionNumber(value);
      if (!FitsInt16(n)) return make_error_code(MissionError::NumberOutOfRange);
      m.NumLevels = static_cast<int16_t>(n);
      m.Levels.assign(static_cast<size_t>(n), std::string());
      for (auto& level : m.Levels) {
        if (!reader.Next(line)) return endInsideBlock();
        level = FirstWord(line);
      }
    } else if (k == "num_secrets") {
      const long long n = MissionNumber(value);
      if (!FitsInt16(n)) return make_error_code(MissionError::NumberOutOfRange);
      m.NumSecrets = static_cast<int16_t>(n);
      m.Secrets.assign(static_cast<size_t>(n), SecretLevelRecord{});
      for (auto& secret : m.Secrets) {
        if (!reader.Next(line)) return endInsideBlock();
        // A line without "," keeps its whole text as the name, level 0: the game reads
        // no level number from it either, and the name is not lost.
        std::string name, levelText;
        std::string copy = line;
        const std::string work = PrepareLine(copy);
        if (work.find(',') == std::string::npos)
          name = TrimSpaces(work);
        else
          ParseSecretLine(line, name, levelText);
        secret.Name = name;
        const long long from = MissionNumber(levelText);
        if (!FitsSigned16(from)) return make_error_code(MissionError::NumberOutOfRange);
        secret.FromLevel = static_cast<int16_t>(from);
      }
    } else if (const ExtendedKey* extra = FindExtendedKey(k)) {
      m.Extras.*extra->Value = value;
    } else {
      keep(raw);
    }
  }
  return reader.Error();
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

std::string MissionFileText(const MissionDocument& m) {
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
  if (!m.KeptLines.empty()) {
    out += kCrLf;
    for (const std::string& kept : m.KeptLines) line(kept);
  }
  return out;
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

std::error_code WriteMissionFile(const MissionDocument& mission, const std::string& hogPath) {
  const std::string target = MissionFilePath(mission, hogPath);
  if (target.empty()) return make_error_code(MissionError::NoGameVersion);
  return ReplaceFile(target, MissionFileText(mission));
}

bool MissionToWrite(const MissionDocument& mission) {
  return mission.Present && !mission.Incomplete;
}

}  // namespace zaltro
