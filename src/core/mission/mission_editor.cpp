#include "mission/mission_editor.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/game_check.h"
#include "archive/hog.h"
#include "mission/mission_file.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

bool IsYes(const std::string& value) { return EqualsIgnoreCase(value, "yes"); }
const char* YesNo(bool checked) { return checked ? "yes" : "no"; }

bool IsLevelName(const std::string& name) {
  const std::string ext = GetExtension(name);
  return EqualsIgnoreCase(ext, "rdl") || EqualsIgnoreCase(ext, "rl2");
}

bool IsTextName(const std::string& name) {
  const std::string ext = GetExtension(name);
  return EqualsIgnoreCase(ext, "txb") || EqualsIgnoreCase(ext, "txt");
}

int ClampedNumber(const std::string& text) {
  return static_cast<int>(std::clamp<long long>(MissionNumber(text), INT32_MIN, INT32_MAX));
}

void SplitSecretItem(const std::string& item, std::string& name, std::string& level) {
  std::string line = item;
  ParseSecretLine(line, name, level);
}

void FillFromModel(MissionEditorState& editor, const AppState& state) {
  const MissionRecord& m = state.Mission;
  // A model without a known version (it cannot come from a read file) opens as Descent 2,
  // the version "Okay" stores when "Descent 1" is not selected.
  SelectVersion(editor, m.Version == 1 ? 1 : 2);
  if (EqualsIgnoreCase(m.Type, MissionTypeAnarchy)) editor.Anarchy = true;
  // Any other type keeps "Normal".

  // The briefing and ending come after the version rule, so a Descent 2 mission read with
  // them keeps them.
  editor.Briefing.File = m.Briefing;
  SetBriefingChecked(editor, !m.Briefing.empty());
  editor.Ending.File = m.Ending;
  SetEndingChecked(editor, !m.Ending.empty());

  editor.Name = m.Name;
  if (m.Vertigo) editor.VertigoChecked = true;

  const size_t levels = std::min<size_t>(std::max<int>(m.NumLevels, 0), state.MissionLevels.size());
  editor.Levels.assign(state.MissionLevels.begin(), state.MissionLevels.begin() + levels);
  const size_t secrets =
      std::min<size_t>(std::max<int>(m.NumSecrets, 0), state.MissionSecrets.size());
  for (size_t i = 0; i < secrets; ++i) {
    const SecretLevelRecord& s = state.MissionSecrets[i];
    editor.Secrets.push_back(s.Name + "," + std::to_string(s.FromLevel));
  }

  const MissionExtrasRecord& x = state.MissionExtras;
  editor.Author = x.Author;
  editor.WebSite = x.WebSite;
  editor.Email = x.Email;
  editor.Date = x.Date;
  editor.Editor = x.Editor;
  editor.BuildTime = x.BuildTime;
  editor.Revision = x.Revision;
  editor.Normal = IsYes(x.Normal);
  editor.AnarchyMode = IsYes(x.Anarchy);
  editor.RoboAnarchy = IsYes(x.RoboAnarchy);
  editor.Coop = IsYes(x.Coop);
  editor.CaptureFlag = IsYes(x.CaptureFlag);
  editor.Hoard = IsYes(x.Hoard);
  editor.CustomTextures = IsYes(x.CustomTextures);
  editor.CustomRobots = IsYes(x.CustomRobots);
  editor.CustomMusic = IsYes(x.CustomMusic);
  editor.MultiAuthor = IsYes(x.MultiAuthor);
  editor.WantFeedback = IsYes(x.WantFeedback);
}

