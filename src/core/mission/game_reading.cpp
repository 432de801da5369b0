// The mission grammar as the engine reads it. Sources, in DXX-Rebirth:
//  - common/misc/physfsx.cpp, PHYSFSX_fgets_t::get: a line is read through a buffer of N
//    bytes: at most N - 1 bytes are taken; it ends at the first LF, CR or NUL; a CR LF counts
//    as one end only when the LF is inside those N - 1 bytes (otherwise the LF is read as an
//    empty line next); a line that fills the buffer goes on as the next line.
//  - similar/main/mission.cpp, read_mission_file (the mission list): line 1 through 80 bytes
//    (PHYSFSX_gets_line_t<80>); get_any_mission_type_name_value: istok "name", and in a
//    ".mn2" only, "xname", "zname", "!name", from the first column, letter case ignored,
//    as a prefix; get_value: after the first "=" and the blanks after it, nothing there drops
//    the mission from the list; the name is cut at ";" and its trailing blanks, and kept to
//    75 characters (mission_name is ntstring<75>); the next line (4096 bytes) is the type:
//    anarchy-only when the value starts with "anarchy".
//  - similar/main/mission.cpp, load_mission (when the mission is chosen): the file again
//    from its start, lines of 4096 bytes (PATH_MAX), each matched in this order: "type"
//    (skipped), "briefing", "ending" (record_briefing: the value's first word, up to a blank;
//    13 characters or more and the line is passed over; else its first 8 characters are
//    looked up with ".tex", then ".txb", and the last such line wins), "num_levels" (strtoul;
//    over MAX_LEVELS_PER_MISSION 127, or anything but blanks and a ";" after the number, and
//    the line is passed over; then that many lines, each a level named by its first word of
//    1 to 12 characters: the first that is not ends the block; the file's end ends it too;
//    a later block replaces an earlier one), "num_secrets" (the same count rules,
//    MAX_SECRET_LEVELS_PER_MISSION 127; each line "name,level": no "," ends the block, the
//    name is the text up to a blank before the ","; the level, read by strtoul after the
//    ",", must be 1 to the number of levels read so far), and in a "!name" mission a line
//    starting with "!": "!ham" names the mission's HAM, any other "!" line (the "!name" line
//    itself among them) is an unsupported critical directive: the game stops reading and
//    refuses the mission. No level read: "Failed to parse mission file".
//  - common/include/ntstring.h, copy_if: a name of length 0, or longer than the string holds
//    (d_fname: 12), is not copied; that is what ends a level or secret block.
#include "mission/game_reading.h"

#include <algorithm>
#include <climits>

