// What the main window does after an archive was loaded: find and read the mission
// file that lies beside it, or say why there is none.
#pragma once

#include <string>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

// The notice for one of the game's own archives while the lock is on (no lookup then).
inline constexpr const char* MainHogNotice =
    "This file is one of the main Descent Hog files. You should not\r"
    "modify this file! If you want to change a file in this Hog\r"
    "just copy a file of the same name to the Descent directory\r"
    "Descent will use this file instead of the one in the Hog file";
inline constexpr const char* NoMissionText =
    "No mission file found\rSelect edit mission to create one";

// For the archive at state.HogPath: the notice (title "Notice") for one of the game's own
// archives while LockoutOn holds, otherwise FindMissionFile and ReadMissionFile, or
// NoMissionText (title "File Open") when there is no mission file. Sets
// MissionIndicator to "Yes" or "No" and ends with Ui::TableChanged().
void LookForMission(AppState& state, Ui& ui);

// The names, as listed in the folder, of the Descent 1 and Descent 2 mission files beside
// the archive at hogPath (letter case ignored; "" for one that is not there), for the
// "Which Descent?" question to name them.
struct MissionFilesFound {
  std::string Descent1, Descent2;
};
MissionFilesFound FindMissionFilesBeside(const std::string& hogPath);

}  // namespace zaltro
