#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "child_process.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class HogWriter : public HogTest {
 protected:
  // An archive whose bytes a round trip must keep: a 13-character name without NUL,
  // bytes after the NUL, two entries of one name, an empty entry.
  std::string Tricky() const {
    return "DHF" + RawHeader("ABCDEFGHI.TXT", 5) + "hello" +
           RawHeader(std::string("X.RDL\0junk!", 11), 3) + "xyz" + RawHeader("dup", 1) + "1" +
           RawHeader("dup", 1) + "2" + RawHeader("EMPTY", 0);
  }
  void AnswerSaveAs(const std::string& path) { ui.DialogAnswers.push_back(path); }
  void Add(const std::string& name, const std::string& data) {
    ASSERT_GE(AddOrReplaceEntry(state, ui, name, Put(name, data)), 0) << ui.Transcript();
  }
};

TEST_F(HogWriter, RoundTripIsByteIdentical) {
  const std::string bytes = Tricky();
  const std::string path = Put("T.HOG", bytes);
  Load(path);
  const FileStamp before = state.HogStamp;
  state.HogChanged = true;
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(ReadFile(Path("T.BAK")), bytes);
  EXPECT_FALSE(state.HogChanged);
  EXPECT_EQ(state.Entries.size(), 5u);
  EXPECT_NE(state.HogStamp.Inode, before.Inode);
  EXPECT_EQ(CheckHogFile(state), HogFileState::Unchanged);
  EXPECT_EQ(ui.BusyDepth, 0);
  EXPECT_GT(ui.BusyCalls, 0);
}

TEST_F(HogWriter, AddedNamesAreWrittenNulPaddedAndReadBack) {
  const std::string path = Put("A.HOG", MakeHog({{"OLD.RDL", "old"}}));
  Load(path);
  AddOrReplaceEntry(state, ui, "NEW.TXB", Put("NEW.TXB", "brief"));
  AddOrReplaceEntry(state, ui, "A LONGER NAME.TXT", Put("A LONGER NAME.TXT", "long"));
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  const std::string expected = "DHF" + RawHeader("OLD.RDL", 3) + "old" + RawHeader("NEW.TXB", 5) +
                               "brief" + RawHeader(std::string("A\0LONGER\0NAME", 13), 4) + "long";
  EXPECT_EQ(ReadFile(path), expected);
  ASSERT_EQ(state.Entries.size(), 3u);
  EXPECT_EQ(std::string(state.Entries[1].Name.data(), 13), std::string("NEW.TXB\0\0\0\0\0\0", 13));
  EXPECT_EQ(Listed(1), "NEW.TXB");
  EXPECT_EQ(Listed(2), "A");  // the space became a NUL
  for (const HogEntry& e : state.Entries) EXPECT_EQ(e.Source, InsideHogMarker);
}

TEST_F(HogWriter, NulPadEntryNamesPadsOnlyTheNamesTheProgramSet) {
  const auto set = [this](const std::string& text) {
    HogEntry e;
    e.Name = NameFromText(text);
    e.Listed = text;
    state.Entries.push_back(e);
  };
  const auto read = [this](const std::string& bytes) {
    HogEntry e;
    std::copy(bytes.begin(), bytes.end(), e.Name.begin());
    e.Listed = NameText(e.Name);
    state.Entries.push_back(e);
  };
  set("NEW.TXB");
  set("THIRTEEN.CHRS");
  set("A B");
  read(std::string("x y\0\0\0\0\0\0\0\0\0\0", 13));      // a space the archive holds
  read(std::string("AB\0 C  \0\0\0\0\0\0", 13));        // spaces after the first NUL
  read("ABC          ");                                   // 13 bytes, spaces, no NUL
  NulPadEntryNames(state);
  EXPECT_EQ(std::string(state.Entries[0].Name.data(), 13), std::string("NEW.TXB\0\0\0\0\0\0", 13));
  EXPECT_EQ(std::string(state.Entries[1].Name.data(), 13), "THIRTEEN.CHRS");
  EXPECT_EQ(std::string(state.Entries[2].Name.data(), 13), std::string("A\0B", 3) + std::string(10, '\0'));
  EXPECT_EQ(std::string(state.Entries[3].Name.data(), 13), std::string("x y\0\0\0\0\0\0\0\0\0\0", 13));
  EXPECT_EQ(std::string(state.Entries[4].Name.data(), 13), std::string("AB\0 C  \0\0\0\0\0\0", 13));
  EXPECT_EQ(std::string(state.Entries[5].Name.data(), 13), "ABC          ");
}

