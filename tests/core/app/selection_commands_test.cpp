// The entry commands on several selected entries: extract into a folder with the
// overwrite question's five answers and hostile names, delete after one question, and
// export of the TXB entries as text.
#include "app/selection_commands.h"

#include <unistd.h>

#include <filesystem>

#include "hog_fixture.h"
#include "platform/companion_binding.h"
#include "platform/temp_files.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;
using A = OverwriteAnswer;

// Gives each test a loaded archive of four entries with five bytes each, and an empty folder to
// extract into.
class ManyEntries : public HogTest {
 protected:
  void SetUp() override {
    hog = Put("MANY.HOG", MakeHog({{"a.rdl", "new a"}, {"b.rdl", "new b"}, {"c.rdl", "new c"},
                                   {"d.rdl", "new d"}}));
    Load(hog);
    // Loading may have left messages; the tests count only those of the command they run.
    ui.Messages.clear();
    out = home.Dir("out");
  }
  std::string hog;
  fs::path out;
};

TEST_F(ManyEntries, OneSelectedRowIsTheSingleEntryCommand) {
  // Only the single selection is set and SelectedRows stays empty, so the command falls back to
  // the one-entry form with its own window and question.
  ui.Selected = 1;
  ui.FileWindowAnswers.push_back({});  // the own save window, cancelled
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_EQ(ui.FileWindows.size(), 1u);
  EXPECT_TRUE(ui.FolderTitles.empty());

  ui.MessageAnswers.push_back(mb::IdNo);
  EXPECT_FALSE(DeleteSelected(state, ui));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "Delete file b.rdl?");
}

