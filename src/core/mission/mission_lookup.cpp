#include "mission/mission_lookup.h"

#include <filesystem>

#include "archive/hog.h"
#include "mission/mission_file.h"
#include "platform/paths.h"

namespace zaltro {

MissionFilesFound FindMissionFilesBeside(const std::string& hogPath) {
  namespace fs = std::filesystem;
  MissionFilesFound found;
  const std::string folder = PathOnly(hogPath);
  const std::string stem = FileNameOnly(BeforeLastDotInFileName(hogPath));
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string listed = it->path().filename().string();
    if (!RegularFileExists(it->path().string())) continue;
    for (auto [ext, name] : {std::pair{MissionExtensionD1, &found.Descent1},
                             std::pair{MissionExtensionD2, &found.Descent2}}) {
      // The exact spelling first, then the smallest, as the lookup chooses.
      if (!EqualsIgnoreCase(listed, stem + ext)) continue;
      if (name->empty() || listed == stem + ext || (*name != stem + ext && listed < *name))
        *name = listed;
    }
  }
  return found;
}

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
