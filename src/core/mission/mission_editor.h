// The rules of the mission editor, the secret level editor and the level/text chooser,
// kept apart from the windows so that they can be exercised without a display. The
// windows hold one MissionEditorState, show it, and call these functions on every event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mission/mission_file.h"
#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

inline constexpr const char* NoBriefingText = "No briefing";
inline constexpr const char* NoEndingText = "No ending";
inline constexpr const char* UntitledMissionName = "Untitled Mission";

// Prompts of the chooser.
inline constexpr const char* PickLevelPrompt = "Pick a level to add";
inline constexpr const char* PickBriefingPrompt = "Pick a TXB for your briefing";
inline constexpr const char* PickEndingPrompt = "Pick a TXB for your ending";
inline constexpr const char* PickerModeLevels = "Levels";
inline constexpr const char* PickerModeTxb = "TXB";

// Limits of the extended information's text boxes while typing.
inline constexpr int ExtraTextLimit = 60;
inline constexpr int WebSiteTextLimit = 69;

// A briefing or ending: a check box and the label that shows the chosen file.
struct TextFilePick {
  bool Checked = false;
  bool CheckEnabled = true;  // only a Descent 1 mission has briefings and endings
  bool LabelEnabled = false;
  // The chosen file as it will be stored; empty while none was chosen.
  std::string File;
};

// Everything the mission editor's controls hold.
struct MissionEditorState {
  std::string Name;
  int Version = 0;  // the selected version option: 1, 2, or 0 while neither is selected
  bool VertigoChecked = false;
  bool VertigoEnabled = false;
  bool Anarchy = false;  // the type option: false = "Normal"

  std::vector<std::string> Levels;
  int LevelSelected = -1;
  std::vector<std::string> Secrets;  // items "name,number"
  int SecretSelected = -1;

  TextFilePick Briefing;
  TextFilePick Ending;

  std::string Author, WebSite, Email, Date, Editor, BuildTime, Revision;
  bool Normal = false, AnarchyMode = false, RoboAnarchy = false, Coop = false,
       CaptureFlag = false, Hoard = false;
  bool CustomTextures = false, CustomRobots = false, CustomMusic = false;
  bool MultiAuthor = false, WantFeedback = false;
};

// The label text of a briefing or ending: the file, or the placeholder while none is chosen.
std::string BriefingLabel(const MissionEditorState& editor);
std::string EndingLabel(const MissionEditorState& editor);

// The state the window opens with: from the model when the archive has a mission,
// otherwise the new-mission defaults built from the archive's level entries.
MissionEditorState OpenMissionEditor(const AppState& state, const std::string& today = TodayDate());

// The version rule, for the user's choice and for filling the window alike.
void SelectVersion(MissionEditorState& editor, int version);
void SetBriefingChecked(MissionEditorState& editor, bool checked);
void SetEndingChecked(MissionEditorState& editor, bool checked);

// The chooser, shown modally: it reads its mode from state.PickerText and leaves the
// chosen entry name there ("" when cancelled).
using ChooserWindow = std::function<void(AppState& state, const std::string& prompt)>;

// What a chosen text file shows: a ".txt" name as it is, any other without its extension.
std::string BriefingNameFromPick(const std::string& picked);
// Clicks on the briefing and ending labels; nothing happens while the label is disabled.
void PickBriefing(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);
void PickEnding(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);

// The level list's buttons. Each does nothing without a selection.
void AddLevel(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser);
void RemoveLevel(MissionEditorState& editor);
void LevelHigher(MissionEditorState& editor);
void LevelLower(MissionEditorState& editor);

// The text boxes take no ";" (it would start a comment in the mission file).
std::string WithoutSemicolons(const std::string& text);

// "Okay": everything back into the model; the archive counts as changed.
void StoreMissionEditor(const MissionEditorState& editor, AppState& state);
// After "Okay": a warning (it refuses nothing) naming each reason the game would not offer
// or not load the mission the model now holds.
void WarnIfGameRefuses(const AppState& state, Ui& ui);
// "Editors used" as stored: ", Zaltro" appended unless the text names the program already.
std::string StoredEditorText(const std::string& text);

// Secret levels.
// The number of a secret item's level part.
int SecretItemNumber(const std::string& item);
bool SecretPositionUsed(const MissionEditorState& editor, int number);
// Double click on a level: it becomes a secret level reached from the level before it.
void MakeLevelSecret(MissionEditorState& editor, Ui& ui);
// Double click on a secret level: it goes back just after the level it was reached from.
void PutSecretLevelBack(MissionEditorState& editor);

// The answer of "Edit Secret Level": Okay with the typed number, or cancelled (the
// close box counts as Cancel).
struct SecretEditAnswer {
  bool Canceled = true;
  std::string Position;
};
using SecretEditWindow =
    std::function<SecretEditAnswer(const std::string& levelName, const std::string& position)>;
// Parses a typed level number: a whole number in the 16-bit range, spaces around it allowed.
bool ParseSecretPosition(const std::string& text, int& number);
// Whether a typed level number can be stored for the secret level being edited: false
// (after saying why: not a level number, or used already) when it cannot.
bool SecretPositionAccepted(const MissionEditorState& editor, Ui& ui, const std::string& typed);
// "Edit": asks until the user cancels or gives a number no secret level uses yet. A window
// that checks its answer with SecretPositionAccepted before it closes (so that the message
// shows over it) is asked once.
void EditSecretLevel(MissionEditorState& editor, Ui& ui, const SecretEditWindow& window);

// The chooser's list: level entries in "Levels" mode (any letter case), text entries otherwise.
std::vector<std::string> ChooserItems(const AppState& state);
// "Okay" of the chooser: true when it closes (an item was selected).
bool ChooserOkay(AppState& state, const std::vector<std::string>& items, int selected);
void ChooserCancel(AppState& state);

}  // namespace zaltro
