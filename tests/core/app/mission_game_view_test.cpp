// Mission files written the ways the game accepts them: what the game reads from each must
// be the same before and after zaltro-cli saves the archive (which rewrites the mission
// file in its own layout).
//
// The game's reading is modelled here from the engine's own mission reader, DXX-Rebirth
// similar/main/mission.cpp (read_mission_file for the mission list, load_mission for the
// rest) and its line reader PHYSFSX_fgets (common/misc/physfsx.cpp); the model is this
// test's own, so that it checks the product's reader and writer instead of sharing them.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

// What the game takes from a mission file.
struct GameView {
  bool Listed = false;    // in the game's mission list
  std::string Key;        // name, xname, zname or !name
  std::string Name;
  bool AnarchyOnly = false;
  std::string Briefing, Ending;  // the value's first word, when the game takes it
  std::vector<std::string> Levels;
  std::vector<std::pair<std::string, unsigned long>> Secrets;
  std::string Ham;
  std::string Error;  // what the game says when the mission is chosen; "" when it loads
  bool operator==(const GameView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GameView& v) {
  out << "{listed " << v.Listed << " key '" << v.Key << "' name '" << v.Name << "' anarchy "
      << v.AnarchyOnly << " briefing '" << v.Briefing << "' ending '" << v.Ending << "' levels [";
  for (const auto& l : v.Levels) out << "'" << l << "' ";
  out << "] secrets [";
  for (const auto& [n, f] : v.Secrets) out << "'" << n << "'," << f << " ";
  return out << "] ham '" << v.Ham << "' error '" << v.Error << "'}";
}

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// istok: the key at the start of the line, letter case ignored.
bool Tok(const std::string& line, const std::string& key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != key[i]) return false;
  return true;
}

// get_value: after "=" and blanks; false when there is nothing.
bool Value(const std::string& line, std::string& value) {
  size_t at = line.find('=');
  if (at == std::string::npos) return false;
  ++at;
  while (at < line.size() && Space(line[at])) ++at;
  if (at >= line.size()) return false;
  value = line.substr(at);
  return true;
}

// PHYSFSX_fgets with a buffer of size bytes: at most size - 1 bytes are read; a line ends at
// LF, CR, CR LF (when both fit) or NUL; a line that fills the buffer goes on as the next.
class GameFile {
 public:
  explicit GameFile(std::string data) : data_(std::move(data)) {}
  bool Gets(std::string& line, size_t size) {
    if (pos_ >= data_.size()) return false;
    const size_t r = std::min(size - 1, data_.size() - pos_);
    for (size_t p = 0; p < r; ++p) {
      const char c = data_[pos_ + p];
      if (c == '\0' || c == '\n') {
        line = data_.substr(pos_, p);
        pos_ += p + 1;
        return true;
      }
      if (c == '\r') {
        line = data_.substr(pos_, p);
        pos_ += (p + 1 < r && data_[pos_ + p + 1] == '\n') ? p + 2 : p + 1;
        return true;
      }
    }
    line = data_.substr(pos_, r);
    pos_ += r;
    return true;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
};

// strtoul and the check after it: digits, then only blanks or ";".
bool Count(const std::string& line, unsigned long& n) {
  std::string v;
  if (!Value(line, v)) return false;
  char* end = nullptr;
  n = std::strtoul(v.c_str(), &end, 10);
  if (n > 127) return false;  // MAX_LEVELS_PER_MISSION, MAX_SECRET_LEVELS_PER_MISSION
  while (*end && Space(*end)) ++end;
  return !*end || *end == ';';
}

std::string FirstWord(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !Space(line[end])) ++end;
  return line.substr(0, end);
}

GameView ReadAsTheGame(const std::string& text, bool descent2) {
  GameView v;
  {
    GameFile f(text);
    std::string line;
    if (!f.Gets(line, 80)) return v;
    for (const char* key : {"name", "xname", "zname", "!name"}) {
      if ((descent2 || std::string(key) == "name") && Tok(line, key)) {
        v.Key = key;
        break;
      }
    }
    std::string name;
    if (v.Key.empty() || !Value(line, name)) return v;
    name = name.substr(0, name.find(';'));
    while (!name.empty() && Space(name.back())) name.pop_back();
    v.Listed = true;
    v.Name = name.substr(0, 75);
    std::string type;
    if (f.Gets(line, 4096) && Tok(line, "type") && Value(line, type))
      v.AnarchyOnly = Tok(type, "anarchy");
  }
  GameFile f(text);
  std::string line;
  while (f.Gets(line, 4096)) {
    if (Tok(line, "type")) continue;
    if (Tok(line, "briefing") || Tok(line, "ending")) {
      std::string value;
      if (!Value(line, value)) continue;
      const std::string word = FirstWord(value);
      if (word.size() >= 13) continue;
      (Tok(line, "briefing") ? v.Briefing : v.Ending) = word;
    } else if (Tok(line, "num_levels")) {
      unsigned long n = 0;
      if (!Count(line, n)) continue;
      v.Levels.clear();
      for (unsigned long i = 0; i < n && f.Gets(line, 4096); ++i) {
        const std::string word = FirstWord(line);
        if (word.empty() || word.size() > 12) break;  // ntstring::copy_if copies 1 to 12
        v.Levels.push_back(word);
      }
    } else if (Tok(line, "num_secrets")) {
      unsigned long n = 0;
      if (!Count(line, n)) continue;
      v.Secrets.clear();
      for (unsigned long i = 0; i < n && f.Gets(line, 4096); ++i) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) break;
        const std::string word = FirstWord(line.substr(0, comma));
        if (word.empty() || word.size() > 12) break;
        const unsigned long from = std::strtoul(line.c_str() + comma + 1, nullptr, 10);
        if (from < 1 || from > v.Levels.size()) break;
        v.Secrets.emplace_back(word, from);
      }
    } else if (v.Key == "!name" && !line.empty() && line[0] == '!') {
      // The engine takes every "!" line here, its own "!name" line too.
      std::string value;
      if (Tok(line.substr(1), "ham")) {
        if (Value(line, value)) v.Ham = value;
      } else {
        v.Levels.clear();
        break;
      }
    }
  }
  if (v.Levels.empty()) v.Error = "Failed to parse mission file";
  return v;
}

