// A mission file as the game engine reads it: the one reading of the mission grammar that
// the mission reader, the writer's check of what it is about to write, and `check` share.
// It follows DXX-Rebirth's loader rule for rule; the rules and their sources are listed in
// game_reading.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zaltro {

// One line as the engine's line reader (PHYSFSX_fgets) returns it when the mission is
// loaded: Text is what the game sees, End the bytes that ended it (CR LF, CR, LF, a NUL,
// or nothing for the last line or a line cut at the buffer's size). Text + End of all
// lines in order is the file, byte for byte.
struct GameLine {
  std::string Text;
  std::string End;
};
std::vector<GameLine> SplitGameLines(std::string_view text);

// The keys the game takes a mission's name from, in the order it tries them on line 1; a
// Descent 1 file knows the first only. "zname" marks a Vertigo mission.
inline constexpr const char* GameNameKeys[] = {"name", "xname", "zname", "!name"};

// What the game does with a line when it loads the mission.
enum class GameLineUse {
  Unread,        // no key of the game's: comments, blank lines, other programs' keys
  NameKey,       // line 1, the mission's name key
  Type,          // the "type" the mission list reads (the line after line 1)
  Briefing,      // a briefing or ending the game takes
  Ending,
  LevelCount,    // a count the game takes, and the lines of its block
  Level,
  SecretCount,
  Secret,
  Directive,     // "!ham" of a "!name" mission
  Skipped,       // a line the game reads and passes over (Why says why)
  BlockEnd,      // the line inside a counted block that ends it early (Why says why)
  Refusal,       // the line that makes the game refuse the mission
  NotReached,    // after a refusal the game reads no further
};

struct GameLineInfo {
  GameLineUse Use = GameLineUse::Unread;
  std::string Why;
};

// Everything the game takes from a mission file.
struct GameMission {
  // The mission list: line 1 through its 80-byte buffer, then the line after it.
  bool NameKeyOnLine1 = false;  // line 1 starts with a name key the file's game knows
  bool Listed = false;          // ... and has a value: the mission is offered
  std::string Key;              // "name", "xname", "zname" or "!name"
  std::string Name;             // as the list shows it: at most 75 characters
  bool AnarchyOnly = false;
  // The line after line 1 does not start where a line of the file starts (line 1 is too
  // long for the buffer), so no line of the file is read as the type.
  bool FirstLineSpills = false;
  int TypeLine = -1;  // the line read as the type, when it holds the key

  // When the mission is loaded. A briefing or ending is the text whose first 8 characters
  // the game looks up (with ".tex", then ".txb"); "" when no line gave one (the game then
  // looks for the mission file's own name).
  std::string Briefing, Ending;
  int BriefingLine = -1, EndingLine = -1;  // the line that gave it (the last one taken)
  std::vector<std::string> Levels;
  std::vector<std::pair<std::string, unsigned long>> Secrets;
  unsigned long LevelCount = 0, SecretCount = 0;  // the counts taken last
  int LevelCountLine = -1, LevelBlockEnd = -1;    // their lines; the line after each block
  int SecretCountLine = -1, SecretBlockEnd = -1;
  bool LevelBlockCut = false, SecretBlockCut = false;  // the file ended inside the block
  bool HamGiven = false;
  std::string Ham;
  // Why the game refuses the mission when it is chosen ("" when it loads), and the line.
  std::string Refusal;
  int RefusalLine = -1;
  bool RefusedByDirective = false;

  std::vector<GameLine> Lines;
  std::vector<GameLineInfo> Uses;  // one per line of Lines
};

// version: 1 for a ".msn" file (only "name" names it), 2 for a ".mn2". pastRefusal: go on
// reading after a directive the game refuses the mission at, as the game does not (the
// values of such a file are still the author's, to be found and kept).
GameMission ReadAsGame(std::string_view text, int version, bool pastRefusal = false);

// What the engine sees as blank (isspace).
bool IsGameBlank(char c);
// istok: line starts with key, letter case ignored.
bool StartsWithGameKey(std::string_view line, std::string_view key);
// get_value: where the value starts, after the first "=" and the blanks after it; npos when
// there is no "=" or nothing after it.
std::size_t GameValueStart(std::string_view line);
// The first word: up to the first blank.
std::string_view GameFirstWord(std::string_view text);

// Whether text can be a mission file the program may write over: no NUL byte, no archive's
// signature, and line 1 starting with a name key of the file's game.
bool IsMissionFileText(std::string_view text, int version);

}  // namespace zaltro
