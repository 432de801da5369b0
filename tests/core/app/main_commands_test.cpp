/*
 * Drives the start-up, New, Open, close, drop and shut-down commands against a scripted user
 * interface and checks the messages, dialogs and state they leave. Most tests build a Started,
 * which holds temporary folders, an AppState and a ScriptedUi. Replies are queued in
 * MessageAnswers and DialogAnswers before a command runs, and the recorded Messages and Dialogs
 * are compared afterwards. MakeChanged drops one file into an untitled archive so that the
 * question about unsaved changes appears, and the Answers table feeds the same three replies to
 * New, Open and close.
 */
#include "app/mission_commands.h"
#include "app/main_commands.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "archive/mvl.h"

#include "scripted_ui.h"
#include "platform/temp_files.h"
#include "temp_home.h"

namespace zaltro {
namespace {

using test::MakeHog;
using test::ReadFile;
using test::WriteFile;
using test::RecordedMessage;
using test::ScriptedUi;
using test::TempHome;
using test::WriteFile;
namespace fs = std::filesystem;

// Expected after a hog is opened with no mission file beside it. The lookup follows the load, so
// in a list of messages this one comes after any question about changes.
const RecordedMessage NoMission{"No mission file found\rSelect edit mission to create one",
                                mb::IconInformation, "File Open"};
// New, Open and a dropped archive ask with this text. Closing the window has its own wording and
// title below, so the two constants are not interchangeable.
const RecordedMessage SaveQuestion{"File not saved\rSave changes?",
                                   mb::YesNoCancel | mb::IconQuestion, "File has changed"};
const RecordedMessage CloseQuestion{"File has changed\rSave Changes?",
                                    mb::YesNoCancel | mb::IconQuestion, "Question"};

// Paths are compared as plain strings, so a temporary folder reached through a symbolic link has
// to be resolved first. The weak form also accepts a path whose last parts do not exist yet.
std::string Canonical(const fs::path& p) { return fs::weakly_canonical(p).string(); }

// A started program: settings beside a temporary program folder, companion check and
// association replaced so that their order can be seen.
struct Started {
  // Has to stay the first member: prog and data call home.Dir in their initialisers, and members
  // are initialised in the order they are declared.
  TempHome home;
  std::string prog = home.Dir("prog").string();
  // The blank in the folder name sends a path with a space through the command line, the dialogs
  // and the drops. It is canonical because OpenPath is later compared with it as text.
  std::string data = Canonical(home.Dir("data files"));
  AppState state;
  ScriptedUi ui;
  Preferences prefs;
  // Each replaced start-up step appends its name when it runs, so the content is the order of the
  // calls.
  std::vector<std::string> order;
  // What the replaced companion check returns; false makes StartUp give up and return false.
  bool companionOk = true;

