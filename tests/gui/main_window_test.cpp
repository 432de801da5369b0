// The main window driven as a user would, on the offscreen platform: start-up with an
// archive or the lock switch, New and Open with each answer, the close question, drops,
// the Delete key, the background switch, the message and dialog mapping of the seam, the
// splash and about roles, the first run's place and a saved place or size the screen
// cannot hold. Set ZALTRO_SCREENSHOT_DIR to keep the pictures it takes.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/hog_commands.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "dialog_driving.h"
#include "editor_driving.h"
#include "gui/dialog_look.h"
#include "scripted_ui.h"
#include "temp_home.h"
#include "gui/splash_window.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

using gui_test::Screenshot;
using test::MakeHog;
using test::ReadFile;
using test::ScriptedUi;
using test::TempHome;
using test::WriteFile;
namespace fs = std::filesystem;

using gui_test::Child;
using gui_test::ModalScript;
using gui_test::PressCaption;
using gui_test::Shown;

// Reads what a label shows now. The name must be that of a QLabel below w, as the result is used
// straight away.
QString Text(QWidget* w, const char* label) { return Child<QLabel>(w, label)->text(); }

// Presses the button with mouse events at its centre, so a disabled button does nothing. The call
// returns after the command has finished, its modal windows included; their answers must therefore
// be queued before it.
void Click(QWidget* w, const char* button) {
  QTest::mouseClick(Child<QPushButton>(w, button), Qt::LeftButton);
}

// One editor on a temporary home, with archives written but not yet opened.
struct Editor : gui_test::EditorOnHome {
  // Writes the archive into the data folder and returns its path. Nothing is opened, so a test can
  // hand the path to Load, to a dialog or to a drop.
  std::string Hog(const std::string& name,
                  std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = data + "/" + name;
    WriteFile(path, MakeHog(entries));
    return path;
  }
  // Calls DropFiles directly, so the work is done on return, with no event loop to wait for. In an
  // empty archive it leaves exactly one row, which the tests below count on. The ASSERT ends this
  // method and not the calling test.
  void MakeChanged() {
    WriteFile(data + "/added.rdl", "new level");
    DropFiles(state, window, {data + "/added.rdl"});
    ASSERT_TRUE(state.HogChanged);
  }
};

// Two entries are large so that their sizes need one and two thousands separators, and the third
// has a name with a byte beyond ASCII.
TEST(MainWindow, StartsWithTheArchiveOfTheCommandLine) {
  Editor e;
  const std::string hog = e.Hog("mylevels.hog", {{"level01.rdl", std::string(12345, 'x')},
                                                 {"level02.rdl", std::string(1234567, 'y')},
                                                 {"caf\xE9.txb", "abc"}});
  ModalScript script;
  // Queued before Load, because the notice opens inside it and Load does not return until it is
  // answered.
  script.Message(QMessageBox::Ok);
  ASSERT_TRUE(e.Load({hog}));
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].title, "File Open");
  EXPECT_EQ(script.messages[0].text, "No mission file found\nSelect edit mission to create one");
  EXPECT_EQ(script.messages[0].icon, QMessageBox::Information);

  EXPECT_EQ(e.window.windowTitle(), "mylevels.hog - Zaltro Hog Editor 1.3");  // the archive named
  EXPECT_EQ(e.window.Model()->rowCount(), 3);
  EXPECT_EQ(e.Row(0), "level01.rdl");
  EXPECT_EQ(e.Row(2), QString::fromUtf8("caf\u00e9.txb"));  // the byte E9 as one character
  EXPECT_EQ(Text(&e.window, "Lbl_HogName"), QString::fromStdString(hog));
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "3");
  // 3 bytes open the archive and each entry has 17 bytes before its data: 3 + 51 + 12345 + 1234567
  // + 3 = 1246969.
  EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "1,246,969");  // 3 + 3 * 17 + 12345 + 1234567 + 3
  EXPECT_EQ(Text(&e.window, "Lbl_MsnExist"), "No");
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "");
  // An archive on the command line leaves the lock on; the switch in the next test is what lifts
  // it.
  EXPECT_TRUE(e.state.LockoutOn);

  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  e.ClickRow(1);
  EXPECT_EQ(e.window.SelectedIndex(), 1);
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "1,234,567");
  // The key moves the selection from row 1 to row 0 without a click, and the size label has to
  // follow that as well.
  QTest::keyClick(e.List(), Qt::Key_Up);
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "12,345");
  Screenshot(&e.window, "main_window");
}

// The argument is taken as a switch and not as a path: no row appears and the archive keeps its
// untitled name.
TEST(MainWindow, TheSwitchLiftsTheLockAndOpensNothing) {
  Editor e;
  // The settings must be on disk before Load, which reads them. The background is set to off here
  // because a first run starts with it on, so a switch that ignored the file would show.
  WriteFile(e.prog + "/ZALTRO.INI", "[Preferences]\nX=1500\nY=3000\nTiled Background=0\n");
  ASSERT_TRUE(e.Load({"VantSkirelBux"}));
  EXPECT_FALSE(e.state.LockoutOn);
  EXPECT_EQ(e.window.Model()->rowCount(), 0);
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "0");
  // An archive without entries is its 3 opening bytes and nothing more.
  EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "3");
  EXPECT_EQ(Text(&e.window, "Lbl_HogName"), "Untitled.Hog");
  EXPECT_FALSE(Child<QCheckBox>(&e.window, "chk_tiled")->isChecked());
  // Settings hold twips, 15 to a pixel: X=1500 gives 100 and Y=3000 gives 200.
  EXPECT_EQ(e.window.pos(), QPoint(100, 200));
}

