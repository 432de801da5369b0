#include "mission/mission_lookup.h"

#include "hog/hog.h"
#include "mission/mission_file.h"
#include "ui/paths.h"

namespace zaltro {

void LookForMission(AppState& state, Ui& ui) {
  state.MissionIncomplete = false;
  if (IsMainHog(state.HogPath) && state.LockoutOn) {
    ui.MsgBox(MainHogNotice, mb::Ok | mb::IconInformation, "Notice");
    // No lookup for the game's own archives, and no mission of an earlier archive may be
    // written beside this one.
    state.Mission.Present = false;
    state.MissionIndicator = "No";
  } else if (!FindMissionFile(state, ui, state.HogPath)) {
    ui.MsgBox(NoMissionText, mb::Ok | mb::IconInformation, "File Open");
    state.MissionIndicator = "No";
  } else {
    state.MissionIndicator = "Yes";
    // The found name is bare; read it from the archive's folder, not from wherever the
    // process happens to stand.
    state.MissionIncomplete =
        !ReadMissionFile(state, ui, PathOnly(state.HogPath) + state.Mission.FileName);
  }
  ui.TableChanged();
}

}  // namespace zaltro
