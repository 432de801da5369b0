/*
 * Ties the mission data to the entry table and the user's answers: it finds and reads the mission
 * file beside an archive, writes it back, and runs the mission editor's questions and pickers.
 * LookForMission is the path taken after an archive is loaded, SaveMission the one back to disk.
 * The pickers share state.PickerText, which carries the kind of list into the chooser and the
 * picked name out of it, empty meaning cancelled. Edits live in a MissionEditorState until
 * StoreMissionEditor puts them into state.Mission.
 */
#include "app/mission_commands.h"

#include "app/game_check.h"
#include "archive/hog.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Names come without padding and in table order. The mission editor and the chooser both use this
// list, so they show entries alike.
std::vector<std::string> EntryNames(const AppState& state) {
  std::vector<std::string> names;
  names.reserve(state.Entries.size());
  for (const HogEntry& entry : state.Entries) names.push_back(UnpaddedName(entry));
  return names;
}

// The chooser has to end through ChooserOkay or ChooserCancel: each overwrites the mode put into
// PickerText here, and a mode left standing would be taken for the picked name. After a cancel
// pick.File keeps its earlier value.
void PickTextFile(TextFilePick& pick, AppState& state, const ChooserWindow& chooser,
                  const char* prompt) {
  if (!pick.LabelEnabled) return;
  state.PickerText = PickerModeTxb;
  chooser(state, prompt);
  if (state.PickerText.empty()) return;
  pick.File = BriefingNameFromPick(state.PickerText);
}

void ShowReadError(Ui& ui, const std::error_code& error) {
  ui.MsgBox(MissionReadErrorText(error), mb::Ok, "File read error");
}

}  // namespace

std::string MissionReadErrorText(const std::error_code& error) {
  return "Error reading MSN/MN2 file\r" + ErrorNumberText(error);
}

std::string MissionSaveErrorText(const std::error_code& error) {
  return "Error saving mission file\r" + ErrorNumberText(error);
}

// False means no mission was taken, either because the format or name has none or because none was
// found. The version question is asked only when a Descent 1 and a Descent 2 file both lie beside
// the archive.
bool FindMissionFile(AppState& state, Ui& ui, const std::string& hogPath) {
  if (!MissionGoesWith(*state.Format, hogPath)) return false;
  const MissionFilesFound found = FindMissionFilesBeside(hogPath);
  if (!found.Descent1.empty() && !found.Descent2.empty()) {
    const int answer = ui.ShowVersionWindow();
    // An answer other than 1 or 2 leaves VersionAnswer alone, and a valid one is kept in state,
    // where it also serves as the fallback for later archives.
    if (answer == 1 || answer == 2) state.VersionAnswer = static_cast<int16_t>(answer);
  }
  // Without an answer the earlier one counts: the found mission must never keep the name
  // of another archive's file.
  return TakeFoundMissionFile(state.Mission, found, state.VersionAnswer);
}

bool LoadMission(AppState& state, Ui& ui, const std::string& path) {
  const std::error_code error = ReadMissionFile(state.Mission, path);
  if (error) ShowReadError(ui, error);
  return !error;
}

// Reads by the archive's path, so FindMissionFile has to have settled which mission belongs to it
// first, as LookForMission does.
bool LoadFoundMission(AppState& state, Ui& ui) {
  const std::error_code error = ReadMissionFileBeside(state.Mission, state.HogPath);
  if (error) ShowReadError(ui, error);
  return !error;
}

// Needs state.HogPath and state.Format to be those of the new archive already. The order of the
// tests matters: a locked game archive gets its notice, a format without missions passes silently,
// and only then is the disk searched. Each branch ends in MissionChanged, so the display is
// renewed even when nothing was found.
void LookForMission(AppState& state, Ui& ui) {
  state.Mission.Incomplete = false;
  if (IsMainHog(state.HogPath) && state.LockoutOn) {
    ui.MsgBox(MainHogNotice, mb::Ok | mb::IconInformation, "Notice");
    // No lookup for the game's own archives, and no mission of an earlier archive may be
    // written beside this one.
    state.Mission.Present = false;
  } else if (!MissionGoesWith(*state.Format, state.HogPath)) {
    state.Mission.Present = false;
  } else if (!FindMissionFile(state, ui, state.HogPath)) {
    ui.MsgBox(NoMissionText, mb::Ok | mb::IconInformation, "File Open");
  } else {
    LoadFoundMission(state, ui);
  }
  ui.MissionChanged();
}

