// The program's own windows as the editor uses them: Add, Extract, Rename and Sort from
// the main window's buttons through the real file, input and sort windows, and the
// "Which Descent?" question when an archive has a mission file for each game.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "temp_home.h"
#include "gui/dialog_look.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using gui_test::Child;
using gui_test::ModalDriver;
using gui_test::Press;
using gui_test::ScreenCentre;
using test::MakeHog;
using test::ReadFile;
using test::WriteFile;

// One editor on a temporary home with an archive opened from the command line. A mission
// file lies beside it, so opening asks nothing.
struct Editor {
  // Members are built in this order and destroyed in reverse: the folders must exist before the
  // window is given prog, and state must outlive the window that works on it.
  test::TempHome home;
  std::string prog = home.Dir("prog").string();
  // Links are resolved here because the tests compare this path with the folder label and with
  // fs::current_path(), which reports a resolved path.
  fs::path data = fs::weakly_canonical(home.Dir("data"));
  AppState state;
  MainWindow window{state, prog};

  // The files must be on disk before Form_Load, which gets the archive's path as its argument. A
  // failed ASSERT only leaves this function, so the calling test still runs on.
  void Open(std::initializer_list<std::pair<std::string, std::string>> entries) {
    WriteFile(data / "levels.hog", MakeHog(entries));
    WriteFile(data / "levels.msn", "name = Levels\r\ntype = normal\r\nnum_levels = 0\r\n");
    StartupSteps steps;
    // An empty step stands in for the association check, so no test depends on how the user's
    // desktop is set up.
    steps.CheckAssociation = [](const std::string&) {};
    ASSERT_TRUE(window.Form_Load({(data / "levels.hog").string()}, steps));
    ASSERT_EQ(state.HogPath, (data / "levels.hog").string());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Reads the names from the model, in list order, so rows scrolled out of view count as well.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < window.Model()->rowCount(); ++i)
      rows.push_back(
          Bytes(window.Model()->data(window.Model()->index(i), Qt::DisplayRole).toString()));
    return rows;
  }
  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // tree view itself.
  void Select(int row) {
    auto* list = Child<QTreeView>(&window, "lst_hog");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(window.Model()->index(row)).center());
    ASSERT_EQ(window.SelectedIndex(), row);
  }
  // When the button opens a modal window, this returns only after that window has closed. A test
  // therefore starts its ModalDriver first.
  void Click(const char* button) {
    QTest::mouseClick(Child<QPushButton>(&window, button), Qt::LeftButton);
  }
};

// Looks for an edit field first and then a label, so a test can read either by name. If neither
// exists the test fails and gets "".
std::string Text(QWidget* w, const char* name) {
  if (auto* e = w->findChild<QLineEdit*>(name)) return Bytes(e->text());
  if (auto* l = w->findChild<QLabel*>(name)) return Bytes(l->text());
  ADD_FAILURE() << "no text control " << name;
  return "";
}