TEST_F(HogWriter, EmptyUntitledArchiveSavesAsTheSignatureAlone) {
  AnswerSaveAs(Path("NEW.HOG"));
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();  // untitled: Save runs Save As
  ASSERT_EQ(ui.Dialogs.size(), 1u);
  const CommonDialogRequest& r = ui.Dialogs[0];
  EXPECT_TRUE(r.Save);
  EXPECT_EQ(r.Title, "Output file");
  // The archive's own format first, then the others the name may choose.
  EXPECT_EQ(r.Filter, "Hog Files (*.hog)|*.HOG|Movie Libraries (*.mvl)|*.MVL|All Files (*.*)|*.*");
  EXPECT_EQ(r.InitialName, UntitledName);
  EXPECT_FALSE(r.ConfirmOverwrite);  // the program asks its own question, once
  EXPECT_EQ(ReadFile(Path("NEW.HOG")), "DHF");
  EXPECT_EQ(state.HogPath, Path("NEW.HOG"));
  EXPECT_EQ(state.SavePath, dir.string());
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"NEW.HOG"}));
}

// Save As starts beside the open archive; for an untitled one in SavePath when that lists
// a file (a link to one counts, a subfolder does not), else in the current folder. The
// folder it ended in becomes the current one.
TEST_F(HogWriter, SaveAsStartsBesideTheArchiveOrInSavePathAndMovesTheCurrentFolder) {
  fs::create_directories(dir / "empty" / "sub");
  fs::create_directories(dir / "full");
  fs::create_directories(dir / "linked");
  fs::create_directories(dir / "beside");
  Put("full/x", "");
  fs::create_symlink(Path("full/x"), dir / "linked" / "x");
  const std::string open = Put("beside/open.hog", MakeHog({{"A.TXT", "a"}}));
  const struct {
    bool archiveOpen;
    std::string savePath;
    std::string initialDir;
  } cases[] = {{false, Path("empty"), ""},       {false, Path("full"), Path("full")},
               {false, Path("absent"), ""},      {false, Path("linked"), Path("linked")},
               {true, Path("full"), Path("beside")}, {true, "", Path("beside")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savePath + (c.archiveOpen ? " with an archive open" : ""));
    if (c.archiveOpen)
      Load(open);
    else
      state.HogPath = UntitledName;
    state.SavePath = c.savePath;
    ui.DialogAnswers.push_back(std::nullopt);
    EXPECT_FALSE(SaveHogAs(state, ui));
    EXPECT_EQ(ui.Dialogs.back().InitialDir, c.initialDir);
  }
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();  // cancel is quiet

  fs::create_directories(dir / "out");
  fs::current_path(dir / "empty");
  state.HogPath = UntitledName;
  AnswerSaveAs(Path("out/NEW.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(state.CurrentFolder, Path("out"));
  EXPECT_EQ(state.SavePath, Path("out"));
}

TEST_F(HogWriter, SkipsMissingOutsideFilesAndReloads) {
  const std::string path = Put("S.HOG", MakeHog({{"IN.TXT", "inside"}}));
  Load(path);
  const std::string gone = Put("GONE.TXT", "soon gone");
  AddOrReplaceEntry(state, ui, "GONE.TXT", gone);
  AddOrReplaceEntry(state, ui, "KEPT.TXT", Put("KEPT.TXT", "kept"));
  fs::remove(gone);
  ASSERT_TRUE(SaveHog(state, ui));
  ExpectOnlyMessage({"Couldn't find file " + gone + "\rSaving Hog file without this file",
                     mb::IconExclamation, "File Not Found Error"});
  EXPECT_EQ(ReadFile(path), MakeHog({{"IN.TXT", "inside"}, {"KEPT.TXT", "kept"}}));
  ASSERT_EQ(state.Entries.size(), 2u);
  EXPECT_EQ(EntryCountText(state), "2");
  EXPECT_EQ(ArchiveSize(state), static_cast<int64_t>(ReadFile(path).size()));
}

TEST_F(HogWriter, ArchiveEntriesWithoutAnArchiveAreSkippedBySaveAs) {
  const std::string path = Put("V.HOG", MakeHog({{"IN.TXT", "inside"}}));
  Load(path);
  AddOrReplaceEntry(state, ui, "OUT.TXT", Put("OUT.TXT", "out"));
  fs::remove(path);
  ui.Messages.clear();

  // Save refuses: its source is gone.
  EXPECT_FALSE(SaveHog(state, ui));
  ExpectOnlyMessage({"The Hog file " + path + " is no longer on disk, so it cannot be saved" +
                         "\rSave Hog As can still write the entries that come from other files",
                     mb::IconExclamation, "Error"});
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(state.Entries.size(), 2u);
  EXPECT_FALSE(fs::exists(path));

  ui.Messages.clear();
  AnswerSaveAs(Path("NEW.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui));
  ExpectOnlyMessage({"File IN.TXT is listed as being\rin a Hog file that doesn't exist.\rSkipping file",
                     mb::IconExclamation, "Error"});
  EXPECT_EQ(ReadFile(Path("NEW.HOG")), MakeHog({{"OUT.TXT", "out"}}));
}

// An archive whose last entry runs past its end is never saved over itself: Save refuses
// and leaves it and its backup alone; Save As writes what could be read, and says so.
TEST_F(HogWriter, DamagedArchiveIsSavedOnlyUnderAnotherName) {
  const std::string bytes = "DHF" + RawHeader("OK.TXT", 2) + "ok" + RawHeader("BIG.TXT", 500) + "short";
  const std::string path = Put("P.HOG", bytes);
  const std::string oldBackup = Put("P.BAK", "an older, good backup");
  Load(path);
  AddOrReplaceEntry(state, ui, "ADDED.TXT", Put("ADDED.TXT", "added"));
  const std::string refusal = "The Hog file " + path + " is damaged after entry 1" +
                              "\rSaving over it would lose what stands after the damage, so nothing was saved";
  for (int attempt = 0; attempt < 2; ++attempt) {
    ui.Messages.clear();
    EXPECT_FALSE(SaveHog(state, ui));
    ExpectOnlyMessage({refusal + "\rUse Save Hog As to save the entries under another name",
                       mb::IconExclamation, "Error"});
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ReadFile(Path("P.BAK")), "an older, good backup");
  }
  // Nor onto itself through Save As.
  ui.Messages.clear();
  AnswerSaveAs(path);
  ui.MessageAnswers.push_back(mb::IdYes);
  EXPECT_FALSE(SaveHogAs(state, ui));
  EXPECT_EQ(ui.Messages.back(), (RecordedMessage{refusal + "\rChoose another name", mb::IconExclamation, "Error"}));
  EXPECT_EQ(ReadFile(path), bytes);
  // The changes are still there to be saved another way.
  EXPECT_TRUE(state.HogChanged);
  ASSERT_EQ(state.Entries.size(), 3u);
  EXPECT_EQ(ui.BusyDepth, 0);

  ui.Messages.clear();
  AnswerSaveAs(Path("SAFE.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  ExpectOnlyMessage({"The Hog file " + path + " is damaged after entry 1\r" + Path("SAFE.HOG") +
                         " holds the entries before the damage; what stood after it is not in it",
                     mb::IconExclamation, "Warning"});
  EXPECT_EQ(ReadFile(Path("SAFE.HOG")), MakeHog({{"OK.TXT", "ok"}, {"ADDED.TXT", "added"}}));
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(ReadFile(Path("P.BAK")), "an older, good backup");
  EXPECT_EQ(state.HogDamagedAfter, -1);
}

TEST_F(HogWriter, OutsideFileThatShrankFailsTheSave) {
  const std::string bytes = MakeHog({{"A.TXT", "aaa"}});
  const std::string path = Put("R.HOG", bytes);
  Load(path);
  const std::string outside = Put("GROWN.TXT", "twelve bytes");
  AddOrReplaceEntry(state, ui, "GROWN.TXT", outside);
  WriteFile(outside, "short");
  ui.Messages.clear();
  EXPECT_FALSE(SaveHog(state, ui));
  ExpectOnlyMessage({"The file " + outside + " has changed since it was added" +
                         "\rAdd it again to store it as it is now; nothing was saved",
                     mb::IconExclamation, "Error"});
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"R.HOG", "GROWN.TXT"}));
  EXPECT_TRUE(state.HogChanged);
}

