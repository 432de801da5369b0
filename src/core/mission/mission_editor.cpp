/*
 * Carries a mission from its document into the state of the editor window and back, and applies
 * the window's rules to that state in between. OpenMissionEditor fills the state from the mission,
 * or from the archive's entry names when there is none; the functions for version, levels and
 * secret levels change it in place; StoreMissionEditor writes it to the document. A secret level
 * is held as a single text, its name and a number with a comma between, which SplitSecretItem
 * takes apart. Selections are row indexes, with -1 for none, so they have to be updated when rows
 * move or go.
 */
#include "mission/mission_editor.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "mission/extended_keys.h"
#include "mission/game_reading.h"
#include "mission/mission_file.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Any value but "yes", an empty one included, counts as no, and StoreMissionEditor then writes it
// back as "no".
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

// The game takes a mission for anarchy only when its type starts with "anarchy".
bool IsAnarchyType(const std::string& type) { return StartsWithGameKey(type, MissionTypeAnarchy); }

// Clamping comes before the cast, so a number beyond 32 bits becomes the nearest limit instead of
// wrapping.
int ClampedNumber(const std::string& text) {
  return static_cast<int>(std::clamp<long long>(MissionNumber(text), INT32_MIN, INT32_MAX));
}

void FillFromModel(MissionEditorState& editor, const MissionDocument& m) {
  // A model without a known version (it cannot come from a read file) opens as Descent 2,
  // the version "Okay" stores when "Descent 1" is not selected.
  SelectVersion(editor, m.Version == 1 ? 1 : 2);
  if (IsAnarchyType(m.Type)) editor.Anarchy = true;
  // Any other type keeps "Normal".

  // The briefing and ending come after the version rule, so a Descent 2 mission read with
  // them keeps them.
  editor.Briefing.File = m.Briefing;
  // The document has no flag of its own for the box: an empty name means unchecked.
  SetBriefingChecked(editor, !m.Briefing.empty());
  editor.Ending.File = m.Ending;
  SetEndingChecked(editor, !m.Ending.empty());

  editor.Name = m.Name;
  if (m.Vertigo) editor.VertigoChecked = true;

  // The count and the list may disagree, so the smaller wins and a negative count becomes 0: a
  // NumLevels of 5 with 3 names copies 3, and -1 copies none.
  const size_t levels = std::min<size_t>(std::max<int>(m.NumLevels, 0), m.Levels.size());
  editor.Levels.assign(m.Levels.begin(), m.Levels.begin() + levels);
  const size_t secrets = std::min<size_t>(std::max<int>(m.NumSecrets, 0), m.Secrets.size());
  for (size_t i = 0; i < secrets; ++i) {
    const SecretLevelRecord& s = m.Secrets[i];
    editor.Secrets.push_back(s.Name + "," + std::to_string(s.FromLevel));
  }

  for (const ExtendedKey& k : ExtendedKeys()) {
    const std::string& value = m.Extras.*k.Value;
    // Kind must be tested first, because the row's pointer for the other kind is null.
    if (k.Kind == ExtendedKeyKind::Flag)
      editor.*k.EditorFlag = IsYes(value);
    else
      editor.*k.EditorText = value;
  }
}

void FillNewMission(MissionEditorState& editor, const std::vector<std::string>& entryNames,
                    const std::string& program, const std::string& today) {
  editor.Name = UntitledMissionName;
  for (const std::string& name : entryNames)
    if (IsLevelName(name)) editor.Levels.push_back(name);
  // The first level found decides: "rdl" in front makes it Descent 1 even if "rl2" levels follow,
  // and an archive with no levels opens as Descent 2.
  const bool descent1 =
      !editor.Levels.empty() && EqualsIgnoreCase(GetExtension(editor.Levels.front()), "rdl");
  SelectVersion(editor, descent1 ? 1 : 2);
  // SelectVersion clears the boxes only on a change to Descent 2, so they are cleared here for the
  // other cases too.
  SetBriefingChecked(editor, false);
  SetEndingChecked(editor, false);

  editor.Date = today;
  editor.Editor = program;
  // These starting values are set directly, not taken from the key table, whose defaults for
  // "normal" and "anarchy" are "no". AnarchyMode belongs to the "anarchy" key; the mission type
  // has its own member, Anarchy.
  editor.Normal = true;
  editor.AnarchyMode = true;
  editor.WantFeedback = true;
}

}  // namespace

