/*
 * Runs the commands that turn TXB data into text and back, with the dialogs and questions answered
 * from a script. An export takes an entry's bytes through a scratch file to the chosen output; an
 * import encodes a text into a scratch file that stays the entry's source until the save; the
 * conversions on disk go from file to file and leave the archive alone. The work is done by the
 * companion library, bound once for the suite, so a test that unbinds it has to bind it again
 * before it ends. Failures are checked for what they leave behind as well as for their message.
 */
#include "app/text_commands.h"

#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "hog_fixture.h"
#include "platform/companion_binding.h"
#include "platform/temp_files.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// "Hello" and "World" as the game stores them, each line ended by a raw LF.
const std::string kHelloTxb = "\xFB\xB0\xF2\xF2\x32\x0A";
// These strings can be joined to make longer files, since each one ends its own line.
const std::string kWorldTxb = "\x3C\x32\x75\xF2\xF0\x0A";
// Text comes out with CR LF where the TXB holds a single LF, so a text with other line ends does
// not return from a round trip byte for byte.
const std::string kHelloText = "Hello\r\n";
const std::string kWorldText = "World\r\n";

// The message when the library cannot do the conversion; refusals made before that have texts of
// their own.
const RecordedMessage kTxbFailed{"There was an error converting the TXB file", mb::Ok, "Error"};

// The tests load the archive themselves, because many need another name or other data in row 1, or
// a fresh start for each case of a table.
class TextCommands : public HogTest {
 protected:
  // Runs once before the first test of the suite, not before each one, so the binding is shared by
  // them all.
  static void SetUpTestSuite() {
    SetCompanionLibraryDirs({});
    ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::Ok);
  }
  // The folder in which the commands put their scratch files. Tests look here for leftovers.
  void SetUp() override { tmp = home.Root() / "tmp"; }

  // An archive of three entries, loaded: row 1 is the TXB.
  void LoadThree(const std::string& txbName = "BRIEF.TXB", const std::string& txb = kHelloTxb) {
    // Must come before the state is replaced: the list of scratch files is part of it. With the
    // list gone the files would stay on disk, and the next check for an empty scratch folder would
    // fail.
    DeleteTempFiles(state.TempFiles);
    state = AppState{};
    hog = Put("MISSION.HOG", MakeHog({{"LEVEL01.RDL", "level data"},
                                      {txbName, txb},
                                      {"ENDING.TXB", kWorldTxb}}));
    Load(hog);
    // What loading reported is dropped, so that the counts below belong to the command under test.
    // The scripted answers are not touched; tests that repeat cases reset the whole ui.
    ui.Messages.clear();
    ui.TableChanges = 0;
  }
  // This form of is_empty throws when the folder does not exist, so a missing folder fails the
  // test instead of passing for an empty one.
  bool ScratchFolderEmpty() const { return fs::is_empty(tmp); }

  fs::path tmp;
  std::string hog;
};

TEST_F(TextCommands, ImportedEntryNameKeepsTheFilesLetterCase) {
  // Only what follows the last dot of the file name is replaced, always by a small .txb. Dots in a
  // folder or earlier in the name do not count: /my.dir/Story.Part.txt gives Story.Part.txb. A
  // name without a dot gets the extension added.
  const std::pair<std::string, std::string> cases[] = {
      {"/text/ENDING.TXT", "ENDING.txb"},
      {"/text/ending.txt", "ending.txb"},
      {"/my.dir/Story.Part.txt", "Story.Part.txb"},
      {"/text/README", "README.txb"},
      {"BRIEF.TXT", "BRIEF.txb"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(ImportedEntryName(path), name) << path;
}

TEST_F(TextCommands, ExportNeedsASelection) {
  LoadThree();
  ui.Selected = -1;
  EXPECT_FALSE(ExportToTxt(state, ui));
  EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                             {"You need to select a file before you can export it", mb::Ok,
                              "Zaltro V1.3"}}));
  EXPECT_TRUE(ui.Dialogs.empty());
}