// The answers run out one per question, and a question comes only for a file that exists. In "no,
// then yes to all", a.rdl is asked about and kept, b.rdl is asked about and replaced, c.rdl is
// replaced without asking and d.rdl is new: two questions.
TEST_F(ManyEntries, ExtractAsksForAFolderOnceAndEachExistingFileWithFiveAnswers) {
  struct Case {
    const char* what;
    std::vector<A> answers;
    const char* expected[4];  // what a, b, c, d hold afterwards ("" = no file)
    int questions;
    // The expected return value: false as soon as one selected entry was not written, be it by No,
    // No to all or Cancel.
    bool allWritten;
  };
  const Case cases[] = {
      {"yes, no, yes", {A::Yes, A::No, A::Yes}, {"new a", "old b", "new c", "new d"}, 3, false},
      {"yes to all", {A::YesToAll}, {"new a", "new b", "new c", "new d"}, 1, true},
      {"no to all", {A::NoToAll}, {"old a", "old b", "old c", "new d"}, 1, false},
      {"no, then yes to all", {A::No, A::YesToAll}, {"old a", "new b", "new c", "new d"}, 2, false},
      // Cancel stops: what was written before stays, nothing after it is written.
      {"yes, cancel", {A::Yes, A::Cancel}, {"new a", "old b", "old c", ""}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh folder, since the case before has replaced some of the files.
    fs::remove_all(out);
    fs::create_directory(out);
    // d.rdl is left out on purpose: it shows that a new file is written without a question, and
    // after Cancel not at all.
    for (const char* name : {"a.rdl", "b.rdl", "c.rdl"})
      WriteFile(out / name, std::string("old ") + name[0]);
    ui = ScriptedUi{};
    ui.SelectedRows = {0, 1, 2, 3};
    ui.FolderAnswers.push_back(out.string());
    for (const A a : c.answers) ui.OverwriteAnswers.push_back(a);
    EXPECT_EQ(ExtractSelected(state, ui), c.allWritten);
    // One title recorded means that the folder was asked for once, however many entries there are.
    EXPECT_EQ(ui.FolderTitles, std::vector<std::string>{"Extract Files"});
    ASSERT_EQ(ui.OverwriteQuestions.size(), static_cast<size_t>(c.questions));
    EXPECT_EQ(ui.OverwriteQuestions[0],
              "Extract Files: File already exists\r" + (out / "a.rdl").string() + "\rOverwrite?");
    const char* names[] = {"a.rdl", "b.rdl", "c.rdl", "d.rdl"};
    for (int i = 0; i < 4; ++i) {
      // An empty expectation stands for "no such file", not for an empty one.
      if (*c.expected[i])
        EXPECT_EQ(ReadFile(out / names[i]), c.expected[i]) << names[i];
      else
        EXPECT_FALSE(fs::exists(out / names[i])) << names[i];
    }
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    EXPECT_EQ(ui.BusyDepth, 0);
  }
}

// Seven entries of which one may be written. The others have a path in their name, would land on a
// link or a folder, repeat an earlier name, or are named "..".
TEST_F(ManyEntries, HostileNamesStayInTheChosenFolderAndAreNamedOnce) {
  const std::string evil = Put("EVIL.HOG", MakeHog({{"../up.rdl", "up"}, {"sub/x.rdl", "x"},
                                                    {"link.rdl", "through"}, {"dir.rdl", "d"},
                                                    {"GOOD.RDL", "good"}, {"good.rdl", "twin"},
                                                    {"..", "dots"}}));
  Load(evil);
  ui.Messages.clear();
  const fs::path outside = home.Dir("outside");
  WriteFile(outside / "target", "untouched");
  // Writing through this link would change a file outside the chosen folder; the target's contents
  // are checked below.
  fs::create_symlink(outside / "target", out / "link.rdl");
  fs::create_directory(out / "dir.rdl");
  ui.SelectedRows = {0, 1, 2, 3, 4, 5, 6};
  ui.FolderAnswers.push_back(out.string());
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_TRUE(ui.OverwriteQuestions.empty());  // a link or a folder is never "replaced"
  // GOOD.RDL and good.rdl differ only in letter case. The first of the two is written and the
  // later one refused, so the contents must be "good" and not "twin".
  EXPECT_EQ(ReadFile(out / "GOOD.RDL"), "good");
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"GOOD.RDL", "dir.rdl", "link.rdl"}));
  EXPECT_TRUE(fs::is_empty(out / "dir.rdl"));
  EXPECT_EQ(ReadFile(outside / "target"), "untouched");
  EXPECT_EQ(FilesIn(outside), std::set<std::string>{"target"});
  // Joined to the output folder, "../up.rdl" would land in its parent, so neither the home's root
  // nor that parent may hold the file.
  EXPECT_FALSE(fs::exists(home.Root() / "up.rdl"));
  EXPECT_FALSE(fs::exists(out.parent_path() / "up.rdl"));
  // The refusals are gathered into one message with a line for each entry. The numbers count from
  // 1, so row 5 appears as entry 6 and its twin, row 4, as entry 5.
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
  EXPECT_EQ(ui.Messages[0].Title, "Extract Files");
  EXPECT_EQ(ui.Messages[0].Flags, mb::IconExclamation);
  EXPECT_EQ(ui.Messages[0].Text,
            "Entry 1 \"../up.rdl\" is not extracted: its name holds \"/\"\r"
            "Entry 2 \"sub/x.rdl\" is not extracted: its name holds \"/\"\r"
            "Entry 3 \"link.rdl\" is not extracted: " + (out / "link.rdl").string() +
                " is a link, which is not followed\r"
            "Entry 4 \"dir.rdl\" is not extracted: " + (out / "dir.rdl").string() + " is a folder\r"
            "Entry 6 \"good.rdl\" is not extracted: its name equals that of entry 5 (letter case "
            "ignored)\r"
            "Entry 7 \"..\" is not extracted: its name is \"..\"");
}

TEST_F(ManyEntries, ACancelledFolderQuestionWritesNothing) {
  ui.SelectedRows = {0, 3};
  // An empty optional is the user's Cancel in the folder window.
  ui.FolderAnswers.push_back(std::nullopt);
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ManyEntries, AFailureStopsKeepingTheFilesBeforeIt) {
  // The second entry's data is an outside file that went away after it was added.
  const std::string added = Put("x.rdl", "outside");
  // The four entries of the archive are rows 0 to 3, so the added one becomes row 4.
  ASSERT_GE(AddOrReplaceEntry(state, ui, "x.rdl", added), 0);
  fs::remove(added);
  ui.Messages.clear();
  // The order matters: row 0 is written, row 4 fails and row 1 is no longer tried. Were the rows
  // sorted first, b.rdl would be in the folder too.
  ui.SelectedRows = {0, 4, 1};
  ui.FolderAnswers.push_back(out.string());
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"a.rdl"});
  EXPECT_EQ(ReadFile(out / "a.rdl"), "new a");
  EXPECT_EQ(ui.Messages.size(), 1u) << ui.Transcript();  // the failure, told once
}

