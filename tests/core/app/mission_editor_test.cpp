/*
 * Checks the mission editor's logic without real windows. Most tests build an AppState, open a
 * MissionEditorState from it, change that state as a user would, store it back and compare the
 * mission record. The windows are passed in as callables, so scripted fakes supply the answers and
 * record what they were shown, while ScriptedUi collects the messages. The secret level tests work
 * on the editor state alone, and the last tests cover the chooser's list and its Okay and Cancel,
 * which pass both mode and result through AppState::PickerText.
 */
#include "app/mission_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "scripted_ui.h"

namespace zaltro {
namespace {

using test::RecordedMessage;
using test::ScriptedUi;
using Strings = std::vector<std::string>;

// An entry as read from a file: NUL-padded name bytes.
HogEntry ReadEntry(const std::string& name) {
  HogEntry e;
  e.Name.fill('\0');
  // At most HogNameSize bytes are copied, so a shorter name keeps the NUL fill as its end, while a
  // name that fills the field has no NUL after it.
  std::memcpy(e.Name.data(), name.data(), std::min<size_t>(name.size(), HogNameSize));
  // Listed is cut to the same length as the bytes, so both describe the same name.
  e.Listed = name.substr(0, HogNameSize);
  e.Source = InsideHogMarker;
  return e;
}

// An entry whose name the program set: space-padded.
HogEntry AddedEntry(const std::string& name) {
  HogEntry e;
  e.Name.fill(' ');
  std::memcpy(e.Name.data(), name.data(), std::min<size_t>(name.size(), HogNameSize));
  // Unlike in ReadEntry, Listed gets the whole name here, even where the byte field above would
  // cut it.
  e.Listed = name;
  e.Source = "/somewhere/" + name;
  return e;
}

// The entries keep the order of names. That order matters: a new mission lists its levels in it
// and takes its version from the first level entry.
AppState ArchiveOf(const Strings& names) {
  AppState s;
  for (const auto& n : names) s.Entries.push_back(ReadEntry(n));
  return s;
}

// A chooser that records its prompts and answers from a script.
struct FakeChooser {
  // Answers are used from front to back, one per showing. An empty string stands for a cancelled
  // chooser.
  explicit FakeChooser(Strings answers) : Answers(std::move(answers)) {}
  Strings Answers;
  Strings Prompts;
  Strings Modes;
  ChooserWindow Window() {
    // The lambda holds this, so the FakeChooser must outlive the window it hands out.
    return [this](AppState& state, const std::string& prompt) {
      Prompts.push_back(prompt);
      // PickerText carries the mode in and the choice out, so the mode has to be recorded before
      // the answer overwrites it.
      Modes.push_back(state.PickerText);
      // On failure this returns from the lambda before front() touches an empty vector.
      // ASSERT_FALSE can be used because the lambda returns nothing.
      ASSERT_FALSE(Answers.empty()) << "chooser shown more often than scripted";
      state.PickerText = Answers.front();
      Answers.erase(Answers.begin());
    };
  }
};

// A Descent 1 mission as the reader leaves it.
AppState ReadDescent1Mission() {
  // The counts match their lists, and the yes/no fields deliberately mix letter cases and an
  // unknown word ("YES", "Yes", "maybe"), so tests can check both how they are read and how they
  // are written back.
  AppState s;
  MissionRecord& m = s.Mission;
  m.Present = true;
  m.FileName = "foo.msn";
  m.Version = 1;
  m.Name = "Foo Mission";
  m.Type = "normal";
  m.Briefing = "brief";
  m.Ending = "endit.txt";
  m.NumLevels = 3;
  s.Mission.Levels = {"one.rdl", "two.rdl", "three.rdl"};
  m.NumSecrets = 1;
  s.Mission.Secrets = {{"sec.rdl", 2}};
  MissionExtrasRecord& x = s.Mission.Extras;
  x.Author = "Ann";
  x.WebSite = "http://example.org/";
  x.Email = "ann@example.org";
  x.Date = "01-02-1997";
  x.Editor = "Devil, Zaltro";
  x.BuildTime = "3 weeks";
  x.Revision = "2";
  x.CustomTextures = "YES";
  x.CustomRobots = "no";
  x.CustomMusic = "yes";
  x.Normal = "yes";
  x.Anarchy = "no";
  x.RoboAnarchy = "Yes";
  x.Coop = "maybe";
  x.CaptureFlag = "yes";
  x.Hoard = "no";
  x.MultiAuthor = "yes";
  x.WantFeedback = "no";
  return s;
}

// ---- opening --------------------------------------------------------------------------

struct DefaultsCase {
  // The fields are the trace text, the archive's entries, and the level list and version expected
  // from them.
  const char* what;
  std::vector<HogEntry> entries;
  Strings levels;
  int version;
};

// The first level entry decides the version: .rdl gives 1 and .rl2 gives 2, in any letter case,
// and an archive without levels gives 2. In the mixed case x.txb is skipped, B.RDL is the first
// level, so the version is 1 although c.Rl2 follows.
TEST(MissionEditorOpen, NewMissionDefaultsFromTheArchive) {
  const DefaultsCase cases[] = {
      {"rl2 first", {ReadEntry("a.rl2"), ReadEntry("b.rdl")}, {"a.rl2", "b.rdl"}, 2},
      {"no level entries", {ReadEntry("x.txb"), ReadEntry("y.pig")}, {}, 2},
      {"empty archive", {}, {}, 2},
      {"rdl first, any case, others skipped",
       {ReadEntry("x.txb"), ReadEntry("B.RDL"), ReadEntry("c.Rl2"), ReadEntry("d.hog")},
       {"B.RDL", "c.Rl2"},
       1},
      {"names the program set lose their padding",
       {AddedEntry("lev.rdl"), AddedEntry("my lev.rl2")},
       {"lev.rdl", "my lev.rl2"},
       1},
      {"13 bytes without NUL", {ReadEntry("abcdefghi.rdl")}, {"abcdefghi.rdl"}, 1},
      {"name without dot: its first three letters", {ReadEntry("rl2level")}, {"rl2level"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppState s;
    s.Entries = c.entries;
    // The date is passed in so that the expected value does not depend on the day the test runs.
    const MissionEditorState e = OpenMissionEditor(s, "12-24-2026");
    EXPECT_EQ(e.Levels, c.levels);
    EXPECT_EQ(e.Version, c.version);
    // The Vertigo box and the briefing and ending boxes exclude each other: version 2 enables the
    // first, version 1 the other two.
    EXPECT_EQ(e.VertigoEnabled, c.version == 2);
    EXPECT_FALSE(e.VertigoChecked);
    EXPECT_TRUE(e.Secrets.empty());
    EXPECT_EQ(e.Name, "Untitled Mission");
    EXPECT_FALSE(e.Anarchy);
    for (const TextFilePick* p : {&e.Briefing, &e.Ending}) {
      EXPECT_FALSE(p->Checked);
      EXPECT_EQ(p->CheckEnabled, c.version == 1);
      EXPECT_FALSE(p->LabelEnabled);
      EXPECT_EQ(p->File, "");
    }
    EXPECT_EQ(BriefingLabel(e), "No briefing");
    EXPECT_EQ(EndingLabel(e), "No ending");
    EXPECT_EQ(e.Date, "12-24-2026");
    EXPECT_EQ(e.Editor, "Zaltro v1.3");
    EXPECT_EQ(e.Author + e.WebSite + e.Email + e.BuildTime + e.Revision, "");
    // AnarchyMode and Anarchy are separate. AnarchyMode is the yes/no field of the extras and
    // starts checked; Anarchy is the mission type and starts as normal.
    const bool checks[] = {e.Normal, e.AnarchyMode, e.WantFeedback};
    for (bool b : checks) EXPECT_TRUE(b);
    const bool unchecked[] = {e.RoboAnarchy,   e.Coop,         e.CaptureFlag,
                              e.Hoard,         e.CustomTextures, e.CustomRobots,
                              e.CustomMusic,   e.MultiAuthor};
    for (bool b : unchecked) EXPECT_FALSE(b);
  }
}

// Without a date argument the editor fills in the current day as MM-DD-YYYY, ten characters with
// dashes at positions 2 and 5.
TEST(MissionEditorOpen, TodayIsMonthDayYear) {
  const MissionEditorState e = OpenMissionEditor(AppState{});
  ASSERT_EQ(e.Date.size(), 10u);
  EXPECT_EQ(e.Date[2], '-');
  EXPECT_EQ(e.Date[5], '-');
  const int month = std::stoi(e.Date.substr(0, 2));
  // The first field has to be a month; a day-first date such as 24-12-2026 would give 24 and fail
  // here.
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
}

TEST(MissionEditorOpen, FromADescent1Model) {
  AppState s = ReadDescent1Mission();
  s.Entries = {ReadEntry("zzz.rl2")};  // the archive does not matter once a mission exists
  // The date argument is a default for new missions. The model's own date has to win, as the check
  // for "01-02-1997" below shows.
  const MissionEditorState e = OpenMissionEditor(s, "ignored");
  EXPECT_EQ(e.Version, 1);
  EXPECT_FALSE(e.VertigoEnabled);
  EXPECT_EQ(e.Name, "Foo Mission");
  EXPECT_EQ(e.Levels, (Strings{"one.rdl", "two.rdl", "three.rdl"}));
  // A secret level is shown as one string, the name and the number joined by a comma without a
  // blank. MakeLevelSecret writes a blank after the comma, so code that splits these items has to
  // take both forms.
  EXPECT_EQ(e.Secrets, (Strings{"sec.rdl,2"}));
  EXPECT_TRUE(e.Briefing.Checked);
  EXPECT_TRUE(e.Briefing.CheckEnabled);
  EXPECT_TRUE(e.Briefing.LabelEnabled);
  EXPECT_EQ(BriefingLabel(e), "brief");
  EXPECT_TRUE(e.Ending.Checked);
  EXPECT_EQ(EndingLabel(e), "endit.txt");
  EXPECT_EQ(e.Date, "01-02-1997");
  EXPECT_EQ(e.Editor, "Devil, Zaltro");
  EXPECT_EQ(e.Author, "Ann");
  // "yes" in any letter case checks; anything else does not.
  EXPECT_TRUE(e.CustomTextures);
  EXPECT_FALSE(e.CustomRobots);
  EXPECT_TRUE(e.CustomMusic);
  EXPECT_TRUE(e.RoboAnarchy);
  EXPECT_FALSE(e.Coop);
  EXPECT_TRUE(e.CaptureFlag);
  EXPECT_TRUE(e.MultiAuthor);
  EXPECT_FALSE(e.WantFeedback);
}

// The type counts as anarchy in any letter case, and any other word, or none, as normal. Vertigo
// is shown as the model has it even for version 1, where the box is checked but disabled.
TEST(MissionEditorOpen, TypeVersionAndVertigoFromTheModel) {
  struct Case {
    const char* type;
    int version;
    bool vertigo;
    bool anarchy;
    int shownVersion;
  } cases[] = {
      {"normal", 1, false, false, 1},  {"ANARCHY", 2, false, true, 2},
      {"coop", 2, true, false, 2},     {"", 1, true, false, 1},
      {"anarchy", 0, false, true, 2},  // no known version: shown as Descent 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " v" + std::to_string(c.version));
    AppState s;
    s.Mission.Present = true;
    s.Mission.Type = c.type;
    s.Mission.Version = static_cast<int16_t>(c.version);
    s.Mission.Vertigo = c.vertigo;
    const MissionEditorState e = OpenMissionEditor(s);
    EXPECT_EQ(e.Anarchy, c.anarchy);
    EXPECT_EQ(e.Version, c.shownVersion);
    EXPECT_EQ(e.VertigoChecked, c.vertigo);
    EXPECT_EQ(e.VertigoEnabled, c.shownVersion == 2);
  }
}

// Opening a Descent 2 mission disables the two check boxes but leaves them checked, so an
// untouched Okay does not lose the file names. Changing the version through SelectVersion does
// uncheck them.
TEST(MissionEditorOpen, Descent2ModelKeepsItsBriefingAndEnding) {
  AppState s = ReadDescent1Mission();
  s.Mission.Version = 2;
  MissionEditorState e = OpenMissionEditor(s);
  EXPECT_TRUE(e.Briefing.Checked);
  EXPECT_FALSE(e.Briefing.CheckEnabled);
  EXPECT_TRUE(e.Ending.Checked);
  EXPECT_FALSE(e.Ending.CheckEnabled);
  StoreMissionEditor(e, s);
  EXPECT_EQ(s.Mission.Briefing, "brief");
  EXPECT_EQ(s.Mission.Ending, "endit.txt");
}

TEST(MissionEditorOpen, CountsBeyondTheListsAreNotRead) {
  // A read that failed part way leaves a count larger than its list.
  AppState s;
  // The count says three levels and two secrets, but the lists hold two and one. The editor must
  // stop at the end of the lists, since indexing up to the counts would read past them.
  s.Mission.Present = true;
  s.Mission.Version = 1;
  s.Mission.NumLevels = 3;
  s.Mission.Levels = {"a.rdl", "b.rdl"};
  s.Mission.NumSecrets = 2;
  s.Mission.Secrets = {{"s.rdl", 1}};
  const MissionEditorState e = OpenMissionEditor(s);
  EXPECT_EQ(e.Levels, (Strings{"a.rdl", "b.rdl"}));
  EXPECT_EQ(e.Secrets, (Strings{"s.rdl,1"}));
}

// ---- the version rule and the briefing and ending -----------------------------------

TEST(MissionEditorVersion, SwitchingToDescent2UnchecksBriefingAndEnding) {
  AppState s = ReadDescent1Mission();
  MissionEditorState e = OpenMissionEditor(s);
  // The switch clears Checked as well as CheckEnabled. Store goes by Checked, so this is what
  // empties the briefing and ending in the model.
  SelectVersion(e, 2);
  EXPECT_TRUE(e.VertigoEnabled);
  for (const TextFilePick* p : {&e.Briefing, &e.Ending}) {
    EXPECT_FALSE(p->Checked);
    EXPECT_FALSE(p->CheckEnabled);
    EXPECT_FALSE(p->LabelEnabled);
  }
  // The labels keep their text.
  EXPECT_EQ(BriefingLabel(e), "brief");

  // Going back to Descent 1 enables the boxes again but does not restore the old check marks; the
  // user has to set them anew.
  SelectVersion(e, 1);
  EXPECT_FALSE(e.VertigoEnabled);
  EXPECT_TRUE(e.Briefing.CheckEnabled);
  EXPECT_FALSE(e.Briefing.Checked);

  SelectVersion(e, 2);
  StoreMissionEditor(e, s);
  EXPECT_EQ(s.Mission.Version, 2);
  // The label still reads "brief" at this point, yet nothing is stored, because an unchecked box
  // outweighs the remembered file.
  EXPECT_EQ(s.Mission.Briefing, "");
  EXPECT_EQ(s.Mission.Ending, "");
}

TEST(MissionEditorVersion, CheckBoxesEnableTheirLabels) {
  // An .rdl entry makes this a version 1 mission, for which the two boxes are enabled.
  MissionEditorState e = OpenMissionEditor(ArchiveOf({"a.rdl"}));
  SetBriefingChecked(e, true);
  EXPECT_TRUE(e.Briefing.LabelEnabled);
  EXPECT_FALSE(e.Ending.LabelEnabled);
  SetEndingChecked(e, true);
  EXPECT_TRUE(e.Ending.LabelEnabled);
  SetBriefingChecked(e, false);
  EXPECT_FALSE(e.Briefing.LabelEnabled);
  EXPECT_TRUE(e.Ending.LabelEnabled);
}

// The last extension is dropped unless it is txt in any letter case: "a.b.txb" becomes "a.b",
// "BRIEF.TXT" stays whole, and "txtfile" has no extension to drop.
TEST(MissionEditorPick, ChosenTextFileShownWithoutExtensionUnlessTxt) {
  const struct {
    const char* picked;
    const char* shown;
  } cases[] = {
      {"brief.txb", "brief"},   {"brief.txt", "brief.txt"}, {"BRIEF.TXT", "BRIEF.TXT"},
      {"end.TXB", "end"},       {"txtfile", "txtfile"},     {"a.b.txb", "a.b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picked);
    EXPECT_EQ(BriefingNameFromPick(c.picked), c.shown);

    AppState s = ArchiveOf({"a.rdl"});
    MissionEditorState e = OpenMissionEditor(s);
    SetBriefingChecked(e, true);
    SetEndingChecked(e, true);
    // Two answers, one for the briefing and one for the ending; a third showing would fail the
    // test.
    FakeChooser chooser({c.picked, c.picked});
    PickBriefing(e, s, chooser.Window());
    PickEnding(e, s, chooser.Window());
    EXPECT_EQ(BriefingLabel(e), c.shown);
    EXPECT_EQ(EndingLabel(e), c.shown);
    EXPECT_EQ(chooser.Prompts, (Strings{"Pick a TXB for your briefing", "Pick a TXB for your ending"}));
    EXPECT_EQ(chooser.Modes, (Strings{"TXB", "TXB"}));
  }
}

TEST(MissionEditorPick, CancelAndDisabledLabelsChangeNothing) {
  AppState s = ReadDescent1Mission();
  MissionEditorState e = OpenMissionEditor(s);
  // The single empty answer serves the cancelled pick. If the click on the disabled label opened
  // the chooser as well, the fake would run out of answers and fail.
  FakeChooser chooser({""});
  PickBriefing(e, s, chooser.Window());  // cancelled
  EXPECT_EQ(BriefingLabel(e), "brief");
  EXPECT_EQ(s.PickerText, "");

  // Unchecking disables the label but keeps its text, so the ending still reads "endit.txt" below.
  SetEndingChecked(e, false);
  PickEnding(e, s, chooser.Window());  // a click on the disabled label
  EXPECT_EQ(chooser.Prompts.size(), 1u);
  EXPECT_EQ(EndingLabel(e), "endit.txt");
}

// ---- the level list -------------------------------------------------------------------

TEST(MissionEditorLevels, AddAppendsTheChosenLevel) {
  AppState s = ArchiveOf({"a.rdl", "b.rdl"});
  MissionEditorState e = OpenMissionEditor(s);
  // The list starts with the archive's a.rdl and b.rdl. Both are then added again, which shows
  // that duplicates are accepted and that a cancel in between adds nothing.
  FakeChooser chooser({"a.rdl", "", "b.rdl"});
  AddLevel(e, s, chooser.Window());
  AddLevel(e, s, chooser.Window());  // cancelled
  AddLevel(e, s, chooser.Window());
  EXPECT_EQ(e.Levels, (Strings{"a.rdl", "b.rdl", "a.rdl", "b.rdl"}));
  EXPECT_EQ(chooser.Prompts, Strings(3, "Pick a level to add"));
  EXPECT_EQ(chooser.Modes, Strings(3, "Levels"));
}

// ---- "Okay" ---------------------------------------------------------------------------

TEST(MissionEditorStore, EditorTextRule) {
  // ", Zaltro" is added unless the text already contains that word, in any letter case and even
  // inside another word, as in "notzaltrox". Empty text gets the addition too, which leaves the
  // leading comma.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"Zaltro v1.3", "Zaltro v1.3"},
      {"MyEditor", "MyEditor, Zaltro"},
      {"ZALTRO tools", "ZALTRO tools"},
      {"notzaltrox", "notzaltrox"},
      {"", ", Zaltro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    AppState s;
    MissionEditorState e = OpenMissionEditor(s);
    e.Editor = c.typed;
    StoreMissionEditor(e, s);
    EXPECT_EQ(s.Mission.Extras.Editor, c.stored);
  }
}

TEST(MissionEditorStore, NewDescent2MissionFromDefaults) {
  AppState s = ArchiveOf({"a.rl2", "b.rdl"});
  s.Mission.Present = false;
  MissionEditorState e = OpenMissionEditor(s, "05-06-2027");
  // Takes effect because the first entry, a.rl2, makes this a Descent 2 mission; for Descent 1 the
  // store clears the flag.
  e.VertigoChecked = true;
  StoreMissionEditor(e, s);
  const MissionRecord& m = s.Mission;
  EXPECT_TRUE(m.Present);
  EXPECT_TRUE(s.HogChanged);
  EXPECT_EQ(MissionIndicatorText(s), "Yes");
  EXPECT_EQ(m.Version, 2);
  EXPECT_TRUE(m.Vertigo);
  EXPECT_EQ(m.Name, "Untitled Mission");
  EXPECT_EQ(m.Type, "normal");
  EXPECT_EQ(m.Briefing, "");
  EXPECT_EQ(m.Ending, "");
  EXPECT_EQ(m.NumLevels, 2);
  EXPECT_EQ(s.Mission.Levels, (Strings{"a.rl2", "b.rdl"}));
  EXPECT_EQ(m.NumSecrets, 0);
  EXPECT_TRUE(s.Mission.Secrets.empty());
  const MissionExtrasRecord& x = s.Mission.Extras;
  EXPECT_EQ(x.Date, "05-06-2027");
  EXPECT_EQ(x.Editor, "Zaltro v1.3");
  EXPECT_EQ(x.Normal, "yes");
  // The extras field comes from AnarchyMode, so it can be "yes" while the mission type above is
  // "normal".
  EXPECT_EQ(x.Anarchy, "yes");
  EXPECT_EQ(x.WantFeedback, "yes");
  for (const std::string* no : {&x.RoboAnarchy, &x.Coop, &x.CaptureFlag, &x.Hoard,
                                &x.CustomTextures, &x.CustomRobots, &x.CustomMusic,
                                &x.MultiAuthor})
    EXPECT_EQ(*no, "no");
}

TEST(MissionEditorStore, ReadMissionSurvivesOpenAndOkay) {
  const AppState before = ReadDescent1Mission();
  AppState s = before;
  StoreMissionEditor(OpenMissionEditor(s), s);
  EXPECT_EQ(s.Mission.Version, 1);
  EXPECT_EQ(s.Mission.Name, before.Mission.Name);
  EXPECT_EQ(s.Mission.Type, "normal");
  EXPECT_EQ(s.Mission.Briefing, "brief");
  EXPECT_EQ(s.Mission.Ending, "endit.txt");
  EXPECT_FALSE(s.Mission.Vertigo);
  EXPECT_EQ(s.Mission.Levels, before.Mission.Levels);
  // Stops the test here if the secret is missing, before Secrets[0] is read.
  ASSERT_EQ(s.Mission.NumSecrets, 1);
  EXPECT_EQ(s.Mission.Secrets[0].Name, "sec.rdl");
  EXPECT_EQ(s.Mission.Secrets[0].FromLevel, 2);
  const MissionExtrasRecord& x = s.Mission.Extras;
  // Joining the seven texts with a separator lets one comparison show any field that was lost or
  // swapped.
  EXPECT_EQ(x.Author + "|" + x.WebSite + "|" + x.Email + "|" + x.Date + "|" + x.Editor + "|" +
                x.BuildTime + "|" + x.Revision,
            "Ann|http://example.org/|ann@example.org|01-02-1997|Devil, Zaltro|3 weeks|2");
  // Yes/no fields come back as plain "yes"/"no"; an unknown word counts as no.
  EXPECT_EQ(x.CustomTextures, "yes");
  EXPECT_EQ(x.RoboAnarchy, "yes");
  EXPECT_EQ(x.Coop, "no");
  EXPECT_EQ(x.WantFeedback, "no");
  EXPECT_TRUE(s.HogChanged);
}

TEST(MissionEditorStore, CheckedWithoutAChosenFileStoresNone) {
  AppState s = ArchiveOf({"a.rdl"});
  MissionEditorState e = OpenMissionEditor(s);
  SetBriefingChecked(e, true);
  SetEndingChecked(e, true);
  // "No briefing" is a label for an empty file name, not a value, and must not reach the mission
  // record.
  EXPECT_EQ(BriefingLabel(e), "No briefing");
  StoreMissionEditor(e, s);
  EXPECT_EQ(s.Mission.Briefing, "");
  EXPECT_EQ(s.Mission.Ending, "");
}

// A type the game reads as not anarchy shows as "Normal" and stays as the author wrote it
// until the user changes the choice.
TEST(MissionEditorStore, UncheckedBriefingStoresEmptyAndCoopStaysAsWritten) {
  AppState s = ReadDescent1Mission();
  s.Mission.Type = "coop";
  MissionEditorState e = OpenMissionEditor(s);
  EXPECT_FALSE(e.Anarchy);
  SetBriefingChecked(e, false);
  StoreMissionEditor(e, s);
  EXPECT_EQ(s.Mission.Briefing, "");
  EXPECT_EQ(s.Mission.Ending, "endit.txt");
  EXPECT_EQ(s.Mission.Type, "coop");

  // The same editor state is stored a second time, now with a changed type. The model still says
  // "coop", which counts as not anarchy, so this time the word is replaced.
  e.Anarchy = true;
  StoreMissionEditor(e, s);
  EXPECT_EQ(s.Mission.Type, "anarchy");
}

TEST(MissionEditorStore, VertigoOnlyForDescent2) {
  AppState s = ReadDescent1Mission();
  // The box opens checked because the model says so, but version 1 has no Vertigo, so the store
  // drops the flag without the user touching it.
  s.Mission.Vertigo = true;
  MissionEditorState e = OpenMissionEditor(s);
  EXPECT_TRUE(e.VertigoChecked);
  StoreMissionEditor(e, s);
  EXPECT_FALSE(s.Mission.Vertigo);
}

// The name key read stays until the user changes the Vertigo box; Descent 1 knows "name" only.
TEST(MissionEditorStore, TheNameKeyStaysUntilTheVertigoBoxChanges) {
  // The stored key depends on whether the box differs from what was read. "xname" with the box
  // left alone stays "xname"; checking it gives "zname", and unchecking a read "zname" gives
  // "name". Switching to version 1 gives "name" whatever was read.
  const struct {
    const char* readKey;
    int version;
    bool vertigoRead;
    bool vertigoChecked;
    int storedVersion;
    const char* storedKey;
  } cases[] = {
      {"xname", 2, false, false, 2, "xname"},
      {"!name", 2, false, false, 2, "!name"},
      {"xname", 2, false, true, 2, "zname"},
      {"zname", 2, true, true, 2, "zname"},
      {"zname", 2, true, false, 2, "name"},
      {"name", 2, false, true, 2, "zname"},
      {"!name", 2, false, false, 1, "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.readKey) + " " + std::to_string(c.storedVersion));
    AppState s = ReadDescent1Mission();
    s.Mission.Version = static_cast<int16_t>(c.version);
    s.Mission.NameKey = c.readKey;
    s.Mission.Vertigo = c.vertigoRead;
    s.Mission.Source.Read = true;
    s.Mission.Source.Text = "name = A\r\n!ham = my.ham\r\n";
    MissionEditorState e = OpenMissionEditor(s);
    EXPECT_EQ(e.VertigoChecked, c.vertigoRead);
    e.VertigoChecked = c.vertigoChecked;
    // The version is switched only where a case asks for it, since SelectVersion also changes
    // other parts of the editor state.
    if (c.storedVersion != c.version) SelectVersion(e, c.storedVersion);
    StoreMissionEditor(e, s);
    EXPECT_EQ(MissionNameKey(s.Mission), c.storedKey);
    // Storing must leave the text as it was read; only the record's fields change.
    EXPECT_EQ(s.Mission.Source.Text, "name = A\r\n!ham = my.ham\r\n");
  }

  // A new mission takes nothing of a file read for an earlier archive.
  AppState s = ArchiveOf({"a.rl2"});
  // Present is false here, so the key and the source text are leftovers. The store has to reset
  // both, or the new mission would inherit another file's key and comments.
  s.Mission.NameKey = "!name";
  s.Mission.Source.Read = true;
  s.Mission.Source.Text = "name = B\r\n; another mission's comment\r\n";
  StoreMissionEditor(OpenMissionEditor(s), s);
  EXPECT_EQ(MissionNameKey(s.Mission), "name");
  EXPECT_FALSE(s.Mission.Source.Read);
}

TEST(MissionEditorStore, OkayWarnsWhenTheGameWouldNotLoadTheMission) {
  AppState s = ArchiveOf({});
  MissionEditorState e = OpenMissionEditor(s);
  // With no name and no levels the mission has two separate faults, and the one message has to
  // list both, each on its own line.
  e.Name = "";
  StoreMissionEditor(e, s);
  ScriptedUi ui;
  // The check reads the stored record, not the editor state, so it has to follow
  // StoreMissionEditor.
  WarnIfGameRefuses(s, ui);
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"The game will not load this mission:\r"
                 "the mission name is empty; the game does not offer the mission\r"
                 "no level can be read; the game refuses the mission (\"Failed to parse mission "
                 "file\")\rIt is stored as it is.",
                 mb::Ok | mb::IconExclamation, "Mission Editor"}}));
  EXPECT_TRUE(s.Mission.Present);  // stored all the same

  e.Name = "Fine";
  e.Levels = {"a.rl2"};
  StoreMissionEditor(e, s);
  // A fresh ScriptedUi drops the first warning, so an empty list now proves that the corrected
  // mission gives none.
  ui = ScriptedUi{};
  WarnIfGameRefuses(s, ui);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

// Blanks around the number are ignored and a minus sign is kept: "c.rdl, 12 " gives 12 and
// "d.rdl,-1" gives -1. Splitting does not check the range.
TEST(MissionEditorStore, SecretItemsInEveryFormAreSplit) {
  AppState s = ReadDescent1Mission();
  MissionEditorState e = OpenMissionEditor(s);
  e.Secrets = {"a.rdl,3", "b.rdl, 0", "c.rdl, 12 ", "d.rdl,-1"};
  StoreMissionEditor(e, s);
  ASSERT_EQ(s.Mission.NumSecrets, 4);
  // Count and list size are both asserted first, because the loop below indexes four items.
  ASSERT_EQ(s.Mission.Secrets.size(), 4u);
  const std::pair<const char*, int> want[] = {{"a.rdl", 3}, {"b.rdl", 0}, {"c.rdl", 12}, {"d.rdl", -1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Mission.Secrets[i].Name, want[i].first);
    EXPECT_EQ(s.Mission.Secrets[i].FromLevel, want[i].second);
  }
}

// ---- secret levels --------------------------------------------------------------------

TEST(SecretLevels, Descent1WithThreeLevels) {
  ScriptedUi ui;
  MissionEditorState e;
  SelectVersion(e, 1);
  e.Levels = {"one.rdl", "two.rdl", "three.rdl"};
  // The index counts from 0 and level numbers from 1, so index 2 gives the number 2, which is the
  // level just before the moved one: three.rdl is reached from two.rdl.
  e.LevelSelected = 2;
  MakeLevelSecret(e, ui);
  EXPECT_EQ(e.Levels, (Strings{"one.rdl", "two.rdl"}));
  EXPECT_EQ(e.Secrets, (Strings{"three.rdl, 2"}));
  EXPECT_TRUE(ui.Messages.empty());

  // Two levels are left and moving one would leave a single level, so Descent 1 refuses and both
  // lists stay as they are.
  e.LevelSelected = 0;
  MakeLevelSecret(e, ui);
  EXPECT_EQ(e.Levels, (Strings{"one.rdl", "two.rdl"}));
  EXPECT_EQ(e.Secrets.size(), 1u);
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"You need at least two normal levels to have a secret level in Descent 1", mb::Ok,
                 "Too Few Levels"}}));
}