// The captions are compared with their ampersands, since these make the access keys. The marked
// letters E, A, D, R, M, N, O, S and X are all different; a new caption must not take one of them
// again. Buttons without an ampersand have no access key.
TEST(MainWindow, ControlsSitAtTheirDesignPlacesWithAccessKeys) {
  Editor e;
  struct Place {
    const char* name;
    QRect geometry;
    const char* caption;
  };
  const Place places[] = {
      {"Btn_Extract", {160, 56, 89, 21}, "&Extract File"}, {"Btn_Add", {160, 84, 89, 21}, "&Add File"},
      {"Btn_Remove", {160, 112, 89, 21}, "&Delete File"}, {"Btn_Rename", {160, 140, 89, 21}, "&Rename File"},
      {"btn_sort", {160, 168, 89, 21}, "Sort Files"}, {"Btn_EditMission", {160, 220, 89, 21}, "Edit &Mission"},
      {"Btn_NEw", {280, 56, 89, 21}, "&New Hog"}, {"Btn_Open", {280, 84, 89, 21}, "&Open Hog"},
      {"Btn_Save", {280, 112, 89, 21}, "&Save Hog"}, {"Btn_SaveAs", {280, 140, 89, 21}, "Save Hog As"},
      {"Btn_About", {280, 188, 89, 21}, "About..."}, {"Btn_Exit", {284, 216, 81, 21}, "E&xit"},
      {"Btn_ImportTxt", {400, 72, 93, 21}, "Import from Txt"},
      {"Btn_ExportTxt", {400, 100, 93, 21}, "Export to Txt"},
      {"Btn_TxtToTxb", {400, 160, 93, 21}, "Txt to Txb"}, {"Btn_TxbToTxt", {400, 188, 93, 21}, "Txb to Txt"},
  };
  for (const Place& p : places) {
    auto* b = Child<QPushButton>(&e.window, p.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->geometry(), p.geometry) << p.name;
    EXPECT_EQ(b->text(), p.caption) << p.name;
  }
  EXPECT_EQ(e.window.size(), QSize(515, 288));
  EXPECT_EQ(e.List()->geometry(), QRect(20, 48, 101, 184));
  EXPECT_EQ(Child<QWidget>(&e.window, "Pic_Status")->geometry(), QRect(0, 0, 515, 26));
  EXPECT_EQ(Child<QWidget>(&e.window, "Pic_Info")->geometry(), QRect(0, 263, 515, 25));
  EXPECT_EQ(Child<QWidget>(&e.window, "chk_tiled")->geometry(), QRect(396, 228, 101, 13));
  // The frame starts at (276, 52), 4 pixels left of and above the first button of its column at
  // (280, 56). Moving the one means moving the other.
  EXPECT_EQ(Child<QWidget>(&e.window, "Shp_File")->geometry(), QRect(276, 52, 97, 193));
}

// The New/Open question's answers, on a changed untitled archive.
struct Answer {
  // The button given to the question about unsaved changes.
  QMessageBox::StandardButton press;
  // True when the command carries on and the changes are given up. When false, the archive and its
  // changed mark must be just as they were.
  bool goesOn;
  // An untitled archive has no path to save to, so Yes leads to the Save As dialog first.
  bool saveAsShown;
};
// Yes with the Save As dialog cancelled keeps the changes: nothing was written.
const Answer Answers[] = {{QMessageBox::Yes, false, true},
                          {QMessageBox::No, true, false},
                          {QMessageBox::Cancel, false, false}};

// Each answer starts from a fresh editor with one added entry. One row left afterwards means that
// New was stopped, none that it went on.
TEST(MainWindow, NewWithEachAnswer) {
  for (const Answer& a : Answers) {
    SCOPED_TRACE(a.press);
    Editor e;
    ASSERT_TRUE(e.Load({}));
    e.MakeChanged();
    ModalScript script;
    script.Message(a.press);
    if (a.saveAsShown) script.FileDialog("");  // Save As for the untitled archive, cancelled
    Click(&e.window, "Btn_NEw");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "File has changed");
    EXPECT_EQ(script.messages[0].text, "File not saved\nSave changes?");
    EXPECT_EQ(script.messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(script.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The count is exact in both directions: Yes must show one dialog, and No and Cancel must show
    // none.
    EXPECT_EQ(script.dialogs.size(), a.saveAsShown ? 1 : 0);
    EXPECT_EQ(e.window.Model()->rowCount(), a.goesOn ? 0 : 1);
    EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), a.goesOn ? "0" : "1");
    EXPECT_EQ(e.state.HogChanged, !a.goesOn);
  }
}

