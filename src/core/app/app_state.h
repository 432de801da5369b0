// The state every window and command shares: the document (the open archive's table and
// the mission that belongs to it) and the session around it.
// One AppState is owned by main (or by a test) and passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_table.h"
#include "mission/mission_model.h"
#include "platform/program_dir.h"
#include "platform/temp_files.h"

namespace zaltro {

inline constexpr const char* ProgramTitle = "Zaltro V1.3";  // title of a message given without one
inline constexpr const char* MainCaption = "Zaltro Hog Editor";
inline constexpr const char* LockoutOffSwitch = "VantSkirelBux";

// An exclusive lock on an archive file, held while it is written (see file_io.h).
class ArchiveLock;

// The document (the open archive's table, its ArchiveTable base, and the mission beside it)
// and the session that works on it.
struct AppState : ArchiveTable {
  // The document.
  bool HogChanged = false;
  MissionDocument Mission;

  // The session: the folder the program works in (the file window starts there, and Open
  // and Save As move it to the archive's folder); "" = the process's current folder.
  std::string CurrentFolder;
  std::string OpenDialogDir;  // the folder of the file last confirmed in the file window
  std::string OpenPath;       // the open dialog's remembered folder (kept in the settings)
  std::string SavePath;       // the same for Save As
  bool LockoutOn = true;      // no mission lookup for the game's own archives
  // The game version last chosen when an archive had both mission files.
  int16_t VersionAnswer = 0;
  // Held by a command that writes the archive from the moment it reads it (zaltro-cli);
  // the editor takes it only while it saves.
  std::shared_ptr<ArchiveLock> HogLock;
  // How long a save waits for another program's lock on the archive before it refuses.
  int LockWaitMs = 10000;
  // Scratch files this process created; removed at exit.
  TempFileList TempFiles;

  // What the chooser window hands back to the mission editor.
  std::string PickerText;
};

}  // namespace zaltro
