// The rules of the mission editor, the secret level editor and the level/text chooser,
// kept apart from the windows so that they can be exercised without a display. The
// windows hold one MissionEditorState, show it, and call these functions on every event
// (through app/mission_commands.h where a rule asks or tells the user something).
#pragma once

#include <string>
#include <vector>

#include "mission/mission_file.h"
#include "mission/mission_model.h"

namespace zaltro {

inline constexpr const char* NoBriefingText = "No briefing";
inline constexpr const char* NoEndingText = "No ending";
inline constexpr const char* UntitledMissionName = "Untitled Mission";

// The chooser's modes.
inline constexpr const char* PickerModeLevels = "Levels";
inline constexpr const char* PickerModeTxb = "TXB";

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

  // The extended keys: a string for a Text key, a check box for a Flag key.
#define ZALTRO_EDITOR_MEMBER(key, member, kind, fallback, blank, editorMember, ...) \
  ZALTRO_EXTENDED_KEY_EDITOR_TYPE_##kind editorMember{};
  ZALTRO_EXTENDED_MISSION_KEYS(ZALTRO_EDITOR_MEMBER)
#undef ZALTRO_EDITOR_MEMBER
};

// The label text of a briefing or ending: the file, or the placeholder while none is chosen.
std::string BriefingLabel(const MissionEditorState& editor);
std::string EndingLabel(const MissionEditorState& editor);

// The state the window opens with: from the model when it holds a mission (Present),
// otherwise the new-mission defaults: the level names among entryNames (the archive's
// entries as listed, in their order), program (name and version) as the editor used, today
// as the date.
MissionEditorState OpenMissionEditor(const MissionDocument& mission,
                                     const std::vector<std::string>& entryNames,
                                     const std::string& program, const std::string& today);

// The version rule, for the user's choice and for filling the window alike.
void SelectVersion(MissionEditorState& editor, int version);
void SetBriefingChecked(MissionEditorState& editor, bool checked);
void SetEndingChecked(MissionEditorState& editor, bool checked);

// What a chosen text file shows: a ".txt" name as it is, any other without its extension.
std::string BriefingNameFromPick(const std::string& picked);

// The level list's buttons. Each does nothing without a selection.
void RemoveLevel(MissionEditorState& editor);
void LevelHigher(MissionEditorState& editor);
void LevelLower(MissionEditorState& editor);

// The text boxes take no ";" (it would start a comment in the mission file).
std::string WithoutSemicolons(const std::string& text);

// "Okay": everything back into the model, which then is a mission to write.
void StoreMissionEditor(const MissionEditorState& editor, MissionDocument& mission);
// "Editors used" as stored: ", Zaltro" appended unless the text names the program already.
std::string StoredEditorText(const std::string& text);

// Secret levels.
// A secret item "name,number" taken apart at its first "," (both trimmed, a ";" comment
// dropped); both empty for an item without ",".
void SplitSecretItem(const std::string& item, std::string& name, std::string& level);
// The number of a secret item's level part.
int SecretItemNumber(const std::string& item);
bool SecretPositionUsed(const MissionEditorState& editor, int number);
// Double click on a level: it becomes a secret level reached from the level before it,
// unless too few levels would be left for the game version.
enum class MakeSecretResult { Made, NoSelection, TooFewLevelsDescent1, TooFewLevelsDescent2 };
MakeSecretResult MakeLevelSecret(MissionEditorState& editor);
// Double click on a secret level: it goes back just after the level it was reached from.
void PutSecretLevelBack(MissionEditorState& editor);

// Parses a typed level number: a whole number in the 16-bit range, spaces around it allowed.
bool ParseSecretPosition(const std::string& text, int& number);
// Whether a typed level number can be stored for the secret level being edited.
enum class SecretPositionProblem { None, NotALevelNumber, Used };
SecretPositionProblem CheckSecretPosition(const MissionEditorState& editor,
                                          const std::string& typed);

// The chooser's list: the level names among names in "Levels" mode (any letter case), the
// text names otherwise.
std::vector<std::string> ChooserItems(const std::string& mode,
                                      const std::vector<std::string>& names);

}  // namespace zaltro
