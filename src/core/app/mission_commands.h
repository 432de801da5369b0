// The mission flows of the editor and of zaltro-cli: the mission format's operations
// (mission/) over the session's state, with the messages and questions they bring.
#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "mission/mission_editor.h"
#include "mission/mission_file.h"

namespace zaltro {

// The notice for one of the game's own archives while the lock is on (no lookup then).
inline constexpr const char* MainHogNotice =
    "This file is one of the main Descent Hog files. You should not\r"
    "modify this file! If you want to change a file in this Hog\r"
    "just copy a file of the same name to the Descent directory\r"
    "Descent will use this file instead of the one in the Hog file";
inline constexpr const char* NoMissionText =
    "No mission file found\rSelect edit mission to create one";

// "Error reading MSN/MN2 file" CR "Error #" number ", " description.
std::string MissionReadErrorText(const std::error_code& error);
// "Error saving mission file" CR "Error #" number ", " description.
std::string MissionSaveErrorText(const std::error_code& error);

// Looks for hogPath's mission file in the archive's own folder (FindMissionFilesBeside).
// When both exist the user is asked which game (VersionAnswer keeps the answer; without
// one the earlier answer counts, and Descent 1 before any). Fills Mission.FileName (the
// bare name as listed in the folder), Mission.Version and Mission.Present; false when
// neither exists (FileName "", Present false, Version unchanged).
bool FindMissionFile(AppState& state, Ui& ui, const std::string& hogPath);

// ReadMissionFile, showing "File read error" on a failure. True when it read cleanly.
bool LoadMission(AppState& state, Ui& ui, const std::string& path);
// Reads the mission file FindMissionFile found beside the open archive
// (ReadMissionFileBeside: one read only in part is Incomplete), showing "File read error"
// on a failure. True when it read cleanly. The editor and zaltro-cli both read it so.
bool LoadFoundMission(AppState& state, Ui& ui);

// For the archive at state.HogPath: the notice (title "Notice") for one of the game's own
// archives while LockoutOn holds, otherwise FindMissionFile and LoadFoundMission, or
// NoMissionText (title "File Open") when there is no mission file; Mission.Present says
// which. Ends with Ui::TableChanged().
void LookForMission(AppState& state, Ui& ui);

// The main window's "Mission file:" label: "Yes" while the archive has a mission, else "No".
std::string MissionIndicatorText(const AppState& state);

// WriteMissionFile, with its messages; a file changed on disk, or another mission file under
// the name, is replaced only after the user says Yes, or when replace (the user said so
// already). True when the file holds the mission afterwards.
bool SaveMission(AppState& state, Ui& ui, const std::string& hogPath, bool replace = false);

// The mission editor over the session: it opens from the model or, for a new mission,
// from the archive's entries.
MissionEditorState OpenMissionEditor(const AppState& state, const std::string& today = TodayDate());
// "Okay": everything back into the model; the archive counts as changed.
void StoreMissionEditor(const MissionEditorState& editor, AppState& state);
// After "Okay": a warning (it refuses nothing) naming each reason the game would not offer
// or not load the mission the model now holds.
void WarnIfGameRefuses(const AppState& state, Ui& ui);

// Prompts of the chooser.
inline constexpr const char* PickLevelPrompt = "Pick a level to add";
inline constexpr const char* PickBriefingPrompt = "Pick a TXB for your briefing";
inline constexpr const char* PickEndingPrompt = "Pick a TXB for your ending";

// The chooser, shown modally: it reads its mode from state.PickerText and leaves the
// chosen entry name there ("" when cancelled).
using ChooserWindow = std::function<void(AppState& state, const std::string& prompt)>;
// Clicks on the briefing and ending labels; nothing happens while the label is disabled.
void PickBriefing(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);
void PickEnding(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);
// "Add": appends the level the chooser gives.
void AddLevel(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);

// The chooser's list: level entries in "Levels" mode (any letter case), text entries otherwise.
std::vector<std::string> ChooserItems(const AppState& state);
// "Okay" of the chooser: true when it closes (an item was selected).
bool ChooserOkay(AppState& state, const std::vector<std::string>& items, int selected);
void ChooserCancel(AppState& state);

// Double click on a level: MakeLevelSecret, saying why when too few levels are left.
void MakeLevelSecret(MissionEditorState& editor, Ui& ui);

// The answer of "Edit Secret Level": Okay with the typed number, or cancelled (the
// close box counts as Cancel).
struct SecretEditAnswer {
  bool Canceled = true;
  std::string Position;
};
using SecretEditWindow =
    std::function<SecretEditAnswer(const std::string& levelName, const std::string& position)>;
// Whether a typed level number can be stored for the secret level being edited: false
// (after saying why: not a level number, or used already) when it cannot.
bool SecretPositionAccepted(const MissionEditorState& editor, Ui& ui, const std::string& typed);
// "Edit": asks until the user cancels or gives a number no secret level uses yet. A window
// that checks its answer with SecretPositionAccepted before it closes (so that the message
// shows over it) is asked once.
void EditSecretLevel(MissionEditorState& editor, Ui& ui, const SecretEditWindow& window);

}  // namespace zaltro