TEST_F(TextCommands, ExportAsksAboutANameWithoutTxbExtension) {
  struct Case {
    std::string name;
    bool asks;
  };
  // The first three characters after the dot decide, in either letter case. A.TXBX therefore
  // passes as TXB, while README has no dot and is judged by "REA".
  const Case cases[] = {
      {"BRIEF.TEX", true}, {"brief.TXB", false}, {"ending.txb", false},
      {"TXBNAME", false},  // no dot: the first three characters are the extension
      {"README", true},    {"A.TXBX", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui = ScriptedUi{};
    LoadThree(c.name);
    ui.Selected = 1;
    // With No the command ends before the dialog, and the cancel queued below is left unused.
    if (c.asks) ui.MessageAnswers.push_back(mb::IdNo);
    ui.DialogAnswers.push_back(std::nullopt);  // cancel the output dialog where it comes
    EXPECT_FALSE(ExportToTxt(state, ui));
    if (c.asks) {
      EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                                 {"This file doesn't have a TXB extension\rConvert anyway?",
                                  mb::YesNo, "Not a TXB File"}}));
      EXPECT_TRUE(ui.Dialogs.empty());
    } else {
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
      EXPECT_EQ(ui.Dialogs.size(), 1u);
    }
    EXPECT_FALSE(state.HogChanged);
    EXPECT_TRUE(ScratchFolderEmpty());
  }

  // Yes goes on to the dialog.
  ui = ScriptedUi{};
  // The same name that led to the question above: after Yes the entry is converted like any other.
  LoadThree("BRIEF.TEX");
  ui.Selected = 1;
  ui.MessageAnswers.push_back(mb::IdYes);
  ui.DialogAnswers.push_back(Path("brief.txt"));
  EXPECT_TRUE(ExportToTxt(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(dir / "brief.txt"), kHelloText);
}

