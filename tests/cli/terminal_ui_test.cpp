// The terminal seam: how messages are written and how questions and dialogs are answered.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cli/terminal_ui.h"
#include "temp_home.h"

namespace zaltro::testing {
namespace {

using cli::TerminalUi;

TEST(TerminalUi, MessagesAreTitleColonTextWithLinesJoined) {
  std::ostringstream err;
  TerminalUi ui(err);
  EXPECT_EQ(ui.MsgBox("File already exists\rOverwrite?\rReally", mb::IconExclamation, "Save Hog"),
            mb::IdOk);
  EXPECT_EQ(ui.MsgBox("No title"), mb::IdOk);
  EXPECT_EQ(err.str(), "Save Hog: File already exists; Overwrite?; Really\nZaltro V1.3: No title\n");
  EXPECT_EQ(ui.Problems(), 2);

  ui.Say("check", "a\rb");  // a report, not a problem
  EXPECT_EQ(ui.Problems(), 2);
}

TEST(TerminalUi, QuestionsAreAnsweredFromArgumentsThenNoOrYes) {
  struct Case {
    int flags;
    bool yes;
    int expected;
    std::string printed;
    int problems;
  } const cases[] = {
      {mb::YesNo | mb::IconQuestion, false, mb::IdNo, "Delete file: A? [No]\n", 1},
      {mb::YesNoCancel, false, mb::IdNo, "Delete file: A? [No]\n", 1},
      {mb::YesNo, true, mb::IdYes, "Delete file: A? [Yes]\n", 0},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    TerminalUi ui(err);
    ui.AnswerYes = c.yes;
    EXPECT_EQ(ui.MsgBox("A?", c.flags, "Delete file"), c.expected);
    EXPECT_EQ(err.str(), c.printed);
    EXPECT_EQ(ui.Problems(), c.problems);
  }

  // An answer the command's arguments gave beforehand is taken silently, once.
  std::ostringstream err;
  TerminalUi ui(err);
  ui.Answers = {mb::IdYes};
  EXPECT_EQ(ui.MsgBox("A?", mb::YesNo, "Delete file"), mb::IdYes);
  EXPECT_EQ(ui.MsgBox("A?", mb::YesNo, "Delete file"), mb::IdNo);
  EXPECT_EQ(err.str(), "Delete file: A? [No]\n");
}

TEST(TerminalUi, DialogsAndWindowsAnswerFromArguments) {
  TempHome home;
  const auto existing = home.Dir("d") / "there.txt";
  WriteFile(existing, "x");

  std::ostringstream err;
  TerminalUi ui(err);
  CommonDialogRequest save;
  save.Save = true;
  save.ConfirmOverwrite = true;
  save.Title = "Output file";
  ui.Dialogs = {{existing.string(), false}, {existing.string(), true}, {"/new/file", false}};
  EXPECT_EQ(ui.CommonDialog(save), std::nullopt);  // would replace a file nobody allowed
  EXPECT_EQ(ui.CommonDialog(save), existing.string());
  EXPECT_EQ(ui.CommonDialog(save), "/new/file");
  EXPECT_EQ(ui.CommonDialog(save), std::nullopt);  // nothing given
  EXPECT_EQ(err.str(), "Output file: " + existing.string() +
                           " already exists; it is not replaced\nOutput file: no file given\n");
  EXPECT_EQ(ui.Problems(), 2);

  // Windows nobody answered are cancelled.
  EXPECT_EQ(ui.ShowInputWindow("p", "t", "default"), "");
  EXPECT_EQ(ui.ShowSortWindow(), "0");
  EXPECT_EQ(ui.ShowFileWindow({}).File, "");
  ui.Inputs = {"NEW"};
  ui.Sorts = {"1"};
  EXPECT_EQ(ui.ShowInputWindow("p", "t", "default"), "NEW");
  EXPECT_EQ(ui.ShowSortWindow(), "1");

  ui.GameVersion = 1;
  EXPECT_EQ(ui.ShowVersionWindow(), 1);
  ui.SelectIndex(4);
  EXPECT_EQ(ui.SelectedIndex(), 4);
}

}  // namespace
}  // namespace zaltro::testing
