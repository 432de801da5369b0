/*
 * Tests how the program registers itself as the handler of HOG files for the current user, and
 * when it holds back. A check compares the user's desktop entry and MIME package with the text
 * this version writes, looks for a system entry that already starts this program, and adds a
 * default to mimeapps.list only where the user has made no choice. Paths follow the XDG variables,
 * so a TempHome has to exist before a path is asked for or a check is run. CheckHogAssociation
 * answers true when registration was due, whether or not the writing worked.
 */
#include "platform/association.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro {
namespace {

using test::ReadFile;
using test::TempHome;
using test::WriteFile;
namespace fs = std::filesystem;

// A desktop entry value is unescaped twice, first as a string and then by the quoting rules of
// Exec, so a reserved character needs two backslashes in the file. Read without the C++ escapes,
// /opt/$HOME becomes "/opt/\\$HOME/zaltro" and one backslash in a folder name becomes four. A
// percent sign starts a field code and is doubled, but does not call for quotes.
TEST(Association, ExecValueQuotesOnlyWhatTheDesktopFormatReserves) {
  struct Case {
    const char* dir;
    const char* exec;
  };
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
  // The list already holds another type, so the check below shows that the new line joins the
  // existing group and the old content stays.
  WriteFile(list, "[Default Applications]\ntext/plain=editor.desktop\n");

  EXPECT_TRUE(CheckHogAssociation("/games/zaltro", false));
  const std::string xmlText = ReadFile(xml);
  EXPECT_NE(xmlText.find("<mime-type type=\"application/x-descent-hog\">"), std::string::npos);
  EXPECT_NE(xmlText.find("<comment>Descent HOG file</comment>"), std::string::npos);
  EXPECT_NE(xmlText.find("<glob pattern=\"*.hog\"/>"), std::string::npos);
  EXPECT_NE(xmlText.find("<glob pattern=\"*.HOG\"/>"), std::string::npos);
  EXPECT_NE(xmlText.find("<match type=\"string\" offset=\"0\" value=\"DHF\"/>"), std::string::npos);
  const std::string desktopText = ReadFile(desktop);
  EXPECT_EQ(desktopText, DesktopEntryText("/games/zaltro/zaltro %f"));
  EXPECT_NE(desktopText.find("\nExec=/games/zaltro/zaltro %f\n"), std::string::npos);
  EXPECT_NE(desktopText.find("\nMimeType=application/x-descent-hog;\n"), std::string::npos);
  // One main category only: menus would list the program once for each.
  EXPECT_NE(desktopText.find("\nCategories=Utility;Archiving;\n"), std::string::npos);
  EXPECT_EQ(ReadFile(list),
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-descent-hog=zaltro.desktop\n");
  EXPECT_EQ(RecordedExecValue(), "/games/zaltro/zaltro %f");

  // Second start from the same folder: nothing is written.
  const auto stamp = fs::last_write_time(desktop);
  EXPECT_FALSE(CheckHogAssociation("/games/zaltro", false));
  // The text would be equal after a rewrite too, so the time stamp is compared.
  EXPECT_EQ(fs::last_write_time(desktop), stamp);

  // The user chose another program for HOG files: that choice stays, also when the
  // program has moved and its own files are written again for the new folder.
  WriteFile(list, "[Default Applications]\napplication/x-descent-hog=other.desktop\n");
  // False although zaltro is not the default: a choice of another program counts as settled, not
  // as a missing registration.
  EXPECT_FALSE(CheckHogAssociation("/games/zaltro", false));
  EXPECT_TRUE(CheckHogAssociation("/moved/here", false));
  // The MIME package holds no program path, so a move leaves its text the same.
  EXPECT_EQ(ReadFile(xml), xmlText);
  EXPECT_EQ(RecordedExecValue(), "/moved/here/zaltro %f");
  EXPECT_EQ(ReadFile(list), "[Default Applications]\napplication/x-descent-hog=other.desktop\n");
}

// The user's two files are compared as whole texts, not just by their Exec line, so a new
// version's changes reach homes where an older one registered. A line added by hand, such as
// NoDisplay=true, is lost in the refresh.
TEST(Association, AUserCopyIsRefreshedWhenAnyOfItDiffersFromWhatThisVersionWrites) {
  const std::string current = DesktopEntryText(ExecValue("/games"));
  struct Case {
    const char* what;
    std::string desktop;  // the user's copy before the start; "" for none
    std::string xml;
    bool rewritten;
  };
  std::string oldCategories = current;
  // 29 is the length of the searched text. Should DesktopEntryText stop holding it, find gives
  // npos and replace throws, so the case cannot pass on an unchanged text.
  oldCategories.replace(oldCategories.find("Categories=Utility;Archiving;"), 29, "Categories=Game;");
  std::string oldComment = MimePackageXml();
  oldComment.replace(oldComment.find("Descent HOG file"), 16, "HOG archive");
  const Case cases[] = {
      {"both current", current, MimePackageXml(), false},
      {"desktop file of an older version, same Exec line", oldCategories, MimePackageXml(), true},
      {"a line added", current + "NoDisplay=true\n", MimePackageXml(), true},
      {"desktop file missing", "", MimePackageXml(), true},
      {"MIME package of an older version", current, oldComment, true},
      {"MIME package missing", current, "", true},
  };
  for (const Case& c : cases) {
    TempHome home;
    // The default is already set to zaltro, so the result depends on the two files alone.
    WriteFile(home.Root() / "config/mimeapps.list",
              "[Default Applications]\napplication/x-descent-hog=zaltro.desktop\n");
    const fs::path desktop = DesktopFilePath(), xml = MimePackagePath();
    fs::create_directories(desktop.parent_path());
    fs::create_directories(xml.parent_path());
    if (!c.desktop.empty()) WriteFile(desktop, c.desktop);
    if (!c.xml.empty()) WriteFile(xml, c.xml);
    EXPECT_EQ(CheckHogAssociation("/games", false), c.rewritten) << c.what;
    EXPECT_EQ(ReadFile(desktop), current) << c.what;
    EXPECT_EQ(ReadFile(xml), MimePackageXml()) << c.what;
  }
}

// When the Exec line of a system-wide zaltro.desktop leads to this very program, the user gets no
// files at all; when it leads elsewhere or is empty, registration goes ahead as usual. A path
// through a linked folder still counts as the same program.
TEST(Association, ASystemDesktopFileForThisProgramMeansNothingIsWritten) {
  struct Case {
    const char* what;
    // "%L" stands for a symbolic link to the program folder.
    std::string exec;  // in the system's zaltro.desktop; "%P" stands for the program folder
    bool pathHasProgram;
    // True means no system entry counted, so SystemDesktopFileFor has to return an empty text and
    // all three user files have to appear.
    bool written;
  };
  const Case cases[] = {
      {"this program", "%P/zaltro %f", false, false},
      {"this program through a linked folder", "%L/zaltro %f", false, false},
      {"a bare name PATH finds here", "zaltro %f", true, false},
      {"a bare name PATH does not find", "zaltro %f", false, true},
      {"another copy of the program", "/opt/other/zaltro %f", false, true},
      {"an empty Exec line", "", false, true},
  };
  for (const Case& c : cases) {
    TempHome home;
    const fs::path program = home.Dir("prefix/bin");
    WriteFile(program / "zaltro", "#!/bin/sh\n");
    fs::permissions(program / "zaltro", fs::perms::owner_all);
    fs::create_directory_symlink(program, home.Root() / "linked");
    std::string exec = c.exec;
    if (const size_t p = exec.find("%P"); p != std::string::npos) exec.replace(p, 2, program.string());
    if (const size_t p = exec.find("%L"); p != std::string::npos)
      exec.replace(p, 2, (home.Root() / "linked").string());
    const fs::path system = home.Dir("system/applications");
    WriteFile(system / "zaltro.desktop", "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", c.pathHasProgram ? program.c_str() : "/nonexistent", 1);

    EXPECT_EQ(SystemDesktopFileFor(program.string()).empty(), c.written) << c.what;
    EXPECT_EQ(CheckHogAssociation(program.string(), false), c.written) << c.what;
    EXPECT_EQ(fs::exists(DesktopFilePath()), c.written) << c.what;
    EXPECT_EQ(fs::exists(MimePackagePath()), c.written) << c.what;
    EXPECT_EQ(fs::exists(MimeAppsListPath()), c.written) << c.what;
    setenv("PATH", oldPath.c_str(), 1);
  }
}

// The user's own entry must not be taken for a system one, or it would vouch for itself and never
// be refreshed. The folder is listed with a trailing slash, so it has to be recognised in that
// spelling too.
TEST(Association, TheUsersOwnFolderListedAmongTheSystemOnesDoesNotCount) {
  TempHome home;
  RegisterHogAssociation("/games", false);
  // Some sessions put the user's data folder into XDG_DATA_DIRS too.
  setenv("XDG_DATA_DIRS", ((home.Root() / "data").string() + "/:" + (home.Root() / "system").string()).c_str(), 1);
  EXPECT_EQ(SystemDesktopFileFor("/games"), "");
  WriteFile(DesktopFilePath(), "[Desktop Entry]\nExec=/games/zaltro %f\n");
  EXPECT_TRUE(CheckHogAssociation("/games", false));
  EXPECT_EQ(ReadFile(DesktopFilePath()), DesktopEntryText(ExecValue("/games")));
}

// A default is added only when UserChoiceFor returns an empty text. Choices are found in the plain
// list, the desktop's own list and the older place, and a removal of zaltro counts as one too.
TEST(Association, TheUsersChoiceForHogFilesStays) {
  struct Case {
    const char* what;
    const char* file;  // below the temporary root; nullptr for no list at all
    const char* text;
    // A dash reports that the user removed zaltro from the type. It is not empty, so it holds back
    // the new default as a named program does.
    const char* choice;  // what UserChoiceFor finds before the start
    const char* after;   // config/mimeapps.list after the start; nullptr: not there
  };
  const char* const made = "[Default Applications]\napplication/x-descent-hog=zaltro.desktop\n";
  const Case cases[] = {
      {"no list at all", nullptr, nullptr, "", made},
      {"another type only", "config/mimeapps.list",
       "[Default Applications]\ntext/plain=a.desktop;b.desktop;\n", "",
       "[Default Applications]\ntext/plain=a.desktop;b.desktop;\n"
       "application/x-descent-hog=zaltro.desktop\n"},
      {"another program", "config/mimeapps.list",
       "# mine\n[Default Applications]\napplication/x-descent-hog = other.desktop;zaltro.desktop;\n",
       "other.desktop;zaltro.desktop;",
       "# mine\n[Default Applications]\napplication/x-descent-hog = other.desktop;zaltro.desktop;\n"},
      {"an empty value is no choice", "config/mimeapps.list",
       "[Default Applications]\napplication/x-descent-hog=\n", "", made},
      {"in the desktop's own list", "config/kde-mimeapps.list",
       "[Default Applications]\napplication/x-descent-hog=kde.desktop\n", "kde.desktop", nullptr},
      {"in the older place", "data/applications/mimeapps.list",
       "[Default Applications]\napplication/x-descent-hog=old.desktop\n", "old.desktop", nullptr},
      {"zaltro removed from the type", "config/mimeapps.list",
       "[Removed Associations]\napplication/x-descent-hog=a.desktop;zaltro.desktop;\n", "-",
       "[Removed Associations]\napplication/x-descent-hog=a.desktop;zaltro.desktop;\n"},
      {"another program removed", "config/mimeapps.list",
       "[Removed Associations]\napplication/x-descent-hog=a.desktop;\n", "",
       "[Removed Associations]\napplication/x-descent-hog=a.desktop;\n"
       "[Default Applications]\napplication/x-descent-hog=zaltro.desktop\n"},
      {"the type in another group only", "config/mimeapps.list",
       "[Added Associations]\napplication/x-descent-hog=a.desktop;\n", "",
       "[Added Associations]\napplication/x-descent-hog=a.desktop;\n"
       "[Default Applications]\napplication/x-descent-hog=zaltro.desktop\n"},
  };
  for (const Case& c : cases) {
    TempHome home;
    // The desktop name is KDE while the list's file name starts with kde, so the lookup has to use
    // lower case.
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    if (c.file) {
      fs::create_directories((home.Root() / c.file).parent_path());
      WriteFile(home.Root() / c.file, c.text);
    }
    EXPECT_EQ(UserChoiceFor(HogMimeType), c.choice) << c.what;
    // True in every row because the home starts without the desktop entry and MIME package; it
    // says nothing about the list.
    EXPECT_TRUE(CheckHogAssociation("/games", false)) << c.what;  // the user's two files
    const fs::path list = home.Root() / "config/mimeapps.list";
    if (c.after) {
      EXPECT_EQ(fs::exists(list) ? ReadFile(list) : "", c.after) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(list)) << c.what;
    }
    if (*c.choice) {
      EXPECT_EQ(ReadFile(home.Root() / c.file), c.text) << c.what;  // the user's list untouched
    }
    // A second start changes nothing of it.
    const std::string before = fs::exists(list) ? ReadFile(list) : "";
    // False now that the two files are current and the type has a choice, be it the user's or the
    // default added by the first start.
    EXPECT_FALSE(CheckHogAssociation("/games", false)) << c.what;
    EXPECT_EQ(fs::exists(list) ? ReadFile(list) : "", before) << c.what;
  }
}

TEST(Association, AnExecLineOutsideTheEntryGroupOrInOtherCaseDoesNotCount) {
  TempHome home;
  const fs::path desktop = home.Root() / "data/applications/zaltro.desktop";
  fs::create_directories(desktop.parent_path());
  // The two paths differ in case only. The line in [Desktop Entry] is the one that counts, and
  // since paths are case sensitive, /P/zaltro is another program than /p/zaltro and the entry has
  // to be rewritten.
  WriteFile(desktop, "[Desktop Action x]\nExec=/p/zaltro %f\n[Desktop Entry]\nExec=/P/zaltro %f\n");
  EXPECT_EQ(RecordedExecValue(), "/P/zaltro %f");
  EXPECT_TRUE(CheckHogAssociation("/p", false));
  EXPECT_EQ(RecordedExecValue(), "/p/zaltro %f");
}

TEST(Association, UnsetXdgVariablesFallBackToTheHomeFolder) {
  TempHome home;
  unsetenv("XDG_DATA_HOME");
  // The XDG base directory rules have relative paths ignored, so this value is treated like an
  // unset variable and the path falls back to .config in the home folder.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(DesktopFilePath(), (home.Root() / "home/.local/share/applications/zaltro.desktop").string());
  EXPECT_EQ(MimeAppsListPath(), (home.Root() / "home/.config/mimeapps.list").string());
}

TEST(Association, UnwritablePlacesAreSilentAndTriedAgainNextStart) {
  TempHome home;
  // A file where the data folder should be: nothing can be written below it.
  WriteFile(home.Root() / "blocked", "x");
  // A regular file in the path makes folder creation fail for root too, which removed write
  // permission would not.
  setenv("XDG_DATA_HOME", (home.Root() / "blocked").c_str(), 1);
  EXPECT_TRUE(CheckHogAssociation("/games", true));
  EXPECT_TRUE(CheckHogAssociation("/games", true));
}

TEST(Association, WriteWholeReplacesTheFileAndNeverWritesThroughALink) {
  TempHome home;
  const fs::path target = home.Root() / "new" / "folder" / "file.txt";
  EXPECT_TRUE(WriteWhole(target.string(), "first"));
  EXPECT_EQ(ReadFile(target), "first");

  // Links planted under scratch names (the old one beside the file, the one a replacement
  // takes first) are never followed, and a link under the name itself is replaced.
  const fs::path victim = home.Root() / "victim";
  WriteFile(victim, "keep");
  const fs::path planted[] = {target.string() + ".new", target.parent_path() / "ZALTRO.TMP"};
  for (const fs::path& link : planted) fs::create_symlink(victim, link);
  EXPECT_TRUE(WriteWhole(target.string(), "second"));
  EXPECT_EQ(ReadFile(target), "second");
  EXPECT_EQ(ReadFile(victim), "keep");
  // The links themselves have to survive as well: a scratch name that is taken is passed over, not
  // cleared away for use.
  for (const fs::path& link : planted) EXPECT_TRUE(fs::is_symlink(link)) << link;
  fs::remove(target);
  fs::create_symlink(victim, target);
  EXPECT_TRUE(WriteWhole(target.string(), "third"));
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadFile(target), "third");
  EXPECT_EQ(ReadFile(victim), "keep");

  WriteFile(home.Root() / "blocked", "x");
  EXPECT_FALSE(WriteWhole((home.Root() / "blocked" / "file.txt").string(), "x"));
}

TEST(Association, TheSystemToolsBuildTheirCachesWhenPresent) {
  TempHome home;
  // Passing true asks for the system tools. The call comes before the skip, so registration is
  // exercised even where the tool is missing.
  RegisterHogAssociation("/games", true);
  // update-mime-database leaves its caches beside the packages folder.
  if (access("/usr/bin/update-mime-database", X_OK) != 0) GTEST_SKIP() << "shared-mime-info missing";
  EXPECT_TRUE(fs::exists(home.Root() / "data/mime/mime.cache"));
  // globs2 is generated from the installed packages, so finding the type there shows the tool
  // accepted the XML.
  EXPECT_NE(ReadFile(home.Root() / "data/mime/globs2").find("application/x-descent-hog"),
            std::string::npos);
}

}  // namespace
}  // namespace zaltro