std::string BriefingLabel(const MissionEditorState& editor) {
  return editor.Briefing.File.empty() ? NoBriefingText : editor.Briefing.File;
}

std::string EndingLabel(const MissionEditorState& editor) {
  return editor.Ending.File.empty() ? NoEndingText : editor.Ending.File;
}


// The entry names, program and date matter only when the mission is not present.
MissionEditorState OpenMissionEditor(const MissionDocument& mission,
                                     const std::vector<std::string>& entryNames,
                                     const std::string& program, const std::string& today) {
  MissionEditorState editor;
  if (mission.Present)
    FillFromModel(editor, mission);
  else
    FillNewMission(editor, entryNames, program, today);
  editor.VertigoEnabled = editor.Version == 2;
  return editor;
}

void SelectVersion(MissionEditorState& editor, int version) {
  const bool descent2 = version == 2;
  // This has to be worked out before Version is overwritten. Selecting Descent 2 again is no
  // change and leaves the boxes as they are.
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

// File is left alone, so a box unchecked and checked again still has its name; StoreMissionEditor
// drops the name only if the box is unchecked then.
void SetBriefingChecked(MissionEditorState& editor, bool checked) {
  editor.Briefing.Checked = checked;
  editor.Briefing.LabelEnabled = checked;
}

void SetEndingChecked(MissionEditorState& editor, bool checked) {
  editor.Ending.Checked = checked;
  editor.Ending.LabelEnabled = checked;
}

// The game adds ".tex" or ".txb" to a briefing name itself, so only a ".txt" pick is kept whole.
std::string BriefingNameFromPick(const std::string& picked) {
  if (EqualsIgnoreCase(GetExtension(picked), "txt")) return picked;
  return BeforeLastDot(picked);
}

void RemoveLevel(MissionEditorState& editor) {
  const int sel = editor.LevelSelected;
  if (sel < 0 || sel >= static_cast<int>(editor.Levels.size())) return;
  editor.Levels.erase(editor.Levels.begin() + sel);
  // The list keeps no selection after a removal.
  editor.LevelSelected = -1;
}

// The selection follows the moved level, so repeated calls carry the same one upwards: row 2 of a,
// b, c gives a, c, b with row 1 selected. The top row has nothing above it and stays.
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

// The game cuts a mission name at the first ";". Only the character itself goes, so "A;B" becomes
// "AB".
std::string WithoutSemicolons(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ';') out += c;
  return out;
}

// The search ignores letter case and keeps repeated saves from adding the name again: "Other"
// becomes "Other, Zaltro" and then stays so.
std::string StoredEditorText(const std::string& text) {
  if (ToLowerAscii(text).find("zaltro") != std::string::npos) return text;
  return text + ", Zaltro";
}

void StoreMissionEditor(const MissionEditorState& editor, MissionDocument& m) {
  // Both old values are needed further down, after Present and Vertigo have been overwritten.
  const bool wasPresent = m.Present;
  const bool wasVertigo = m.Vertigo;
  if (!wasPresent) {
    // A new mission: nothing of a mission file read for an earlier archive belongs to it.
    m.NameKey.clear();
    m.Source = {};
  }
  m.Present = true;
  m.Incomplete = false;
  m.Version = editor.Version == 1 ? 1 : 2;
  // A type the game already reads as the one chosen stays as the author wrote it.
  if (!wasPresent || editor.Anarchy != IsAnarchyType(m.Type))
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
    m.NameKey = PlainNameKey(m.Vertigo);

  // FillFromModel takes the smaller of count and list size, so the count must be set together with
  // the list, or levels would be lost at the next opening.
  m.NumLevels = static_cast<int16_t>(editor.Levels.size());
  m.Levels = editor.Levels;
  m.NumSecrets = static_cast<int16_t>(editor.Secrets.size());
  m.Secrets.clear();
  for (const std::string& item : editor.Secrets) {
    std::string name, level;
    SplitSecretItem(item, name, level);
    m.Secrets.push_back({name, static_cast<int16_t>(ClampedNumber(level))});
  }

  for (const ExtendedKey& k : ExtendedKeys())
    m.Extras.*k.Value =
        k.Kind == ExtendedKeyKind::Flag ? YesNo(editor.*k.EditorFlag) : editor.*k.EditorText;
  // This must follow the loop, which has just put the editor's plain text into the same member
  // through the "editor" row.
  m.Extras.Editor = StoredEditorText(editor.Editor);
}

