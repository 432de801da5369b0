// The state every window and command shares: the open archive's table, the mission
// that belongs to it, and the values that modal windows hand back to their callers.
// One AppState is owned by main (or by a test) and passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/hog_table.h"
#include "platform/program_dir.h"
#include "platform/temp_files.h"

namespace zaltro {

inline constexpr const char* ProgramTitle = "Zaltro V1.3";  // title of a message given without one
inline constexpr const char* MainCaption = "Zaltro Hog Editor";
inline constexpr const char* MissionTypeNormal = "normal";
inline constexpr const char* MissionTypeAnarchy = "anarchy";
inline constexpr const char* LockoutOffSwitch = "VantSkirelBux";

// An exclusive lock on an archive file, held while it is written (see file_io.h).
class ArchiveLock;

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

struct MissionExtrasRecord {
  std::string Author, WebSite, Email, Date;
  std::string CustomTextures, CustomRobots, CustomMusic;
  std::string Normal, Anarchy, RoboAnarchy, Coop, CaptureFlag, Hoard;
  std::string Editor, BuildTime, Revision, MultiAuthor, WantFeedback;

  bool operator==(const MissionExtrasRecord&) const = default;
};

struct SecretLevelRecord {
  std::string Name;
  int16_t FromLevel = 0;  // 1-based number of the level the secret level is reached from

  bool operator==(const SecretLevelRecord&) const = default;
};

// The open archive's table (HogTable) and the mission beside it, with what the commands
// keep between them.
struct AppState : HogTable {
  bool HogChanged = false;
  // Held by a command that writes the archive from the moment it reads it (zaltro-cli);
  // the editor takes it only while it saves.
  std::shared_ptr<ArchiveLock> HogLock;
  // How long a save waits for another program's lock on the archive before it refuses.
  int LockWaitMs = 10000;

  // The mission beside it.
  MissionRecord Mission;
  MissionExtrasRecord MissionExtras;
  std::vector<std::string> MissionLevels;
  std::vector<SecretLevelRecord> MissionSecrets;
  // The lines of the mission file that the fields above do not hold (comments, keys of
  // other tools, the game's "!" directives), as read and in their order; written back
  // after the fixed layout so that a save loses none of them.
  std::vector<std::string> MissionKeptLines;
  std::string MissionIndicator = "No";  // the main window's "Mission file:" label
  // The mission file beside the archive could not be read whole. Saving the archive then
  // leaves it alone (rewriting it from the part that was read would lose the rest) until
  // the mission editor's Okay stores a mission the user has seen.
  bool MissionIncomplete = false;

  // Hand-over values of the modal windows.
  std::string PickerText;
  int16_t VersionAnswer = 0;
  std::string OpenDialogDir;
  std::string OpenDialogFile;

  // The session: the folder the program works in (the file window starts there, and Open
  // and Save As move it to the archive's folder); "" = the process's current folder.
  std::string CurrentFolder;

  // The main window's own state.
  bool LockoutOn = true;
  std::string OpenPath;
  std::string SavePath;

  // Scratch files this process created; removed at exit.
  TempFileList TempFiles;
};

}  // namespace zaltro