TEST(MainWindow, OpenWithEachAnswer) {
  for (const Answer& a : Answers) {
    SCOPED_TRACE(a.press);
    Editor e;
    // The file is written beforehand but not opened, so its two rows can appear only through the
    // dialog.
    const std::string hog = e.Hog("open.hog", {{"one.rdl", "1"}, {"two.rdl", "22"}});
    ASSERT_TRUE(e.Load({}));
    e.MakeChanged();
    ModalScript script;
    script.Message(a.press);
    // Steps are queued in the order the command reaches them: the question, Save As, the open
    // dialog, then the notice about the mission.
    if (a.saveAsShown) script.FileDialog("");
    if (a.goesOn) {
      script.FileDialog(QString::fromStdString(hog));
      script.Message(QMessageBox::Ok);  // no mission beside it
    }
    Click(&e.window, "Btn_Open");
    if (!a.goesOn) {
      // With Yes the one dialog counted is the cancelled Save As, so the open dialog did not
      // follow it.
      EXPECT_EQ(script.dialogs.size(), a.saveAsShown ? 1 : 0);  // no open dialog
      EXPECT_EQ(e.window.Model()->rowCount(), 1);
      continue;
    }
    ASSERT_FALSE(script.dialogs.isEmpty());
    EXPECT_EQ(script.dialogs.back(), "Open Hog File");
    EXPECT_EQ(script.filters,
              (QStringList{"Descent Archives (*.HOG *.hog *.MVL *.mvl)", "Hog Files (*.HOG *.hog)",
                           "Movie Libraries (*.MVL *.mvl)", "All Files (*)"}));
    EXPECT_EQ(e.window.Model()->rowCount(), 2);
    EXPECT_EQ(e.Row(1), "two.rdl");
    EXPECT_EQ(Text(&e.window, "Lbl_HogName"), QString::fromStdString(hog));
    // 3 + 2 * 17 + 1 + 2 = 40.
    EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "40");
    // The folder of the chosen file is remembered as the open path, without a slash at its end.
    EXPECT_EQ(e.state.OpenPath, e.data);
    EXPECT_FALSE(e.state.HogChanged);
  }
}

// Closing asks with its own title and wording, apart from those of New and Open: "Question" here,
// and "Changes" with a capital. The answers lead the same way, so the same table serves.
TEST(MainWindow, TheCloseQuestionsThreeAnswers) {
  for (const Answer& a : Answers) {
    SCOPED_TRACE(a.press);
    Editor e;
    ASSERT_TRUE(e.Load({}));
    e.window.show();
    e.MakeChanged();
    ModalScript script;
    script.Message(a.press);
    if (a.saveAsShown) script.FileDialog("");  // cancelling Save As keeps the window
    Click(&e.window, "Btn_Exit");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "Question");
    EXPECT_EQ(script.messages[0].text, "File has changed\nSave Changes?");
    EXPECT_EQ(script.messages[0].icon, QMessageBox::Question);
    // Yes with Save As cancelled counts as not going on: closing there would lose the changes the
    // user asked to keep.
    EXPECT_EQ(e.window.isVisible(), !a.goesOn);
    // Closing writes the settings; staying open writes nothing.
    EXPECT_EQ(fs::exists(e.prog + "/ZALTRO.INI"), a.goesOn);
    if (a.goesOn) {
      EXPECT_NE(ReadFile(e.prog + "/ZALTRO.INI").find("Version=1.3"), std::string::npos);
    }
  }
}

// The caller owns the result. The paths go in as file URLs, the form in which a file manager drags
// them.
QMimeData* Files(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  return mime;
}

// Delivers a drag of paths and its drop to target, as the window system would.
bool Drop(QWidget* target, const std::vector<std::string>& paths) {
  // The events hold a bare pointer to this data, so it has to outlive both. It is gone when Drop
  // returns, while the window does its work later; the drop handler must therefore take the paths
  // out before it returns.
  std::unique_ptr<QMimeData> mime(Files(paths));
  const QPoint at = target->rect().center();
  // The enter event goes first, as in a real drag. A target that does not accept it gets no drop,
  // and the result is false.
  QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// A drop returns at once (the program the files came from must not wait on a question);
// what was dropped is handled after. Files go in as entries, on the list or beside it; an
// archive asks whether to open it or add it.
TEST(MainWindow, DropsReturnBeforeTheirWorkAndAnArchiveAsksOpenOrAdd) {
  Editor e;
  ASSERT_TRUE(e.Load({}));
  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  WriteFile(e.data + "/brief.txb", "12");
  WriteFile(e.data + "/LEVEL1.RDL", "3456");
  // An item view takes its drags on its viewport, so the event goes there and not to the list
  // itself.
  EXPECT_TRUE(Drop(e.List()->viewport(), {e.data + "/brief.txb", e.data + "/LEVEL1.RDL"}));
  EXPECT_EQ(e.window.Model()->rowCount(), 0);  // not yet: the drop has only just returned
  // Runs the event loop, in which the postponed work gets its turn.
  QTest::qWait(20);
  EXPECT_EQ(e.window.Model()->rowCount(), 2);
  EXPECT_EQ(e.Row(0), "brief.txb");
  EXPECT_EQ(e.Row(1), "LEVEL1.RDL");
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "2");
  EXPECT_TRUE(e.state.HogChanged);

  const std::string hog = e.Hog("dropped.HOG", {{"x.rdl", "x"}});
  std::vector<Shown> shown;
  QStringList captions;
  {
    // On the list: the question comes after the drop returned; Add makes it an entry.
    ModalScript script;
    // Queued before the drop although the question opens after it: the step must be ready when the
    // event loop runs.
    script.Then(PressCaption(shown, captions, "Add"));
    EXPECT_TRUE(Drop(e.List()->viewport(), {hog}));
    // No modal window and no recorded question at this point: the drop came back before asking.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(shown.empty());
    QTest::qWait(50);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "dropped.HOG\nOpen it, or add it to this archive as an entry?");
  EXPECT_EQ(shown[0].icon, QMessageBox::Question);
  EXPECT_EQ(captions, (QStringList{"Open", "Add", "Cancel"}));
  // The two files from before and the archive as one entry of its own, not its contents.
  EXPECT_EQ(e.window.Model()->rowCount(), 3);
  EXPECT_EQ(e.Row(2), "dropped.HOG");

  {
    // Beside the list: Open, after the question about the changes.
    ModalScript script;
    // Three windows follow one another: Open or Add, the unsaved changes, the missing mission. The
    // first is recorded in shown and the others in script.messages, hence two messages below.
    script.Then(PressCaption(shown, captions, "Open"));
    script.Message(QMessageBox::No);
    script.Message(QMessageBox::Ok);  // no mission
    EXPECT_TRUE(Drop(&e.window, {hog}));
    EXPECT_TRUE(script.messages.empty());
    QTest::qWait(80);
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages.at(0).text, "File not saved\nSave changes?");
  }
  EXPECT_EQ(e.state.HogPath, hog);
  // The dropped archive has one entry, so the three rows of the changed one are gone with the
  // answer No.
  EXPECT_EQ(e.window.Model()->rowCount(), 1);
}

