// The main window made larger: the list and the name strip take the room, the buttons
// follow the right edge, the size comes from and goes to the settings, and the title
// names the archive and marks unsaved changes.
#include <QLabel>
#include <QResizeEvent>

#include "dialog_driving.h"
#include "editor_driving.h"
#include "app/hog_commands.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
using gui_test::Screenshot;
using test::ReadFile;
using test::WriteFile;

TEST(MainWindowGrows, TheListAndNameStripTakeTheRoomAndButtonsFollowTheRightEdge) {
  EditorOnHome e;
  ASSERT_TRUE(e.Load({}));
  EXPECT_EQ(e.window.size(), QSize(515, 288));
  EXPECT_EQ(e.window.minimumSize(), QSize(515, 288));
  EXPECT_GT(e.window.maximumWidth(), 515);
  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  e.window.resize(815, 488);  // 300 wider, 200 higher
  QCoreApplication::processEvents();
  ASSERT_EQ(e.window.size(), QSize(815, 488));
  struct Place {
    const char* name;
    QRect grown;
  };
  const Place places[] = {
      {"lst_hog", {20, 48, 401, 384}},
      {"Pic_Status", {0, 0, 815, 26}},
      {"Lbl_HogName", {64, 6, 737, 13}},
      {"Label1", {8, 6, 49, 13}},
      {"Pic_Info", {0, 463, 815, 25}},
      {"Lbl_NumFiles", {80, 6, 49, 13}},  // inside the strip: in place
      {"Btn_Extract", {460, 56, 89, 21}},
      {"Btn_EditMission", {460, 220, 89, 21}},
      {"Btn_Exit", {584, 216, 81, 21}},
      {"Shp_File", {576, 52, 97, 193}},
      {"Btn_TxbToTxt", {700, 188, 93, 21}},
      {"chk_tiled", {696, 228, 101, 13}},
      {"Label2", {456, 36, 97, 13}},
  };
  for (const Place& p : places) EXPECT_EQ(e.Get(p.name)->geometry(), p.grown) << p.name;
  Screenshot(&e.window, "main_window_grown");

  // Back to the design size, every control stands at its designed place again.
  e.window.resize(515, 288);
  QCoreApplication::processEvents();
  EXPECT_EQ(e.Get("lst_hog")->geometry(), QRect(20, 48, 101, 184));
  EXPECT_EQ(e.Get("Btn_Extract")->geometry(), QRect(160, 56, 89, 21));
  EXPECT_EQ(e.Get("Pic_Info")->geometry(), QRect(0, 263, 515, 25));
  // Smaller than that it does not go.
  e.window.resize(300, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(e.window.size(), QSize(515, 288));
}

TEST(MainWindowGrows, TheSizeComesFromTheSettingsInTwipsAndIsWrittenBack) {
  struct Case {
    const char* stored;  // the size keys of ZALTRO.INI
    QSize shown;
  };
  const Case cases[] = {
      // (sizes that fit the test's screen; a larger one is made to fit, see main_window_test)
      {"Width=10500\nHeight=6600\n", {700, 440}},
      {"", {515, 288}},                          // a file of an older version
      {"Width=3000\nHeight=7995\n", {515, 533}},  // never narrower than the design
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EditorOnHome e;
    WriteFile(e.prog + "/ZALTRO.INI",
              std::string("[Preferences]\nX=1500\nY=3000\n") + c.stored + "Mine=keep\n");
    ASSERT_TRUE(e.Load({}));
    EXPECT_EQ(e.window.size(), c.shown);
    EXPECT_EQ(e.window.pos(), QPoint(100, 200));
    e.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
    e.window.resize(600, 300);
    e.Click("Btn_Exit");
    const std::string ini = ReadFile(e.prog + "/ZALTRO.INI");
    EXPECT_NE(ini.find("Width=9000\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Height=4500\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Mine=keep\n"), std::string::npos) << ini;
  }
}

TEST(MainWindowGrows, TheTitleNamesTheArchiveAndMarksUnsavedChanges) {
  EditorOnHome e;
  ASSERT_TRUE(e.Load({}));
  EXPECT_EQ(e.window.windowTitle(), "Zaltro Hog Editor 1.3");
  const std::string hog = e.Open("MISSION.HOG", {{"a.rdl", "1"}});
  EXPECT_EQ(e.window.windowTitle(), "MISSION.HOG - Zaltro Hog Editor 1.3");

  WriteFile(e.data + "/b.rdl", "22");
  DropFiles(e.state, e.window, {e.data + "/b.rdl"});
  ASSERT_TRUE(e.state.HogChanged);
  EXPECT_EQ(e.window.windowTitle(), "MISSION.HOG* - Zaltro Hog Editor 1.3");

  {
    Script script;  // the save asks nothing
    e.Click("Btn_Save");
  }
  EXPECT_FALSE(e.state.HogChanged);
  EXPECT_EQ(e.window.windowTitle(), "MISSION.HOG - Zaltro Hog Editor 1.3");

  {
    Script script;
    e.Click("Btn_NEw");
  }
  EXPECT_EQ(e.window.windowTitle(), "Zaltro Hog Editor 1.3");
  WriteFile(e.data + "/c.rdl", "3");
  DropFiles(e.state, e.window, {e.data + "/c.rdl"});
  ASSERT_TRUE(e.state.HogChanged);
  EXPECT_EQ(e.window.windowTitle(), "Untitled.Hog* - Zaltro Hog Editor 1.3");
}

}  // namespace
}  // namespace zaltro