// A file under the old scratch name is the user's own: it survives every save.
TEST_F(HogWriter, ExistingBackupIsReplacedAndAUsersScratchNameSurvives) {
  const std::string bytes = MakeHog({{"A.TXT", "aaa"}});
  const std::string path = Put("B.HOG", bytes);
  Put("B.BAK", "an older backup that is much longer than the archive");
  Put("ZALTRO.TMP", std::string(5000, 'T'));
  Load(path);
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(Path("B.BAK")), bytes);
  EXPECT_EQ(ReadFile(path), bytes);

  AnswerSaveAs(Path("C.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(Path("C.HOG")), bytes);
  EXPECT_EQ(ReadFile(Path("ZALTRO.TMP")), std::string(5000, 'T'));
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"B.HOG", "B.BAK", "C.HOG", "ZALTRO.TMP"}));
}

TEST_F(HogWriter, ScratchNameIsNeverWrittenThroughALink) {
  const std::string path = Put("L.HOG", MakeHog({{"A.TXT", "aaa"}}));
  const std::string victim = Put("VICTIM", "must stay");
  fs::create_symlink(victim, dir / "ZALTRO.TMP");
  Load(path);
  AnswerSaveAs(Path("OUT.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(victim), "must stay");
  EXPECT_EQ(ReadFile(Path("OUT.HOG")), MakeHog({{"A.TXT", "aaa"}}));
}

TEST_F(HogWriter, SaveAsOntoTheOpenFileKeepsItsBackup) {
  const std::string old = MakeHog({{"A.TXT", "aaa"}});
  const std::string path = Put("SAME.HOG", old);
  Load(path);
  AddOrReplaceEntry(state, ui, "B.TXT", Put("B.TXT", "bb"));
  AnswerSaveAs(path);
  ui.MessageAnswers.push_back(mb::IdYes);
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  ExpectOnlyMessage({"File already exists\rOverwrite?", mb::YesNo | mb::IconQuestion, "Save Hog"});
  EXPECT_EQ(ReadFile(path), MakeHog({{"A.TXT", "aaa"}, {"B.TXT", "bb"}}));
  EXPECT_EQ(ReadFile(Path("SAME.BAK")), old);
  EXPECT_FALSE(state.HogChanged);
}

TEST_F(HogWriter, SaveAsOverwriteNoWritesNothing) {
  const std::string path = Put("X.HOG", MakeHog({{"A.TXT", "a"}}));
  const std::string other = Put("OTHER.HOG", "keep me");
  Load(path);
  state.HogChanged = true;
  AnswerSaveAs(other);
  ui.MessageAnswers.push_back(mb::IdNo);
  EXPECT_FALSE(SaveHogAs(state, ui));
  EXPECT_EQ(ReadFile(other), "keep me");
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"X.HOG", "OTHER.HOG"}));
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(state.HogPath, path);
}