TEST(MainWindow, TheDeleteKeyOnTheListDeletesTheSelectedEntry) {
  Editor e;
  const std::string hog = e.Hog("d.hog", {{"keep.rdl", "1"}, {"gone.rdl", "22"}});
  {
    ModalScript script;
    script.Message(QMessageBox::Ok);
    ASSERT_TRUE(e.Load({hog}));
  }
  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  // The second row is chosen so that deleting the first by mistake would show in the name that is
  // left.
  e.ClickRow(1);
  ModalScript script;
  script.Message(QMessageBox::Yes);
  QTest::keyClick(e.List(), Qt::Key_Delete);
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, "Delete file gone.rdl?");
  EXPECT_EQ(script.messages[0].title, "Delete file");
  EXPECT_EQ(e.window.Model()->rowCount(), 1);
  EXPECT_EQ(e.Row(0), "keep.rdl");
  // The number of rows changed, so the selection is cleared and does not pass to a neighbour.
  EXPECT_EQ(e.window.SelectedIndex(), -1);
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "1");
  EXPECT_TRUE(e.state.HogChanged);
}

TEST(MainWindow, TheBackgroundSwitchOnlyRepaints) {
  Editor e;
  const std::string hog = e.Hog("bg.hog", {{"a.rdl", "1"}});
  {
    ModalScript script;
    script.Message(QMessageBox::Ok);
    ASSERT_TRUE(e.Load({hog}));
  }
  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  // (6, 40) is open window ground; tile pixel (6, 0) is white, the plain ground grey.
  const QPoint spot(6, 40);
  // grab() paints the window anew at each call, so a colour read after a click is the present one
  // without waiting for a paint event.
  auto colour = [&] { return e.window.grab().toImage().pixel(spot); };
  EXPECT_EQ(colour(), TileImage().pixel(6, 0));
  // The sunken frame of the list: ring 1 black on the left, white on the right.
  const QImage frames = e.window.grab().toImage();
  const QRect list = e.List()->geometry();
  // The list covers columns 20 to 120, and right() is the last of these. The sample on the left is
  // therefore column 19, the first outside, and the one on the right is column 122, the second
  // outside.
  EXPECT_EQ(frames.pixel(list.x() - 1, list.center().y()), qRgb(0, 0, 0));
  EXPECT_EQ(frames.pixel(list.right() + 2, list.center().y()), qRgb(255, 255, 255));

  auto* tiled = Child<QCheckBox>(&e.window, "chk_tiled");
  // The click goes to the left end, on the box: a check box takes clicks on its box and caption,
  // not on the empty ground after them.
  QTest::mouseClick(tiled, Qt::LeftButton, {}, QPoint(6, tiled->height() / 2));
  EXPECT_FALSE(tiled->isChecked());
  EXPECT_EQ(colour(), qRgb(192, 192, 192));
  QTest::mouseClick(tiled, Qt::LeftButton, {}, QPoint(6, tiled->height() / 2));
  EXPECT_EQ(colour(), qRgb(255, 255, 255));
  // From here on the test shows that neither switching touched the archive, its path or its rows.
  EXPECT_FALSE(e.state.HogChanged);
  EXPECT_EQ(e.state.HogPath, hog);
  EXPECT_EQ(e.window.Model()->rowCount(), 1);
}

// Flags join a group of buttons and an icon, and the answer is the mb id of the button pressed. An
// icon alone still gives an Ok button, as the second case shows.
TEST(MainWindow, MessageFlagsBecomeIconsAndButtons) {
  Editor e;
  struct Case {
    int flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    int answer;
  };
  const Case cases[] = {
      {mb::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, mb::IdOk},
      {mb::IconStop, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, mb::IdOk},
      {mb::YesNo | mb::IconQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::No, mb::IdNo},
      {mb::YesNo | mb::IconExclamation, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Yes, mb::IdYes},
      {mb::YesNoCancel | mb::IconInformation, QMessageBox::Information,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, mb::IdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ModalScript script;
    script.Message(c.press);
    // The carriage return must become a line feed, and the angle brackets must arrive as they are.
    // No title is given, so the program's own is expected.
    EXPECT_EQ(e.window.MsgBox("line one\rline <two>", c.flags), c.answer);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "line one\nline <two>");
    EXPECT_EQ(script.messages[0].title, "Zaltro V1.3");
    EXPECT_EQ(script.messages[0].icon, c.icon);
    EXPECT_EQ(script.messages[0].buttons, c.buttons);
  }
}

// A filter is a row of pairs, description|patterns. The bracket in the description is rebuilt with
// each pattern in both letter cases, the given one first: *.HOG becomes "*.HOG *.hog". Patterns
// split at semicolons, *.* becomes * so that names without a dot match, a description without a
// bracket gets one, and one without patterns yields nothing.
TEST(MainWindow, DialogFiltersBecomeQtsListInBothLetterCases) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"Hog Files (*.hog)|*.HOG|All Files (*.*)|*.*", {"Hog Files (*.HOG *.hog)", "All Files (*)"}},
      {"Text (*.txt)|*.txt;*.TXB", {"Text (*.txt *.TXT *.TXB *.txb)"}},
      {"Plain|*.msn", {"Plain (*.msn *.MSN)"}},
      {"", {}},
      {"Dangling description", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MainWindow::DialogFilters(c.filter), c.expected) << c.filter;
}

