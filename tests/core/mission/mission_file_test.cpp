// The mission file's text rules: line splitting, the number rule, the reader over small
// texts written to disk, and the exact bytes of the writer.
#include "mission/mission_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "temp_home.h"

namespace zaltro {
namespace {

using test::ReadFile;
using test::TempHome;
using test::WriteFile;

// ---------------------------------------------------------------- line splitting

struct LineCase {
  std::string Line;
  bool Found;
  std::string Key, Value;  // expected outputs; "<keep>" when they must stay untouched
  std::string LineAfter;   // the caller's line afterwards (tabs replaced only)
};

TEST(ParseMissionLine, SplitsKeyLinesAndSkipsTheRest) {
  const std::vector<LineCase> cases = {
      {"name=Foo", true, "name", "Foo", "name=Foo"},
      {"  name  =  Foo Bar  ", true, "name", "Foo Bar", "  name  =  Foo Bar  "},
      {"name = a=b", true, "name", "a=b", "name = a=b"},
      {"briefing = mybrief ; comment", true, "briefing", "mybrief", "briefing = mybrief ; comment"},
      {"\tNum_Levels\t=\t3\t", true, "Num_Levels", "3", " Num_Levels = 3 "},
      {"key =", true, "key", "", "key ="},
      {"= value", true, "", "value", "= value"},
      {"", false, "<keep>", "<keep>", ""},
      {"     ", false, "<keep>", "<keep>", "     "},
      {"; name = commented out", false, "<keep>", "<keep>", "; name = commented out"},
      {"   ;", false, "<keep>", "<keep>", "   ;"},
      {"no equals sign", false, "<keep>", "<keep>", "no equals sign"},
      {"x ; a = b", false, "<keep>", "<keep>", "x ; a = b"},
      {"\t\t", false, "<keep>", "<keep>", "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line '" + c.Line + "'");
    std::string line = c.Line, key = "<keep>", value = "<keep>";
    EXPECT_EQ(ParseMissionLine(line, key, value), c.Found);
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(line, c.LineAfter);
  }
}

TEST(ParseSecretLine, SplitsAtTheFirstComma) {
  const std::vector<LineCase> cases = {
      {"levels1.rdl , 3", true, "levels1.rdl", "3", "levels1.rdl , 3"},
      {"levels1.rdl,3", true, "levels1.rdl", "3", "levels1.rdl,3"},
      {"sec.rdl, 12", true, "sec.rdl", "12", "sec.rdl, 12"},  // the editor's leading space
      {"a,b,c", true, "a", "b,c", "a,b,c"},
      {"\tsec.rdl\t,\t4\t", true, "sec.rdl", "4", " sec.rdl , 4 "},
      {"sec.rdl , 2 ; reached from two", true, "sec.rdl", "2", "sec.rdl , 2 ; reached from two"},
      {",", true, "", "", ","},
      {"no comma here", false, "<keep>", "<keep>", "no comma here"},
      {"x ; a,b", false, "<keep>", "<keep>", "x ; a,b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line '" + c.Line + "'");
    std::string line = c.Line, name = "<keep>", level = "<keep>";
    ParseSecretLine(line, name, level);
    EXPECT_EQ(name, c.Key);
    EXPECT_EQ(level, c.Value);
    EXPECT_EQ(line, c.LineAfter);
  }
}

TEST(MissionNumber, TakesTheRoundedNumberAtTheStart) {
  const std::vector<std::pair<std::string, long long>> cases = {
      {"3", 3},       {"  7", 7},      {"12abc", 12},  {" +4", 4},     {"-3", -3},
      {"", 0},        {"abc", 0},      {"-", 0},       {".", 0},       {"1.4", 1},
      {"1.5", 2},     {"2.5", 2},      {"3.5", 4},     {"2.51", 3},    {"2.500", 2},
      {"0.5", 0},     {".6", 1},       {"-2.6", -3},   {"-2.5", -2},   {"32767", 32767},
      {"40000", 40000}, {"007", 7},    {"3 4", 3},     {"99999999999999999999999", LLONG_MAX},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(MissionNumber(text), expected) << "'" << text << "'";
}

// ---------------------------------------------------------------- the reader

struct Model {
  std::string Name = {};
  bool Vertigo = false;
  std::string Type = "normal";
  std::string Briefing = {};
  std::string Ending = {};
  int NumLevels = 0;
  std::vector<std::string> Levels = {};
  int NumSecrets = 0;
  std::vector<std::pair<std::string, int>> Secrets = {};
  bool operator==(const Model&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Model& m) {
  out << "{name '" << m.Name << "' vertigo " << m.Vertigo << " type '" << m.Type << "' briefing '"
      << m.Briefing << "' ending '" << m.Ending << "' levels " << m.NumLevels << " [";
  for (size_t i = 0; i < m.Levels.size() && i < 8; ++i) out << "'" << m.Levels[i] << "' ";
  if (m.Levels.size() > 8) out << "... (" << m.Levels.size() << ")";
  out << "] secrets " << m.NumSecrets << " [";
  for (const auto& [n, f] : m.Secrets) out << "'" << n << "'," << f << " ";
  return out << "]}";
}

Model ModelOf(const MissionDocument& s) {
  Model m{s.Name,     s.Vertigo,   s.Type,
          s.Briefing, s.Ending,    s.NumLevels,
          s.Levels,    s.NumSecrets, {}};
  for (const auto& secret : s.Secrets) m.Secrets.emplace_back(secret.Name, secret.FromLevel);
  return m;
}

// A state that still holds another mission, so that every case also shows what a read
// resets.
MissionDocument StaleState() {
  MissionDocument s;
  s.Name = "Old mission";
  s.Vertigo = true;
  s.Type = "anarchy";
  s.Briefing = "old.txb";
  s.Ending = "oldend.txb";
  s.NumLevels = 1;
  s.Levels = {"old.rdl"};
  s.NumSecrets = 1;
  s.Secrets = {{"oldsec.rdl", 1}};
  s.Extras.Author = "old author";
  s.Extras.Hoard = "yes";
  return s;
}

struct ReadCase {
  const char* What;
  std::string Text;
  Model Expected;
  std::optional<MissionError> Error;  // nothing: a clean read
};

std::error_code ReadText(TempHome& home, MissionDocument& state, const std::string& text) {
  const auto path = home.Dir("read") / "case.mn2";
  WriteFile(path, text);
  return ReadMissionFile(state, path.string());
}

// The values are those the game takes (game_reading.h); what it passes over is not a value.
TEST(ReadMissionFile, FillsTheModelFromSmallTexts) {
  const std::vector<ReadCase> cases = {
      {"name alone", "name=Foo", {.Name = "Foo"}, {}},
      {"empty file", "", {}, {}},
      {"value with =", "name = a=b\r\n", {.Name = "a=b"}, {}},
      {"comment after a value", "briefing = mybrief ; comment\r\n", {.Briefing = "mybrief"}, {}},
      {"a comment the game reads as part of the value", "name = A\r\nbriefing = brief;x\r\n",
       {.Name = "A", .Briefing = "brief;x"}, {}},
      {"keys in any case", "NAME = Big\r\nTyPe = anarchy\r\nEnding = end\r\n",
       {.Name = "Big", .Type = "anarchy", .Ending = "end"}, {}},
      // The game reads the name on line 1 only: a later name line does not replace it.
      {"the name of line 1 stays", "name = First\r\nzname = Second\r\n", {.Name = "First"}, {}},
      {"zname of line 1 stays", "zname = First\r\nname = Second\r\n",
       {.Name = "First", .Vertigo = true}, {}},
      {"a name below line 1 is no name", "; c\r\nname = First\r\nzname = Second\r\n", {}, {}},
      {"nor after a blank line 1", "\r\nzname = First\r\nname = Second\r\n", {}, {}},
      {"a blank before the name key", " name = N\r\n", {}, {}},
      {"the type of line 2 stays", "name = N\r\ntype = anarchy\r\ntype = normal\r\n",
       {.Name = "N", .Type = "anarchy"}, {}},
      // Below line 2 the game does not read a type.
      {"a type below line 2 is not the type", "name = N\r\n; c\r\ntype = anarchy\r\ntype = coop\r\n",
       {.Name = "N"}, {}},
      {"without a name on line 1 no line is the type", "; c\r\nname = N\r\ntype = anarchy\r\ntype = coop\r\n",
       {}, {}},
      {"no name line leaves no old name", "type = normal\r\n", {}, {}},
      {"level lines: first word; one starting with a blank ends the list",
       "Num_Levels = 2\r\nlevel01.rdl ; first level\r\n level02.rdl\r\n",
       {.NumLevels = 1, .Levels = {"level01.rdl"}}, {}},
      {"a counted line is a level when its first word is a name, and ends the list when empty",
       "num_levels = 4\r\n; comment\r\n\r\nname = x\r\nlevel04.rdl\r\nname = after\r\n",
       {.NumLevels = 1, .Levels = {";"}}, {}},
      {"a secret level reached from a level that is not there ends the list",
       "num_levels = 1\r\nl1.rdl\r\nnum_secrets = 2\r\nlevels1.rdl , 1\r\nlevels2.rdl , 3\r\n",
       {.NumLevels = 1, .Levels = {"l1.rdl"}, .NumSecrets = 1, .Secrets = {{"levels1.rdl", 1}}}, {}},
      {"a secret line without a comma ends the list",
       "num_levels = 1\r\nl1.rdl\r\nnum_secrets = 2\r\nnocomma\r\nlevels1.rdl,1\r\n",
       {.NumLevels = 1, .Levels = {"l1.rdl"}}, {}},
      {"num_secrets before num_levels reads no secret level",
       "num_secrets = 1\r\ns1.rdl,2\r\nnum_levels = 2\r\na.rdl\r\nb.rdl\r\n",
       {.NumLevels = 2, .Levels = {"a.rdl", "b.rdl"}}, {}},
      {"a count with a fraction is passed over", "num_levels = 1.6\r\na.rdl\r\nb.rdl\r\n", {}, {}},
      {"a count with words after it is passed over", "num_levels = 1 level\r\na.rdl\r\n", {}, {}},
      {"a later count replaces an earlier one",
       "num_levels = 1\r\na.rdl\r\nnum_levels = 2\r\nb.rdl\r\nc.rdl\r\n",
       {.NumLevels = 2, .Levels = {"b.rdl", "c.rdl"}}, {}},
      {"no number", "num_levels = many\r\nname = x\r\n", {}, {}},
      {"bare LF, bare CR, CR LF and no end on the last line",
       "name = X\rtype = anarchy\nbriefing = b\r\nending = e",
       {.Name = "X", .Type = "anarchy", .Briefing = "b", .Ending = "e"}, {}},
      {"a NUL ends a line", std::string("name = A\0type = anarchy\r\n", 24), {.Name = "A", .Type = "anarchy"}, {}},
      {"blank lines between CRs", "\r\r\n\n\rname = Y\r\r", {}, {}},
      {"tabs after the keys: the name keeps its tab",
       "name\t=\tFoo\tBar\t\r\nnum_levels\t=\t1\t\r\nlevel01.rdl\tcomment\r\n"
       "num_secrets\t=\t1\r\nsec.rdl\t,\t1\r\n",
       {.Name = "Foo\tBar", .NumLevels = 1, .Levels = {"level01.rdl"}, .NumSecrets = 1,
        .Secrets = {{"sec.rdl", 1}}},
       {}},
      {"keys behind tabs are not the game's",
       "\tname\t=\tFoo\r\n\tnum_levels\t=\t1\t\r\nlevel01.rdl\r\n", {}, {}},
      {"unknown keys and lines without = are skipped", "name = Z\r\nfoo = bar\r\njust words\r\n",
       {.Name = "Z"}, {}},
      {"file ends inside the levels", "name = Short\r\nnum_levels = 3\r\na.rdl\r\nb.rdl\r\n",
       {.Name = "Short", .NumLevels = 2, .Levels = {"a.rdl", "b.rdl"}}, {}},
      {"more than 127 levels is passed over", "num_levels = 128\r\na\r\nb\r\n", {}, {}},
      {"a negative count is passed over", "name = before\r\nnum_levels = -1\r\na\r\n",
       {.Name = "before"}, {}},
  };
  TempHome home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MissionDocument state = StaleState();
    const std::error_code error = ReadText(home, state, c.Text);
    EXPECT_EQ(ModelOf(state), c.Expected);
    if (c.Error)
      EXPECT_EQ(error, make_error_code(*c.Error));
    else
      EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(state.Present);
    EXPECT_EQ(state.Version, 2);  // from ".mn2"
  }
}

TEST(ReadMissionFile, ReadsTheExtendedKeysOverTheirDefaults) {
  TempHome home;
  MissionDocument state = StaleState();
  ASSERT_FALSE(ReadText(home, state,
                        "AUTHOR = Me\r\nWant_Feedback = no\r\ndate = 01-02-1999\r\n"
                        "hoard=YES\r\nweb_site = http://x/?a=b\r\nfoo = bar\r\n"));
  const MissionExtrasRecord& x = state.Extras;
  EXPECT_EQ(x.Author, "Me");
  EXPECT_EQ(x.WantFeedback, "no");
  EXPECT_EQ(x.Date, "01-02-1999");
  EXPECT_EQ(x.Hoard, "YES");
  EXPECT_EQ(x.WebSite, "http://x/?a=b");
  // Untouched keys have their defaults.
  EXPECT_EQ(x.Email, "");
  EXPECT_EQ(x.CustomTextures, "no");
  EXPECT_EQ(x.Editor, "Zaltro");
  EXPECT_EQ(x.MultiAuthor, "no");
}

TEST(ResetMissionExtras, SetsEveryDefault) {
  MissionDocument state = StaleState();
  ResetMissionExtras(state.Extras);
  const MissionExtrasRecord& x = state.Extras;
  for (const std::string* empty : {&x.Author, &x.WebSite, &x.Email, &x.BuildTime, &x.Revision})
    EXPECT_EQ(*empty, "");
  for (const std::string* no : {&x.CustomTextures, &x.CustomRobots, &x.CustomMusic, &x.Normal,
                                &x.Anarchy, &x.RoboAnarchy, &x.Coop, &x.CaptureFlag, &x.Hoard,
                                &x.MultiAuthor})
    EXPECT_EQ(*no, "no");
  EXPECT_EQ(x.Editor, "Zaltro");
  EXPECT_EQ(x.WantFeedback, "yes");
  EXPECT_EQ(x.Date, TodayDate());
}

TEST(TodayDate, IsMonthDayYear) {
  const std::string date = TodayDate();
  ASSERT_EQ(date.size(), 10u) << date;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(std::stoi(date.substr(6)), local.tm_year + 1900);
  EXPECT_EQ(std::stoi(date.substr(0, 2)), local.tm_mon + 1);
}

TEST(ReadMissionFile, TakesTheVersionFromTheExtension) {
  const std::vector<std::tuple<std::string, int, int>> cases = {
      // file name, version before, version after
      {"a.msn", 2, 1}, {"A.MN2", 1, 2}, {"b.Msn", 0, 1}, {"c.msnold", 2, 1},
      {"d.txt", 2, 2}, {"msn", 2, 2},   {"e.mn", 1, 1},
  };
  TempHome home;
  for (const auto& [name, before, after] : cases) {
    const auto path = home.Dir("ver") / name;
    WriteFile(path, "name = v\r\n");
    MissionDocument state;
    state.Version = static_cast<int16_t>(before);
    EXPECT_FALSE(ReadMissionFile(state, path.string()));
    EXPECT_EQ(state.Version, after) << name;
    EXPECT_EQ(state.FileName, path.string());
  }
}

// Numbers as the game reads them (strtoul): a count of 0 to 127 followed only by blanks or a
// comment; a secret level's number from 1 to the levels read, what follows it not looked at.
TEST(MissionReaderLimits, NumbersAreReadAsTheGameReadsThem) {
  const struct {
    const char* what;
    std::string count, from;  // the secret block's count and its first line's level number
    int numSecrets;
    int fromLevel;
  } cases[] = {
      {"a plain number", "1", "2", 1, 2},
      {"blanks and a sign before it", "1", " +2", 1, 2},
      {"a fraction is cut", "1", "1.6", 1, 1},
      {"words after it", "1", "2 from the second", 1, 2},
      {"0", "1", "0", 0, 0},
      {"negative", "1", "-1", 0, 0},
      {"past the levels read", "1", "3", 0, 0},
      {"no number", "1", "x", 0, 0},
      {"the largest count", "127", "1", 1, 1},
      {"a count too large", "128", "1", 0, 0},
      {"a negative count", "-1", "1", 0, 0},
      {"a count with a comment", "1 ; one", "1", 1, 1},
  };
  test::TempHome home;
  const auto path = home.Dir("limits") / "case.mn2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(path, "name = N\r\nnum_levels = 2\r\na\r\nb\r\nnum_secrets = " + c.count +
                              "\r\ns.rdl," + c.from + "\r\n");
    MissionDocument mission;
    EXPECT_FALSE(ReadMissionFile(mission, path.string()));
    EXPECT_EQ(mission.NumSecrets, c.numSecrets);
    ASSERT_EQ(mission.Secrets.size(), static_cast<size_t>(c.numSecrets));
    if (c.numSecrets > 0) {
      EXPECT_EQ(mission.Secrets[0].FromLevel, c.fromLevel);
    }
  }
}

TEST(ReadMissionFile, SurvivesHostileInput) {
  TempHome home;
  // Binary noise (with NULs, "=", ";", "," and every line end) and a 100,000-byte line.
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>(seed >> 24);
  }
  const std::string longValue(100000, 'x');
  MissionDocument state;
  const std::error_code noiseError = ReadText(home, state, noise);
  EXPECT_TRUE(!noiseError || noiseError.category() == MissionErrorCategory()) << noiseError.message();
  EXPECT_EQ(state.Levels.size(), static_cast<size_t>(state.NumLevels));
  EXPECT_EQ(state.Secrets.size(), static_cast<size_t>(state.NumSecrets));

