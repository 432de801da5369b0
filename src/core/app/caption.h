// The main window's title: the archive's file name, "*" while it has unsaved changes,
// and the program's name ("MISSION.HOG* - Zaltro Hog Editor 1.3"). A new, unchanged
// archive that has no name yet shows the program's name alone.
#pragma once

#include <string>

#include "app/app_state.h"

namespace zaltro {

std::string MainWindowCaption(const AppState& state);

}  // namespace zaltro