void FillNewMission(MissionEditorState& editor, const AppState& state, const std::string& today) {
  editor.Name = UntitledMissionName;
  for (const HogEntry& entry : state.Entries) {
    std::string name = EntryListName(entry);
    if (IsLevelName(name)) editor.Levels.push_back(std::move(name));
  }
  const bool descent1 =
      !editor.Levels.empty() && EqualsIgnoreCase(GetExtension(editor.Levels.front()), "rdl");
  SelectVersion(editor, descent1 ? 1 : 2);
  SetBriefingChecked(editor, false);
  SetEndingChecked(editor, false);

  editor.Date = today;
  editor.Editor = std::string("Zaltro v") + ProgramVersion;
  editor.Normal = true;
  editor.AnarchyMode = true;
  editor.WantFeedback = true;
}

void PickTextFile(TextFilePick& pick, AppState& state, const ChooserWindow& chooser,
                  const char* prompt) {
  if (!pick.LabelEnabled) return;
  state.PickerText = PickerModeTxb;
  chooser(state, prompt);
  if (state.PickerText.empty()) return;
  pick.File = BriefingNameFromPick(state.PickerText);
}

}  // namespace

std::string BriefingLabel(const MissionEditorState& editor) {
  return editor.Briefing.File.empty() ? NoBriefingText : editor.Briefing.File;
}

std::string EndingLabel(const MissionEditorState& editor) {
  return editor.Ending.File.empty() ? NoEndingText : editor.Ending.File;
}


MissionEditorState OpenMissionEditor(const AppState& state, const std::string& today) {
  MissionEditorState editor;
  if (state.Mission.Present)
    FillFromModel(editor, state);
  else
    FillNewMission(editor, state, today);
  editor.VertigoEnabled = editor.Version == 2;
  return editor;
}

void SelectVersion(MissionEditorState& editor, int version) {
  const bool descent2 = version == 2;
  const bool becomesDescent2 = descent2 && editor.Version != 2;
  editor.Version = version;
  editor.VertigoEnabled = descent2;
  editor.Briefing.CheckEnabled = !descent2;
  editor.Ending.CheckEnabled = !descent2;
  if (becomesDescent2) {
    SetBriefingChecked(editor, false);
    SetEndingChecked(editor, false);
  }
}

void SetBriefingChecked(MissionEditorState& editor, bool checked) {
  editor.Briefing.Checked = checked;
  editor.Briefing.LabelEnabled = checked;
}

void SetEndingChecked(MissionEditorState& editor, bool checked) {
  editor.Ending.Checked = checked;
  editor.Ending.LabelEnabled = checked;
}

std::string BriefingNameFromPick(const std::string& picked) {
  if (EqualsIgnoreCase(GetExtension(picked), "txt")) return picked;
  return BeforeLastDot(picked);
}

void PickBriefing(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  PickTextFile(editor.Briefing, state, chooser, PickBriefingPrompt);
}

void PickEnding(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  PickTextFile(editor.Ending, state, chooser, PickEndingPrompt);
}

void AddLevel(MissionEditorState& editor, AppState& state, const ChooserWindow& chooser) {
  state.PickerText = PickerModeLevels;
  chooser(state, PickLevelPrompt);
  if (!state.PickerText.empty()) editor.Levels.push_back(state.PickerText);
}

void RemoveLevel(MissionEditorState& editor) {
  const int sel = editor.LevelSelected;
  if (sel < 0 || sel >= static_cast<int>(editor.Levels.size())) return;
  editor.Levels.erase(editor.Levels.begin() + sel);
  // The list keeps no selection after a removal.
  editor.LevelSelected = -1;
}

void LevelHigher(MissionEditorState& editor) {
  const int sel = editor.LevelSelected;
  if (sel <= 0 || sel >= static_cast<int>(editor.Levels.size())) return;
  std::swap(editor.Levels[sel], editor.Levels[sel - 1]);
  editor.LevelSelected = sel - 1;
}

void LevelLower(MissionEditorState& editor) {
  const int sel = editor.LevelSelected;
  if (sel < 0 || sel + 1 >= static_cast<int>(editor.Levels.size())) return;
  std::swap(editor.Levels[sel], editor.Levels[sel + 1]);
  editor.LevelSelected = sel + 1;
}

