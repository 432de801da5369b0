/*
 * Tests how the companion library libzaltro.so is found, judged and bound at run time. A bind goes
 * through the folder list in order, takes the first folder that holds the library, and checks its
 * version and functions; CheckCompanionLibrary adds a message to the user when that fails. Folder
 * list and binding outlive a single test, so a test sets the folders first, binds next, and only
 * then asks for the version or converts.
 */
#include "platform/companion_binding.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scripted_ui.h"
#include "app/app_state.h"
#include "app/text_commands.h"
#include "platform/program_dir.h"
#include "temp_home.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScriptedUi;
using test::TempHome;
using test::WriteFile;

const std::string kVariants = ZALTRO_COMPANION_VARIANTS_DIR;
const std::string kTooOld =
    "libzaltro.so is too old\rPlease get a new version from the Zaltro homepage";

class CompanionBinding : public ::testing::Test {
 protected:
  // Back to the library beside the test program, as the other tests expect.
  void TearDown() override {
    // An empty list brings back the default folders. It has to come before the bind, which would
    // otherwise search the folders the test left.
    SetCompanionLibraryDirs({});
    BindCompanionLibrary();
  }
  TempHome home_;
};

TEST_F(CompanionBinding, LooksBesideTheProgramThenInTheInstalledLayout) {
  SetCompanionLibraryDirs({});
  // With the program in prefix/bin, the second folder comes out as prefix/bin/../lib/zaltro, that
  // is prefix/lib/zaltro.
  const std::string dir = ProgramDir();
  EXPECT_EQ(CompanionLibraryDirs(), (std::vector<std::string>{dir, dir + "/../lib/zaltro"}));

  // The test program sits beside the library it was built with.
  ScriptedUi ui;
  ASSERT_TRUE(CheckCompanionLibrary(ui)) << ui.Transcript();
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_TRUE(CompanionLibraryBound());
  // 256 is the lowest version accepted; 255 is turned down in the table below.
  EXPECT_GE(CompanionLibraryVersion(), 256);
  EXPECT_EQ(BindCompanionLibrary().Path, dir + "/libzaltro.so");
}

struct CheckCase {
  const char* what;
  std::vector<std::string> dirs;  // "<empty>" is a folder of the test's without the library
  bool accepted;
  CompanionStatus status;
  std::string message;  // "" = no message
  // Also filled for a library that was found but turned down; empty only when none was found.
  std::string foundIn;
};