TEST_F(HogWriter, SaveAsOverABackupWorksButNeverAsTheScratchName) {
  const std::string bytes = MakeHog({{"A.TXT", "a"}});
  Load(Put("H.HOG", bytes));
  const std::string bak = Put("OLD.BAK", "an old backup");
  AnswerSaveAs(bak);
  ui.MessageAnswers.push_back(mb::IdYes);
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(bak), bytes);
  EXPECT_EQ(state.HogPath, bak);

  // A later run takes a file of a scratch name for a killed run's leftover.
  for (const char* name : {"zaltro.tmp", "ZALTRO-12-3.TMP", ".zaltro-12-3.tmp"}) {
    SCOPED_TRACE(name);
    ui.Messages.clear();
    const std::string scratch = Path(name);
    AnswerSaveAs(scratch);
    EXPECT_FALSE(SaveHogAs(state, ui));
    ExpectOnlyMessage({"A Hog file cannot be saved as " + scratch +
                           "\rThe program needs that name for its own files; choose another name",
                       mb::IconExclamation, "Error"});
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"H.HOG", "OLD.BAK"}));
  }
}

TEST_F(HogWriter, GameArchivesAreNeverWritten) {
  const std::string main = Put("descent2.hog", MakeHog({{"A", "a"}}));
  Load(main);
  EXPECT_FALSE(SaveHog(state, ui));
  ExpectOnlyMessage({"This file is one of the main Descent Hog files\rYou cannot save this file, sorry",
                     mb::IconInformation, "Notice"});

  ui.Messages.clear();
  AnswerSaveAs(Path("d2x.hog"));
  EXPECT_FALSE(SaveHogAs(state, ui));
  ExpectOnlyMessage({"This file name is the same as one of the main Descent\r"
                     "Hog files. You cannot save under this name, sorry",
                     mb::IconInformation, "Notice"});
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"descent2.hog"}));
}