TEST_F(ManyEntries, AnArchiveReplacedBehindTheTablesBackIsNotRead) {
  ui.SelectedRows = {0, 1};
  ui.FolderAnswers.push_back(out.string());
  // The table still holds the offsets and sizes of the old archive. Read with them, the new file
  // would give bytes of some other entry, so the extract has to stop before it writes anything.
  WriteFile(hog, MakeHog({{"other.rdl", "something else entirely"}}));
  EXPECT_FALSE(ExtractSelected(state, ui));
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
}

TEST_F(ManyEntries, DeleteAsksOnceAndRemovesThemAll) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    // Loading again puts the four entries back and clears the change flag, so that both answers
    // start from the same table.
    Load(hog);
    ui = ScriptedUi{};
    ui.Selected = 2;
    ui.SelectedRows = {0, 2, 3};
    ui.MessageAnswers.push_back(yes ? mb::IdYes : mb::IdNo);
    EXPECT_EQ(DeleteSelected(state, ui), yes);
    // The same single question is expected for both answers; it gives the number of files instead
    // of a name.
    EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{{"Delete 3 files?", mb::YesNo, "Delete file"}}));
    std::vector<std::string> left;
    for (const HogEntry& entry : state.Entries) left.push_back(entry.Listed);
    if (yes) {
      EXPECT_EQ(left, std::vector<std::string>{"b.rdl"});
      EXPECT_TRUE(state.HogChanged);
      // The selected row is gone, so nothing is selected afterwards. The table is reported as
      // changed once for the three removals, not once for each.
      EXPECT_EQ(ui.Selected, -1);
      EXPECT_EQ(ui.TableChanges, 1);
    } else {
      EXPECT_EQ(left.size(), 4u);
      EXPECT_FALSE(state.HogChanged);
    }
  }
}

// The export of several entries takes a TXB by what follows the last dot of its name, as
// the entry list's menu offers it.
TEST_F(ManyEntries, ExportTakesATxbByTheLastDotOfItsName) {
  // An empty list lets the library be found in its usual place. The conversion runs in that
  // library, so the test cannot go on unless the binding succeeds.
  SetCompanionLibraryDirs({});
  ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::Ok);
  Load(Put("N.HOG", MakeHog({{"TXBNOTES", "x"}, {"a.b.txb", "\xFB\xB0\xF2\xF2\x32\x0A"}})));
  ui.Messages.clear();
  // TXBNOTES begins with the right letters but has no dot, so it is passed over here, although the
  // single-entry export takes such a name without asking. Of a.b.txb only the part after the last
  // dot is replaced, which gives a.b.txt.
  ui.SelectedRows = {0, 1};
  ui.FolderAnswers.push_back(out.string());
  EXPECT_FALSE(ExportSelectedToTxt(state, ui));
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"a.b.txt"}));
  EXPECT_EQ(ReadFile(out / "a.b.txt"), "Hello\r\n");
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"Entry 1 \"TXBNOTES\" is not exported: it is not a TXB file", mb::IconExclamation,
                 "Export to Txt"}}));
  DeleteTempFiles(state.TempFiles);
}

TEST_F(ManyEntries, SelectionSizeIsTheSumOfTheSelectedEntries) {
  // "new a", "new b" and "new d" are five bytes each, 15 together. An empty selection gives an
  // empty text, not "0".
  EXPECT_EQ(SelectionSizeText(state, {0, 1, 3}), "15");
  EXPECT_EQ(SelectionSizeText(state, {}), "");
}

