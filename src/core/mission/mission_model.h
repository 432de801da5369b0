// The mission that belongs to an archive, as the mission file holds it: the fixed keys,
// the extended keys, the level lists and the lines kept as read. Plain data; the reader
// and writer are in mission_file.h, the editor's rules in mission_editor.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mission/extended_keys.h"

namespace zaltro {

inline constexpr const char* MissionTypeNormal = "normal";
inline constexpr const char* MissionTypeAnarchy = "anarchy";

// The mission file itself and the keys of its fixed layout.
struct MissionRecord {
  std::string FileName;
  bool Present = false;
  int16_t Version = 0;  // 1 = Descent 1 (.msn), 2 = Descent 2 (.mn2)
  std::string Name;
  std::string Type;
  std::string Briefing;
  std::string Ending;
  int16_t NumLevels = 0;
  int16_t NumSecrets = 0;
  bool Vertigo = false;  // name stored under "zname"
  // The key the name was read under ("name", "xname", "zname" or "!name", lower case);
  // empty for a mission that was not read. The writer keeps "xname" and "!name" (they
  // tell the game how to read the rest of the file) as long as Vertigo is false.
  std::string NameKey;

  bool operator==(const MissionRecord&) const = default;
};

// The values of the extended keys, as the file holds them (a flag as "yes" or "no").
struct MissionExtrasRecord {
#define ZALTRO_EXTRAS_MEMBER(key, member, ...) std::string member;
  ZALTRO_EXTENDED_MISSION_KEYS(ZALTRO_EXTRAS_MEMBER)
#undef ZALTRO_EXTRAS_MEMBER

  bool operator==(const MissionExtrasRecord&) const = default;
};

struct SecretLevelRecord {
  std::string Name;
  int16_t FromLevel = 0;  // 1-based number of the level the secret level is reached from

  bool operator==(const SecretLevelRecord&) const = default;
};

// The whole mission document: the record's fields, then what follows them in the file.
struct MissionDocument : MissionRecord {
  MissionExtrasRecord Extras;
  std::vector<std::string> Levels;
  std::vector<SecretLevelRecord> Secrets;
  // The lines of the mission file that the fields above do not hold (comments, keys of
  // other tools, the game's "!" directives), as read and in their order; written back
  // after the fixed layout so that a save loses none of them.
  std::vector<std::string> KeptLines;
  // The file could not be read whole. Saving the archive then leaves it alone (rewriting
  // it from the part that was read would lose the rest) until the mission editor's Okay
  // stores a mission the user has seen.
  bool Incomplete = false;

  bool operator==(const MissionDocument&) const = default;
};

}  // namespace zaltro