// The same request is made twice on one window. The second dialog must come up with the file
// picked in the first, so the name is kept by the window and not by the request.
TEST(MainWindow, TheCommonDialogKeepsItsLastFileName) {
  Editor e;
  const std::string hog = e.Hog("picked.hog", {});
  ModalScript script;
  script.FileDialog(QString::fromStdString(hog));
  QString selectedSecondTime;
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    selectedSecondTime = dialog->selectedFiles().value(0);
    // The step must end the dialog, as CommonDialog waits for it. A rejected dialog gives nullopt,
    // unlike a chosen path.
    dialog->reject();
  });
  CommonDialogRequest request;
  request.Title = "First";
  request.Filter = "Hog Files (*.hog)|*.HOG";
  request.FileMustExist = true;
  EXPECT_EQ(e.window.CommonDialog(request), hog);
  // This is the folder picked.hog lies in, so the kept name is still valid there; the next test
  // has the opposite case.
  request.InitialDir = e.data;
  EXPECT_EQ(e.window.CommonDialog(request), std::nullopt);
  EXPECT_EQ(selectedSecondTime, QString::fromStdString(hog));
}

// An open dialog that starts in a folder without the last name offers no name there.
TEST(MainWindow, TheOpenDialogOffersNoNameThatIsNotInItsFolder) {
  Editor e;
  const std::string hog = e.Hog("picked.hog", {});
  // Made canonical because it is compared as text with the absolute path the dialog reports.
  const std::string other = fs::weakly_canonical(e.home.Dir("other")).string();
  ModalScript script;
  script.FileDialog(QString::fromStdString(hog));
  // Starts as "unset" so that a step that never ran is not mistaken for an empty name field.
  QString offered = "unset";
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(other));
    // fileNameEdit is the name field inside Qt's own file dialog; a dialog drawn by the platform
    // would not have it.
    offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    dialog->reject();
  });
  CommonDialogRequest request;
  request.Title = OpenHogTitle;
  request.Filter = OpenArchiveFilter();
  request.FileMustExist = true;
  EXPECT_EQ(e.window.CommonDialog(request), hog);
  request.InitialDir = other;
  EXPECT_EQ(e.window.CommonDialog(request), std::nullopt);
  EXPECT_EQ(offered, "");
}

// The entries are put straight into the state, so nothing tells the window of them until
// TableChanged is called.
TEST(MainWindow, AHundredThousandEntriesAreRowsOfTheTable) {
  Editor e;
  e.state.Entries.resize(100000);
  for (size_t i = 0; i < e.state.Entries.size(); ++i) e.state.Entries[i].Listed = "e" + std::to_string(i);
  e.window.TableChanged();
  EXPECT_EQ(e.window.Model()->rowCount(), 100000);
  // The number of files is shown without separators, unlike the sizes.
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "100000");
  // Rows count from 0, so 99999 is the last of them.
  e.window.SelectIndex(99999);
  EXPECT_EQ(e.window.SelectedIndex(), 99999);
  EXPECT_EQ(e.Row(99999), "e99999");
  // A change that keeps the count keeps the selection; one that changes it clears it.
  e.state.Entries[99999].Listed = "renamed";
  e.window.TableChanged();
  EXPECT_EQ(e.window.SelectedIndex(), 99999);
  // Row 99999 is gone with this entry, and the selection must not go on pointing at it.
  e.state.Entries.pop_back();
  e.window.TableChanged();
  EXPECT_EQ(e.window.SelectedIndex(), -1);
}

// The depth goes 1, 2, 1, 0. After the first false an outer command is still running, so the wait
// pointer has to stay until the second.
TEST(MainWindow, TheBusyPointerCountsNestedCommands) {
  Editor e;
  e.window.SetBusy(true);
  e.window.SetBusy(true);
  e.window.SetBusy(false);
  EXPECT_EQ(e.window.cursor().shape(), Qt::WaitCursor);
  e.window.SetBusy(false);
  EXPECT_EQ(e.window.cursor().shape(), Qt::ArrowCursor);
}

TEST(MainWindow, EditMissionOnTheGamesOwnArchiveIsRefusedWhileLocked) {
  Editor e;
  // The one entry is filler, so the name descent2.hog is what makes this the game's own archive.
  const std::string hog = e.Hog("descent2.hog", {{"a", "1"}});
  ModalScript script;
  // The two answers fall at different times: the notice inside Load, the refusal at the button.
  script.Message(QMessageBox::Ok);  // the notice for the game's own archive
  script.Message(QMessageBox::Ok);  // the refusal
  ASSERT_TRUE(e.Load({hog}));
  Click(&e.window, "Btn_EditMission");
  ASSERT_EQ(script.messages.size(), 2u);
  EXPECT_EQ(script.messages[0].title, "Notice");
  EXPECT_EQ(script.messages[1].title, "Can't edit mission file");
  EXPECT_EQ(script.messages[1].text, "This is one of the main descent levels\nCannot edit MSN/MN2 file, sorry");
}

