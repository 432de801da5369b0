// The mission that belongs to an archive, as the mission file holds it: the fixed keys,
// the extended keys, the level lists and the lines kept as read. Plain data; the reader
// and writer are in mission_file.h, the editor's rules in mission_editor.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mission/extended_keys.h"
#include "platform/file_io.h"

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
  // The mission file as it was read: its bytes and what the file was like then. A save
  // rewrites only the lines of the values that changed since, so that the author's lines
  // (comments, other keys, the game's "!" directives, lines the game passes over) keep
  // their text and their place; and it finds out whether another program changed the
  // file meanwhile. Read is false for a mission made in the editor.
  struct SourceFile {
    bool Read = false;
    std::string Text;
    FileStamp Stamp;
    std::string Path;  // the file read, behind any link
    bool operator==(const SourceFile&) const = default;
  } Source;
  // The file could not be read whole. Saving the archive then leaves it alone (rewriting
  // it from the part that was read would lose the rest) until the mission editor's Okay
  // stores a mission the user has seen.
  bool Incomplete = false;

  bool operator==(const MissionDocument&) const = default;
};

}  // namespace zaltro
