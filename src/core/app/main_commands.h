// The main window's own commands, without the window: start-up, New, Open, the two
// questions before unsaved changes are dropped, the close question, the lock on Edit
// Mission, files and archives dropped on the window, and the end of the program. The Qt
// window forwards its events here; tests drive them through ScriptedUi.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/settings.h"
#include "app/ui.h"

namespace zaltro {

inline constexpr const char* OpenHogTitle = "Open Hog File";

// Which wording the unsaved-changes question uses.
enum class ChangesQuestion {
  NewOrOpen,  // "File not saved" / "Save changes?", title "File has changed"
  Close,      // "File has changed" / "Save Changes?", title "Question"
};

// Asks when HogChanged holds. Yes runs the Save command (Save As for an untitled
// archive) and goes on only when it saved; when the save failed, was refused or its Save
// As dialog was cancelled it answers false, so the changes are kept. No goes on; Cancel
// answers false.
bool AskAboutChanges(AppState& state, Ui& ui, ChangesQuestion which);

// The steps of start-up that reach outside the program; a test replaces them.
struct StartupSteps {
  // Applies the settings that was read to the window (position, background choice).
  std::function<void(const Preferences&)> ApplyPreferences;
  std::function<void(const std::string& programDir)> CheckAssociation;  // default: CheckHogAssociation
  std::function<bool(Ui&)> CheckCompanion;                              // default: CheckCompanionLibrary
};

// The start-up sequence: empty untitled archive, settings (OpenPath and SavePath go into
// state, the rest to ApplyPreferences; prefs receives all of it), file association,
// companion library (false: the program is to end at once, nothing else was done), the
// lock (lifted only when args is exactly the switch), and the archive named by the first
// argument when it is an existing file, with its mission lookup.
bool StartUp(AppState& state, Ui& ui, const std::string& programDir,
             const std::vector<std::string>& args, Preferences& prefs,
             const StartupSteps& steps = {});

// Btn_NEw_Click: after the question, an empty untitled archive without a mission.
void NewHog(AppState& state, Ui& ui);

// Btn_Open_Click: the question, the open dialog (starting at DialogStartFolder of the
// archive and OpenPath), then OpenArchive on the chosen path.
void OpenHogCommand(AppState& state, Ui& ui);

// Loads path and looks for its mission; OpenPath becomes the folder that is current then
// (the archive's). Asks nothing. True when the archive was loaded.
bool OpenArchive(AppState& state, Ui& ui, const std::string& path);

// An archive dropped on the window: the New/Open question, then OpenArchive.
bool OpenDroppedArchive(AppState& state, Ui& ui, const std::string& path);

inline constexpr const char* DroppedArchiveQuestion =
    "Open it, or add it to this archive as an entry?";
inline constexpr const char* DroppedArchiveTitle = "Archive dropped";

// Files dropped on the window or its entry list, handled once the drop has returned: an
// archive (IsArchiveName) asks its name and DroppedArchiveQuestion with Open / Add / Cancel;
// Open opens it (OpenDroppedArchive) and ends the drop, Add adds it as an entry, Cancel
// passes it over. The files to add (and archives added) go in together as AddPaths adds
// them, with one progress window whose Cancel puts the table back.
void DropFiles(AppState& state, Ui& ui, const std::vector<std::string>& paths);

// Form_QueryUnload: true when the window may close.
bool QueryClose(AppState& state, Ui& ui);

// Btn_EditMission_Click's lock: true (after the message) when the archive is one of the
// game's own and the lock is on; the editor is not to be shown then.
bool EditMissionRefused(AppState& state, Ui& ui);

// Form_Unload: writes the settings (quietly) and removes this process's scratch files.
void ShutDown(AppState& state, const std::string& settingsFile, Preferences prefs);

}  // namespace zaltro