TEST(EditorWindows, AddPicksAFileInTheFileWindow) {
  Editor e;
  e.Open({{"A.TXT", "hello"}});
  WriteFile(e.data / "NEW.RDL", "new level");

  // The action runs from the driver's timer while e.Click is still waiting in the modal window.
  // That is why it may capture locals by reference, and why it has to close the window itself.
  ModalDriver modal;
  modal.Start<QDialog>([&](QDialog* w) {
    EXPECT_EQ(w->objectName(), "frm_open");
    // Centring rounds to whole pixels, so the two centres may be up to 2 pixels apart, counted as
    // horizontal plus vertical distance.
    EXPECT_LE((w->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
    EXPECT_EQ(w->windowTitle(), "Open");
    EXPECT_EQ(Child<QPushButton>(w, "btn_open")->text(), "Open");
    EXPECT_EQ(Child<QComboBox>(w, "Cmb_Types")->currentText(), "*.*");
    // Opening the archive made its folder current, so the window starts there.
    EXPECT_EQ(Text(w, "Lbl_Directory"), e.data.string());
    auto* files = Child<QListWidget>(w, "flb_File");
    ASSERT_NE(files, nullptr);
    const auto found = files->findItems("NEW.RDL", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(found.front()).center());
    // A single click only puts the name into the field; it takes Enter to accept it.
    EXPECT_EQ(Text(w, "Txt_FileName"), "NEW.RDL");
    Press(w, Qt::Key_Return);
  });
  e.Click("Btn_Add");

  EXPECT_EQ(e.Rows(), (std::vector<std::string>{"A.TXT", "NEW.RDL"}));
  ASSERT_EQ(e.state.Entries.size(), 2u);
  // The new entry points at the file on disk, and its size is already known: "new level" is 9
  // bytes.
  EXPECT_EQ(e.state.Entries[1].Source, (e.data / "NEW.RDL").string());
  EXPECT_EQ(e.state.Entries[1].Size, 9);
  EXPECT_TRUE(e.state.HogChanged);
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "2");
}

TEST(EditorWindows, ExtractWritesWhereTheFileWindowWasLeft) {
  Editor e;
  e.Open({{"A.TXT", "hello"}, {"BRIEF.TXB", "level"}});
  fs::create_directory(e.data / "out");

  // Row 1 is BRIEF.TXB, and the window's suggested name and first file type both come from that
  // entry.
  e.Select(1);
  ModalDriver modal;
  modal.Start<QDialog>([&](QDialog* w) {
    EXPECT_EQ(w->windowTitle(), "Save file");
    EXPECT_EQ(Child<QPushButton>(w, "btn_open")->text(), "Save");
    EXPECT_EQ(Text(w, "Txt_FileName"), "BRIEF.TXB");
    auto* types = Child<QComboBox>(w, "Cmb_Types");
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "*.TXB");
    gui_test::DoubleClickItem(Child<QListWidget>(w, "Directory"), "out");
    EXPECT_EQ(Text(w, "Lbl_Directory"), (e.data / "out").string());
    // A typed name is the file written, whatever its length and extension.
    auto* name = Child<QLineEdit>(w, "Txt_FileName");
    // The suggested name is selected first so that typing replaces it instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "my_final_level.rdl");
    Press(w, Qt::Key_Return);
  });
  e.Click("Btn_Extract");

  EXPECT_EQ(ReadFile(e.data / "out" / "my_final_level.rdl"), "level");
  // This would be the typed name cut to eight letters with the entry's own extension put back.
  EXPECT_FALSE(fs::exists(e.data / "out" / "my_final.TXB"));
  EXPECT_EQ(fs::current_path(), e.data / "out");  // the current folder followed the window
  // Extracting only reads from the archive, so there is nothing new to save.
  EXPECT_FALSE(e.state.HogChanged);
}