namespace zaltro {

namespace {

constexpr std::size_t kListFirstLineBuffer = 80;
constexpr std::size_t kLineBuffer = 4096;
constexpr unsigned long kMaxLevels = 127;
constexpr unsigned long kMaxSecrets = 127;
constexpr std::size_t kNameLimit = 75;
constexpr std::size_t kFileNameLimit = 12;   // d_fname holds 12 characters
constexpr std::size_t kTextValueLimit = 13;  // record_briefing: FILENAME_LEN
constexpr std::size_t kTextStem = 8;         // d_fname's size less ".tex" and its NUL

// PHYSFSX_fgets with a buffer of size bytes, from pos. False at the end of the file.
bool GameGets(std::string_view text, std::size_t& pos, std::size_t size, std::string_view& line) {
  if (pos >= text.size()) return false;
  const std::size_t r = std::min(size - 1, text.size() - pos);
  for (std::size_t p = 0; p < r; ++p) {
    const char c = text[pos + p];
    if (c == '\0' || c == '\n' || c == '\r') {
      line = text.substr(pos, p);
      std::size_t consumed = p + 1;
      if (c == '\r' && p + 1 < r && text[pos + p + 1] == '\n') ++consumed;
      pos += consumed;
      return true;
    }
  }
  line = text.substr(pos, r);
  pos += r;
  return true;
}

// strtoul(value, &end, 10) on a value that ends where the line ends.
unsigned long GameStrtoul(std::string_view value, std::size_t& end) {
  std::size_t i = 0;
  while (i < value.size() && IsGameBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  const std::size_t digits = i;
  unsigned long n = 0;
  bool overflow = false;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    const unsigned d = static_cast<unsigned>(value[i] - '0');
    if (n > (ULONG_MAX - d) / 10) overflow = true;
    n = n * 10 + d;
  }
  if (i == digits) {  // no number: nothing converted, end at the start
    end = 0;
    return 0;
  }
  end = i;
  if (overflow) return ULONG_MAX;
  return negative ? 0UL - n : n;
}

// A count line of "num_levels" or "num_secrets": the count, or why the game passes over it.
bool GameCount(std::string_view line, unsigned long limit, const std::string& what,
               unsigned long& n, std::string& why) {
  const std::size_t at = GameValueStart(line);
  if (at == std::string_view::npos) {
    why = "the number of " + what + " is missing";
    return false;
  }
  const std::string_view value = line.substr(at);
  std::size_t end = 0;
  n = GameStrtoul(value, end);
  if (n > limit) {
    why = "the number of " + what + " is not one from 0 to " + std::to_string(limit);
    return false;
  }
  while (end < value.size() && IsGameBlank(value[end])) ++end;
  if (end < value.size() && value[end] != ';') {
    why = "after the number of " + what + " only blanks or a \";\" comment may follow";
    return false;
  }
  return true;
}

const char* const kLoadKeys[] = {"type", "briefing", "ending", "num_levels", "num_secrets"};

}  // namespace

bool IsGameBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool StartsWithGameKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char a = line[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != key[i]) return false;
  }
  return true;
}

std::size_t GameValueStart(std::string_view line) {
  std::size_t at = line.find('=');
  if (at == std::string_view::npos) return at;
  ++at;
  while (at < line.size() && IsGameBlank(line[at])) ++at;
  return at < line.size() ? at : std::string_view::npos;
}

std::string_view GameFirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsGameBlank(text[end])) ++end;
  return text.substr(0, end);
}

std::vector<GameLine> SplitGameLines(std::string_view text) {
  std::vector<GameLine> lines;
  std::size_t pos = 0;
  std::string_view line;
  while (true) {
    const std::size_t start = pos;
    if (!GameGets(text, pos, kLineBuffer, line)) break;
    lines.push_back({std::string(line), std::string(text.substr(start + line.size(), pos - start - line.size()))});
  }
  return lines;
}