  // The game reads line 1 through 80 bytes (the name is what fits), and a level line
  // through 4096 (a name that long is none).
  EXPECT_FALSE(ReadText(home, state, "name = " + longValue + "\r\nnum_levels = 1\r\n" + longValue +
                                         "\r\ntype = t"));
  EXPECT_EQ(state.Name, std::string(72, 'x'));
  EXPECT_EQ(state.Levels, std::vector<std::string>{});
  EXPECT_EQ(state.Type, "normal");
}

// ---------------------------------------------------------------- the writer

std::string Extras(const std::string& date) {
  return "\r\nauthor = \r\nweb_site = \r\nemail = \r\ndate = " + date +
         "\r\n\r\ncustom_textures = no\r\ncustom_robots = no\r\ncustom_music = no\r\n"
         "\r\nnormal = no\r\nanarchy = no\r\nrobo_anarchy = no\r\ncoop = no\r\n"
         "capture_flag = no\r\nhoard = no\r\n"
         "\r\neditor = Zaltro\r\nbuild_time = \r\nrevision = \r\nmulti_author = no\r\n"
         "want_feedback = yes\r\n";
}

// The author's line stays as written; every key the layout always writes is added.
TEST(MissionFileText, NameAloneGetsEveryKeyOfTheLayout) {
  TempHome home;
  MissionDocument state;
  ASSERT_FALSE(ReadText(home, state, "name=Foo"));
  EXPECT_EQ(MissionFileText(state),
            "name=Foo\r\ntype = normal\r\nnum_levels = 0\r\n" + Extras(TodayDate()));
}