TEST(EditorWindows, RenameTakesTheTypedName) {
  struct Case {
    const char* what;
    const char* typed;
    Qt::Key key;
    std::vector<std::string> rows;
    bool changed;
  } cases[] = {
      {"typed over the default", "B.TXT", Qt::Key_Return, {"B.TXT", "C.RDL"}, true},
      {"Esc keeps the name", "B.TXT", Qt::Key_Escape, {"A.TXT", "C.RDL"}, false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh editor, so a HogChanged set by one cannot leak into the next.
    Editor e;
    e.Open({{"A.TXT", "hello"}, {"C.RDL", "level"}});
    e.Select(0);
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      EXPECT_EQ(w->objectName(), "Frm_Input");
      EXPECT_LE((w->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
      EXPECT_EQ(w->windowTitle(), "Rename File");
      EXPECT_EQ(Text(w, "Caption"), "Rename file A.TXT");
      // The keys go straight to whatever has the focus, with no click before them. The case passes
      // only if the name field has it on opening and typing replaces any text already there.
      QTest::keyClicks(w->focusWidget(), c.typed);
      Press(w, c.key);
    });
    e.Click("Btn_Rename");
    EXPECT_EQ(e.Rows(), c.rows) << c.what;
    EXPECT_EQ(e.state.HogChanged, c.changed) << c.what;
  }
}

TEST(EditorWindows, SortFollowsTheSortWindowsAnswer) {
  // The entries start as Z.RDL, B.TXT, A.RDL, an order neither sort gives, so a sort that did
  // nothing would be noticed. Sorting by type puts RDL before TXT and orders by name within a
  // type. Leaving the window by Esc or the close box must keep both the order and the unchanged
  // mark.
  struct Case {
    const char* what;
    std::function<void(QDialog*)> answer;
    std::vector<std::string> rows;
    bool changed;
  } cases[] = {
      {"Enter sorts by type",
       [](QDialog* w) { Press(w, Qt::Key_Return); },
       {"A.RDL", "Z.RDL", "B.TXT"},
       true},
      {"by name",
       [](QDialog* w) { QTest::mouseClick(Child(w, "btn_ByName"), Qt::LeftButton); },
       {"A.RDL", "B.TXT", "Z.RDL"},
       true},
      {"Esc", [](QDialog* w) { Press(w, Qt::Key_Escape); }, {"Z.RDL", "B.TXT", "A.RDL"}, false},
      {"close box", [](QDialog* w) { w->close(); }, {"Z.RDL", "B.TXT", "A.RDL"}, false},
  };
  for (const auto& c : cases) {
    Editor e;
    e.Open({{"Z.RDL", "1"}, {"B.TXT", "2"}, {"A.RDL", "3"}});
    // Made anew in each round: its destructor reports a sort window that did not open for this
    // case.
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      EXPECT_EQ(w->objectName(), "Frm_Sort");
      // Its own place on the screen, not centred over the main window.
      EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(226, 258));
      c.answer(w);
    });
    e.Click("btn_sort");
    EXPECT_EQ(e.Rows(), c.rows) << c.what;
    EXPECT_EQ(e.state.HogChanged, c.changed) << c.what;
  }
}

// The archive has a mission file of the same base name for each game, so the name alone cannot
// settle which one belongs to it.
TEST(EditorWindows, TwoMissionFilesAskWhichDescent) {
  struct Case {
    const char* button;
    int version;
    const char* file;
  } cases[] = {{"Btn_One", 1, "FOO.MSN"}, {"Btn_Two", 2, "FOO.MN2"}};
  for (const auto& c : cases) {
    test::TempHome home;
    const fs::path data = fs::weakly_canonical(home.Dir("data"));
    WriteFile(data / "FOO.HOG", MakeHog({{"level01.rdl", "x"}}));
    WriteFile(data / "FOO.MSN",
              "name = For one\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rdl\r\n");
    WriteFile(data / "FOO.MN2",
              "name = For two\r\ntype = normal\r\nnum_levels = 1\r\nlevel01.rdl\r\n");
    AppState state;
    // Editor is not used here because its Open writes a single mission file and so avoids the
    // question.
    MainWindow window(state, home.Dir("prog").string());
    StartupSteps steps;
    steps.CheckAssociation = [](const std::string&) {};

    // The question comes up inside Form_Load, before the main window is shown, so the driver has
    // to be running by then.
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      EXPECT_EQ(w->objectName(), "Frm_AskForVersion");
      EXPECT_LE((w->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
      EXPECT_EQ(w->windowTitle(), "Which Descent?");
      Press(w, Qt::Key_Escape);  // no way out but the buttons
      // Esc must leave the window up; the click that follows is what ends it.
      EXPECT_TRUE(w->isVisible());
      QTest::mouseClick(Child(w, c.button), Qt::LeftButton);
    });
    ASSERT_TRUE(window.Form_Load({(data / "FOO.HOG").string()}, steps));
    // The answer is stored and then decides which file is loaded: Btn_One gives version 1 and
    // FOO.MSN, Btn_Two gives version 2 and FOO.MN2.
    EXPECT_EQ(state.VersionAnswer, c.version) << c.button;
    EXPECT_EQ(state.Mission.Version, c.version) << c.button;
    EXPECT_EQ(fs::path(state.Mission.FileName).filename(), c.file) << c.button;
    EXPECT_EQ(Text(&window, "Lbl_MsnExist"), "Yes") << c.button;
  }
}

}  // namespace
}  // namespace zaltro