// The search ends at the first folder holding the library, so a too old one there hides a good one
// further on: with version255 listed before version256 the result is TooOld, not Ok.
TEST_F(CompanionBinding, VersionRuleAndMissingPieces) {
  const std::string empty = home_.Dir("empty").string();
  const CheckCase cases[] = {
      {"nowhere", {empty}, false, CompanionStatus::NotFound, "Cannot find libzaltro.so", ""},
      {"no folders at all exist", {empty + "/gone", "/nonexistent/zaltro"}, false,
       CompanionStatus::NotFound, "Cannot find libzaltro.so", ""},
      {"version 255", {kVariants + "/version255"}, false, CompanionStatus::TooOld, kTooOld,
       kVariants + "/version255"},
      {"version 256", {kVariants + "/version256"}, true, CompanionStatus::Ok, "",
       kVariants + "/version256"},
      {"without TxtToTxb", {kVariants + "/no_txt_to_txb"}, false,
       CompanionStatus::MissingFunction,
       "libzaltro.so is too old\rIt has no function TxtToTxb\rPlease get a new version from the "
       "Zaltro homepage",
       kVariants + "/no_txt_to_txb"},
      {"second folder", {empty, kVariants + "/version256"}, true, CompanionStatus::Ok, "",
       kVariants + "/version256"},
      {"first folder wins", {kVariants + "/version255", kVariants + "/version256"}, false,
       CompanionStatus::TooOld, kTooOld, kVariants + "/version255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetCompanionLibraryDirs(c.dirs);
    ScriptedUi ui;
    EXPECT_EQ(CheckCompanionLibrary(ui), c.accepted);
    EXPECT_EQ(CompanionLibraryBound(), c.accepted);
    if (c.message.empty()) {
      EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    } else {
      EXPECT_EQ(ui.Messages, (std::vector<test::RecordedMessage>{
                                 {c.message, mb::Ok, "System Error"}}));
    }
    // Binds again without a user interface to see the status and path behind the message.
    const CompanionCheck check = BindCompanionLibrary();
    EXPECT_EQ(check.Status, c.status);
    EXPECT_EQ(check.Path, c.foundIn.empty() ? "" : c.foundIn + "/libzaltro.so");
    if (c.status == CompanionStatus::TooOld) {
      EXPECT_EQ(check.Version, 255);
    }
    if (c.accepted) {
      EXPECT_EQ(CompanionLibraryVersion(), 256);
    }
  }
}

TEST_F(CompanionBinding, AFileThatWillNotLoadSaysWhy) {
  const fs::path dir = home_.Dir("damaged");
  WriteFile(dir / "libzaltro.so", "this is not a shared library");
  SetCompanionLibraryDirs({dir.string()});
  ScriptedUi ui;
  EXPECT_FALSE(CheckCompanionLibrary(ui));
  ASSERT_EQ(ui.Messages.size(), 1u);
  const std::string& text = ui.Messages[0].Text;
  // rfind with start 0 tests for a prefix. The next line then asks for more text behind it, the
  // reason, whose wording is left open.
  EXPECT_EQ(text.rfind("Cannot find libzaltro.so\r", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("Cannot find libzaltro.so\r").size());
  EXPECT_EQ(ui.Messages[0].Title, "System Error");

  // A folder of that name is no library either.
  const fs::path folder = home_.Dir("folder");
  // The name exists but is a folder, so finding the name alone is not enough.
  fs::create_directory(folder / "libzaltro.so");
  SetCompanionLibraryDirs({folder.string()});
  EXPECT_EQ(BindCompanionLibrary().Status, CompanionStatus::NotFound);
}

TEST_F(CompanionBinding, ConversionsGoThroughTheBoundLibraryOnly) {
  const fs::path dir = home_.Dir("work");
  const std::string text = (dir / "a.txt").string(), txb = (dir / "a.txb").string(),
                    back = (dir / "b.txt").string();
  WriteFile(text, "Hello\r\n");

  SetCompanionLibraryDirs({kVariants + "/version256"});
  ASSERT_EQ(BindCompanionLibrary().Status, CompanionStatus::Ok);
  ASSERT_TRUE(CompanionTxtToTxb(text, txb));
  // The CR LF pair is stored as one byte, and the way back restores both.
  EXPECT_EQ(ReadFile(txb), "\xFB\xB0\xF2\xF2\x32\x0A");
  ASSERT_TRUE(CompanionTxbToTxt(txb, back));
  EXPECT_EQ(ReadFile(back), "Hello\r\n");
  EXPECT_FALSE(CompanionTxtToTxb((dir / "missing.txt").string(), txb));

  // A failed check lets go of the library bound before.
  SetCompanionLibraryDirs({home_.Dir("empty").string()});
  EXPECT_EQ(BindCompanionLibrary().Status, CompanionStatus::NotFound);
  EXPECT_FALSE(CompanionLibraryBound());
  EXPECT_EQ(CompanionLibraryVersion(), 0);
  // Removed so that its absence at the end proves the unbound conversion wrote nothing.
  fs::remove(back);
  EXPECT_FALSE(CompanionTxbToTxt(txb, back));
  // The source text still exists, so the missing binding is what makes this fail.
  EXPECT_FALSE(CompanionTxtToTxb(text, txb));
  EXPECT_FALSE(fs::exists(back));
}

}  // namespace
}  // namespace zaltro