GameMission ReadAsGame(std::string_view text, int version, bool pastRefusal) {
  GameMission g;
  g.Lines = SplitGameLines(text);
  g.Uses.assign(g.Lines.size(), GameLineInfo{});

  // The mission list.
  {
    std::size_t pos = 0;
    std::string_view first;
    if (GameGets(text, pos, kListFirstLineBuffer, first)) {
      for (const char* key : GameNameKeys) {
        if (version != 2 && std::string_view(key) != "name") break;
        if (StartsWithGameKey(first, key)) {
          g.Key = key;
          break;
        }
      }
      g.NameKeyOnLine1 = !g.Key.empty();
      const std::size_t at = g.NameKeyOnLine1 ? GameValueStart(first) : std::string_view::npos;
      if (at != std::string_view::npos) {
        g.Listed = true;
        std::string_view name = first.substr(at);
        name = name.substr(0, name.find(';'));
        while (!name.empty() && IsGameBlank(name.back())) name.remove_suffix(1);
        g.Name = std::string(name.substr(0, kNameLimit));
      }
      const std::size_t firstLineEnd =
          g.Lines.empty() ? 0 : g.Lines[0].Text.size() + g.Lines[0].End.size();
      g.FirstLineSpills = pos != firstLineEnd;
      std::string_view second;
      if (GameGets(text, pos, kLineBuffer, second) && StartsWithGameKey(second, "type")) {
        if (!g.FirstLineSpills) g.TypeLine = 1;
        const std::size_t v = GameValueStart(second);
        if (v != std::string_view::npos) g.AnarchyOnly = StartsWithGameKey(second.substr(v), "anarchy");
      }
    }
  }
  if (g.NameKeyOnLine1 && !g.Uses.empty()) g.Uses[0].Use = GameLineUse::NameKey;
  const bool extensible = g.Listed && g.Key == "!name";

  // The mission as it is loaded.
  const int count = static_cast<int>(g.Lines.size());
  for (int i = 0; i < count; ++i) {
    const std::string& t = g.Lines[static_cast<std::size_t>(i)].Text;
    GameLineInfo& use = g.Uses[static_cast<std::size_t>(i)];
    const auto skip = [&use](std::string why) {
      use.Use = GameLineUse::Skipped;
      use.Why = std::move(why);
    };
    if (StartsWithGameKey(t, "type")) {
      if (i == g.TypeLine)
        use.Use = GameLineUse::Type;
      else if (i == 1)
        skip("line 1 is too long for the game's 80 bytes, so this line is not read as the type");
      else if (i != 0)
        skip("the game reads the mission type only from line 2");
      continue;
    }
    const bool briefing = StartsWithGameKey(t, "briefing");
    if (briefing || StartsWithGameKey(t, "ending")) {
      const std::size_t at = GameValueStart(t);
      const std::string_view word =
          at == std::string::npos ? std::string_view() : GameFirstWord(std::string_view(t).substr(at));
      if (at == std::string::npos) {
        skip(std::string("the ") + (briefing ? "briefing" : "ending") + " has no value");
      } else if (word.size() >= kTextValueLimit) {
        skip(std::string("the ") + (briefing ? "briefing" : "ending") + " \"" + std::string(word) +
             "\" has 13 characters or more");
      } else {
        use.Use = briefing ? GameLineUse::Briefing : GameLineUse::Ending;
        (briefing ? g.Briefing : g.Ending) = std::string(word.substr(0, kTextStem));
        (briefing ? g.BriefingLine : g.EndingLine) = i;
      }
      continue;
    }
    const bool levels = StartsWithGameKey(t, "num_levels");
    if (levels || StartsWithGameKey(t, "num_secrets")) {
      unsigned long n = 0;
      std::string why;
      if (!GameCount(t, levels ? kMaxLevels : kMaxSecrets, levels ? "levels" : "secret levels", n,
                     why)) {
        skip(why);
        continue;
      }
      use.Use = levels ? GameLineUse::LevelCount : GameLineUse::SecretCount;
      (levels ? g.LevelCount : g.SecretCount) = n;
      if (levels) {
        g.LevelCountLine = i;
        g.Levels.clear();
        g.LevelBlockCut = false;
      } else {
        g.SecretCountLine = i;
        g.Secrets.clear();
        g.SecretBlockCut = false;
      }
      int j = i;
      for (unsigned long k = 0; k < n; ++k) {
        if (j + 1 >= count) {
          (levels ? g.LevelBlockCut : g.SecretBlockCut) = true;
          break;
        }
        ++j;
        const std::string& item = g.Lines[static_cast<std::size_t>(j)].Text;
        GameLineInfo& itemUse = g.Uses[static_cast<std::size_t>(j)];
        const auto end = [&itemUse](std::string why) {
          itemUse.Use = GameLineUse::BlockEnd;
          itemUse.Why = std::move(why);
        };
        if (levels) {
          const std::string_view word = GameFirstWord(item);
          if (word.empty()) {
            end(item.empty() ? "the level line is empty" : "the level line starts with a blank");
            break;
          }
          if (word.size() > kFileNameLimit) {
            end("the level name is longer than 12 characters");
            break;
          }
          itemUse.Use = GameLineUse::Level;
          g.Levels.emplace_back(word);
        } else {
          const std::size_t comma = item.find(',');
          if (comma == std::string::npos) {
            end("the secret level line has no \",\"");
            break;
          }
          const std::string_view name = GameFirstWord(std::string_view(item).substr(0, comma));
          if (name.empty()) {
            end("the secret level line starts with a blank or a \",\"");
            break;
          }
          if (name.size() > kFileNameLimit) {
            end("the secret level name is longer than 12 characters");
            break;
          }
          std::size_t numberEnd = 0;
          const unsigned long from = GameStrtoul(std::string_view(item).substr(comma + 1), numberEnd);
          if (from < 1 || from > g.Levels.size()) {
            end(g.Levels.empty() ? "no level has been read before this line, so no secret level "
                                   "can be reached from one"
                                 : "the secret level is not reached from a level 1 to " +
                                       std::to_string(g.Levels.size()));
            break;
          }
          itemUse.Use = GameLineUse::Secret;
          g.Secrets.emplace_back(std::string(name), from);
        }
      }
      (levels ? g.LevelBlockEnd : g.SecretBlockEnd) = j + 1;
      i = j;
      continue;
    }
    if (extensible && !t.empty() && t[0] == '!') {
      if (StartsWithGameKey(std::string_view(t).substr(1), "ham")) {
        use.Use = GameLineUse::Directive;
        g.HamGiven = true;
        const std::size_t at = GameValueStart(t);
        const std::size_t length = at == std::string::npos ? 0 : t.size() - at;
        g.Ham = length > 4 && length < kTextValueLimit ? t.substr(at) : std::string();
        continue;
      }
      use.Use = GameLineUse::Refusal;
      std::string directive = t.substr(0, t.find('='));
      while (!directive.empty() && IsGameBlank(directive.back())) directive.pop_back();
      // The loader reads the file again from line 1, so it meets the "!name" line too.
      use.Why = i == 0 ? "the game reads this \"!name\" line again as a directive it does not "
                         "know, and refuses the mission"
                       : "the game knows no directive \"" + directive + "\" and refuses the mission";
      if (!g.RefusedByDirective) {
        g.Refusal = use.Why;
        g.RefusalLine = i;
      }
      g.RefusedByDirective = true;
      if (pastRefusal) continue;
      for (int k = i + 1; k < count; ++k) g.Uses[static_cast<std::size_t>(k)].Use = GameLineUse::NotReached;
      break;
    }
    if (i == 0) continue;
    // Lines the game reads and finds no key of its own in, though the author may have meant
    // one: a key behind blanks, a name after line 1, a directive where none is read.
    std::size_t blanks = 0;
    while (blanks < t.size() && IsGameBlank(t[blanks])) ++blanks;
    const std::string_view rest = std::string_view(t).substr(blanks);
    if (blanks > 0 && !rest.empty()) {
      for (const char* key : kLoadKeys) {
        if (StartsWithGameKey(rest, key)) {
          skip(std::string("a blank stands before \"") + key +
               "\"; the game reads keys from the first column and");
          break;
        }
      }
      if (use.Use == GameLineUse::Unread && extensible && rest[0] == '!')
        skip("a blank stands before the \"!\" directive");
      continue;
    }
    if (!t.empty() && t[0] == '!' && version == 2) {
      skip("\"!\" directives are read only in a mission whose name key is \"!name\"");
      continue;
    }
    for (const char* key : {"name", "xname", "zname", "!name"}) {
      if (StartsWithGameKey(t, key) && GameValueStart(t) != std::string::npos) {
        skip("the game reads the mission name only from line 1");
        break;
      }
    }
  }
  if (!g.RefusedByDirective && g.Levels.empty()) {
    g.Refusal = "no level can be read; the game refuses the mission (\"Failed to parse mission file\")";
    g.RefusalLine = g.LevelCountLine;
  }
  return g;
}

bool IsMissionFileText(std::string_view text, int version) {
  if (text.find('\0') != std::string_view::npos) return false;
  // Archives of every kind the game or its players use, and common others: never text.
  for (const std::string_view signature :
       {std::string_view("DHF"), std::string_view("DMVL"), std::string_view("HOG2"),
        std::string_view("PK\x03\x04"), std::string_view("7z\xBC\xAF"), std::string_view("Rar!"),
        std::string_view("\x1F\x8B"), std::string_view("BZh"), std::string_view("\xFD" "7zXZ")})
    if (text.substr(0, signature.size()) == signature) return false;
  return ReadAsGame(text.substr(0, std::min<std::size_t>(text.size(), kListFirstLineBuffer)), version)
      .NameKeyOnLine1;
}

}  // namespace zaltro