TEST(MainWindow, EditMissionShowsTheEditorAndOkayMarksTheMission) {
  Editor e;
  const std::string hog = e.Hog("mine.hog", {{"level01.rdl", "1"}});
  {
    ModalScript script;
    script.Message(QMessageBox::Ok);  // no mission yet
    ASSERT_TRUE(e.Load({hog}));
  }
  ModalScript script;
  QString shown;
  script.Then([&](QWidget* w) {
    shown = w->objectName();
    // The mission editor is modal and Click waits for it, so the step must press its button to let
    // the test go on.
    auto* okay = w->findChild<QPushButton*>("Btn_Okay");
    ASSERT_NE(okay, nullptr);
    okay->click();
  });
  Click(&e.window, "Btn_EditMission");
  EXPECT_EQ(shown, "Frm_Mission");
  EXPECT_EQ(Text(&e.window, "Lbl_MsnExist"), "Yes");
  EXPECT_TRUE(e.state.HogChanged);
  // The new mission has taken up the archive's one level although the test entered nothing.
  EXPECT_EQ(e.state.Mission.Levels, std::vector<std::string>{"level01.rdl"});
}

TEST(MainWindow, TxtToTxbConvertsAFileOnDiskThroughTheCompanionLibrary) {
  Editor e;
  ASSERT_TRUE(e.Load({}));
  WriteFile(e.data + "/hello.txt", "Hello\r\n");
  ModalScript script;
  // The first dialog asks for the source and the second for the target, and both files lie outside
  // the archive.
  script.FileDialog(QString::fromStdString(e.data + "/hello.txt"));
  script.FileDialog(QString::fromStdString(e.data + "/hello.txb"));
  Click(&e.window, "Btn_TxtToTxb");
  EXPECT_EQ(script.dialogs.size(), 2);
  // The 7 bytes of the text become 6, and the line end is a single line feed.
  EXPECT_EQ(ReadFile(e.data + "/hello.txb"), "\xFB\xB0\xF2\xF2\x32\n");
  EXPECT_EQ(e.window.Model()->rowCount(), 0);  // the archive is not touched
}

// A plain widget plays the main window, which is enough as the splash only has to show it. The
// splash is made with new and deletes itself once closed; the QPointer turns null then, and that
// is how its end is seen.
TEST(Splash, StartupAndAboutRoles) {
  QWidget main;
  {
    QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &main);
    splash->show();
    EXPECT_EQ(splash->size(), QSize(417, 253));
    EXPECT_TRUE(splash->Timer1().isActive());
    EXPECT_EQ(splash->Timer1().interval(), 3000);
    // The invitation to click belongs to the about role; here the timer would end the splash by
    // itself.
    EXPECT_FALSE(splash->Label1()->isVisible());
    EXPECT_EQ(splash->VersionLabel()->text(), "Version 1.3");
    const QImage shot = splash->grab().toImage();
    EXPECT_EQ(shot.pixel(3, 100), qRgb(128, 128, 0));   // the border
    EXPECT_EQ(shot.pixel(12, 100), qRgb(0, 0, 0));      // black ground
    Screenshot(splash, "splash");
    // A click on a text closes it and shows the main window.
    QTest::mouseClick(splash->findChild<QLabel*>("Lbl_Intro"), Qt::LeftButton);
    // A deferred delete waits for the event loop, which this test does not run, so it is carried
    // out by hand. Without this the pointer below would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_TRUE(main.isVisible());
  }
  // Hidden again so that the second half can show that ending the about window brings it up by
  // itself.
  main.hide();
  {
    QPointer<SplashWindow> about = new SplashWindow(SplashRole::About, &main);
    about->show();
    EXPECT_FALSE(about->Timer1().isActive());
    EXPECT_TRUE(about->Label1()->isVisible());
    EXPECT_EQ(about->Label1()->text(), "Click to Continue");
    Screenshot(about, "about");
    QTest::keyClick(about, Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
    EXPECT_TRUE(main.isVisible());
  }
}

TEST(Splash, StaysWhileAModalWindowIsOpen) {
  QWidget main;
  QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &main);
  splash->show();
  ModalScript script;
  script.Then([&](QWidget* modal) {
    // Clicked() must do nothing while a modal window is active: showing the main window now would
    // put it up behind a question that blocks it.
    splash->Clicked();  // the timer firing under a message box
    EXPECT_FALSE(splash.isNull());
    EXPECT_FALSE(main.isVisible());
    modal->close();
  });
  QMessageBox box(QMessageBox::NoIcon, "t", "x");
  box.exec();
  // The same call after the box has closed does end the splash, so the earlier one was held back
  // and did not disable it.
  splash->Clicked();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_TRUE(main.isVisible());
}

