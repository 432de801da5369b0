/*
 * Drives the open, save and text-input helpers without showing a window, and checks how a string
 * of extensions becomes file patterns. The fixture gives a test its own folder, an AppState and a
 * ScriptedUi. A test queues the user's answers first, calls the helper, then compares the result
 * with the windows and messages the ui recorded. The state carries the last folder used from one
 * call to the next.
 */
#include "app/file_dialogs.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "scripted_ui.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// The string is cut by position, not at separators: three characters are an extension and the
// fourth is skipped, so "hog txt;" gives hog and txt just as "hog,txt" does. A rest of two
// characters still counts, a rest of one is dropped, and "*.*" closes the list.
TEST(FileDialogs, SetFileTypesReadsThreeCharactersPerExtension) {
  const struct {
    std::string extensions;
    std::vector<std::string> patterns;
  } cases[] = {{"", {"*.*"}},
               {"t", {"*.*"}},
               {"tx", {"*.tx", "*.*"}},
               {"txb", {"*.txb", "*.*"}},
               {"hog,txt", {"*.hog", "*.txt", "*.*"}},
               {"hog txt;", {"*.hog", "*.txt", "*.*"}},
               {"rdl,t", {"*.rdl", "*.*"}},
               {"rdl,tx", {"*.rdl", "*.tx", "*.*"}}};
  for (const auto& c : cases) EXPECT_EQ(SetFileTypes(c.extensions), c.patterns) << c.extensions;
}

class AskFile : public ::testing::Test {
 protected:
  TempHome home;
  // Initialised from home, so home must stay declared above it.
  fs::path dir = home.Dir("files");
  AppState state;
  ScriptedUi ui;
};

TEST_F(AskFile, AskOpenFileReturnsAnExistingFile) {
  WriteFile(dir / "LEVEL.RDL", "x");
  ui.FileWindowAnswers.push_back({dir.string(), "LEVEL.RDL"});
  EXPECT_EQ(AskOpenFile(state, ui, "rdl"), (dir / "LEVEL.RDL").string());
  ASSERT_EQ(ui.FileWindows.size(), 1u);
  EXPECT_EQ(ui.FileWindows[0].Caption, "Open");
  EXPECT_EQ(ui.FileWindows[0].ConfirmCaption, "Open");
  EXPECT_EQ(ui.FileWindows[0].Patterns, (std::vector<std::string>{"*.rdl", "*.*"}));
  EXPECT_EQ(ui.FileWindows[0].InitialName, "");
  EXPECT_EQ(state.OpenDialogDir, dir.string());
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(AskFile, AskOpenFileReportsAMissingFile) {
  // A folder exists under this name, yet it must be reported like a missing file.
  fs::create_directories(dir / "folder");
  for (const char* name : {"NOPE.TXT", "folder"}) {
    ui.Messages.clear();
    ui.FileWindowAnswers.push_back({dir.string(), name});
    EXPECT_EQ(AskOpenFile(state, ui, ""), "");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (RecordedMessage{"Could not find file " + (dir / name).string(),
                                               mb::IconExclamation, "Error"}));
  }
}

TEST_F(AskFile, CancelGivesEmptyAndKeepsTheFolder) {
  // Differs from the folder in the answers, so a cancel that stored its folder would show.
  state.OpenDialogDir = "/earlier";
  // An empty name in the answer stands for a cancelled window.
  ui.FileWindowAnswers.push_back({dir.string(), ""});
  EXPECT_EQ(AskOpenFile(state, ui, ""), "");
  ui.FileWindowAnswers.push_back({dir.string(), ""});
  EXPECT_EQ(AskSaveFile(state, ui, "A.TXT", "TXT"), "");
  EXPECT_EQ(state.OpenDialogDir, "/earlier");
  EXPECT_TRUE(ui.Messages.empty());
}

// The name that was confirmed is the file written: a typed name as typed (longer than
// eight before the dot, another extension, no dot at all), the proposal as proposed.
TEST_F(AskFile, AskSaveFileUsesTheConfirmedNameAsItStands) {
  const struct {
    const char* confirmed;
    const char* extensions;
  } cases[] = {{"my_final_level.rdl", "TXB"}, {"VERYLONGNAME.TXT", "RDL"}, {"LEVEL", "rdl"},
               {"LEVEL", ""},  {"A.TOOLONG", "rdl"},       {"BRIEF.TXB", "TXB"},
               {".hidden", "rdl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.confirmed);
    // Emptied so that index 0 below is the window of this case.
    ui.FileWindows.clear();
    ui.FileWindowAnswers.push_back({dir.string(), c.confirmed});
    EXPECT_EQ(AskSaveFile(state, ui, "BRIEF.TXB", c.extensions), (dir / c.confirmed).string());
    ASSERT_EQ(ui.FileWindows.size(), 1u);
    EXPECT_EQ(ui.FileWindows[0].Caption, "Save file");
    EXPECT_EQ(ui.FileWindows[0].ConfirmCaption, "Save");
    EXPECT_EQ(ui.FileWindows[0].InitialName, "BRIEF.TXB");
  }
  // No existence test: a name that is not there is fine for writing.
  EXPECT_FALSE(fs::exists(dir / "my_final_level.rdl"));
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(AskFile, AskInputHandsBackTheTypedText) {
  // Answers are handed out in order, and an empty one comes back as empty text.
  ui.InputAnswers = {"LEVEL01.RDL", ""};
  EXPECT_EQ(AskInput(ui, "Rename file A", "Rename File", "A"), "LEVEL01.RDL");
  EXPECT_EQ(AskInput(ui, "Second", "Rename File", "B"), "");
  EXPECT_EQ(ui.InputPrompts, (std::vector<std::string>{"Rename file A", "Second"}));
}

}  // namespace
}  // namespace zaltro::test