std::string WithoutSemicolons(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ';') out += c;
  return out;
}

std::string StoredEditorText(const std::string& text) {
  if (ToLowerAscii(text).find("zaltro") != std::string::npos) return text;
  return text + ", Zaltro";
}

void StoreMissionEditor(const MissionEditorState& editor, AppState& state) {
  MissionRecord& m = state.Mission;
  const bool wasPresent = m.Present;
  const bool wasVertigo = m.Vertigo;
  if (!wasPresent) {
    // A new mission: nothing of a mission file read for an earlier archive belongs to it.
    m.NameKey.clear();
    state.MissionKeptLines.clear();
  }
  m.Present = true;
  state.MissionIncomplete = false;
  m.Version = editor.Version == 1 ? 1 : 2;
  m.Type = editor.Anarchy ? MissionTypeAnarchy : MissionTypeNormal;
  // A box checked without a chosen file stores no file: the placeholder is no name.
  m.Briefing = editor.Briefing.Checked ? editor.Briefing.File : std::string();
  m.Ending = editor.Ending.Checked ? editor.Ending.File : std::string();
  m.Name = editor.Name;
  m.Vertigo = editor.Version == 2 && editor.VertigoChecked;
  // The name key stays as read ("xname" and "!name" tell the game how to read the rest)
  // until the user changes the Vertigo box, or makes it a Descent 1 mission, which knows
  // only "name".
  if (m.Version == 1 || !wasPresent || m.Vertigo != wasVertigo)
    m.NameKey = m.Vertigo ? "zname" : "name";

  m.NumLevels = static_cast<int16_t>(editor.Levels.size());
  state.MissionLevels = editor.Levels;
  m.NumSecrets = static_cast<int16_t>(editor.Secrets.size());
  state.MissionSecrets.clear();
  for (const std::string& item : editor.Secrets) {
    std::string name, level;
    SplitSecretItem(item, name, level);
    state.MissionSecrets.push_back({name, static_cast<int16_t>(ClampedNumber(level))});
  }

  MissionExtrasRecord& x = state.MissionExtras;
  x.Author = editor.Author;
  x.WebSite = editor.WebSite;
  x.Email = editor.Email;
  x.Date = editor.Date;
  x.BuildTime = editor.BuildTime;
  x.Revision = editor.Revision;
  x.Editor = StoredEditorText(editor.Editor);
  x.Normal = YesNo(editor.Normal);
  x.Anarchy = YesNo(editor.AnarchyMode);
  x.RoboAnarchy = YesNo(editor.RoboAnarchy);
  x.Coop = YesNo(editor.Coop);
  x.CaptureFlag = YesNo(editor.CaptureFlag);
  x.Hoard = YesNo(editor.Hoard);
  x.CustomTextures = YesNo(editor.CustomTextures);
  x.CustomRobots = YesNo(editor.CustomRobots);
  x.CustomMusic = YesNo(editor.CustomMusic);
  x.MultiAuthor = YesNo(editor.MultiAuthor);
  x.WantFeedback = YesNo(editor.WantFeedback);

  state.HogChanged = true;
  state.MissionIndicator = "Yes";
}

int SecretItemNumber(const std::string& item) {
  std::string name, level;
  SplitSecretItem(item, name, level);
  return ClampedNumber(level);
}

bool SecretPositionUsed(const MissionEditorState& editor, int number) {
  for (const std::string& item : editor.Secrets)
    if (SecretItemNumber(item) == number) return true;
  return false;
}