TEST(SecretLevels, Descent2NeedsOneLevelLeft) {
  ScriptedUi ui;
  MissionEditorState e;
  SelectVersion(e, 2);
  e.Levels = {"only.rl2"};
  // The only level cannot be moved, because no normal level would remain to reach the secret from.
  e.LevelSelected = 0;
  MakeLevelSecret(e, ui);
  EXPECT_EQ(e.Levels, (Strings{"only.rl2"}));
  EXPECT_TRUE(e.Secrets.empty());
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"You need at least one level to access the secret level from in Descent 2", mb::Ok,
                 "Too Few Levels"}}));

  // Two levels are enough; the first gives the number 0, and duplicates are allowed.
  e.Levels = {"a.rl2", "b.rl2", "c.rl2"};
  e.LevelSelected = 0;
  MakeLevelSecret(e, ui);
  // After the first move b.rl2 stands at index 0, so it gets the number 0 as well, and c.rl2
  // remains as the one level needed.
  e.LevelSelected = 0;
  MakeLevelSecret(e, ui);
  EXPECT_EQ(e.Levels, (Strings{"c.rl2"}));
  EXPECT_EQ(e.Secrets, (Strings{"a.rl2, 0", "b.rl2, 0"}));
  EXPECT_EQ(ui.Messages.size(), 1u);

  // Without a selection the call does nothing and shows no message, so the message count stays at
  // one.
  e.LevelSelected = -1;
  MakeLevelSecret(e, ui);  // nothing selected
  EXPECT_EQ(e.Levels.size(), 1u);
  EXPECT_EQ(ui.Messages.size(), 1u);
}