  // The steps capture this object by reference and only record that they ran. Calling it twice on
  // one Started keeps the state of the first run, which the failed library test uses.
  bool Start(const std::vector<std::string>& args) {
    StartupSteps steps;
    steps.ApplyPreferences = [&](const Preferences&) { order.push_back("settings"); };
    steps.CheckAssociation = [&](const std::string& dir) {
      // The association step has to be handed the program folder exactly as StartUp received it.
      EXPECT_EQ(dir, prog);
      order.push_back("association");
    };
    steps.CheckCompanion = [&](Ui&) {
      order.push_back("companion");
      return companionOk;
    };
    return StartUp(state, ui, prog, args, prefs, steps);
  }
  // Writes an archive into the data folder without opening it. The returned string is joined with
  // "/" and later compared directly with HogPath, so tests should pass on this same string.
  std::string Hog(const std::string& name,
                  std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = data + "/" + name;
    WriteFile(path, MakeHog(entries));
    return path;
  }
};

TEST(StartUp, OpensTheArchiveNamedOnTheCommandLineAfterSettingsAssociationAndLibrary) {
  Started s;
  // The stored values differ from what the start would otherwise leave: Tiled has to arrive as
  // false, and OpenPath has to survive although the opened hog lies in another folder. SavePath is
  // absent, so it falls back to the program folder.
  WriteFile(s.prog + "/ZALTRO.INI", "[Preferences]\nOpenPath=/stored/open\nTiled Background=0\n");
  const std::string hog = s.Hog("level.hog", {{"a.rdl", "12345"}, {"b.txb", ""}});
  // Set beforehand so that the check for false below proves that loading resets it.
  s.state.HogChanged = true;

  ASSERT_TRUE(s.Start({hog}));
  EXPECT_EQ(s.order, (std::vector<std::string>{"settings", "association", "companion"}));
  EXPECT_EQ(s.state.HogPath, hog);
  ASSERT_EQ(s.state.Entries.size(), 2u);
  EXPECT_EQ(s.state.Entries[0].Listed, "a.rdl");
  EXPECT_FALSE(s.state.HogChanged);
  EXPECT_TRUE(s.state.LockoutOn);
  EXPECT_FALSE(s.prefs.Tiled);
  // OpenPath changes only through the Open command.
  EXPECT_EQ(s.state.OpenPath, "/stored/open");
  EXPECT_EQ(s.state.SavePath, s.prog);
  EXPECT_EQ(s.ui.Messages, std::vector<RecordedMessage>{NoMission});
}

// The switch turns the lock off only when it is the sole argument and its case matches; with "x"
// after it, or in lower case, LockoutOn stays true. A path that cannot be opened passes without a
// message if it is missing or a folder, while a file with the wrong content is reported. StartUp
// succeeds in each row.
TEST(StartUp, CommandLinesThatOpenNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool lockout;
    std::vector<RecordedMessage> messages;
  };
  Started probe;  // for the paths only
  const std::string notHog = probe.data + "/text.hog";
  // The name ends in .hog but the content starts with DHG where an archive has DHF, so the
  // rejection comes from the content and not from the name.
  WriteFile(notHog, "DHG not an archive");
  const Case cases[] = {
      {"no argument", {}, true, {}},
      {"the switch", {"VantSkirelBux"}, false, {}},
      {"the switch in other case", {"vantskirelbux"}, true, {}},
      {"the switch with more", {"VantSkirelBux", "x"}, true, {}},
      {"a missing file", {probe.data + "/gone.hog"}, true, {}},
      {"a folder", {probe.data}, true, {}},
      {"not an archive", {notHog}, true, {{"Not a valid Descent HOG file", mb::Ok, "Error"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState state;
    // Starts as true so that the check below shows StartUp clearing it even when nothing is
    // opened.
    state.HogChanged = true;
    ScriptedUi ui;
    Preferences prefs;
    StartupSteps steps;
    // Left at its default, this step would look for an installed program and could write under the
    // XDG home; an empty one keeps the rows to the command line.
    steps.CheckAssociation = [](const std::string&) {};
    steps.CheckCompanion = [](Ui&) { return true; };
    ASSERT_TRUE(StartUp(state, ui, probe.prog, c.args, prefs, steps));
    EXPECT_EQ(state.LockoutOn, c.lockout);
    EXPECT_TRUE(state.Entries.empty());
    EXPECT_EQ(state.HogPath, "Untitled.Hog");
    EXPECT_FALSE(state.HogChanged);
    EXPECT_EQ(ui.Messages, c.messages);
    // The window has to be told to draw its table even when that table is empty.
    EXPECT_GT(ui.TableChanges, 0);
  }
}

// Both starts would leave a visible trace if the arguments were read: the switch would turn
// LockoutOn off, and the hog would fill Entries.
TEST(StartUp, AFailedLibraryCheckEndsBeforeTheCommandLineIsLookedAt) {
  Started s;
  s.companionOk = false;
  const std::string hog = s.Hog("level.hog", {{"a.rdl", "1"}});
  s.state.LockoutOn = true;
  EXPECT_FALSE(s.Start({"VantSkirelBux"}));
  EXPECT_TRUE(s.state.LockoutOn);
  EXPECT_FALSE(s.Start({hog}));
  EXPECT_TRUE(s.state.Entries.empty());
  EXPECT_FALSE(fs::exists(s.prog + "/ZALTRO.INI"));  // nothing written on the way out
}

// CheckAssociation is not replaced here, so the default one runs. Comparing the existence of each
// file with the loop variable checks both directions: written when installed, absent in a build
// folder.
TEST(StartUp, TheRealAssociationStepWritesUnderTheXdgHomeForAnInstalledProgramOnly) {
  // An installed layout (<prefix>/bin, <prefix>/lib/zaltro/libzaltro.so) registers itself;
  // a build folder (the library beside the program) never does: under the installed
  // program's desktop-file name it would hide the package's entry.
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "build folder");
    Started s;
    const fs::path prefix = s.home.Dir("prefix");
    fs::create_directories(prefix / "bin");
    // The place of the library is the only difference between the two passes; the program folder
    // is prefix/bin in both.
    const fs::path library = installed ? prefix / "lib/zaltro/libzaltro.so" : prefix / "bin/libzaltro.so";
    fs::create_directories(library.parent_path());
    // An empty file will do, as the companion check is replaced and the outcome rests on where the
    // library lies.
    WriteFile(library, "");
    StartupSteps steps;
    steps.CheckCompanion = [](Ui&) { return true; };
    ASSERT_TRUE(StartUp(s.state, s.ui, (prefix / "bin").string(), {}, s.prefs, steps));
    EXPECT_EQ(fs::exists(s.home.Root() / "data/applications/zaltro.desktop"), installed);
    EXPECT_EQ(fs::exists(s.home.Root() / "config/mimeapps.list"), installed);
  }
}

// One row per answer to the New/Open question for a changed, untitled archive.
struct AnswerCase {
  int answer;
  // Whether the command carries on after the question. For QueryClose this is also the expected
  // return value.
  bool goesOn;
  bool saveRuns;  // Save of an untitled archive is Save As: its dialog appears
};
// Yes with the Save As dialog cancelled keeps the changes: nothing was written.
const AnswerCase Answers[] = {
    {mb::IdYes, false, true}, {mb::IdNo, true, false}, {mb::IdCancel, false, false}};

// Goes through DropFiles instead of setting the flag, so there is also one row in Entries that
// shows whether a command dropped or kept the changes. A failed ASSERT leaves this helper only,
// not the calling test.
void MakeChanged(Started& s) {
  WriteFile(s.data + "/new.rdl", "data");
  DropFiles(s.state, s.ui, {s.data + "/new.rdl"});
  ASSERT_TRUE(s.state.HogChanged);
  // Afterwards Messages holds just what the command under test shows, so tests can compare the
  // whole list.
  s.ui.Messages.clear();
}

TEST(NewHog, EachAnswerOfTheQuestion) {
  for (const AnswerCase& c : Answers) {
    SCOPED_TRACE(c.answer);
    Started s;
    MakeChanged(s);
    s.state.Mission.Present = true;
    s.state.Mission.Present = true;
    s.ui.MessageAnswers = {c.answer};
    // An empty optional stands for a cancelled dialog. It is queued for Yes alone, because No and
    // Cancel never reach Save As.
    if (c.saveRuns) s.ui.DialogAnswers = {std::nullopt};  // the Save As dialog, cancelled
    NewHog(s.state, s.ui);
    EXPECT_EQ(s.ui.Messages, std::vector<RecordedMessage>{SaveQuestion});
    EXPECT_EQ(s.ui.Dialogs.size(), c.saveRuns ? 1u : 0u);
    // Going on resets entries, flag and mission together; otherwise all of them stay. For No the
    // table is empty and HogChanged false, for Yes and Cancel the dropped row and the flag remain.
    EXPECT_EQ(s.state.Entries.empty(), c.goesOn);
    EXPECT_EQ(s.state.HogChanged, !c.goesOn);
    EXPECT_EQ(s.state.Mission.Present, !c.goesOn);
    EXPECT_EQ(MissionIndicatorText(s.state), c.goesOn ? "No" : "Yes");
  }
}

// Opening leaves HogChanged false, and without changes New has nothing to ask. No answer is
// queued.
TEST(NewHog, AnUnchangedArchiveIsDroppedWithoutAQuestion) {
  Started s;
  const std::string hog = s.Hog("a.hog", {{"x", "1"}});
  ASSERT_TRUE(OpenArchive(s.state, s.ui, hog));
  // Drops whatever the opening reported, so the emptiness check below speaks of New alone.
  s.ui.Messages.clear();
  NewHog(s.state, s.ui);
  EXPECT_TRUE(s.ui.Messages.empty());
  EXPECT_EQ(s.state.HogPath, "Untitled.Hog");
  EXPECT_TRUE(s.state.Entries.empty());
}

TEST(OpenHogCommand, EachAnswerOfTheQuestionThenTheDialog) {
  for (const AnswerCase& c : Answers) {
    SCOPED_TRACE(c.answer);
    Started s;
    const std::string hog = s.Hog("open.hog", {{"one", "1"}, {"two", "22"}});
    MakeChanged(s);
    s.ui.MessageAnswers = {c.answer};
    // Answers are queued in the order the dialogs would appear, Save As before Open. Yes queues
    // one cancelled dialog, No queues the hog and Cancel queues nothing.
    if (c.saveRuns) s.ui.DialogAnswers.push_back(std::nullopt);
    if (c.goesOn) s.ui.DialogAnswers.push_back(hog);
    OpenHogCommand(s.state, s.ui);
    if (!c.goesOn) {
      EXPECT_EQ(s.ui.Dialogs.size(), c.saveRuns ? 1u : 0u);  // no open dialog
      EXPECT_EQ(s.state.HogPath, "Untitled.Hog");
      // The one row is new.rdl, dropped by MakeChanged.
      EXPECT_EQ(s.state.Entries.size(), 1u);
      EXPECT_TRUE(s.state.HogChanged);
      // The checks below read Dialogs.back(), and after Cancel no dialog was recorded at all.
      continue;
    }
    ASSERT_EQ(s.ui.Dialogs.size(), c.saveRuns ? 2u : 1u);
    const CommonDialogRequest& open = s.ui.Dialogs.back();
    EXPECT_FALSE(open.Save);
    EXPECT_EQ(open.Title, "Open Hog File");
    // Labels and patterns alternate, separated by bars, and the first pair covers both archive
    // kinds at once.
    EXPECT_EQ(open.Filter,
              "Descent Archives (*.hog *.mvl)|*.HOG;*.MVL|Hog Files (*.hog)|*.HOG|"
              "Movie Libraries (*.mvl)|*.MVL|All Files (*.*)|*.*");
    EXPECT_TRUE(open.FileMustExist);
    EXPECT_EQ(s.state.HogPath, hog);
    EXPECT_EQ(s.state.Entries.size(), 2u);
    EXPECT_FALSE(s.state.HogChanged);
    // The folder of the chosen file, without the file name, becomes the new OpenPath.
    EXPECT_EQ(s.state.OpenPath, s.data);
    // The question about the changes comes before the dialog, the lookup of the mission after the
    // load.
    EXPECT_EQ(s.ui.Messages, (std::vector<RecordedMessage>{SaveQuestion, NoMission}));
    // Each start of the busy state has to be matched by an end, or the window would stay busy
    // after the command.
    EXPECT_EQ(s.ui.BusyDepth, 0);
  }
}

// Open starts beside the open archive; for an untitled one in OpenPath when it lists a
// file, else in the current folder. The dialog starts there itself: a cancelled one leaves
// the current folder as it was.
TEST(OpenHogCommand, StartsBesideTheArchiveOrInOpenPathAndCancelDoesNothing) {
  Started s;
  const std::string empty = Canonical(s.home.Dir("empty"));
  const std::string full = Canonical(s.home.Dir("full"));
  // Three bytes are enough: the folder only has to list a file, and the dialog is cancelled before
  // anything is read.
  WriteFile(full + "/x.hog", "DHF");
  // A folder inside does not count as a file, so the first case expects an empty InitialDir
  // although OpenPath exists and is not bare.
  fs::create_directories(empty + "/only-a-folder");
  const std::string hog = s.Hog("beside.hog", {{"a", "1"}});
  const std::string start = fs::current_path().string();
  const struct {
    bool archiveOpen;
    std::string openPath;
    // Empty means that no folder is asked for and the current one applies.
    std::string initialDir;
  } cases[] = {{false, empty, ""}, {false, full, full}, {true, full, s.data}, {true, "", s.data}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.openPath + (c.archiveOpen ? " with an archive open" : ""));
    // The path is set by hand without loading anything. HogChanged stays false, so each pass goes
    // straight to the dialog.
    s.state.HogPath = c.archiveOpen ? hog : UntitledName;
    s.state.OpenPath = c.openPath;
    s.ui.DialogAnswers = {std::nullopt};
    OpenHogCommand(s.state, s.ui);
    EXPECT_EQ(s.ui.Dialogs.back().InitialDir, c.initialDir);
    EXPECT_EQ(fs::current_path().string(), start);
    // Only a chosen file moves OpenPath; a cancelled dialog must leave it as the row set it.
    EXPECT_EQ(s.state.OpenPath, c.openPath);
  }
  EXPECT_TRUE(s.ui.Messages.empty());
}

// OpenPath follows the choice in the dialog, even though the load then fails. The table and
// HogPath change only when a load succeeds, so the earlier archive stays open.
TEST(OpenHogCommand, ARejectedFileKeepsTheTableButMovesOpenPath) {
  Started s;
  const std::string hog = s.Hog("keep.hog", {{"k", "1"}});
  ASSERT_TRUE(OpenArchive(s.state, s.ui, hog));
  const std::string other = Canonical(s.home.Dir("other"));
  WriteFile(other + "/bad.hog", "no");
  s.ui.Messages.clear();
  s.ui.DialogAnswers = {other + "/bad.hog"};
  OpenHogCommand(s.state, s.ui);
  EXPECT_EQ(s.ui.Messages, (std::vector<RecordedMessage>{{"Not a valid Descent HOG file", mb::Ok, "Error"}}));
  EXPECT_EQ(s.state.HogPath, hog);
  EXPECT_EQ(s.state.OpenPath, other);
}

// QueryClose returns true when the window may close. The fresh Started after the loop has no
// changes, so it closes without a question.
TEST(QueryClose, TheThreeAnswersAndAnUnchangedArchive) {
  for (const AnswerCase& c : Answers) {
    SCOPED_TRACE(c.answer);
    Started s;
    MakeChanged(s);
    s.ui.MessageAnswers = {c.answer};
    if (c.saveRuns) s.ui.DialogAnswers = {std::nullopt};  // cancelling Save As keeps the window
    EXPECT_EQ(QueryClose(s.state, s.ui), c.goesOn);
    EXPECT_EQ(s.ui.Messages, std::vector<RecordedMessage>{CloseQuestion});
    EXPECT_EQ(s.ui.Dialogs.size(), c.saveRuns ? 1u : 0u);
  }
  Started s;
  EXPECT_TRUE(QueryClose(s.state, s.ui));
  EXPECT_TRUE(s.ui.Messages.empty());
}

// This archive has a path, so Yes writes straight to it and no dialog answer is needed. In the
// test above the archive is untitled and the same answer leads to Save As.
TEST(QueryClose, YesSavesATitledArchiveBeforeClosing) {
  Started s;
  const std::string hog = s.Hog("saved.hog", {{"old", "1"}});
  ASSERT_TRUE(OpenArchive(s.state, s.ui, hog));
  WriteFile(s.data + "/added.txt", "abc");
  DropFiles(s.state, s.ui, {s.data + "/added.txt"});
  ASSERT_TRUE(s.state.HogChanged);
  s.ui.Messages.clear();
  s.ui.MessageAnswers = {mb::IdYes};
  EXPECT_TRUE(QueryClose(s.state, s.ui));
  // Compares the whole file: the old entry is carried over first and the dropped file follows it.
  EXPECT_EQ(ReadFile(hog), MakeHog({{"old", "1"}, {"added.txt", "abc"}}));
  EXPECT_FALSE(s.state.HogChanged);
}

TEST(QueryClose, ASaveThatFailsKeepsTheWindowAndTheChanges) {
  Started s;
  const std::string hog = s.Hog("moving.hog", {{"old", "1"}});
  ASSERT_TRUE(OpenArchive(s.state, s.ui, hog));
  WriteFile(s.data + "/added.txt", "abc");
  DropFiles(s.state, s.ui, {s.data + "/added.txt"});
  ASSERT_TRUE(s.state.HogChanged);
  // Another program rewrites the archive: its offsets no longer hold, the save refuses.
  WriteFile(hog, MakeHog({{"other", "something longer"}}));
  s.ui.Messages.clear();
  s.ui.MessageAnswers = {mb::IdYes};
  EXPECT_FALSE(QueryClose(s.state, s.ui));
  // The question comes first and the failed save adds a message of its own, whose text is not
  // compared here.
  ASSERT_EQ(s.ui.Messages.size(), 2u) << s.ui.Transcript();
  EXPECT_EQ(s.ui.Messages[0], CloseQuestion);
  EXPECT_TRUE(s.state.HogChanged);
  EXPECT_EQ(s.state.Entries.size(), 2u);
  // The refused save must not touch what the other program wrote.
  EXPECT_EQ(ReadFile(hog), MakeHog({{"other", "something longer"}}));

  // The same for New: the archive stays as it is.
  s.ui.Messages.clear();
  s.ui.MessageAnswers = {mb::IdYes};
  NewHog(s.state, s.ui);
  EXPECT_EQ(s.state.HogPath, hog);
  EXPECT_EQ(s.state.Entries.size(), 2u);
  // No still drops the changes.
  s.ui.MessageAnswers = {mb::IdNo};
  // With No nothing is saved, so the archive on disk no longer matters and the window may close.
  EXPECT_TRUE(QueryClose(s.state, s.ui));
}

// EditMissionRefused returns true when editing must not go on and has then already told the user
// why. Format and path are set by hand, so no file needs to exist.
TEST(EditMission, AMovieLibraryHasNone) {
  AppState state;
  ScriptedUi ui;
  state.Format = &MvlArchiveFormat;
  state.HogPath = "/g/robots-h.mvl";
  EXPECT_TRUE(EditMissionRefused(state, ui));
  EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{{"A movie library has no mission file\rSave it as a Hog "
                                                         "file to give it one",
                                                         mb::IconInformation, "Can't edit mission file"}}));
}