// Both results are cleared first, so a part that the parser does not set comes back empty and not
// with the caller's old text.
void SplitSecretItem(const std::string& item, std::string& name, std::string& level) {
  name.clear();
  level.clear();
  std::string line = item;
  ParseSecretLine(line, name, level);
}

int SecretItemNumber(const std::string& item) {
  std::string name, level;
  SplitSecretItem(item, name, level);
  return ClampedNumber(level);
}

// Numbers are compared, not texts, because items differ in form: FillFromModel puts no blank after
// the comma, MakeLevelSecret does.
bool SecretPositionUsed(const MissionEditorState& editor, int number) {
  for (const std::string& item : editor.Secrets)
    if (SecretItemNumber(item) == number) return true;
  return false;
}

// Nothing changes unless the result is Made. The count is taken before the removal, so at least
// one normal level remains in Descent 2 and two in Descent 1.
MakeSecretResult MakeLevelSecret(MissionEditorState& editor) {
  const int sel = editor.LevelSelected;
  const int count = static_cast<int>(editor.Levels.size());
  if (sel < 0 || sel >= count) return MakeSecretResult::NoSelection;
  if (count < 2 && editor.Version == 2) return MakeSecretResult::TooFewLevelsDescent2;
  if (count < 3 && editor.Version == 1) return MakeSecretResult::TooFewLevelsDescent1;
  // The row counts from 0, so it equals the number, counted from 1, of the level before it: with
  // a, b, c and row 2 selected, the item is "c, 2", reached from b. The text must be built before
  // the level is erased.
  editor.Secrets.push_back(editor.Levels[sel] + ", " + std::to_string(sel));
  editor.Levels.erase(editor.Levels.begin() + sel);
  editor.LevelSelected = -1;
  return MakeSecretResult::Made;
}

void PutSecretLevelBack(MissionEditorState& editor) {
  const int sel = editor.SecretSelected;
  if (sel < 0 || sel >= static_cast<int>(editor.Secrets.size())) return;
  std::string name, level;
  SplitSecretItem(editor.Secrets[sel], name, level);
  // A number outside the list puts the level at the nearer end.
  const int count = static_cast<int>(editor.Levels.size());
  // The number serves as the row to insert at, which undoes MakeLevelSecret: "c, 2" goes back to
  // row 2. With 3 levels, 9 becomes 3, the end of the list, and -1 becomes 0.
  const int at = std::clamp(ClampedNumber(level), 0, count);
  editor.Levels.insert(editor.Levels.begin() + at, name);
  editor.Secrets.erase(editor.Secrets.begin() + sel);
  editor.SecretSelected = -1;
  // The level put back is the one selected: a row number kept from before would now mark
  // another level, which a following Remove would take.
  editor.LevelSelected = at;
}

// Takes an optional "-" and digits within the 16-bit range in which StoreMissionEditor keeps the
// number. A "+", a lone "-" or an empty text fails, and number is written only on success.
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
    // Stopping at each digit keeps a long text from overflowing value. 32768 itself must pass here
    // so that "-32768" is accepted; without the sign the range check below rejects it.
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return false;
  number = static_cast<int>(value);
  return true;
}

SecretPositionProblem CheckSecretPosition(const MissionEditorState& editor,
                                          const std::string& typed) {
  int number = 0;
  // Parsing comes first, since number means nothing until it succeeds.
  if (!ParseSecretPosition(typed, number)) return SecretPositionProblem::NotALevelNumber;
  if (SecretPositionUsed(editor, number)) return SecretPositionProblem::Used;
  return SecretPositionProblem::None;
}

// Any mode other than the levels one lists text files. The order of names is kept, and duplicates
// stay.
std::vector<std::string> ChooserItems(const std::string& mode,
                                      const std::vector<std::string>& names) {
  const bool levels = EqualsIgnoreCase(mode, PickerModeLevels);
  std::vector<std::string> items;
  for (const std::string& name : names)
    if (levels ? IsLevelName(name) : IsTextName(name)) items.push_back(name);
  return items;
}

}  // namespace zaltro
