/*
 * Checks the code that registers the program as the handler of .hog files under the user's own
 * data and config folders. Each test that touches files first makes a TempHome, so the paths under
 * test resolve below its root. CheckHogAssociation compares the folder it is given with the Exec
 * value recorded in the desktop entry. It answers true when it went on to register and false when
 * the record already matched. The remaining tests cover the parts it rests on: quoting, path
 * fallback, whole-file writing and the system's MIME cache.
 */
#include "shell/association.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(Association, ExecValueQuotesOnlyWhatTheDesktopFormatReserves) {
  struct Case {
    const char* dir;
    const char* exec;
  };
  // Two layers of escaping meet here. Quoting puts one backslash before a reserved character, and
  // the desktop file's string rules then double each backslash. So $ ends up behind two
  // backslashes, and a single backslash becomes four. A percent sign is doubled because it would
  // start a field code, but it needs no quotes. The root folder must not give a double slash.
  const Case cases[] = {
      {"/usr/bin", "/usr/bin/zaltro %f"},
      {"/", "/zaltro %f"},
      {"/opt/my games", "\"/opt/my games/zaltro\" %f"},
      {"/opt/$HOME", "\"/opt/\\\\$HOME/zaltro\" %f"},
      {"/opt/a\"b", "\"/opt/a\\\\\"b/zaltro\" %f"},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash/zaltro\" %f"},
      {"/opt/100%", "/opt/100%%/zaltro %f"},
      {"/opt/x;rm -rf", "\"/opt/x;rm -rf/zaltro\" %f"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecValue(c.dir), c.exec) << c.dir;
}