class MissionGameView : public CliFolderTest {};

TEST_F(MissionGameView, ASaveChangesNothingTheGameReads) {
  const struct {
    const char* what;
    const char* file;  // FOO.MSN (Descent 1) or FOO.MN2 (Descent 2)
    std::string text;
  } cases[] = {
      {"plain Descent 1", "FOO.MSN",
       "name = Plain\r\ntype = normal\r\nbriefing = brief\r\nending = endtxt.txb\r\n"
       "num_levels = 2\r\nlevel01.rdl\r\nlevel02.rdl\r\nnum_secrets = 1\r\nlevels1.rdl,1\r\n"},
      {"xname, a comment after the name", "FOO.MN2",
       "xname = Enhanced ; version 2\r\ntype = normal\r\nnum_levels = 1\r\nl1.rl2\r\n"},
      {"zname", "FOO.MN2", "zname = Vertigo mission\r\ntype = anarchy\r\nnum_levels = 1\r\nl1.rl2\r\n"},
      {"!name with !ham", "FOO.MN2",
       "!name = Extensible\r\ntype = normal\r\n!ham = mymod.ham\r\nnum_levels = 1\r\nl1.rl2\r\n"},
      {"upper-case keys", "FOO.MN2",
       "NAME = Big\r\nTYPE = ANARCHY\r\nNUM_LEVELS = 2\r\nA.RL2\r\nB.RL2\r\nNUM_SECRETS = 1\r\nS.RL2,2\r\n"},
      {"no spaces around =, LF line ends", "FOO.MN2",
       "name=Tight\ntype=normal\nnum_levels=2\na.rl2\nb.rl2\nnum_secrets=1\ns.rl2,1\n"},
      {"tabs and comments after values", "FOO.MSN",
       "name\t=\tTabbed\t; the name\r\ntype\t=\tnormal\r\nnum_levels\t=\t2\t; two\r\n"
       "level01.rdl\t; first\r\nlevel02.rdl ; second\r\nbriefing\t=\tbrief ; text\r\n"},
      {"comments, unknown keys, stray lines", "FOO.MN2",
       "name = Hand made\r\ntype = normal\r\n; made by hand\r\nmy_tool = 7\r\nnum_levels = 1\r\n"
       "l1.rl2\r\nnot a key line\r\nauthor = Me\r\n"},
      {"\"!\" lines in a mission that is not !name", "FOO.MN2",
       "name = Plain two\r\ntype = normal\r\n!ham = ignored.ham\r\nnum_levels = 1\r\nl1.rl2\r\n"},
      {"secret lines with and without \",\"", "FOO.MSN",
       "name = Descent: First Strike\r\ntype = normal\r\nnum_levels = 3\r\nlevel01.rdl\r\n"
       "level02.rdl\r\nlevel03.rdl\r\nnum_secrets = 2\r\nlevels1.rdl , 2\r\nlevels2.rdl\r\n"},
      {"a second name and a second type further down", "FOO.MN2",
       "name = First\r\ntype = anarchy\r\nnum_levels = 1\r\nl1.rl2\r\nzname = Second\r\n"
       "type = normal\r\n"},
      {"a secret line without \",\" first", "FOO.MSN",
       "name = No commas\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rdl\r\nnum_secrets = 1\r\n"
       "levels1.rdl\r\n"},
      {"a later briefing and ending the game passes over", "FOO.MN2",
       "name = Two\r\ntype = normal\r\nbriefing = good.txb\r\nending = end.txb\r\nnum_levels = 1\r\n"
       "l1.rl2\r\nbriefing = muchtoolongname.txb\r\nending = toolongending.txb ; no\r\n"},
      {"the type below line 2, where the game does not read it", "FOO.MN2",
       "name = Late type\r\n; a note\r\ntype = anarchy\r\nnum_levels = 1\r\nl1.rl2\r\n"},
      // Lines the game passes over, which a reader that took them would turn into values.
      {"a later count with a blank before it", "FOO.MN2",
       "name = Three\r\ntype = normal\r\nnum_levels = 3\r\na.rl2\r\nb.rl2\r\nc.rl2\r\n  num_levels = 1\r\n"},
      {"a count with a fraction", "FOO.MSN",
       "name = F\r\ntype = normal\r\nnum_levels = 2\r\na.rdl\r\nb.rdl\r\nnum_levels = 1.6\r\nc.rdl\r\n"},
      {"a count with words after it", "FOO.MSN",
       "name = W\r\ntype = normal\r\nnum_levels = 1\r\na.rdl\r\nnum_levels = 2 levels\r\nb.rdl\r\nc.rdl\r\n"},
      {"an indented num_secrets", "FOO.MSN",
       "name = I\r\ntype = normal\r\nnum_levels = 2\r\na.rdl\r\nb.rdl\r\n\tnum_secrets = 1\r\ns.rdl,1\r\n"},
      {"a secret line with a blank before it", "FOO.MSN",
       "name = S\r\ntype = normal\r\nnum_levels = 2\r\na.rdl\r\nb.rdl\r\nnum_secrets = 2\r\ns1.rdl,1\r\n s2.rdl,2\r\n"},
      {"num_secrets before num_levels", "FOO.MN2",
       "name = Order\r\ntype = normal\r\nnum_secrets = 1\r\ns.rl2,1\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a secret base with a fraction", "FOO.MSN",
       "name = B\r\ntype = normal\r\nnum_levels = 2\r\na.rdl\r\nb.rdl\r\nnum_secrets = 1\r\ns.rdl,1.6\r\n"},
      {"a compact name line of 73 characters", "FOO.MN2",
       "name=" + std::string(68, 'c') + "\r\ntype = normal\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a first line pushed past 79 bytes by its comment hides the type", "FOO.MN2",
       "name = Long ; " + std::string(70, '-') + "\r\ntype = anarchy\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a comment after the briefing that the game reads as part of it", "FOO.MN2",
       "name = X ; by Jane\r\ntype = normal\r\nbriefing = brief;x\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a comment line before a line the game takes for a briefing", "FOO.MN2",
       "name = Two briefings\r\ntype = normal\r\nbriefing = first\r\n; the second one wins\r\n"
       "briefing2 = second\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a tab inside the name", "FOO.MN2", "name = Tab\there\r\ntype = normal\r\nnum_levels = 1\r\na.rl2\r\n"},
      {"a blank first level line", "FOO.MN2", "name = Blank\r\ntype = normal\r\nnum_levels = 1\r\n a.rl2\r\n"},
      {"the count promises more levels than the file has", "FOO.MSN",
       "name = Short\r\ntype = normal\r\nnum_levels = 3\r\na.rdl\r\nb.rdl"},
      {"bare CR line ends and a NUL-free last line without an end", "FOO.MN2",
       "name = CR\rtype = anarchy\rnum_levels = 1\ra.rl2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* old : {"FOO.MSN", "FOO.MN2", "FOO.BAK", "extra.txt"}) std::filesystem::remove(work / old);
    Write("FOO.HOG", MakeHog({{"x.txt", "x"}}));
    Write("extra.txt", "e");
    Write(c.file, c.text);
    const bool descent2 = std::string(c.file) == "FOO.MN2";
    const GameView before = ReadAsTheGame(c.text, descent2);
    ASSERT_TRUE(before.Listed) << before;

    const CliResult r = Run({"add", "FOO.HOG", "extra.txt"});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const std::string after = Read(c.file);
    EXPECT_NE(after, c.text) << "the mission file was not rewritten";
    EXPECT_EQ(ReadAsTheGame(after, descent2), before) << after;

    // A second save writes the same bytes: nothing kept grows or moves.
    ASSERT_EQ(Run({"add", "FOO.HOG", "extra.txt"}).Exit, 0);
    EXPECT_EQ(Read(c.file), after);
  }
}

TEST_F(MissionGameView, TheAuthorsLinesStayWhereTheyStand) {
  Write("FOO.HOG", MakeHog({}));
  Write("extra.txt", "e");
  const std::string head =
      "name = Ext\r\ntype = normal\r\n; first comment\r\n!ham = mymod.ham\r\nnum_levels = 1\r\nl1.rl2\r\n";
  const std::string tail = "other_tool\t=\tvalue ; with its comment\r\n\r\n   \r\n; last\r\n";
  Write("FOO.MN2", head + tail);
  ASSERT_EQ(Run({"add", "FOO.HOG", "extra.txt"}).Exit, 0);
  const std::string after = Read("FOO.MN2");
  // The extended block goes after the levels; every line of the author's keeps its place.
  ASSERT_EQ(after.substr(0, head.size()), head) << after;
  ASSERT_GE(after.size(), head.size() + tail.size());
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail) << after;
  EXPECT_EQ(after.substr(head.size(), 9), "\r\nauthor ") << after;
}

}  // namespace
}  // namespace zaltro::test