// A scripted "Edit Secret Level" window that records what it was shown.
struct FakeSecretWindow {
  explicit FakeSecretWindow(std::vector<SecretEditAnswer> answers) : Answers(std::move(answers)) {}
  std::vector<SecretEditAnswer> Answers;
  std::vector<std::pair<std::string, std::string>> Shown;
  SecretEditWindow Window() {
    // As in FakeChooser, the lambda holds this, so the fake must outlive the window.
    return [this](const std::string& name, const std::string& position) {
      Shown.emplace_back(name, position);
      if (Answers.empty()) {
        // ADD_FAILURE is used because this lambda returns a value, and the ASSERT macros can leave
        // only a function that returns nothing.
        ADD_FAILURE() << "edit window shown more often than scripted";
        return SecretEditAnswer{};
      }
      SecretEditAnswer a = Answers.front();
      Answers.erase(Answers.begin());
      return a;
    };
  }
};

TEST(SecretLevels, EditWithNoSecretLevels) {
  ScriptedUi ui;
  MissionEditorState e;
  FakeSecretWindow w({});
  EditSecretLevel(e, ui, w.Window());
  EXPECT_TRUE(w.Shown.empty());
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"No secret levels to edit\rDouble click on a level in the levels list box\rto add "
                 "it as a secret level",
                 mb::IconInformation, "No Levels to Edit"}}));
}

