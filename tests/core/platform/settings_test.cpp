#include "platform/settings.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "temp_home.h"

namespace zaltro {
namespace {

using test::ReadFile;
using test::TempHome;
using test::WriteFile;

TEST(Settings, FirstRunGivesTheDefaultsAndWritesTheKeysInOrder) {
  TempHome home;
  const std::string prog = home.Dir("prog").string();
  const std::string file = SettingsFilePath(prog);
  EXPECT_EQ(file, prog + "/ZALTRO.INI");

  const Preferences p = LoadPreferences(file, Preferences{}, prog);
  EXPECT_EQ(p.X, 1905);
  EXPECT_EQ(p.Y, 2040);
  EXPECT_EQ(p.Width, 7725);  // the window's design size
  EXPECT_EQ(p.Height, 4320);
  EXPECT_TRUE(p.Tiled);
  EXPECT_EQ(p.OpenPath, prog);
  EXPECT_EQ(p.SavePath, prog);
  EXPECT_EQ(p.Version, "NA");

  ASSERT_TRUE(SavePreferences(file, p));
  EXPECT_EQ(ReadFile(file), "[Preferences]\nX=1905\nY=2040\nWidth=7725\nHeight=4320\nTiled Background=1\nOpenPath=" + prog +
                                "\nSavePath=" + prog + "\nVersion=1.3\n");
}

TEST(Settings, ReadsStoredValuesAcceptingLeadingBlanks) {
  TempHome home;
  const std::string prog = home.Dir("prog").string();
  const std::string file = prog + "/ZALTRO.INI";
  WriteFile(file,
            "[Preferences]\r\nX= 300\r\nY=450\r\nWidth=9000\r\nHeight= 6015\r\nTiled Background= 0\r\n"
            "OpenPath=/games/d1\r\nSavePath=/games/d2 saves\r\nVersion=1.2\r\n");
  const Preferences p = LoadPreferences(file, Preferences{}, prog);
  EXPECT_EQ(p.X, 300);
  EXPECT_EQ(p.Y, 450);
  EXPECT_EQ(p.Width, 9000);
  EXPECT_EQ(p.Height, 6015);
  EXPECT_FALSE(p.Tiled);
  EXPECT_EQ(p.OpenPath, "/games/d1");
  EXPECT_EQ(p.SavePath, "/games/d2 saves");
  EXPECT_EQ(p.Version, "1.2");
}

// Folder names may hold "#" and ";". Written by hand without quotes they are read whole;
// written by the program they are quoted, and read back as they were.
TEST(Settings, FolderNamesWithHashAndSemicolonAreReadWhole) {
  TempHome home;
  const std::string prog = home.Dir("prog").string();
  const std::string file = prog + "/ZALTRO.INI";
  const std::string games = home.Dir("games#2").string();
  const std::string saves = home.Dir("d2;saves #x").string();
  WriteFile(file, "[Preferences]\nX=300\nOpenPath=" + games + "\r\nSavePath = " + saves +
                      "  \nVersion=1.2;beta\n[Other]\nOpenPath=/elsewhere\n");
  Preferences p = LoadPreferences(file, Preferences{}, prog);
  EXPECT_EQ(p.OpenPath, games);
  EXPECT_EQ(p.SavePath, saves);
  EXPECT_EQ(p.Version, "1.2;beta");
  EXPECT_EQ(p.X, 300);

  // Through the program's own writing and reading (quoted on disk), and a quote inside.
  p.OpenPath = saves + "/\"quoted\"";
  ASSERT_TRUE(SavePreferences(file, p));
  EXPECT_NE(ReadFile(file).find("SavePath=\"" + saves + "\""), std::string::npos) << ReadFile(file);
  const Preferences back = LoadPreferences(file, Preferences{}, prog);
  EXPECT_EQ(back.OpenPath, p.OpenPath);
  EXPECT_EQ(back.SavePath, saves);
  // The other section's key of that name is not this one's.
  EXPECT_NE(ReadFile(file).find("[Other]\nOpenPath=/elsewhere"), std::string::npos);
}

TEST(Settings, MissingKeysKeepTheCurrentWindowValues) {
  TempHome home;
  const std::string prog = home.Dir("prog").string();
  const std::string file = prog + "/ZALTRO.INI";
  WriteFile(file, "[Preferences]\nY=15\n");
  Preferences current;
  current.X = 777;
  current.Tiled = false;
  const Preferences p = LoadPreferences(file, current, prog);
  EXPECT_EQ(p.X, 777);
  EXPECT_EQ(p.Y, 15);
  EXPECT_FALSE(p.Tiled);
}

TEST(Settings, RewritingReplacesKeysInPlaceAndKeepsOtherLines) {
  TempHome home;
  const std::string prog = home.Dir("prog").string();
  const std::string file = prog + "/ZALTRO.INI";
  WriteFile(file,
            "; written by hand\n[Other]\nA=1\n[Preferences]\nVersion=0.9\nX=1\nMine=keep\n"
            "Y=2\nTiled Background=1\nOpenPath=/a\nSavePath=/b\n[Later]\nB=2\n");
  Preferences p;
  p.X = 600;
  p.Y = 900;
  p.Width = 10500;
  p.Height = 6000;
  p.Tiled = false;
  p.OpenPath = "/open";
  p.SavePath = "/save";
  p.Version = "0.9";  // what was read never goes back into the file
  ASSERT_TRUE(SavePreferences(file, p));
  // The size keys a file of an older version lacks are added at the end of its section.
  EXPECT_EQ(ReadFile(file),
            "; written by hand\n[Other]\nA=1\n[Preferences]\nVersion=1.3\nX=600\nMine=keep\n"
            "Y=900\nTiled Background=0\nOpenPath=/open\nSavePath=/save\nWidth=10500\nHeight=6000\n"
            "[Later]\nB=2\n");
}

TEST(Settings, UnwritableProgramFolderMovesTheFileToTheConfigHome) {
  TempHome home;
  // A folder that is not there cannot be written by anyone (a mode test would not hold
  // for a user whose rights ignore modes).
  const std::string prog = (home.Root() / "gone").string();
  const std::string file = SettingsFilePath(prog);
  EXPECT_EQ(file, (home.Root() / "config" / "zaltro" / "ZALTRO.INI").string());
  Preferences p;
  p.OpenPath = p.SavePath = prog;
  ASSERT_TRUE(SavePreferences(file, p));  // creates zaltro/
  EXPECT_EQ(LoadPreferences(file, Preferences{}, "/elsewhere").OpenPath, prog);

  // Without XDG_CONFIG_HOME the folder is ~/.config.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath(prog), (home.Root() / "home" / ".config" / "zaltro" / "ZALTRO.INI").string());
}

TEST(Settings, AnInstalledProgramKeepsItsSettingsPerUser) {
  TempHome home;
  // <prefix>/bin beside <prefix>/lib/zaltro/libzaltro.so, writable as root's /usr/bin is.
  const auto prefix = home.Dir("prefix");
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "lib" / "zaltro");
  WriteFile(prefix / "lib" / "zaltro" / "libzaltro.so", "");
  const std::string prog = (prefix / "bin").string();
  EXPECT_EQ(SettingsFilePath(prog), (home.Root() / "config" / "zaltro" / "ZALTRO.INI").string());

  // A build folder has the library beside the program and keeps the file there.
  WriteFile(prefix / "bin" / "libzaltro.so", "");
  EXPECT_EQ(SettingsFilePath(prog), (prefix / "bin" / "ZALTRO.INI").string());
}

TEST(Settings, AFileThatCannotBeWrittenFailsQuietly) {
  TempHome home;
  const std::string file = (home.Root() / "no such folder" / "x" / "ZALTRO.INI").string();
  WriteFile(home.Root() / "no such folder", "a file where a folder should be");
  EXPECT_FALSE(SavePreferences(file, Preferences{}));
}

}  // namespace
}  // namespace zaltro