// A mission can be present in memory and still give "No", when the archive's format or name is one
// that no mission file goes with.
std::string MissionIndicatorText(const AppState& state) {
  return state.Mission.Present && MissionGoesWith(*state.Format, state.HogPath) ? "Yes" : "No";
}

// Tries the write once with the caller's replace. Only a file changed on disk or belonging to
// another mission leads to a question, and Yes writes again with replace set. The result that
// stands at the end decides the message and the answer.
bool SaveMission(AppState& state, Ui& ui, const std::string& hogPath, bool replace) {
  MissionWriteOutcome out = WriteMissionFile(state.Mission, hogPath, replace);
  const bool changed = out.Result == MissionWriteResult::ChangedOnDisk;
  if ((changed || out.Result == MissionWriteResult::AnotherFile) &&
      ui.MsgBox("The mission file " + out.Path +
                    (changed ? " was changed by another program since it was read"
                             : " is not the one this mission was read from") +
                    "\rReplace it with the mission as it is here?",
                mb::YesNo | mb::IconQuestion, "Save Hog") == mb::IdYes)
    out = WriteMissionFile(state.Mission, hogPath, true);
  // Returns false itself, so that a case below can show its reason and leave in one statement.
  const auto refuse = [&](const std::string& text) {
    ui.MsgBox(text, mb::IconExclamation, "Save error");
    return false;
  };
  // Judges the second attempt when there was one, so a write that was agreed to can still end as
  // read-only or failed. After a No, out still holds the first result and the user is told that
  // the file was left alone.
  switch (out.Result) {
    case MissionWriteResult::Written:
    // A file that already matches counts as saved, since there is nothing left to do for it.
    case MissionWriteResult::Unchanged:
      return true;
    case MissionWriteResult::NotAMissionFile:
      return refuse(out.Path + " is not a mission file: it was left as it is");
    case MissionWriteResult::ReadOnly:
      return refuse("The mission file " + out.Path + " is read-only: it was left as it is");
    case MissionWriteResult::ChangedOnDisk:
      return refuse("The mission file " + out.Path +
                    " was changed by another program since it was read: it was left as it is");
    case MissionWriteResult::AnotherFile:
      return refuse("The mission file " + out.Path +
                    " is not the one this mission was read from: it was left as it is");
    case MissionWriteResult::ReadBackDiffers:
      return refuse("The mission file " + out.Path + " was left as it is: written, it would make "
                    "the game read " + out.Why + " differently from what the mission holds");
    // The one result that leaves the switch without returning: it has a system error to show,
    // which the message below adds.
    case MissionWriteResult::Failed:
      break;
  }
  ui.MsgBox(MissionSaveErrorText(out.Error), mb::Ok, "Save error");
  return false;
}

MissionEditorState OpenMissionEditor(const AppState& state, const std::string& today) {
  const std::string program = std::string("Zaltro v") + ProgramVersion;
  return OpenMissionEditor(state.Mission, EntryNames(state), program, today);
}

// Marks the archive as changed although its entries are not touched. Without this, AskAboutChanges
// would let a new or closing archive drop the edited mission without a question.
void StoreMissionEditor(const MissionEditorState& editor, AppState& state) {
  StoreMissionEditor(editor, state.Mission);
  state.HogChanged = true;
}

// Judges state, not the open editor, so it has to follow StoreMissionEditor to see the new edits.
// It only informs: nothing is undone, and each reason gets its own line.
void WarnIfGameRefuses(const AppState& state, Ui& ui) {
  const std::vector<std::string> reasons = GameRefusals(state);
  if (reasons.empty()) return;
  std::string text = "The game will not load this mission:";
  for (const std::string& reason : reasons) text += "\r" + reason;
  text += "\rIt is stored as it is.";
  ui.MsgBox(text, mb::Ok | mb::IconExclamation, "Mission Editor");
}