TEST(Association, FirstStartWritesThreeFilesSecondNothingMovedProgramAgain) {
  TempHome home;
  const fs::path data = home.Root() / "data", config = home.Root() / "config";
  const fs::path xml = data / "mime/packages/zaltro-hog.xml";
  const fs::path desktop = data / "applications/zaltro.desktop";
  const fs::path list = config / "mimeapps.list";
  // An entry that was there before must survive, with the new line added inside the same group.
  WriteFile(list, "[Default Applications]\ntext/plain=editor.desktop\n");

  EXPECT_TRUE(CheckHogAssociation("/games/zaltro", false));
  const std::string xmlText = ReadFile(xml);
  EXPECT_NE(xmlText.find("<mime-type type=\"application/x-descent-hog\">"), std::string::npos);
  EXPECT_NE(xmlText.find("<comment>Descent HOG file</comment>"), std::string::npos);
  EXPECT_NE(xmlText.find("<glob pattern=\"*.hog\"/>"), std::string::npos);
  EXPECT_NE(xmlText.find("<glob pattern=\"*.HOG\"/>"), std::string::npos);
  EXPECT_NE(xmlText.find("<match type=\"string\" offset=\"0\" value=\"DHF\"/>"), std::string::npos);
  const std::string desktopText = ReadFile(desktop);
  // The line breaks at both ends make this match a whole line, not the tail of another key or a
  // longer value.
  EXPECT_NE(desktopText.find("\nExec=/games/zaltro/zaltro %f\n"), std::string::npos);
  EXPECT_NE(desktopText.find("\nMimeType=application/x-descent-hog;\n"), std::string::npos);
  EXPECT_EQ(ReadFile(list),
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-descent-hog=zaltro.desktop\n");
  EXPECT_EQ(RecordedExecValue(), "/games/zaltro/zaltro %f");

  // Second start from the same folder: nothing is written, so what another program or
  // the user put there stays.
  WriteFile(list, "[Default Applications]\napplication/x-descent-hog=other.desktop\n");
  // With the MIME file gone and the list changed, the answer is still false: a matching Exec value
  // alone settles it.
  fs::remove(xml);
  EXPECT_FALSE(CheckHogAssociation("/games/zaltro", false));
  EXPECT_FALSE(fs::exists(xml));
  EXPECT_EQ(ReadFile(list), "[Default Applications]\napplication/x-descent-hog=other.desktop\n");

  // Moved: everything is written again for the new folder.
  EXPECT_TRUE(CheckHogAssociation("/moved/here", false));
  // The MIME description holds no program folder, so it comes back byte for byte the same after
  // the move.
  EXPECT_EQ(ReadFile(xml), xmlText);
  EXPECT_EQ(RecordedExecValue(), "/moved/here/zaltro %f");
  // The other handler's line is replaced, not joined by a second line for the same type.
  EXPECT_EQ(ReadFile(list), "[Default Applications]\napplication/x-descent-hog=zaltro.desktop\n");
}

TEST(Association, AnExecLineOutsideTheEntryGroupOrInOtherCaseDoesNotCount) {
  TempHome home;
  const fs::path desktop = home.Root() / "data/applications/zaltro.desktop";
  fs::create_directories(desktop.parent_path());
  // The decoy comes first. A reader that took the first Exec line would find /p, and one that
  // ignored case would treat /P as /p. Either mistake would make the check below answer false.
  WriteFile(desktop, "[Desktop Action x]\nExec=/p/zaltro %f\n[Desktop Entry]\nExec=/P/zaltro %f\n");
  EXPECT_EQ(RecordedExecValue(), "/P/zaltro %f");
  EXPECT_TRUE(CheckHogAssociation("/p", false));
  EXPECT_EQ(RecordedExecValue(), "/p/zaltro %f");
}

TEST(Association, UnsetXdgVariablesFallBackToTheHomeFolder) {
  TempHome home;
  unsetenv("XDG_DATA_HOME");
  // The XDG rules demand absolute paths, so a relative value must count as unset.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(DesktopFilePath(), (home.Root() / "home/.local/share/applications/zaltro.desktop").string());
  EXPECT_EQ(MimeAppsListPath(), (home.Root() / "home/.config/mimeapps.list").string());
}

TEST(Association, UnwritablePlacesAreSilentAndTriedAgainNextStart) {
  TempHome home;
  // A file where the data folder should be: nothing can be written below it.
  WriteFile(home.Root() / "blocked", "x");
  setenv("XDG_DATA_HOME", (home.Root() / "blocked").c_str(), 1);
  // True means that registering was tried, not that it worked. No Exec value could be recorded, so
  // the second call finds no match and tries again.
  EXPECT_TRUE(CheckHogAssociation("/games", true));
  EXPECT_TRUE(CheckHogAssociation("/games", true));
}

TEST(Association, WriteWholeReplacesTheFileAndNeverWritesThroughALink) {
  TempHome home;
  // Neither parent folder exists yet, so WriteWhole has to make both.
  const fs::path target = home.Root() / "new" / "folder" / "file.txt";
  EXPECT_TRUE(WriteWhole(target.string(), "first"));
  EXPECT_EQ(ReadFile(target), "first");

  // A link planted under the scratch name is replaced, not followed.
  const fs::path victim = home.Root() / "victim";
  WriteFile(victim, "keep");
  fs::create_symlink(victim, target.string() + ".new");
  EXPECT_TRUE(WriteWhole(target.string(), "second"));
  EXPECT_EQ(ReadFile(target), "second");
  EXPECT_EQ(ReadFile(victim), "keep");
  // symlink_status looks at the name itself, so even a dangling link left behind would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".new")));

  // A plain file stands where the parent folder should be, and this failure must reach the caller
  // as false.
  WriteFile(home.Root() / "blocked", "x");
  EXPECT_FALSE(WriteWhole((home.Root() / "blocked" / "file.txt").string(), "x"));
}

TEST(Association, TheSystemToolsBuildTheirCachesWhenPresent) {
  TempHome home;
  // Registering comes before the skip, so that this call also runs on machines without the tool.
  RegisterHogAssociation("/games", true);
  // update-mime-database leaves its caches beside the packages folder.
  if (access("/usr/bin/update-mime-database", X_OK) != 0) GTEST_SKIP() << "shared-mime-info missing";
  EXPECT_TRUE(fs::exists(home.Root() / "data/mime/mime.cache"));
  EXPECT_NE(ReadFile(home.Root() / "data/mime/globs2").find("application/x-descent-hog"),
            std::string::npos);
}

}  // namespace
}  // namespace zaltro