TEST_F(HogWriter, RefusesWhenTheArchiveChangedOnDisk) {
  const std::string path = Put("C.HOG", MakeHog({{"A.TXT", "aaaa"}}));
  Load(path);
  AddOrReplaceEntry(state, ui, "B.TXT", Put("B.TXT", "b"));
  const std::string replaced = MakeHog({{"Z.TXT", "zzzzzzzz"}});
  WriteFile(path, replaced);
  ui.Messages.clear();

  EXPECT_FALSE(SaveHog(state, ui));
  AnswerSaveAs(Path("ELSE.HOG"));
  EXPECT_FALSE(SaveHogAs(state, ui));
  ASSERT_EQ(ui.Messages.size(), 2u) << ui.Transcript();
  for (const auto& m : ui.Messages)
    EXPECT_EQ(m, (RecordedMessage{HogChangedText(path), mb::IconExclamation, "Error"}));
  EXPECT_EQ(ReadFile(path), replaced);
  EXPECT_FALSE(fs::exists(Path("ELSE.HOG")));
  EXPECT_FALSE(fs::exists(Path("C.BAK")));
  EXPECT_TRUE(state.HogChanged);
  EXPECT_EQ(state.Entries.size(), 2u);
}

TEST_F(HogWriter, RefusesWhenTheBackupWouldBeTheArchiveOrCannotBeMade) {
  // An archive named .BAK would be its own backup.
  const std::string bak = Put("OLD.BAK", MakeHog({{"A", "a"}}));
  Load(bak);
  EXPECT_FALSE(SaveHog(state, ui));
  ExpectOnlyMessage({"The Hog file " + bak + " is itself a .BAK backup" +
                         "\rSaving would make it its own backup; use Save Hog As with another name",
                     mb::IconExclamation, "Error"});
  EXPECT_EQ(ReadFile(bak), MakeHog({{"A", "a"}}));

  // A folder under the backup name: the archive cannot be moved there.
  const std::string path = Put("M.HOG", MakeHog({{"B", "b"}}));
  fs::create_directories(dir / "M.BAK" / "inside");
  Load(path);
  state.HogChanged = true;
  ui.Messages.clear();
  EXPECT_FALSE(SaveHog(state, ui));
  ExpectOnlyMessage({"The Hog file " + path + " could not be moved to its backup " + Path("M.BAK") +
                         "\r" + std::make_error_code(std::errc::is_a_directory).message() +
                         "\rNothing was saved",
                     mb::IconExclamation, "Error"});
  EXPECT_EQ(ReadFile(path), MakeHog({{"B", "b"}}));
  EXPECT_TRUE(state.HogChanged);
}

TEST_F(HogWriter, RefusesToReplaceAFileAnEntryStillReadsFrom) {
  const std::string path = Put("K.HOG", MakeHog({{"A", "a"}}));
  Load(path);
  // The user added the file that the backup would replace.
  const std::string backup = Put("K.BAK", "precious");
  AddOrReplaceEntry(state, ui, "K.BAK", backup);
  // A file under the old scratch name is no longer in the way of anything.
  const std::string scratch = Put("ZALTRO.TMP", "also precious");
  AddOrReplaceEntry(state, ui, "ZALTRO.TMP", scratch);
  ui.Messages.clear();

  EXPECT_FALSE(SaveHog(state, ui));
  const std::string tail = " holds data of entries in this Hog\rIt would be replaced before they are copied, so nothing was written";
  ExpectOnlyMessage({"The file " + backup + tail, mb::IconExclamation, "Error"});
  AnswerSaveAs(Path("ELSE.HOG"));
  ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
  EXPECT_EQ(ReadFile(Path("ELSE.HOG")),
            MakeHog({{"A", "a"}, {"K.BAK", "precious"}, {"ZALTRO.TMP", "also precious"}}));
  EXPECT_EQ(ReadFile(backup), "precious");
  EXPECT_EQ(ReadFile(scratch), "also precious");
}