TEST_F(TextCommands, ExportDecodesTheEntryFromTheArchive) {
  // Two encoded lines in one entry, to show that decoding goes on past the first line end.
  LoadThree("BRIEF.TXB", kHelloTxb + kWorldTxb);
  ui.Selected = 1;
  ui.DialogAnswers.push_back(Path("out.txt"));
  ASSERT_TRUE(ExportToTxt(state, ui)) << ui.Transcript();

  ASSERT_EQ(ui.Dialogs.size(), 1u);
  const CommonDialogRequest& d = ui.Dialogs[0];
  EXPECT_TRUE(d.Save);
  EXPECT_EQ(d.Title, "Output file");
  EXPECT_EQ(d.Filter, "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
  // The entry's name with its extension changed to .txt, without a folder.
  EXPECT_EQ(d.InitialName, "BRIEF.txt");
  EXPECT_TRUE(d.ConfirmOverwrite);

  EXPECT_EQ(ReadFile(dir / "out.txt"), kHelloText + kWorldText);
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_FALSE(state.HogChanged);
  // The export works through a scratch file of its own. It has to be gone from both the list and
  // the folder when the command returns.
  EXPECT_TRUE(state.TempFiles.empty());
  EXPECT_TRUE(ScratchFolderEmpty());
  // The busy state was entered at least once and left as often, so the window is not stuck in it.
  EXPECT_EQ(ui.BusyDepth, 0);
  EXPECT_GT(ui.BusyCalls, 0);
}

TEST_F(TextCommands, ExportOfOddEntries) {
  struct Case {
    const char* what;
    std::string txb;
    std::string text;
  };
  // An empty entry is a valid one and gives an empty text. A last line without a line end is
  // decoded as it stands and gets none added: the two extra bytes become "He" and nothing more.
  const Case cases[] = {
      {"empty entry", "", ""},
      {"no final line end", kHelloTxb + "\xFB\xB0", kHelloText + "He"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree("BRIEF.TXB", c.txb);
    ui.Selected = 1;
    ui.DialogAnswers.push_back(Path("odd.txt"));
    EXPECT_TRUE(ExportToTxt(state, ui)) << ui.Transcript();
    EXPECT_EQ(ReadFile(dir / "odd.txt"), c.text);
    EXPECT_TRUE(ScratchFolderEmpty());
  }
}

TEST_F(TextCommands, ExportReadsAnImportedEntryFromItsScratchFile) {
  LoadThree();
  // Takes the place of the data in row 2, whose name matches without regard to the extension's
  // letter case. The lone LF and the lone CR are there to show that both come back as CR LF.
  const std::string text = Put("ENDING.TXT", "New\nending\r");
  ui.DialogAnswers.push_back(text);
  ASSERT_TRUE(ImportFromTxt(state, ui)) << ui.Transcript();
  // The entry now reads from the import's scratch file and not from the archive; the export below
  // has to follow it there. at() throws if the list is empty.
  ASSERT_EQ(state.Entries[2].Source, state.TempFiles.at(0));

  ui.Selected = 2;
  ui.DialogAnswers.push_back(Path("back.txt"));
  ASSERT_TRUE(ExportToTxt(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(dir / "back.txt"), "New\r\nending\r\n");
  // The export's own scratch file is gone; the import's stays for the save.
  EXPECT_EQ(state.TempFiles.size(), 1u);
  EXPECT_TRUE(fs::exists(state.Entries[2].Source.str()));
}

TEST_F(TextCommands, ExportRefusals) {
  struct Case {
    const char* what;
    // A function and not a value, so that it runs after LoadThree. Done earlier, the changed
    // archive would be overwritten by the fresh one.
    std::function<std::string()> arrange;  // returns the output to choose
    // An empty text means that only the title is compared and the message must name the archive.
    RecordedMessage message;
  };
  // Files cannot be created in /proc even by root, so that case fails whoever runs the tests.
  const Case cases[] = {
      {"archive changed on disk",
       [this] {
         WriteFile(hog, MakeHog({{"OTHER.TXB", "something else entirely"}}));
         return Path("out.txt");
       },
       {}},
      {"output folder missing", [this] { return Path("nowhere/out.txt"); },
       kTxbFailed},
      {"read-only folder", [] { return std::string("/proc/zaltro-out.txt"); },
       kTxbFailed},
      {"output is the archive itself", [this] { return hog; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree();
    const std::string output = c.arrange();
    // Read after arrange, since the first case rewrites the archive. The later comparison is about
    // what the export did to it, not about what the case did.
    const std::string archiveBytes = ReadFile(hog);
    ui.Selected = 1;
    ui.DialogAnswers.push_back(output);
    EXPECT_FALSE(ExportToTxt(state, ui));
    ASSERT_EQ(ui.Messages.size(), 1u);
    if (!c.message.Text.empty()) {
      EXPECT_EQ(ui.Messages[0], c.message);
    } else {
      EXPECT_EQ(ui.Messages[0].Title, "Error");
      EXPECT_NE(ui.Messages[0].Text.find(hog), std::string::npos) << ui.Messages[0].Text;
    }
    EXPECT_EQ(ReadFile(hog), archiveBytes);
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
    EXPECT_FALSE(state.HogChanged);
    EXPECT_TRUE(state.TempFiles.empty());
    EXPECT_TRUE(ScratchFolderEmpty());
    EXPECT_EQ(ui.BusyDepth, 0);
  }
}

// Data that cannot be read whole is not converted: a text made from part of an entry, or
// from none of it, would replace the output as if it were the entry.
TEST_F(TextCommands, ExportStopsWhenTheDataCannotBeRead) {
  LoadThree();
  // The chosen output already has contents, so an output that was emptied or partly written would
  // show.
  WriteFile(dir / "out.txt", "kept");
  // On Linux a folder can be opened for reading and the read then fails, which reaches the step
  // after a successful open.
  state.Entries[1].Source = home.Dir("not-a-file").string();  // opens, but cannot be read
  ui.Selected = 1;
  ui.DialogAnswers.push_back(Path("out.txt"));
  EXPECT_FALSE(ExportToTxt(state, ui));
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{{"Error reading file", mb::IconExclamation, "Error"}}));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "kept");
  EXPECT_TRUE(state.TempFiles.empty());
  EXPECT_TRUE(ScratchFolderEmpty());
}

TEST_F(TextCommands, ImportAppendsOrReplacesByNameIgnoringCase) {
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    std::string txb;
    // 3 is the row after the last of the three entries and so means appended; 2 is the place of
    // ENDING.TXB and means replaced.
    int row;             // where the entry ends up
    std::string listed;  // what that row shows afterwards
    // Four entries after an append, three after a replacement.
    size_t count;
  };
  // A replaced entry keeps the name it had: ending.txt would make ending.txb, but the row still
  // shows ENDING.TXB. CR LF, LF and CR each become one LF, and a last line without an end gets
  // one, so "Hello" and "Hello\r\n" encode alike. An empty text stays empty and gets no line end.
  const Case cases[] = {
      {"new name is appended", "STORY.TXT", "Hello", kHelloTxb, 3, "STORY.txb", 4},
      {"same name replaces the data", "ENDING.TXT", "Hello\r\n", kHelloTxb, 2, "ENDING.TXB", 3},
      {"other letter case replaces too", "ending.txt", "Hello\n", kHelloTxb, 2, "ENDING.TXB", 3},
      {"mixed line ends", "mixed.txt", "Hello\r\nWorld\nHello\r", kHelloTxb + kWorldTxb + kHelloTxb,
       3, "mixed.txb", 4},
      {"empty text", "empty.txt", "", "", 3, "empty.txb", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree();
    const std::string text = Put(c.file, c.text);
    ui.DialogAnswers.push_back(text);
    ASSERT_TRUE(ImportFromTxt(state, ui)) << ui.Transcript();

    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_FALSE(ui.Dialogs[0].Save);
    EXPECT_EQ(ui.Dialogs[0].Title, "Input File");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
    EXPECT_TRUE(ui.Dialogs[0].FileMustExist);

    ASSERT_EQ(state.Entries.size(), c.count);
    const HogEntry& e = state.Entries[static_cast<size_t>(c.row)];
    EXPECT_EQ(e.Listed, c.listed);
    ASSERT_EQ(state.TempFiles.size(), 1u);
    // The entry reads from the one scratch file, which holds nothing but its data. Hence the
    // offset of 0.
    EXPECT_EQ(e.Source, state.TempFiles[0]);
    EXPECT_EQ(fs::path(e.Source.str()).parent_path(), tmp);
    EXPECT_EQ(e.DataOffset, 0);
    EXPECT_EQ(ReadFile(e.Source.str()), c.txb);
    // The size is that of the encoded bytes, not of the text: "Hello\r\n" has seven bytes and its
    // TXB six.
    EXPECT_EQ(e.Size, static_cast<int32_t>(c.txb.size()));
    // The rows before it keep their places and names, whether the import appended or replaced.
    EXPECT_EQ(Listed(0), "LEVEL01.RDL");
    EXPECT_EQ(Listed(1), "BRIEF.TXB");
    EXPECT_TRUE(state.HogChanged);
    EXPECT_GT(ui.TableChanges, 0);
    EXPECT_EQ(ui.BusyDepth, 0);
  }
}

TEST_F(TextCommands, ImportingIdenticalDataStillMarksTheArchiveChanged) {
  LoadThree();
  // Encodes to the very bytes row 2 already has. The command does not compare them, so the archive
  // counts as changed.
  ui.DialogAnswers.push_back(Put("ENDING.TXT", kWorldText));
  ASSERT_TRUE(ImportFromTxt(state, ui));
  EXPECT_EQ(ReadFile(state.Entries[2].Source.str()), kWorldTxb);
  EXPECT_TRUE(state.HogChanged);
}

// The entry an import would make must be a name the game reads: it is refused before the
// text is converted.
TEST_F(TextCommands, AnImportUnderANameTheGameCannotReadIsRefused) {
  LoadThree();
  // The entry would be called "a very long name.txb". Cut at the first space it would be "a",
  // which is the name the message quotes.
  const std::string input = Put("a very long name.txt", "Hello\r\n");
  ui.DialogAnswers.push_back(input);
  EXPECT_FALSE(ImportFromTxt(state, ui));
  EXPECT_EQ(ui.Messages,
            (std::vector<RecordedMessage>{
                {"The game cannot read the name \"a very long name.txb\": it holds a space, and "
                 "the game reads a name only up to its first space (\"a\")\rThe file " + input +
                     " is not imported",
                 mb::IconExclamation, "Import File"}}));
  EXPECT_EQ(state.Entries.size(), 3u);
  // No scratch file was made, as the refusal comes before the conversion.
  EXPECT_TRUE(state.TempFiles.empty());
}

TEST_F(TextCommands, AFailedImportChangesNothing) {
  struct Case {
    const char* what;
    // Called after LoadThree, when the work folder is ready for the input file.
    std::function<std::string()> input;
    std::string why;  // the second line of the message: where the byte TXB cannot carry is
  };
  const std::string cannot = ", which a TXB file cannot carry: 0x8F, 0x93 and 0xA7 cannot be encoded";
  const Case cases[] = {
      {"byte 0x8F", [this] { return Put("a.txt", "He\x8Fllo\r\n"); },
       "\rLine 1, column 3 holds the byte 0x8F" + cannot},
      {"byte 0x93", [this] { return Put("a.txt", "Hello\r\n\x93"); },
       "\rLine 2, column 1 holds the byte 0x93 (an opening curly quote in Windows text)" + cannot},
      {"byte 0xA7", [this] { return Put("a.txt", "\xA7"); },
       "\rLine 1, column 1 holds the byte 0xA7 (a section sign in Windows and Latin-1 text)" + cannot},
      {"every line end counts once",
       [this] { return Put("a.txt", "a\r\nb\rc\n\nd\r\n\r\nxy\x93\x8F"); },
       "\rLine 7, column 3 holds the byte 0x93 (an opening curly quote in Windows text)" + cannot},
      {"missing file", [this] { return Path("gone.txt"); }, ""},
      {"a folder", [this] { return home.Dir("folder.txt").string(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree();
    // A copy to compare with, since the command works on the table itself.
    const std::vector<HogEntry> before = state.Entries;
    ui.DialogAnswers.push_back(c.input());
    EXPECT_FALSE(ImportFromTxt(state, ui));
    EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                               {"There was an error converting the TXT file" + c.why, mb::Ok,
                                "Conversion Error"}}));
    ASSERT_EQ(state.Entries.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(state.Entries[i].Name, before[i].Name);
      EXPECT_EQ(state.Entries[i].Source, before[i].Source);
      EXPECT_EQ(state.Entries[i].Size, before[i].Size);
    }
    EXPECT_FALSE(state.HogChanged);
    // No change was reported to the window either, so it has no reason to draw the table again.
    EXPECT_EQ(ui.TableChanges, 0);
    EXPECT_TRUE(state.TempFiles.empty());
    EXPECT_TRUE(ScratchFolderEmpty());
  }

  // Cancelling the dialog ends it without a word.
  ui = ScriptedUi{};
  ui.DialogAnswers.push_back(std::nullopt);
  EXPECT_FALSE(ImportFromTxt(state, ui));
  EXPECT_TRUE(ui.Messages.empty());
  // A cancelled dialog ends the command before any work begins, so the busy state is not even
  // entered.
  EXPECT_EQ(ui.BusyCalls, 0);
}

TEST_F(TextCommands, AnImportedEntryIsWrittenBySave) {
  LoadThree();
  // Replaces the data of row 2, while Story.txt below is appended as the fourth entry. Two imports
  // in a row show that the second does not take away the first one's scratch file.
  ui.DialogAnswers.push_back(Put("ENDING.TXT", "Hello"));
  ASSERT_TRUE(ImportFromTxt(state, ui));
  ui.DialogAnswers.push_back(Put("Story.txt", "World"));
  ASSERT_TRUE(ImportFromTxt(state, ui));
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  // The archive on disk now holds the encoded bytes themselves, in table order. ENDING.TXB kept
  // its place and name and has the new data.
  EXPECT_EQ(ReadFile(hog), MakeHog({{"LEVEL01.RDL", "level data"},
                                    {"BRIEF.TXB", kHelloTxb},
                                    {"ENDING.TXB", kHelloTxb},
                                    {"Story.txb", kWorldTxb}}));
}

// One conversion between two files on disk, in either direction, with what its two dialogs should
// show and how it should end.
struct DiskCase {
  const char* what;
  // The command itself, so that one table and one loop serve both directions.
  bool (*command)(AppState&, Ui&);
  std::string inputName;
  std::string input;
  std::string inputFilter;
  std::string outputFilter;
  std::string proposed;  // the output name proposed, relative to the work folder
  std::string output;    // expected bytes; "" with a failure message
  // An empty text means that the conversion should succeed. The same test decides the expected
  // return value.
  RecordedMessage failure;
};

TEST_F(TextCommands, ConversionsOnDisk) {
  const std::string txt = "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*";
  const std::string txb = "Encoded Files (*.txb)|*.TXB|All Files (*.*)|*.*";
  const RecordedMessage txtFailed{"There was an error converting the TXT file", mb::Ok,
                                  "System Error"};
  // In "Hello\r\rWorld\n" the two CRs are two line ends with an empty line between them, which
  // gives a single LF between the encoded words. Text to TXB adds a missing last line end, but TXB
  // to text does not.
  const DiskCase cases[] = {
      {"TXB to text", ConvertTxbToTxt, "ENDING.TXB", kHelloTxb + kWorldTxb, txb, txt,
       "ENDING.txt", kHelloText + kWorldText, {}},
      {"TXB without final line end", ConvertTxbToTxt, "a.txb", "\xFB\xB0", txb, txt, "a.txt",
       "He", {}},
      {"text to TXB", ConvertTxtToTxb, "ENDING.TXT", "Hello\nWorld", txt, txb, "ENDING.txb",
       kHelloTxb + kWorldTxb, {}},
      {"mixed line ends", ConvertTxtToTxb, "m.txt", "Hello\r\rWorld\n", txt, txb, "m.txb",
       kHelloTxb + "\x0A" + kWorldTxb, {}},
      {"a name with dots", ConvertTxtToTxb, "my.brief.txt", "Hello", txt, txb, "my.brief.txb",
       kHelloTxb, {}},
      {"byte 0x93", ConvertTxtToTxb, "bad.txt", "Hel\x93lo", txt, txb, "bad.txb", "",
       {txtFailed.Text + "\rLine 1, column 4 holds the byte 0x93 (an opening curly quote in "
                         "Windows text), which a TXB file cannot carry: 0x8F, 0x93 and 0xA7 "
                         "cannot be encoded",
        mb::Ok, "System Error"}},
      // Only the file name's dot counts: the proposal stays in the input's folder.
      {"a dotted folder", ConvertTxbToTxt, "my.dir/README", kHelloTxb, txb, txt,
       "my.dir/README.txt", kHelloText, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree();
    state.HogChanged = true;  // stays as it is
    const std::string archiveBytes = ReadFile(hog);
    // Needed for the input in my.dir, which does not exist yet; for the other cases the folder is
    // already there.
    fs::create_directories(fs::path(Path(c.inputName)).parent_path());
    const std::string input = Put(c.inputName, c.input);
    const std::string output = Path("result.out");
    // The answers are used in order: first the input file, then the output.
    ui.DialogAnswers = {input, output};
    EXPECT_EQ(c.command(state, ui), c.failure.Text.empty());

    ASSERT_EQ(ui.Dialogs.size(), 2u);
    EXPECT_FALSE(ui.Dialogs[0].Save);
    EXPECT_EQ(ui.Dialogs[0].Title, "Input File");
    EXPECT_EQ(ui.Dialogs[0].Filter, c.inputFilter);
    EXPECT_TRUE(ui.Dialogs[0].FileMustExist);
    EXPECT_TRUE(ui.Dialogs[1].Save);
    EXPECT_EQ(ui.Dialogs[1].Title, "Output file");
    EXPECT_EQ(ui.Dialogs[1].Filter, c.outputFilter);
    // The proposal is a full path in the input's folder, unlike the export of an entry, which
    // proposes a bare name.
    EXPECT_EQ(ui.Dialogs[1].InitialName, Path(c.proposed));
    EXPECT_TRUE(ui.Dialogs[1].ConfirmOverwrite);

    if (c.failure.Text.empty()) {
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
      EXPECT_EQ(ReadFile(output), c.output);
    } else {
      EXPECT_EQ(ui.Messages, std::vector<RecordedMessage>{c.failure});
      // After a failure no output may remain, not even the part before the bad byte.
      EXPECT_FALSE(fs::exists(output));
    }
    // These commands work beside the open archive: its entries, change flag and file stay as they
    // were.
    EXPECT_EQ(state.Entries.size(), 3u);
    EXPECT_TRUE(state.HogChanged);
    EXPECT_EQ(ReadFile(hog), archiveBytes);
    EXPECT_EQ(ui.BusyDepth, 0);
    fs::remove(input);
    // The cases share this output name. A result left behind would make the failing case find a
    // file it did not write.
    fs::remove(output);
  }
}

TEST_F(TextCommands, ConversionsOnDiskThatCannotBeDone) {
  struct Case {
    const char* what;
    bool (*command)(AppState&, Ui&);
    std::function<std::string()> output;
    std::string message;
  };
  const std::string txbFailed = "There was an error converting the TXB file";
  const std::string txtFailed = "There was an error converting the TXT file";
  // The input can be read in each case, so the failure comes from the output's place alone.
  const Case cases[] = {
      {"folder missing", ConvertTxbToTxt, [this] { return Path("no/x.txt"); },
       txbFailed},
      {"folder missing", ConvertTxtToTxb, [this] { return Path("no/x.txb"); },
       txtFailed},
      {"read-only folder", ConvertTxtToTxb, [] { return std::string("/proc/x"); },
       txtFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui = ScriptedUi{};
    LoadThree();
    // The extension does not matter here: the command the user chose decides the direction, and
    // both are given this file.
    const std::string input = Put("in.any", "Hello\n");
    ui.DialogAnswers = {input, c.output()};
    EXPECT_FALSE(c.command(state, ui));
    EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{{c.message, mb::Ok, "System Error"}}));
    EXPECT_FALSE(state.HogChanged);
  }

  // The open archive is not a place for a converted file: its entries' data lie there.
  ui = ScriptedUi{};
  LoadThree();
  const std::string archiveBytes = ReadFile(hog);
  // Choosing the open archive as output would overwrite the bytes that the table's offsets point
  // to, so it must be refused with the file intact.
  ui.DialogAnswers = {Put("in.txt", "Hello"), hog};
  EXPECT_FALSE(ConvertTxtToTxb(state, ui));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "The file " + hog + " holds data of entries in this Hog\r" +
                                     "It cannot be replaced by a converted file");
  EXPECT_EQ(ReadFile(hog), archiveBytes);

  // Cancelling either dialog ends the command silently.
  for (size_t answered = 0; answered < 2; ++answered) {
    ui = ScriptedUi{};
    // The first round cancels the input dialog. The second answers it and cancels the output
    // dialog, hence one dialog in the first round and two in the second.
    if (answered) ui.DialogAnswers.push_back(Put("in.txt", "Hello"));
    ui.DialogAnswers.push_back(std::nullopt);
    EXPECT_FALSE(ConvertTxtToTxb(state, ui));
    EXPECT_EQ(ui.Dialogs.size(), answered + 1);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(ui.BusyCalls, 0);
  }
}

TEST_F(TextCommands, WithoutTheLibraryTheConversionsFailCleanly) {
  // With an empty folder as the only place to look, the library is not found and the binding is
  // lost.
  SetCompanionLibraryDirs({home.Dir("empty").string()});
  ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::NotFound);
  LoadThree();
  // Input and output are both in order, so the failure can only come from the missing library. It
  // is reported like any failed conversion.
  ui.DialogAnswers = {Put("in.txt", "Hello"), Path("out.txb")};
  EXPECT_FALSE(ConvertTxtToTxb(state, ui));
  EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                             {"There was an error converting the TXT file", mb::Ok,
                              "System Error"}}));
  // The suite binds the library only once, at its start. Without this the tests that run after
  // this one would have no conversions.
  SetCompanionLibraryDirs({});
  ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::Ok);
}