TEST(EditMission, TheLockRefusesOnlyTheGamesOwnArchives) {
  struct Case {
    const char* path;
    bool lockout;
    bool refused;
  };
  const Case cases[] = {{"/g/descent2.hog", true, true}, {"/g/d2x.hog", true, true},
                        {"/g/descent.hog", false, false}, {"/g/DESCENT2.HOG", true, false},
                        {"Untitled.Hog", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    AppState state;
    ScriptedUi ui;
    state.HogPath = c.path;
    state.LockoutOn = c.lockout;
    EXPECT_EQ(EditMissionRefused(state, ui), c.refused);
    // An allowed edit shows no message at all, hence the empty list.
    const std::vector<RecordedMessage> expected =
        c.refused ? std::vector<RecordedMessage>{{"This is one of the main descent levels\rCannot edit "
                                                  "MSN/MN2 file, sorry",
                                                  mb::IconInformation, "Can't edit mission file"}}
                  : std::vector<RecordedMessage>{};
    EXPECT_EQ(ui.Messages, expected);
  }
}

// A dropped name matches an existing entry whatever its case: readme.txt replaces README.TXT and
// level1.rdl is added, which makes two rows and not three.
TEST(Dropping, FilesGoInLikeAddFileAndArchivesAreRecognisedByName) {
  Started s;
  const std::string hog = s.Hog("d.hog", {{"README.TXT", "old"}});
  ASSERT_TRUE(OpenArchive(s.state, s.ui, hog));
  WriteFile(s.data + "/readme.txt", "newer");
  WriteFile(s.data + "/level1.rdl", "lvl");
  DropFiles(s.state, s.ui, {s.data + "/readme.txt", s.data + "/level1.rdl"});
  ASSERT_EQ(s.state.Entries.size(), 2u);
  EXPECT_EQ(s.state.Entries[0].Listed, "README.TXT");  // replaced in place, name kept
  // "newer" has five bytes, "old" had three, so the size shows that the row now describes the
  // dropped file.
  EXPECT_EQ(s.state.Entries[0].Size, 5);
  EXPECT_EQ(s.state.Entries[0].Source, s.data + "/readme.txt");
  EXPECT_EQ(s.state.Entries[1].Listed, "level1.rdl");
  EXPECT_TRUE(s.state.HogChanged);

  // The extension is matched in any letter case, with or without a folder in front.
  for (const char* name : {"/a/b.hog", "/a/B.HOG", "x.Hog", "/a/intro-h.mvl", "ROBOTS.MVL"})
    EXPECT_TRUE(IsArchiveName(name)) << name;
  // The extension must end the last part of the path and have a name before it: ".hog" alone, a
  // folder called .hog and a plain "hog" do not count.
  for (const char* name : {"/a/b.hogs", "/a/.hog/x", ".hog", "/a/hog", ".mvl", "/a/b.mve"})
    EXPECT_FALSE(IsArchiveName(name)) << name;

  // A dropped archive asks the Open question first.
  const std::string other = s.Hog("other.hog", {{"z", "9"}});
  s.ui.Messages.clear();
  s.ui.MessageAnswers = {mb::IdCancel};
  EXPECT_FALSE(OpenDroppedArchive(s.state, s.ui, other));
  EXPECT_EQ(s.state.HogPath, hog);
  s.ui.MessageAnswers = {mb::IdNo};
  EXPECT_TRUE(OpenDroppedArchive(s.state, s.ui, other));
  EXPECT_EQ(s.state.HogPath, other);
  // One question for the cancelled attempt, one for the attempt answered with No, then the lookup
  // after the load.
  EXPECT_EQ(s.ui.Messages, (std::vector<RecordedMessage>{SaveQuestion, SaveQuestion, NoMission}));
}

// Everything dropped at once: plain files go in; each archive asks Open / Add / Cancel
// (asked as Yes / No / Cancel where no window names the buttons). Open ends the drop.
TEST(Dropping, AnArchiveAsksOpenAddOrCancel) {
  const struct {
    int answer;
    // With No the archive itself becomes a row, in the order of the drop; with Cancel just the
    // archive is left out and b.txt still goes in.
    std::vector<std::string> rows;  // of the archive afterwards
    bool opened;
  } cases[] = {{mb::IdYes, {"z"}, true},
               {mb::IdNo, {"a.txt", "other.hog", "b.txt"}, false},
               {mb::IdCancel, {"a.txt", "b.txt"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Started s;
    WriteFile(s.data + "/a.txt", "a");
    WriteFile(s.data + "/b.txt", "b");
    const std::string other = s.Hog("other.hog", {{"z", "9"}});
    // Yes opens it: the question about the changes comes next (No drops them), then the
    // lookup of its mission.
    s.ui.MessageAnswers = {c.answer, mb::IdNo};
    // The archive stands between two plain files so that b.txt shows whether the drop went on
    // after it.
    DropFiles(s.state, s.ui, {s.data + "/a.txt", other, s.data + "/b.txt"});
    ASSERT_FALSE(s.ui.Messages.empty());
    EXPECT_EQ(s.ui.Messages[0],
              (RecordedMessage{"other.hog\rOpen it, or add it to this archive as an entry?",
                               mb::YesNoCancel | mb::IconQuestion, "Archive dropped"}));
    std::vector<std::string> rows;
    for (const HogEntry& e : s.state.Entries) rows.push_back(e.Listed);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(s.state.HogPath == other, c.opened);
    // Opening leaves a freshly loaded archive, which is unchanged; in the other rows the plain
    // files changed the untitled one.
    EXPECT_EQ(s.state.HogChanged, !c.opened);
  }
}

// A movie library dropped opens as one, with no mission looked for beside it (so no
// notice of a missing one).
TEST(Dropping, AMovieLibraryOpensAsOne) {
  Started s;
  const std::string movies = s.data + "/movies.mvl";
  WriteFile(movies, test::MakeMvl({{"rb9.mve", test::MveMovie(3)}}));
  // The second answer would serve a question about changes. None comes, since nothing was dropped
  // before the library, and the count of one message below confirms it.
  s.ui.MessageAnswers = {mb::IdYes, mb::IdNo};
  DropFiles(s.state, s.ui, {movies});
  ASSERT_EQ(s.ui.Messages.size(), 1u) << s.ui.Transcript();
  EXPECT_EQ(s.ui.Messages[0].Text, "movies.mvl\rOpen it, or add it to this archive as an entry?");
  EXPECT_EQ(s.state.HogPath, movies);
  EXPECT_EQ(s.state.Format, &MvlArchiveFormat);
  ASSERT_EQ(s.state.Entries.size(), 1u);
  EXPECT_EQ(s.state.Entries[0].Listed, "rb9.mve");
}

// Files dropped together go in together: one progress window for all of them, and its
// Cancel, at any file, leaves the table as it was before the drop.
TEST(Dropping, TheFilesGoInWithOneProgressWhoseCancelPutsTheTableBack) {
  // -1 cancels nothing; 0, 1 and 2 cancel at the first, second and third file.
  for (const int cancelAt : {-1, 0, 1, 2}) {
    SCOPED_TRACE(cancelAt);
    Started s;
    WriteFile(s.data + "/a.txt", "a");
    WriteFile(s.data + "/b.txt", "bb");
    WriteFile(s.data + "/c.txt", "ccc");
    s.ui.CancelAt = cancelAt;
    DropFiles(s.state, s.ui, {s.data + "/a.txt", s.data + "/b.txt", s.data + "/c.txt"});
    std::vector<std::string> rows;
    for (const HogEntry& e : s.state.Entries) rows.push_back(e.Listed);
    // The progress window has to be closed once, whether the drop finishes or is cancelled.
    EXPECT_EQ(s.ui.ProgressEnds, 1);
    ASSERT_FALSE(s.ui.ProgressSteps.empty());
    // No file of 3 and no byte of 6 done yet: the sizes 1, 2 and 3 are summed before the first
    // file goes in.
    EXPECT_EQ(s.ui.ProgressSteps.front(), "Add Files 0/3 0/6");
    if (cancelAt < 0) {
      EXPECT_EQ(rows, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
      EXPECT_TRUE(s.state.HogChanged);
    } else {
      // The table was empty and unchanged before the drop, so putting it back means no rows and a
      // cleared flag, also for files already taken in.
      EXPECT_TRUE(rows.empty());
      EXPECT_FALSE(s.state.HogChanged);
    }
  }
}

TEST(ShutDown, WritesTheSettingsAndRemovesOnlyThisProcesssScratchFiles) {
  Started s;
  std::error_code error;
  // Passing the state's list records the new file there, and ShutDown goes by that list when it
  // deletes.
  const std::string mine = CreateTempFile(s.state.TempFiles, error);
  ASSERT_FALSE(error);
  // Has a scratch file's name but is not in this state's list, so it must survive; deleting by
  // name pattern would remove it.
  const fs::path foreign = fs::path(TempDirectory()) / "~ZLTBEEF.TMP";
  WriteFile(foreign, "another copy's import");
  s.state.OpenPath = "/o";
  s.state.SavePath = "/s";
  Preferences prefs;
  prefs.X = 150;
  prefs.Tiled = false;
  ShutDown(s.state, s.prog + "/ZALTRO.INI", prefs);
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(foreign));
  // X and Tiled come from the values set above, Y, Width and Height are the defaults of
  // Preferences, and the two paths are taken from the state.
  EXPECT_EQ(ReadFile(s.prog + "/ZALTRO.INI"),
            "[Preferences]\nX=150\nY=2040\nWidth=7725\nHeight=4320\nTiled Background=0\nOpenPath=/o\nSavePath=/s\nVersion=1.3\n");
}

}  // namespace
}  // namespace zaltro