void MakeLevelSecret(MissionEditorState& editor, Ui& ui) {
  const int sel = editor.LevelSelected;
  const int count = static_cast<int>(editor.Levels.size());
  if (sel < 0 || sel >= count) return;
  if (count < 2 && editor.Version == 2) {
    ui.MsgBox("You need at least one level to access the secret level from in Descent 2", mb::Ok,
              "Too Few Levels");
    return;
  }
  if (count < 3 && editor.Version == 1) {
    ui.MsgBox("You need at least two normal levels to have a secret level in Descent 1", mb::Ok,
              "Too Few Levels");
    return;
  }
  editor.Secrets.push_back(editor.Levels[sel] + ", " + std::to_string(sel));
  editor.Levels.erase(editor.Levels.begin() + sel);
  editor.LevelSelected = -1;
}

void PutSecretLevelBack(MissionEditorState& editor) {
  const int sel = editor.SecretSelected;
  if (sel < 0 || sel >= static_cast<int>(editor.Secrets.size())) return;
  std::string name, level;
  SplitSecretItem(editor.Secrets[sel], name, level);
  // A number outside the list puts the level at the nearer end.
  const int count = static_cast<int>(editor.Levels.size());
  const int at = std::clamp(ClampedNumber(level), 0, count);
  editor.Levels.insert(editor.Levels.begin() + at, name);
  editor.Secrets.erase(editor.Secrets.begin() + sel);
  editor.SecretSelected = -1;
  // The level put back is the one selected: a row number kept from before would now mark
  // another level, which a following Remove would take.
  editor.LevelSelected = at;
}

void WarnIfGameRefuses(const AppState& state, Ui& ui) {
  const std::vector<std::string> reasons = GameRefusals(state);
  if (reasons.empty()) return;
  std::string text = "The game will not load this mission:";
  for (const std::string& reason : reasons) text += "\r" + reason;
  text += "\rIt is stored as it is.";
  ui.MsgBox(text, mb::Ok | mb::IconExclamation, "Mission Editor");
}

bool ParseSecretPosition(const std::string& text, int& number) {
  const std::string t = TrimSpaces(text);
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) i = 1;
  if (i >= t.size()) return false;
  long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    value = value * 10 + (t[i] - '0');
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return false;
  number = static_cast<int>(value);
  return true;
}

bool SecretPositionAccepted(const MissionEditorState& editor, Ui& ui, const std::string& typed) {
  int number = 0;
  if (!ParseSecretPosition(typed, number)) {
    // Any whole number is taken (as always), but the one to type is a level's.
    const std::size_t levels = editor.Levels.size();
    ui.MsgBox(levels > 0 ? "The number must be a level number from 1 to " + std::to_string(levels)
                         : std::string("The number must be a level number (the mission has no "
                                       "levels yet)"),
              mb::Ok, "Error");
    return false;
  }
  if (SecretPositionUsed(editor, number)) {
    ui.MsgBox("Secret level is already accessed from that level", mb::Ok, "Error");
    return false;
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
  if (sel < 0 || sel >= static_cast<int>(editor.Secrets.size())) return;
  std::string name, level;
  SplitSecretItem(editor.Secrets[sel], name, level);
  for (;;) {
    const SecretEditAnswer answer = window(name, level);
    if (answer.Canceled) return;
    if (!SecretPositionAccepted(editor, ui, answer.Position)) continue;
    editor.Secrets[sel] = name + "," + answer.Position;
    return;
  }
}

std::vector<std::string> ChooserItems(const AppState& state) {
  const bool levels = EqualsIgnoreCase(state.PickerText, PickerModeLevels);
  std::vector<std::string> items;
  for (const HogEntry& entry : state.Entries) {
    std::string name = EntryListName(entry);
    if (levels ? IsLevelName(name) : IsTextName(name)) items.push_back(std::move(name));
  }
  return items;
}

bool ChooserOkay(AppState& state, const std::vector<std::string>& items, int selected) {
  if (selected < 0 || selected >= static_cast<int>(items.size())) return false;
  state.PickerText = TrimSpaces(items[selected]);
  return true;
}

void ChooserCancel(AppState& state) { state.PickerText.clear(); }

}  // namespace zaltro