// A write refused by the system (the file-size limit standing in for a full disk): the
// old archive comes back byte-identical and the table keeps its changes.
TEST_F(HogWriter, RefusedWriteDuringSaveRestoresTheOldArchive) {
  const std::string bytes = MakeHog({{"A.DAT", Pattern(3000, 1)}, {"B.DAT", Pattern(3000, 2)}});
  const std::string path = Put("F.HOG", bytes);
  Load(path);
  AddOrReplaceEntry(state, ui, "C.DAT", Put("C.DAT", Pattern(9000, 3)));
  const std::string writeError = "There was a problem writing the .Hog file\rDisk may be full";
  const int code = RunWithFileSizeLimit(10000, [&] {
    ui.Messages.clear();
    const bool saved = SaveHog(state, ui);
    int faults = 0;
    if (saved) faults |= 1;
    if (!state.HogChanged || state.Entries.size() != 3 || state.Entries[2].Source == InsideHogMarker)
      faults |= 2;
    if (ui.Messages.size() != 1 || ui.Messages[0] != RecordedMessage{writeError, mb::IconStop, "Write Error"})
      faults |= 4;
    if (CheckHogFile(state) != HogFileState::Unchanged) faults |= 8;
    return faults;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadFile(path) == bytes);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"F.HOG", "C.DAT"}));
}

TEST_F(HogWriter, RefusedWriteDuringSaveAsLeavesNoScratchAndNoTarget) {
  const std::string bytes = MakeHog({{"A.DAT", Pattern(8000, 4)}});
  const std::string path = Put("G.HOG", bytes);
  const std::string target = Put("TARGET.HOG", "the old target");
  Load(path);
  AddOrReplaceEntry(state, ui, "B.DAT", Put("B.DAT", Pattern(8000, 5)));
  const int code = RunWithFileSizeLimit(10000, [&] {
    ui.Messages.clear();
    ui.DialogAnswers.push_back(target);
    ui.MessageAnswers.push_back(mb::IdYes);
    const bool saved = SaveHogAs(state, ui);
    int faults = 0;
    if (saved) faults |= 1;
    if (state.HogPath != path || !state.HogChanged) faults |= 2;
    if (ui.Messages.size() != 2 || ui.Messages[1].Title != "Write Error") faults |= 4;
    return faults;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReadFile(path) == bytes);
  EXPECT_EQ(ReadFile(target), "the old target");
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"G.HOG", "TARGET.HOG", "B.DAT"}));
}

// The copy block stays one fixed size whatever the entries are: entries larger than it
// go through it a piece at a time.
TEST_F(HogWriter, CopyBlockStaysOneSizeWhateverTheEntrySize) {
  const struct {
    const char* label;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"small entries", {200000, 10, 0}},
      {"one entry just past the block", {CopyBlockSize + 1, 5}},
      {"entries of several blocks", {100, 3 * CopyBlockSize + 7, 2 * CopyBlockSize, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AppState s;
    std::string expected = "DHF";
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "E" + std::to_string(i);
      ASSERT_GE(AddOrReplaceEntry(s, ui, name, Put(name, Pattern(c.sizes[i], static_cast<int>(i)))), 0);
      expected += RawHeader(name, static_cast<int32_t>(c.sizes[i])) + Pattern(c.sizes[i], static_cast<int>(i));
    }
    std::error_code error;
    FileHandle out = CreateNewFile(Path("OUT.HOG"), error);
    ASSERT_TRUE(out.IsOpen());
    CopyBuffer block;
    ASSERT_TRUE(WriteHog(s, ui, out, nullptr, &block)) << ui.Transcript();
    out.Close();
    EXPECT_EQ(block.Size(), CopyBlockSize);
    EXPECT_TRUE(ReadFile(Path("OUT.HOG")) == expected);
  }
  EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
}