TEST(SecretLevels, EditRetriesUntilAFreeNumberOrCancel) {
  const RecordedMessage used{"Secret level is already accessed from that level", mb::Ok, "Error"};
  // The upper bound comes from the three levels set up in the loop below.
  const RecordedMessage bad{"The number must be a level number from 1 to 3", mb::Ok, "Error"};
  const struct {
    const char* what;
    int selected;
    // In each answer the first value is the cancel flag and the second the typed text. Text typed
    // before a cancel is discarded, as in the case with "9".
    std::vector<SecretEditAnswer> answers;
    std::vector<RecordedMessage> messages;
    Strings after;
  } cases[] = {
      {"nothing selected", -1, {}, {}, {"a.rdl,2", "b.rdl, 5"}},
      {"cancel", 0, {{true, "9"}}, {}, {"a.rdl,2", "b.rdl, 5"}},
      {"free number, stored as typed", 0, {{false, " 7"}}, {}, {"a.rdl, 7", "b.rdl, 5"}},
      {"unchanged number is used by the item itself",
       0,
       {{false, "2"}, {true, ""}},
       {used},
       {"a.rdl,2", "b.rdl, 5"}},
      {"used by another, then a free one",
       0,
       {{false, "5"}, {false, "3"}},
       {used},
       {"a.rdl,3", "b.rdl, 5"}},
      {"not a number, empty, too large, then cancel",
       1,
       {{false, "x"}, {false, ""}, {false, "70000"}, {true, "1"}},
       {bad, bad, bad},
       {"a.rdl,2", "b.rdl, 5"}},
      {"bad then fine", 1, {{false, "4;"}, {false, "4"}}, {bad}, {"a.rdl,2", "b.rdl,4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUi ui;
    MissionEditorState e;
    e.Levels = {"l1.rdl", "l2.rdl", "l3.rdl"};
    e.Secrets = {"a.rdl,2", "b.rdl, 5"};
    // Item 0 holds the number 2 and item 1 the number 5. The item being edited is not left out of
    // the check for used numbers, so typing 2 again for item 0 is refused.
    e.SecretSelected = c.selected;
    FakeSecretWindow w(c.answers);
    EditSecretLevel(e, ui, w.Window());
    EXPECT_EQ(e.Secrets, c.after);
    EXPECT_EQ(ui.Messages, c.messages) << ui.Transcript();
    // No answer left over means the window was reopened after each refusal and closed after the
    // first accepted number or cancel.
    EXPECT_TRUE(w.Answers.empty());
    // Every showing starts from the item's old values.
    const std::pair<std::string, std::string> old =
        c.selected == 0 ? std::pair<std::string, std::string>{"a.rdl", "2"}
                        : std::pair<std::string, std::string>{"b.rdl", "5"};
    // The position is shown without the blank that "b.rdl, 5" has after its comma. With nothing
    // selected no window was shown, so this loop has nothing to compare.
    for (const auto& shown : w.Shown) EXPECT_EQ(shown, old);
    EXPECT_EQ(w.Shown.size(), c.answers.size());
  }
}

// What is not a whole number is answered with the range of the mission's levels; a number
// outside it is still taken, as it always was.
TEST(SecretLevels, ANumberThatIsNotOneNamesTheLevelsCount) {
  // A null message means the number is accepted silently. 9 passes with a single level, and so
  // does -1: the range in the message is a hint, and the test is for a whole number.
  const struct {
    Strings levels;
    const char* typed;
    bool accepted;
    const char* message;
  } cases[] = {{{"l1.rdl"}, "one", false, "The number must be a level number from 1 to 1"},
               {{}, "", false, "The number must be a level number (the mission has no levels yet)"},
               {{"l1.rdl"}, "9", true, nullptr},
               {{"l1.rdl"}, "-1", true, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedUi ui;
    MissionEditorState e;
    e.Levels = c.levels;
    e.Secrets = {"a.rdl,2"};
    // Calls the check on its own, without an edit window, so each case gives at most one message.
    EXPECT_EQ(SecretPositionAccepted(e, ui, c.typed), c.accepted);
    if (c.message)
      EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{{c.message, mb::Ok, "Error"}}));
    else
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  }
}

// ---- the chooser ----------------------------------------------------------------------

TEST(Chooser, ListsByMode) {
  // Names without a dot are judged by their first three letters, so "txtfile" is listed as a text
  // file and "rl2" as a level.
  AppState s = ArchiveOf({"a.RDL", "b.rl2", "c.txb", "txtfile", "d.TXT", "e.hog", "rl2"});
  // A space-padded entry has to be recognised and listed without its padding, like the ones read
  // from a file.
  s.Entries.push_back(AddedEntry("f.txb"));
  const struct {
    const char* mode;
    Strings items;
  } cases[] = {
      {"Levels", {"a.RDL", "b.rl2", "rl2"}},
      {"levels", {"a.RDL", "b.rl2", "rl2"}},
      {"TXB", {"c.txb", "txtfile", "d.TXT", "f.txb"}},
      {"anything", {"c.txb", "txtfile", "d.TXT", "f.txb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // PickerText selects the list: "Levels" in any letter case gives the level files, and any
    // other text gives the txb and txt files.
    s.PickerText = c.mode;
    EXPECT_EQ(ChooserItems(s), c.items);
  }
}

TEST(Chooser, OkayAndCancel) {
  AppState s;
  s.PickerText = "TXB";
  const Strings items = {"c.txb", " padded.txb "};
  // An index outside the list, here -1 and then 2 for two items, is refused and leaves PickerText
  // alone, so the chooser keeps its mode.
  EXPECT_FALSE(ChooserOkay(s, items, -1));
  EXPECT_EQ(s.PickerText, "TXB");
  EXPECT_FALSE(ChooserOkay(s, items, 2));
  EXPECT_EQ(s.PickerText, "TXB");
  EXPECT_TRUE(ChooserOkay(s, items, 1));
  // The chosen name is stored without the blanks around it.
  EXPECT_EQ(s.PickerText, "padded.txb");
  EXPECT_TRUE(ChooserOkay(s, items, 0));
  EXPECT_EQ(s.PickerText, "c.txb");
  // Cancel empties PickerText, which is how the pick and add functions tell that nothing was
  // chosen.
  ChooserCancel(s);
  EXPECT_EQ(s.PickerText, "");
}

}  // namespace
}  // namespace zaltro