TEST(MissionFileText, WritesEachLineOfTheModel) {
  MissionDocument state;
  ResetMissionExtras(state.Extras);
  state.Extras.Date = "12-31-1999";
  MissionRecord& m = state;
  m.Version = 2;
  m.Type = "anarchy";
  const std::string extras = Extras("12-31-1999");
  struct Case {
    const char* What;
    std::function<void(MissionDocument&)> Change;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"vertigo writes zname only",
       [](MissionDocument& s) { s.Name = "Deep"; s.Vertigo = true; },
       "zname = Deep\r\ntype = anarchy\r\nnum_levels = 0\r\n" + extras},
      {"briefing and ending, levels and secrets",
       [](MissionDocument& s) {
         s.Name = "Full";
         s.Briefing = "brief.txb";
         s.Ending = "end.txb";
         s.NumLevels = 2;
         s.Levels = {"level01.rdl", "level02.rdl"};
         s.NumSecrets = 2;
         s.Secrets = {{"levels1.rdl", 3}, {"levels2.rdl", 1}};
       },
       "name = Full\r\ntype = anarchy\r\nbriefing = brief.txb\r\nending = end.txb\r\n"
       "num_levels = 2\r\nlevel01.rdl\r\nlevel02.rdl\r\n"
       "num_secrets = 2\r\nlevels1.rdl,3\r\nlevels2.rdl,1\r\n" + extras},
      {"only an ending", [](MissionDocument& s) { s.Name = "E"; s.Ending = "e.txb"; },
       "name = E\r\ntype = anarchy\r\nending = e.txb\r\nnum_levels = 0\r\n" + extras},
      {"a list shorter than its count still gets its lines",
       [](MissionDocument& s) {
         s.NumLevels = 3;
         s.Levels = {"one.rdl"};
         s.NumSecrets = 1;
       },
       "name = \r\ntype = anarchy\r\nnum_levels = 3\r\none.rdl\r\n\r\n\r\n"
       "num_secrets = 1\r\n,0\r\n" + extras},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MissionDocument copy = state;
    c.Change(copy);
    EXPECT_EQ(MissionFileText(copy), c.Expected);
  }
}