TEST(MainWindow, AboutShowsTheSplashWithoutItsTimer) {
  Editor e;
  ASSERT_TRUE(e.Load({}));
  e.window.show();
  Click(&e.window, "Btn_About");
  SplashWindow* about = nullptr;
  // The about window is looked for among the top-level widgets. Hidden ones are passed over, as a
  // closed splash stays listed until its deferred delete.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<SplashWindow*>(w); s && s->isVisible()) about = s;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Role(), SplashRole::About);
  EXPECT_FALSE(about->Timer1().isActive());
  QTest::mouseClick(about, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Stricter than looking for a visible one: after the deferred delete no splash object may be
  // left at all.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<SplashWindow*>(w), nullptr);
}

TEST(Splash, LabelsStandAtTheirPlacesInDarkYellow) {
  // This one lives on the stack, so the test must not end it by a click or key, after which a
  // splash deletes itself.
  SplashWindow splash(SplashRole::About);
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
  // Up to 2 pixels are allowed because the centre of an even size falls between two pixels and is
  // rounded.
  EXPECT_LE((splash.frameGeometry().center() - centre).manhattanLength(), 2);
  struct Place {
    const char* name;
    int top, height;  // twips; every label spans the window
    const char* text;
  };
  const Place places[] = {
      {"Lbl_Version", 1860, 255, "Version 1.3"},
      {"Lbl_Intro", 2100, 255, "For Descent 1 and 2"},
      {"Label1", 2400, 315, "Click to Continue"},
      {"Lbl_Copyright", 3000, 255, nullptr},
      {"Lbl_rights", 3240, 255, "All rights reserved"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    auto* label = splash.findChild<QLabel*>(p.name);
    ASSERT_NE(label, nullptr);
    // At 15 twips to a pixel, Lbl_Version has its top at 1860 / 15 = 124, a height of 255 / 15 =
    // 17 and a width of 6255 / 15 = 417, the whole window.
    EXPECT_EQ(label->geometry(), FromTwips(0, p.top, 6255, p.height));
    // A null text in the table means that the wording is not fixed here; the label must still hold
    // some text.
    if (p.text) {
      EXPECT_EQ(label->text(), QLatin1String(p.text));
    }
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(128, 128, 0));
    // A label cuts off text wider than itself, so a longer wording or a larger font fails here.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  }
  auto* logo = splash.findChild<QLabel*>("Image1");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->size(), QSize(300, 100));
  // With a width of 417 the logo starts at (417 - 300) / 2 = 58, rounded down, and at 420 / 15 =
  // 28 from the top.
  EXPECT_EQ(logo->pos(), QPoint((splash.width() - 300) / 2, FromTwips(0, 420, 0, 0).y()));
}

// Each part has to pass its click on to the splash. Label1 is not in the list because it is hidden
// at start-up, and the empty name stands for the window itself.
TEST(Splash, AClickOnAnyPartAtStartUpShowsTheMainWindowAtOnce) {
  for (const char* target : {"", "Image1", "Lbl_Version", "Lbl_Intro", "Lbl_Copyright",
                             "Lbl_rights"}) {
    SCOPED_TRACE(*target ? target : "the window itself");
    QWidget main;
    QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &main);
    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    QWidget* on = *target ? splash->findChild<QWidget*>(target) : splash.data();
    ASSERT_NE(on, nullptr);
    // Near a corner of the part, where no other part lies over it.
    QTest::mouseClick(on, Qt::LeftButton, {}, *target ? QPoint(on->width() / 2, 2) : QPoint(3, 3));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_TRUE(main.isVisible());
    // If the click did not end it, the splash is removed here, so that it does not stay open into
    // the next round.
    if (splash) delete splash.data();
  }
}

// Counts visible ones, because a closed splash remains a top-level widget until its deferred
// delete has run.
int VisibleSplashWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<SplashWindow*>(w) && w->isVisible()) ++n;
  return n;
}

TEST(MainWindow, AboutPressedAgainShowsTheOneAboutWindow) {
  test::TempHome home;
  AppState state;
  MainWindow window(state, home.Dir("prog").string());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* about = window.findChild<QPushButton*>("Btn_About");
  ASSERT_NE(about, nullptr);
  QTest::mouseClick(about, Qt::LeftButton);
  // The second press comes while the first window is still open and must not make another.
  QTest::mouseClick(about, Qt::LeftButton);
  EXPECT_EQ(VisibleSplashWindows(), 1);
  // One click on it ends it; nothing of it is left behind.
  SplashWindow* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<SplashWindow*>(w); s && s->isVisible()) shown = s;
  ASSERT_NE(shown, nullptr);
  QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(3, 3));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(VisibleSplashWindows(), 0);
  // And the next press makes a fresh one, in its about role.
  QTest::mouseClick(about, Qt::LeftButton);
  EXPECT_EQ(VisibleSplashWindows(), 1);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<SplashWindow*>(w); s && s->isVisible()) {
      EXPECT_EQ(s->Role(), SplashRole::About);
      EXPECT_FALSE(s->Timer1().isActive());
      s->close();
    }
  // Carries out the delete that close() put off. Other tests search the top-level widgets of the
  // whole program, so a splash left here would turn up in them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainWindow, NewClearsTheFileSizeLabel) {
  test::TempHome home;
  AppState state;
  MainWindow window(state, home.Dir("prog").string());
  const std::string hog = home.Dir("data").string() + "/n.hog";
  test::WriteFile(hog, test::MakeHog({{"one.rdl", std::string(1234, 'x')}}));
  // LoadHog gets this scripted Ui and not the window, so its messages open no dialog. The window
  // hears nothing of the load either, which is why TableChanged follows.
  ScriptedUi quiet;
  ASSERT_TRUE(LoadHog(state, quiet, hog));
  window.TableChanged();
  window.SelectIndex(0);
  auto* size = window.findChild<QLabel*>("Lbl_FileSize");
  ASSERT_NE(size, nullptr);
  // An ASSERT, since the test means something only if the label was filled before New is pressed.
  ASSERT_EQ(size->text(), "1,234");
  // The archive is unchanged after loading, so New asks nothing and no answer has to be queued.
  QTest::mouseClick(window.findChild<QPushButton*>("Btn_NEw"), Qt::LeftButton);
  EXPECT_EQ(window.findChild<QLabel*>("Lbl_NumFiles")->text(), "0");
  EXPECT_EQ(window.findChild<QLabel*>("Lbl_HogName")->text(), "Untitled.Hog");
  EXPECT_EQ(size->text(), "");  // no entry is selected in the empty archive
}