// The editor's conversions hand only a regular file to the library: a FIFO (which would
// block the window for good) or a device is refused with a message, nothing written.
TEST_F(TextCommands, ConversionsRefuseAFifoOrADevice) {
  const std::string fifo = Path("pipe.txt");
  // Nobody opens the other end for writing, so a plain open for reading would wait and the test
  // would hang instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* what;
    std::function<bool()> run;
    // An import asks only for its input. The other two also ask for an output, and so need a
    // second answer.
    int dialogs;
  } commands[] = {
      {"Txb to Txt", [&] { return ConvertTxbToTxt(state, ui); }, 2},
      {"Txt to Txb", [&] { return ConvertTxtToTxb(state, ui); }, 2},
      {"Import from Txt", [&] { return ImportFromTxt(state, ui); }, 1},
  };
  // /dev/zero opens at once but has no end, so reading it to the last byte would not finish.
  for (const std::string& input : {fifo, std::string("/dev/zero")}) {
    for (const auto& c : commands) {
      SCOPED_TRACE(std::string(c.what) + " of " + input);
      LoadThree();
      ui = ScriptedUi{};
      ui.DialogAnswers.push_back(input);
      if (c.dialogs == 2) ui.DialogAnswers.push_back(Path("out.any"));
      EXPECT_FALSE(c.run());
      EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                                 {"The file " + input + " is not a regular file" +
                                      "\rOnly the contents of a file can be converted",
                                  mb::IconExclamation, "Error"}}));
      // Holds for the import as well, which has no output file of its own.
      EXPECT_FALSE(fs::exists(Path("out.any")));
      EXPECT_EQ(state.Entries.size(), 3u);
      EXPECT_TRUE(ScratchFolderEmpty());
    }
  }
}

// An entry the archive holds only part of is exported as far as it goes, and said to be.
TEST_F(TextCommands, ExportOfAnEntryCutShortSaysSo) {
  // The header promises 100 bytes but only the 6 of the encoded "Hello" line follow. The archive
  // is put together by hand because its stated size has to differ from its data.
  hog = Put("CUT.HOG", "DHF" + RawHeader("BRIEF.TXB", 100) + kHelloTxb);
  Load(hog);
  ui = ScriptedUi{};
  ui.Selected = 0;
  ui.DialogAnswers.push_back(Path("cut.txt"));
  // False although a file was written: the result is not the whole entry. This differs from data
  // that cannot be read, where the output is left untouched.
  EXPECT_FALSE(ExportToTxt(state, ui));
  EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{
                             {"The entry BRIEF.TXB is cut short in the Hog file: it holds 6 of its 100 bytes"
                              "\rOnly what is there was written",
                              mb::IconExclamation, "Error"}}));
  EXPECT_EQ(ReadFile(Path("cut.txt")), kHelloText);
  EXPECT_TRUE(ScratchFolderEmpty());
}

}  // namespace
}  // namespace zaltro::test