TEST(MissionFileText, ExtendedValuesAreWrittenAsHeld) {
  MissionDocument state;
  ResetMissionExtras(state.Extras);
  state.Extras.Author = "A. Uthor";
  state.Extras.Hoard = "YES";
  state.Extras.Revision = "2 = two";
  std::string out;
  WriteMissionExtras(state.Extras, out);
  EXPECT_NE(out.find("\r\nauthor = A. Uthor\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nhoard = YES\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nrevision = 2 = two\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(0, 2), "\r\n");
  EXPECT_EQ(out.substr(out.size() - 21), "want_feedback = yes\r\n");
}

TEST(MissionFileText, WhatIsWrittenReadsBackTheSame) {
  TempHome home;
  MissionDocument first;
  ASSERT_FALSE(ReadText(home, first,
                        "; a comment\r\nzname = Round trip\r\ntype = anarchy\r\nbriefing = b.txb\r\n"
                        "num_levels = 3\r\na.rdl\r\nb.rdl\r\nc.rdl\r\nnum_secrets = 1\r\ns.rdl, 2\r\n"
                        "author = Me\r\ncoop = yes\r\nbuild_time = 10h\r\n"));
  const std::string text = MissionFileText(first);
  MissionDocument second = StaleState();
  ASSERT_FALSE(ReadText(home, second, text));
  EXPECT_EQ(ModelOf(second), ModelOf(first));
  EXPECT_EQ(second.Extras.Author, "Me");
  EXPECT_EQ(second.Extras.Coop, "yes");
  EXPECT_EQ(second.Extras.BuildTime, "10h");
  EXPECT_EQ(MissionFileText(second), text);
}

// The extended block with its defaults, as a save adds it to a file that has none of it.
std::string DefaultExtras() {
  MissionExtrasRecord extras;
  ResetMissionExtras(extras);
  std::string out;
  WriteMissionExtras(extras, out);
  return out;
}

MissionDocument ReadAs(const std::string& text, int version) {
  MissionDocument m;
  m.Present = true;
  m.Version = static_cast<int16_t>(version);
  TakeMissionText(m, text);
  return m;
}

// A save of a mission read from a file changes nothing of the author's: each line keeps
// its text and its place, and the keys the layout always writes are added where it puts
// them (type on line 2, the count of levels after the keys before it, the extended block
// after the levels).
TEST(MissionFileText, KeepsEveryLineWhereItStands) {
  const std::string x = DefaultExtras();
  const std::string xAfterAuthor = x.substr(std::string("\r\nauthor = \r\n").size());
  const struct {
    const char* what;
    int version;
    std::string text, written;
  } cases[] = {
      {"name alone", 1, "name = A\r\n", "name = A\r\ntype = normal\r\nnum_levels = 0\r\n" + x},
      {"the name key as written", 2, "XName = A", "XName = A\r\ntype = normal\r\nnum_levels = 0\r\n" + x},
      {"!name and its directives", 2, "!name = A\r\n!ham = my.ham\r\n!other=1\r\n",
       "!name = A\r\ntype = normal\r\nnum_levels = 0\r\n" + x + "!ham = my.ham\r\n!other=1\r\n"},
      {"comments, blank lines, other keys, stray text", 1,
       "name = A\r\n; c1\r\n\r\n \t \r\nmy_key\t= v ; x\r\njust words\r\n   ; c2\r\nauthor = Me\r\n",
       "name = A\r\ntype = normal\r\nnum_levels = 0\r\n; c1\r\n\r\n \t \r\nmy_key\t= v ; x\r\njust words\r\n"
       "   ; c2\r\nauthor = Me\r\n" + xAfterAuthor},
      {"a counted line is the game's level, what follows the author's", 1,
       "name = A\r\nnum_levels = 1\r\n; a level\r\n; kept\r\n",
       "name = A\r\ntype = normal\r\nnum_levels = 1\r\n; a level\r\n" + x + "; kept\r\n"},
      {"LF line ends stay LF", 2, "name = A\ntype = anarchy\nnum_levels = 1\nl.rl2\n",
       "name = A\ntype = anarchy\nnum_levels = 1\nl.rl2\n" + [&] {
         std::string lf = x;
         for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
         return lf;
       }()},
      {"secret levels read before a later count of no levels stay where they are", 2,
       "name = A\r\ntype = normal\r\nnum_levels = 1\r\na.rl2\r\nnum_secrets = 1\r\ns.rl2,1\r\nnum_levels = 0\r\n",
       "name = A\r\ntype = normal\r\nnum_levels = 1\r\na.rl2\r\nnum_secrets = 1\r\ns.rl2,1\r\nnum_levels = 0\r\n" + x},
      // A CR then an LF are one line end: an added line ended by CR before an empty line
      // ended by LF takes a CR LF, so that the empty line stays a line.
      {"CR line ends and an empty line ended by LF", 2, "name = A\rbriefing = b\r\n\n; kept\r\n",
       "name = A\rtype = normal\rbriefing = b\r\nnum_levels = 0\r" + [&] {
         std::string cr = x;
         for (size_t at; (at = cr.find("\r\n")) != std::string::npos;) cr.replace(at, 2, "\r");
         return cr;
       }() + "\n\n; kept\r\n"},
      // The game's 4096-byte buffer ends this line at its CR and reads the LF as an empty
      // line of its own; they stay as they are.
      {"a line of 4094 bytes ended by CR LF", 2,
       "name = T\r\ntype = normal\r\n" + std::string(4094, ';') + "\r\nnum_levels = 1\r\nl.rl2\r\n",
       "name = T\r\ntype = normal\r\n" + std::string(4094, ';') + "\r\nnum_levels = 1\r\nl.rl2\r\n" + x},
      {"lines the game passes over stay, and are not taken", 2,
       "name = A\r\ntype = normal\r\nnum_levels = 1.6\r\nnum_levels = 1\r\nl.rl2\r\n  num_levels = 9\r\n"
       "briefing = muchtoolongname\r\n",
       "name = A\r\ntype = normal\r\nnum_levels = 1.6\r\nnum_levels = 1\r\nl.rl2\r\n" + x +
           "  num_levels = 9\r\nbriefing = muchtoolongname\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MissionDocument m = ReadAs(c.text, c.version);
    const std::string written = MissionFileText(m);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(MissionTextDifference(m, written), "");
    // A second save writes the same bytes.
    EXPECT_EQ(MissionFileText(ReadAs(written, c.version)), written);
  }
}

// The values the user changed are rewritten in their lines, each keeping its key, its
// spacing and its comment; a longer level list grows after its last line.
TEST(MissionFileText, RewritesOnlyTheLinesOfChangedValues) {
  MissionExtrasRecord extras;
  ResetMissionExtras(extras);
  extras.Author = "Me";
  std::string block;
  WriteMissionExtras(extras, block);
  const std::string text =
      "name=Old ; by Jane\r\ntype = normal\r\n; notes\r\nbriefing = brief;x\r\nnum_levels = 2 ; two\r\n"
      "a.rdl ; first\r\nb.rdl\r\nnum_secrets = 1\r\ns.rdl,2\r\n" + block;
  MissionDocument m = ReadAs(text, 1);
  ASSERT_EQ(MissionFileText(m), text);
  EXPECT_EQ(m.Briefing, "brief;x");  // as the game reads it
  m.Name = "New";
  m.Levels = {"a.rdl", "c.rdl", "d.rdl"};
  m.NumLevels = 3;
  m.Secrets = {{"s.rdl", 3}};
  m.Extras.Author = "You";
  const std::string written = MissionFileText(m);
  std::string changedBlock = block;
  changedBlock.replace(changedBlock.find("author = Me"), 11, "author = You");
  EXPECT_EQ(written,
            "name=New ; by Jane\r\ntype = normal\r\n; notes\r\nbriefing = brief;x\r\nnum_levels = 3 ; two\r\n"
            "a.rdl ; first\r\nc.rdl\r\nd.rdl\r\nnum_secrets = 1\r\ns.rdl,3\r\n" + changedBlock);
  EXPECT_EQ(MissionTextDifference(m, written), "");

  // No secret levels and no briefing any more: their lines go, nothing else does.
  m.Secrets.clear();
  m.NumSecrets = 0;
  m.Briefing.clear();
  EXPECT_EQ(MissionFileText(m),
            "name=New ; by Jane\r\ntype = normal\r\n; notes\r\nnum_levels = 3 ; two\r\n"
            "a.rdl ; first\r\nc.rdl\r\nd.rdl\r\n" + changedBlock);
}

// Line 1 too long for the game's buffer hides line 2 from it: no type goes there; once the
// name is short enough, one does, and the next save finds it.
TEST(MissionFileText, TheTypeGoesOnLine2OnlyWhereTheGameReadsIt) {
  MissionDocument m = ReadAs("name = " + std::string(80, 'f') + "\r\n; c\r\n", 2);
  std::string written = MissionFileText(m);
  EXPECT_EQ(written.find("type ="), std::string::npos) << written;
  EXPECT_EQ(MissionFileText(ReadAs(written, 2)), written);
  m.Name = "Short";
  written = MissionFileText(m);
  EXPECT_EQ(written.rfind("name = Short\r\ntype = normal\r\nnum_levels = 0\r\n", 0), 0u) << written;
  EXPECT_EQ(MissionFileText(ReadAs(written, 2)), written);
}

// A line that ended a level list early is read on its own once the list is rewritten to
// its true length: what a save adds goes before it, so that no block it counts takes it in.
TEST(MissionFileText, ALineThatEndedAListIsLeftOnItsOwn) {
  MissionDocument m = ReadAs("name = A\r\ntype = normal\r\nnum_levels = 3\r\na.rl2\r\nNUM_SECRETS=2\r\n", 2);
  ASSERT_EQ(m.Levels, std::vector<std::string>{"a.rl2"});
  m.Levels.push_back("b.rl2");
  m.NumLevels = 2;
  const std::string written = MissionFileText(m);
  EXPECT_EQ(written, "name = A\r\ntype = normal\r\nnum_levels = 2\r\na.rl2\r\nb.rl2\r\n" +
                         DefaultExtras() + "NUM_SECRETS=2\r\n");
  EXPECT_EQ(MissionTextDifference(m, written), "");
  EXPECT_EQ(MissionFileText(ReadAs(written, 2)), written);
}

// What the game would read differently from the model is found before anything is written.
TEST(MissionTextDifference, NamesWhatTheGameWouldReadDifferently) {
  const MissionDocument m =
      ReadAs("name = A\r\ntype = normal\r\nnum_levels = 1\r\nl.rl2\r\nbriefing = b\r\n", 2);
  EXPECT_EQ(MissionTextDifference(m, "name = B\r\ntype = normal\r\nnum_levels = 1\r\nl.rl2\r\nbriefing = b\r\n"),
            "the mission's name");
  EXPECT_EQ(MissionTextDifference(m, "name = A\r\ntype = anarchy\r\nnum_levels = 1\r\nl.rl2\r\nbriefing = b\r\n"),
            "the mission type");
  EXPECT_EQ(MissionTextDifference(m, "name = A\r\ntype = normal\r\nnum_levels = 1\r\nk.rl2\r\nbriefing = b\r\n"),
            "the levels");
  EXPECT_EQ(MissionTextDifference(m, "name = A\r\ntype = normal\r\nnum_levels = 1\r\nl.rl2\r\n"),
            "the briefing");

  // A name too long for the game's 80 bytes of line 1 would be cut and hide the type on line
  // 2: what the model holds is what counts, not how the plain layout would fare.
  MissionDocument anarchy = ReadAs("name = Short\r\ntype = anarchy\r\nnum_levels = 1\r\nl.rl2\r\n", 2);
  anarchy.Name = std::string(73, 'B');
  EXPECT_EQ(MissionTextDifference(anarchy, MissionFileText(anarchy)), "the mission's name");
  anarchy.Name = std::string(70, 'B');
  EXPECT_EQ(MissionTextDifference(anarchy, MissionFileText(anarchy)), "");
  // A type chosen where line 1 already hides line 2 from the game cannot be written there.
  MissionDocument hidden =
      ReadAs("name = " + std::string(73, 'A') + "\r\ntype = normal\r\nnum_levels = 1\r\nl.rl2\r\n", 2);
  hidden.Type = "anarchy";
  EXPECT_EQ(MissionTextDifference(hidden, MissionFileText(hidden)), "the mission type");
}

}  // namespace
}  // namespace zaltro
