// The terminal seam: how messages are written and questions answered, and that the exit
// status comes from what an operation returns, not from what it showed.
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/hog_save.h"
#include "cli/commands.h"
#include "cli/terminal_ui.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

using cli::TerminalUi;

TEST(TerminalUi, MessagesAreOneLineStartingWithTheProgramAndTheFile) {
  struct Case {
    std::string about;
    std::string text;
    int flags;
    std::string printed;
  } const cases[] = {
      // The box title is no prefix; lines are joined into one.
      {"", "File already exists\rOverwrite?\rReally", mb::IconExclamation,
       "zaltro-cli: File already exists; Overwrite?; Really\n"},
      // The file the command is about leads a message that does not name it ...
      {"/a/b.hog", "Error reading file", mb::IconExclamation,
       "zaltro-cli: /a/b.hog: Error reading file\n"},
      // ... and is not repeated in one that does.
      {"/a/b.hog", "The Hog file /a/b.hog is read-only", mb::IconExclamation,
       "zaltro-cli: The Hog file /a/b.hog is read-only\n"},
      // A line end in a name cannot end the line: escaped as every name is.
      {"/a/b.hog", "two\nlines", mb::Ok, "zaltro-cli: /a/b.hog: two\\x0alines\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    TerminalUi ui(err);
    ui.About = c.about;
    EXPECT_EQ(ui.MsgBox(c.text, c.flags, "Save Hog"), mb::IdOk);
    EXPECT_EQ(err.str(), c.printed);
  }
}

TEST(TerminalUi, AFailedFileActionNamesItsFileAndTheReasonInWords) {
  TempHome home;
  const std::string file = (home.Dir("w") / "x.dat").string();
  WriteFile(file, "data");
  std::error_code error;
  const FileHandle in = OpenForReading(file, error);
  const FileHandle readOnly = OpenForReading(file, error);  // writing to it fails
  std::ostringstream err;
  TerminalUi ui(err);
  ui.About = "/a/b.hog";  // the archive the command is about is not the file that failed
  EXPECT_EQ(CopyBlock(ui, in, readOnly, 4, 0, nullptr, "/out/x.dat"), -1);
  ShowErrorTrap(ui, std::make_error_code(std::errc::permission_denied), "/out/y.dat");
  ShowErrorTrap(ui, std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(err.str(),
            "zaltro-cli: /out/x.dat: Bad file descriptor\n"
            "zaltro-cli: /out/y.dat: Permission denied\n"
            "zaltro-cli: /a/b.hog: Permission denied\n");
}

TEST(TerminalUi, AScratchFileIsNamedAsWhatItStandsFor) {
  std::ostringstream err;
  TerminalUi ui(err);
  ui.Alias("/tmp/~ZLT0001.TMP", "standard input");
  ui.About = "/tmp/~ZLT0001.TMP";
  ui.MsgBox("The Hog file /tmp/~ZLT0001.TMP is damaged after entry 1", mb::IconExclamation);
  ui.MsgBox("Not a valid Descent HOG file", mb::Ok, "Error");
  EXPECT_EQ(err.str(),
            "zaltro-cli: The Hog file standard input is damaged after entry 1\n"
            "zaltro-cli: standard input: Not a valid Descent HOG file\n");
}

TEST(TerminalUi, QuietKeepsProblemsAndQuestionsButNotNotes) {
  for (const bool quiet : {false, true}) {
    std::ostringstream err;
    TerminalUi ui(err);
    ui.Quiet = quiet;
    ui.MsgBox("just so you know", mb::IconInformation, "Notice");
    ui.Note("0 problems");
    ui.MsgBox("went wrong", mb::IconExclamation, "Error");
    EXPECT_EQ(ui.MsgBox("Delete?", mb::YesNo, "Delete file"), mb::IdNo);
    const std::string notes = "zaltro-cli: just so you know\nzaltro-cli: 0 problems\n";
    EXPECT_EQ(err.str(), (quiet ? "" : notes) +
                             "zaltro-cli: went wrong\nzaltro-cli: Delete? [No]\n");
  }
}

TEST(TerminalUi, QuestionsAreAnsweredNoOrYesAndWindowsCancelled) {
  struct Case {
    int flags;
    bool yes;
    int expected;
    std::string printed;
  } const cases[] = {
      {mb::YesNo | mb::IconQuestion, false, mb::IdNo, "zaltro-cli: A? [No]\n"},
      {mb::YesNoCancel, false, mb::IdNo, "zaltro-cli: A? [No]\n"},
      {mb::YesNo, true, mb::IdYes, "zaltro-cli: A? [Yes]\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    TerminalUi ui(err);
    ui.AnswerYes = c.yes;
    EXPECT_EQ(ui.MsgBox("A?", c.flags, "Delete file"), c.expected);
    EXPECT_EQ(err.str(), c.printed);
  }

  // The commands give every input as an argument: a window asked for anyway is cancelled,
  // and said, so that a command that still asks cannot pass unnoticed.
  std::ostringstream err;
  TerminalUi ui(err);
  CommonDialogRequest save;
  save.Save = true;
  save.Title = "Output file";
  EXPECT_EQ(ui.CommonDialog(save), std::nullopt);
  EXPECT_EQ(ui.ShowInputWindow("Rename file A", "t", "A"), "");
  EXPECT_EQ(ui.ShowSortWindow(), "0");
  EXPECT_EQ(ui.ShowFileWindow({"Open", "Open", {}, "", ""}).File, "");
  EXPECT_EQ(err.str(),
            "zaltro-cli: Output file: no file given\nzaltro-cli: Rename file A: nothing given\n"
            "zaltro-cli: Open: no file given\n");
  ui.GameVersion = 1;
  EXPECT_EQ(ui.ShowVersionWindow(), 1);
}

// A core command that shows one more informational message, or whose busy pointer comes
// with a note, must not change what zaltro-cli's exit status says.
class ChattyUi : public TerminalUi {
 public:
  using TerminalUi::TerminalUi;
  void SetBusy(bool busy) override {
    if (busy) MsgBox("Working on it", mb::IconInformation, "Notice");
  }
  void TableChanged() override { MsgBox("The list was refreshed", mb::Ok, "Notice"); }
};

TEST(TerminalUi, AnExtraMessageDoesNotChangeTheExitStatus) {
  struct Case {
    std::string name;
    std::function<int(cli::Context&, const std::filesystem::path&)> run;
    int exit;
    std::string hog;  // the archive afterwards
  } const cases[] = {
      {"add", [](cli::Context& c, const auto& w) {
         cli::FileList files;
         files.Given = {(w / "x.txt").string()};
         return cli::AddCommand(c, (w / "a.hog").string(), files);
       }, 0, MakeHog({{"A", "1"}, {"x.txt", "x"}})},
      {"sort", [](cli::Context& c, const auto& w) {
         return cli::SortCommand(c, (w / "a.hog").string(), "name");
       }, 0, MakeHog({{"A", "1"}})},
      {"remove nothing", [](cli::Context& c, const auto& w) {
         return cli::RemoveCommand(c, (w / "a.hog").string(), {"Z*"});
       }, 1, MakeHog({{"A", "1"}})},
      {"list", [](cli::Context& c, const auto& w) {
         return cli::ListCommand(c, (w / "a.hog").string(), {}, cli::ListFormat::Plain);
       }, 0, MakeHog({{"A", "1"}})},
  };
  for (const Case& c : cases) {
    for (const bool chatty : {false, true}) {
      TempHome home;
      const auto work = home.Dir("w");
      WriteFile(work / "a.hog", MakeHog({{"A", "1"}}));
      WriteFile(work / "x.txt", "x");
      std::ostringstream err, out;
      AppState state;
      ChattyUi chattyUi(err);
      TerminalUi plainUi(err);
      TerminalUi& ui = chatty ? chattyUi : plainUi;
      cli::Context context{state, ui, out};
      context.OutFd = -1;
      EXPECT_EQ(c.run(context, work), c.exit) << c.name << (chatty ? " chatty" : "") << err.str();
      EXPECT_EQ(ReadFile(work / "a.hog"), c.hog) << c.name;
      // The chatty one did show its messages: the test would prove nothing otherwise.
      EXPECT_EQ(err.str().find("Working on it") != std::string::npos ||
                    err.str().find("The list was refreshed") != std::string::npos,
                chatty)
          << c.name << err.str();
    }
  }
}

}  // namespace
}  // namespace zaltro::test