// The start-up splash ends itself by its timer. The interval is shortened so the test
// does not sit out three seconds; what is checked is that the timer's firing ends the
// splash and shows the main window, not how long it takes.
TEST(Splash, TheStartUpTimerEndsTheSplashAndShowsTheMainWindow) {
  QWidget main;
  QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &main);
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
  ASSERT_TRUE(splash->Timer1().isActive());
  // Timer1() gives a const reference, hence the cast. Setting the interval of a running QTimer
  // starts it again with the new one, so it fires after about 1 ms and not at the end of the old 3
  // seconds.
  const_cast<QTimer&>(splash->Timer1()).setInterval(1);
  // Waits at most 1000 * 10 ms, ten seconds, and stops as soon as the splash is gone. qWait also
  // carries out deferred deletes, so none are sent by hand here.
  for (int i = 0; i < 1000 && splash; ++i) QTest::qWait(10);
  EXPECT_TRUE(splash.isNull());
  EXPECT_TRUE(main.isVisible());
}

// A folder or file may be named with "<" and ">": the name label shows the path as it is,
// never as markup that would hide part of it.
TEST(MainWindow, TheNameLabelShowsAPathWithMarkupAsPlainText) {
  test::TempHome home;
  AppState state;
  MainWindow window(state, home.Dir("prog").string());
  state.HogPath = "/games/<b>odd</b>/a&amp;b.hog";
  window.TableChanged();
  auto* name = window.findChild<QLabel*>("Lbl_HogName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "/games/<b>odd</b>/a&amp;b.hog");
  // This is the check that counts for the display: text() gives back the raw string in every
  // format, while the default format would guess from the tags that the path is rich text.
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

// First run, no settings file: the window stands at its built-in place (1905, 2040
// twips) with the tiled background on, and both dialogs start in the program's folder.
TEST(MainWindow, FirstRunUsesTheBuiltInPlaceAndTheProgramsFolder) {
  test::TempHome home;
  AppState state;
  const std::string prog = home.Dir("prog").string();
  MainWindow window(state, prog);
  // Moved away first, so that the place found later must have been set by Form_Load.
  window.move(0, 0);
  // Both steps are replaced so that the start does not depend on the machine: the association
  // check does nothing, and the companion library is reported as present.
  StartupSteps steps;
  steps.CheckAssociation = [](const std::string&) {};
  steps.CheckCompanion = [](Ui&) { return true; };
  ASSERT_TRUE(window.Form_Load({}, steps));
  // 1905 / 15 = 127 and 2040 / 15 = 136 pixels.
  EXPECT_EQ(window.pos(), QPoint(1905 / 15, 2040 / 15));
  EXPECT_TRUE(window.findChild<QCheckBox*>("chk_tiled")->isChecked());
  EXPECT_EQ(state.OpenPath, prog);
  EXPECT_EQ(state.SavePath, prog);
  EXPECT_EQ(window.windowTitle(), "Zaltro Hog Editor 1.3");
}

// A saved place on a monitor that is gone (X=40000, Y=30000 twips, far beyond this screen):
// the window comes up on the screen, wholly when it fits.
// The main window started with these settings in its program folder, and no questions.
struct StartedWith {
  explicit StartedWith(const std::string& ini) {
    test::WriteFile(prog + "/ZALTRO.INI", ini);
    StartupSteps steps;
    steps.CheckAssociation = [](const std::string&) {};
    steps.CheckCompanion = [](Ui&) { return true; };
    // The settings have to be written before this call, which reads them. A constructor returns no
    // result, so it is kept for the test to assert.
    loaded = window.Form_Load({}, steps);
  }
  // Members are built in this order and it matters: prog asks home for its folder, and window
  // takes state and prog. On destruction the window goes first, while the state and the folder
  // still exist.
  test::TempHome home;
  AppState state;
  const std::string prog = home.Dir("prog").string();
  MainWindow window{state, prog};
  bool loaded = false;
};

TEST(MainWindow, ASavedPlaceOffTheScreensIsMovedOntoOne) {
  StartedWith started("[Preferences]\nX=40000\nY=30000\n");
  ASSERT_TRUE(started.loaded);
  MainWindow& window = started.window;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // 40000 / 15 is 2666 pixels. On a screen reaching that far the place would be valid, and the
  // test would show nothing.
  ASSERT_LT(screen.right(), 40000 / 15) << "the test needs a screen smaller than the place";
  EXPECT_TRUE(screen.contains(QRect(window.pos(), window.size()))) << screen.width() << "x"
                                                                   << screen.height();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Once shown, the frame adds borders and a title bar around the tested area, so it is asked only
  // to touch the screen and not to lie wholly inside it.
  EXPECT_TRUE(screen.intersects(window.frameGeometry()));
}

// A size saved on a larger monitor (40000 x 30000 twips): the window is no larger than
// this screen, so the buttons that follow its right edge and the strip along its bottom
// are in reach.
TEST(MainWindow, ASavedSizeLargerThanTheScreenIsMadeToFit) {
  StartedWith started("[Preferences]\nX=0\nY=0\nWidth=40000\nHeight=30000\n");
  ASSERT_TRUE(started.loaded);
  MainWindow& window = started.window;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The stored width is 2666 pixels, so on a screen narrower than that the size must be cut down.
  ASSERT_LT(screen.width(), 40000 / 15) << "the test needs a screen smaller than the size";
  EXPECT_TRUE(screen.contains(QRect(window.pos(), window.size()))) << window.width() << "x"
                                                                   << window.height();
  EXPECT_GT(window.width(), 515);  // as large as the screen, not the design size
  for (const char* name : {"Btn_Exit", "Btn_Open", "Btn_TxbToTxt", "Pic_Info"}) {
    auto* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    // geometry() is in the parent's coordinates, which are those of window.rect() for the window's
    // direct children.
    EXPECT_TRUE(window.rect().contains(w->geometry())) << name;
  }
}

}  // namespace
}  // namespace zaltro