TEST_F(ManyEntries, ExportWritesEachTxbEntryAsTextAndNamesTheOthers) {
  SetCompanionLibraryDirs({});
  ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::Ok);
  // The extension counts in either letter case. The output keeps the case of the stem and takes a
  // small .txt: BRIEF.TXB becomes BRIEF.txt.
  const std::string txbs = Put("T.HOG", MakeHog({{"BRIEF.TXB", "\xFB\xB0\xF2\xF2\x32\x0A"},
                                                 {"level.rdl", "x"},
                                                 {"ending.txb", "\x3C\x32\x75\xF2\xF0\x0A"}}));
  Load(txbs);
  ui.Messages.clear();
  // Already there, so the second TXB leads to the one overwrite question, answered Yes below.
  WriteFile(out / "ending.txt", "old");
  ui.SelectedRows = {0, 1, 2};
  ui.FolderAnswers.push_back(out.string());
  ui.OverwriteAnswers.push_back(A::Yes);
  EXPECT_FALSE(ExportSelectedToTxt(state, ui));  // one entry was passed over
  EXPECT_EQ(ui.FolderTitles, std::vector<std::string>{"Export to Txt"});
  EXPECT_EQ(ReadFile(out / "BRIEF.txt"), "Hello\r\n");
  EXPECT_EQ(ReadFile(out / "ending.txt"), "World\r\n");
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"BRIEF.txt", "ending.txt"}));
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"Entry 2 \"level.rdl\" is not exported: it is not a TXB file", mb::IconExclamation,
                 "Export to Txt"}}));
  // Only entries of other kinds: nothing to ask for.
  ui = ScriptedUi{};
  ui.SelectedRows = {1, 1};
  ui.Selected = 1;
  // The rows are passed in directly here. With no TXB among them the command does not ask for a
  // folder, but it still names the entry it passed over.
  EXPECT_FALSE(ExportEntriesToTxt(state, ui, {1}));
  EXPECT_TRUE(ui.FolderTitles.empty());
  EXPECT_EQ(ui.Messages.size(), 1u);
  DeleteTempFiles(state.TempFiles);
}

}  // namespace
}  // namespace zaltro::test

namespace zaltro::test {
namespace {

TEST_F(ManyEntries, AddTakesSeveralFilesAtOnceAndACancelPutsTheTableBack) {
  // Two, three and four bytes: the total of 9 in the progress text below. The added a.rdl shares
  // its name with an entry of the archive.
  const std::string x = Put("x.rdl", "XX"), y = Put("y.rdl", "YYY"), a = Put("a.rdl", "AAA!");
  fs::create_directory(dir / "folder");
  // -1 stands for no cancel. 0 cancels at the first step, and 2 at the third, when x.rdl and the
  // folder have had their turn, so there is work to undo.
  for (const int cancelAt : {-1, 0, 2}) {
    SCOPED_TRACE(cancelAt);
    Load(hog);
    ui = ScriptedUi{};
    ui.OpenFilesAnswers.push_back({x, (dir / "folder").string(), y, a});
    ui.CancelAt = cancelAt;
    // The folder among the answers is passed over and does not turn the result into a failure.
    EXPECT_EQ(AddSeveralFiles(state, ui), cancelAt < 0);
    EXPECT_EQ(ui.FolderTitles, std::vector<std::string>{"Add Files"});
    std::vector<std::string> names;
    // Pairs each name with where its data comes from: "*hog" for data in the archive, otherwise
    // the path of the outside file.
    for (const HogEntry& e : state.Entries) names.push_back(e.Listed + "=" + e.Source);
    if (cancelAt < 0) {
      // a.rdl is there already: the file supplies its data; the folder is passed over.
      EXPECT_EQ(names, (std::vector<std::string>{"a.rdl=" + a, "b.rdl=*hog", "c.rdl=*hog",
                                                 "d.rdl=*hog", "x.rdl=" + x, "y.rdl=" + y}));
      EXPECT_TRUE(state.HogChanged);
      // The folder counts as one of the four steps but adds nothing to the 9 bytes.
      EXPECT_EQ(ui.ProgressSteps.front(), "Add Files 0/4 0/9");
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"a.rdl=*hog", "b.rdl=*hog", "c.rdl=*hog",
                                                 "d.rdl=*hog"}));
      // The stamps of files already taken in must go with their entries, and the change flag must
      // be as it was, or a cancelled add would still look like an edit.
      EXPECT_TRUE(state.SourceStamps.empty());
      EXPECT_FALSE(state.HogChanged);
    }
    EXPECT_EQ(ui.ProgressEnds, 1);
  }
}

}  // namespace
}  // namespace zaltro::test