// No block, no save: an allocation that fails never leaves an entry out.
TEST_F(HogWriter, BlockThatCannotBeHadAbandonsTheWrite) {
  AddOrReplaceEntry(state, ui, "SMALL", Put("SMALL", "s"));
  AddOrReplaceEntry(state, ui, "BIG.DAT", Put("BIG.DAT", Pattern(250000, 9)));
  std::error_code error;
  FileHandle out = CreateNewFile(Path("OUT.HOG"), error);
  CopyBuffer block;
  block.Refuse = true;
  ui.Messages.clear();
  EXPECT_FALSE(WriteHog(state, ui, out, nullptr, &block));
  ExpectOnlyMessage({"Could not allocate enough memory for procedure", mb::IconStop, "Memory Error"});
}

// What the source lacks is not made up: the copy ends where the source does.
TEST_F(HogWriter, CopyBlockCopiesWhatTheSourceHolds) {
  const std::string src = Put("SRC", "0123456789");
  const struct {
    int64_t count, offset;
    std::string expected;
  } cases[] = {{4, 2, "2345"}, {0, 0, ""}, {6, 7, "789"}, {3, 50, ""}, {450000, 0, "0123456789"}};
  for (const auto& c : cases) {
    std::error_code error;
    FileHandle in = OpenForReading(src, error);
    FileHandle out = CreateNewFile(Path("DST"), error);
    EXPECT_EQ(CopyBlock(ui, in, out, c.count, c.offset), static_cast<int64_t>(c.expected.size()));
    out.Close();
    EXPECT_TRUE(ReadFile(Path("DST")) == c.expected) << c.count << "@" << c.offset;
  }
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(HogWriter, CopyBlockReportsAFailedWrite) {
  const std::string src = Put("SRC", "data");
  std::error_code error;
  FileHandle in = OpenForReading(src, error);
  FileHandle readOnly = OpenForReading(src, error);  // writing to it fails
  EXPECT_EQ(CopyBlock(ui, in, readOnly, 4, 0), -1);
  ExpectOnlyMessage({"Error writing file", mb::IconExclamation, "Error"});
}

// An entry whose outside file is the open archive itself (added by name, through a link or
// a hard link): Save would read it from the new file it is writing under that name.
TEST_F(HogWriter, SaveRefusesAnEntryThatReadsTheArchiveItself) {
  const struct {
    const char* how;
    std::string (*sourceOf)(const fs::path& dir, const std::string& archive);
  } cases[] = {
      {"the archive's own path", [](const fs::path&, const std::string& a) { return a; }},
      {"a link to it",
       [](const fs::path& d, const std::string& a) {
         fs::create_symlink(a, d / "LINK.HOG");
         return (d / "LINK.HOG").string();
       }},
      {"a hard link to it",
       [](const fs::path& d, const std::string& a) {
         fs::create_hard_link(a, d / "HARD.HOG");
         return (d / "HARD.HOG").string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ui = ScriptedUi{};
    const std::string old = MakeHog({{"A.TXT", "0123456789"}});
    const std::string path = Put("SELF.HOG", old);
    Load(path);
    AddOrReplaceEntry(state, ui, "B.DAT", Put("B.DAT", std::string(50, 'b')));
    ASSERT_EQ(AddOrReplaceEntry(state, ui, "COPY.HOG", c.sourceOf(dir, path)), 2);

    EXPECT_FALSE(SaveHog(state, ui));
    ASSERT_EQ(ui.Messages.size(), 1u) << ui.Transcript();
    EXPECT_EQ(ui.Messages[0],
              (RecordedMessage{"The file " + path + " holds data of entries in this Hog\r" +
                                   "It would be replaced before they are copied, so nothing was written",
                               mb::IconExclamation, "Error"}));
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_FALSE(fs::exists(Path("SELF.BAK")));
    EXPECT_TRUE(state.HogChanged);
    EXPECT_EQ(state.Entries.size(), 3u);

    // Save As writes to another name while the archive stays as it was, so the entry
    // gets the old archive's bytes.
    ui.Messages.clear();
    ui.DialogAnswers.push_back(Path("OUT.HOG"));
    ASSERT_TRUE(SaveHogAs(state, ui)) << ui.Transcript();
    EXPECT_EQ(ReadFile(Path("OUT.HOG")),
              MakeHog({{"A.TXT", "0123456789"}, {"B.DAT", std::string(50, 'b')}, {"COPY.HOG", old}}));
  }
}


// What a command leaves in the table is what the written file holds, and what the table
// shows after it was read back.
TEST_F(HogWriter, CommandsReachTheWrittenFile) {
  const std::string longName = "A_RATHER_LONG_NAME.TXT";  // 22 characters, no space
  const struct {
    const char* what;
    bool untitled;  // start from a new archive (Save then asks for a name)
    std::function<void()> change;
    std::string expected;              // the written archive
    std::vector<std::string> listed;   // the table after the reload
  } cases[] = {
      {"a long added name keeps its first 13 characters, without a NUL", false,
       [&] { Add(longName, "long"); },
       "DHF" + RawHeader("OLD.RDL", 3) + "old" + RawHeader(longName.substr(0, 13), 4) + "long",
       {"OLD.RDL", longName.substr(0, 13)}},
      {"a rename to another entry's name gives two entries of that name", false,
       [&] {
         Add("NEW.TXB", "brief");
         ui.Selected = 1;
         ui.InputAnswers.push_back("OLD.RDL");
         ui.MessageAnswers.push_back(mb::IdYes);  // the question about the name held
         ASSERT_TRUE(RenameFile(state, ui));
         ASSERT_EQ(ui.Messages.size(), 1u);
         ui.Messages.clear();
       },
       MakeHog({{"OLD.RDL", "old"}, {"OLD.RDL", "brief"}}), {"OLD.RDL", "OLD.RDL"}},
      {"a new archive of outside files only writes them all", true,
       [&] {
         Add("ONE.TXT", "1");
         Add("TWO.TXT", "");
         Add("THREE.TXT", "333");
       },
       MakeHog({{"ONE.TXT", "1"}, {"TWO.TXT", ""}, {"THREE.TXT", "333"}}),
       {"ONE.TXT", "TWO.TXT", "THREE.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ui = ScriptedUi{};
    state = AppState{};
    const std::string path = Path("OUT.HOG");
    if (!c.untitled) Load(Put("OUT.HOG", MakeHog({{"OLD.RDL", "old"}})));
    c.change();
    if (c.untitled) ui.DialogAnswers.push_back(path);
    ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    EXPECT_EQ(ReadFile(path), c.expected);
    std::vector<std::string> listed;
    for (const HogEntry& e : state.Entries) {
      listed.push_back(e.Listed);
      EXPECT_EQ(e.Source, InsideHogMarker);
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(ArchiveSize(state), static_cast<int64_t>(c.expected.size()));
    EXPECT_FALSE(state.HogChanged);
  }
}

}  // namespace
}  // namespace zaltro::test

namespace zaltro::test {
namespace {

// After a save the table is what reading the written file back gives, field for field,
// digest included: also where the writer copied the old archive whole at the front (an add
// at the end), whose entries the table then keeps as they are.
TEST_F(HogWriter, TheTableAfterASaveIsTheWrittenFileReadBack) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    bool saveAs;
  };
  const std::vector<Case> cases = {
      {"add at the end", [this] { Add("NEW.TXB", "brief"); }, false},
      {"add at the end, saved as", [this] { Add("NEW.TXB", "brief"); }, true},
      // Listed by a text other than its bytes: the bytes go in as they stand, the list
      // name becomes what reading them gives.
      {"an entry listed by another text",
       [this] {
         state.Entries[4].Listed = "EMPTY ";
         Add("NEW.TXB", "brief");
       },
       false},
      {"remove the first", [this] { RemoveEntry(state, 0); }, false},
      {"rename, then add",
       [this] {
         state.Entries[2].Name = NameFromText("DUP.RDL");
         state.Entries[2].Listed = "DUP.RDL";
         Add("NEW.TXB", "brief");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = Put("T.HOG", Tricky());
    Load(path);
    c.edit();
    const std::string target = c.saveAs ? Path("OTHER.HOG") : path;
    if (c.saveAs)
      ASSERT_TRUE(SaveHogTo(state, ui, target, false)) << ui.Transcript();
    else
      ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
    AppState again;
    ScriptedUi quiet;
    ASSERT_TRUE(LoadHog(again, quiet, target)) << quiet.Transcript();
    ASSERT_EQ(state.Entries.size(), again.Entries.size());
    for (std::size_t i = 0; i < again.Entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(state.Entries[i], again.Entries[i]);
    }
    EXPECT_EQ(state.HogDigest, again.HogDigest);
    EXPECT_EQ(CheckHogFile(state), HogFileState::Unchanged);
  }
}

}  // namespace
}  // namespace zaltro::test