void PickBriefing(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  PickTextFile(editor.Briefing, state, chooser, PickBriefingPrompt);
}

void PickEnding(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  PickTextFile(editor.Ending, state, chooser, PickEndingPrompt);
}

// Uses the same exchange through PickerText as the text file pickers, but adds the picked name
// unaltered at the end of the list.
void AddLevel(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  state.PickerText = PickerModeLevels;
  chooser(state, PickLevelPrompt);
  if (!state.PickerText.empty()) editor.Levels.push_back(state.PickerText);
}

// Has to be called while PickerText still holds the mode, that is, before ChooserOkay or
// ChooserCancel overwrites it.
std::vector<std::string> ChooserItems(const AppState& state) {
  return ChooserItems(state.PickerText, EntryNames(state));
}

// items must be the list the window shows, as selected is a position in it: with three items, 0 to
// 2 are taken. Without a valid selection it answers false and leaves the mode in PickerText, so
// the chooser can stay open.
bool ChooserOkay(AppState& state, const std::vector<std::string>& items, int selected) {
  if (selected < 0 || selected >= static_cast<int>(items.size())) return false;
  state.PickerText = TrimSpaces(items[selected]);
  return true;
}

void ChooserCancel(AppState& state) { state.PickerText.clear(); }

// The overload without a Ui makes the change; this one turns its result into a message. A missing
// selection is passed over silently.
void MakeLevelSecret(MissionEditorState& editor, Ui& ui) {
  switch (MakeLevelSecret(editor)) {
    case MakeSecretResult::TooFewLevelsDescent2:
      ui.MsgBox("You need at least one level to access the secret level from in Descent 2", mb::Ok,
                "Too Few Levels");
      break;
    case MakeSecretResult::TooFewLevelsDescent1:
      ui.MsgBox("You need at least two normal levels to have a secret level in Descent 1", mb::Ok,
                "Too Few Levels");
      break;
    case MakeSecretResult::Made:
    case MakeSecretResult::NoSelection:
      break;
  }
}

bool SecretPositionAccepted(const MissionEditorState& editor, Ui& ui, const std::string& typed) {
  switch (CheckSecretPosition(editor, typed)) {
    case SecretPositionProblem::NotALevelNumber: {
      // Any whole number is taken (as always), but the one to type is a level's.
      const std::size_t levels = editor.Levels.size();
      // With 12 levels the text names the range 1 to 12; with none there is no range to give,
      // hence the second wording.
      ui.MsgBox(levels > 0 ? "The number must be a level number from 1 to " + std::to_string(levels)
                           : std::string("The number must be a level number (the mission has no "
                                         "levels yet)"),
                mb::Ok, "Error");
      return false;
    }
    case SecretPositionProblem::Used:
      ui.MsgBox("Secret level is already accessed from that level", mb::Ok, "Error");
      return false;
    case SecretPositionProblem::None:
      break;
  }
  return true;
}

void EditSecretLevel(MissionEditorState& editor, Ui& ui, const SecretEditWindow& window) {
  if (editor.Secrets.empty()) {
    ui.MsgBox(
        "No secret levels to edit\rDouble click on a level in the levels list box\rto add it as "
        "a secret level",
        mb::IconInformation, "No Levels to Edit");
    return;
  }
  const int sel = editor.SecretSelected;
  // A selection outside the list, such as -1 for none, ends the command without a message.
  if (sel < 0 || sel >= static_cast<int>(editor.Secrets.size())) return;
  std::string name, level;
  SplitSecretItem(editor.Secrets[sel], name, level);
  // Asks again until a position is accepted or the window is cancelled. Each round starts from the
  // stored name and level, not from the refused input, and the list is changed only on acceptance.
  for (;;) {
    const SecretEditAnswer answer = window(name, level);
    if (answer.Canceled) return;
    if (!SecretPositionAccepted(editor, ui, answer.Position)) continue;
    // Puts the item back together as name, comma, position: "secret1.rdl" with "4" typed becomes
    // "secret1.rdl,4". The position goes in just as it was typed.
    editor.Secrets[sel] = name + "," + answer.Position;
    return;
  }
}

}  // namespace zaltro
