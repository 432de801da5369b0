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
#include "mission/mission_model.h"
#include "platform/program_dir.h"
#include "platform/temp_files.h"

namespace zaltro {

inline constexpr const char* ProgramTitle = "Zaltro V1.3";  // title of a message given without one
inline constexpr const char* MainCaption = "Zaltro Hog Editor";
inline constexpr const char* LockoutOffSwitch = "VantSkirelBux";

// An exclusive lock on an archive file, held while it is written (see file_io.h).
class ArchiveLock;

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
  MissionDocument Mission;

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
