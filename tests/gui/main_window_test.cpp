// The main window driven as a user would, on the offscreen platform: start-up with an
// archive or the lock switch, New and Open with each answer, the close question, drops,
// the Delete key, the background switch, the message and dialog mapping of the seam, the
// splash and about roles. Set ZALTRO_SCREENSHOT_DIR to keep the pictures it takes.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "archive/hog.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "dialog_driving.h"
#include "temp_home.h"
#include "gui/splash_window.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

using gui_testing::Screenshot;
using testing::MakeHog;
using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;
namespace fs = std::filesystem;

using gui_testing::ModalScript;
using gui_testing::PressCaption;
using gui_testing::Shown;

template <typename T>
T* Child(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

QString Text(QWidget* w, const char* label) { return Child<QLabel>(w, label)->text(); }

void Click(QWidget* w, const char* button) {
  QTest::mouseClick(Child<QPushButton>(w, button), Qt::LeftButton);
}

// One editor on a temporary home: its program folder holds the settings.
struct Editor {
  TempHome home;
  std::string prog = home.Dir("prog").string();
  std::string data = fs::weakly_canonical(home.Dir("data")).string();
  AppState state;
  frm_main window{state, prog};

  bool Load(const std::vector<std::string>& args) {
    StartupSteps steps;
    steps.CheckAssociation = [](const std::string&) {};
    return window.Form_Load(args, steps);
  }
  std::string Hog(const std::string& name,
                  std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = data + "/" + name;
    WriteFile(path, MakeHog(entries));
    return path;
  }
  QListView* List() { return Child<QListView>(&window, "lst_hog"); }
  QString Row(int i) { return window.Model()->data(window.Model()->index(i), Qt::DisplayRole).toString(); }
  void ClickRow(int i) {
    QListView* list = List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(window.Model()->index(i)).center());
  }
  void MakeChanged() {
    WriteFile(data + "/added.rdl", "new level");
    ASSERT_EQ(AddDroppedFiles(state, window, {data + "/added.rdl"}), 1);
  }
};

TEST(MainWindow, StartsWithTheArchiveOfTheCommandLine) {
  Editor e;
  const std::string hog = e.Hog("mylevels.hog", {{"level01.rdl", std::string(12345, 'x')},
                                                 {"level02.rdl", std::string(1234567, 'y')},
                                                 {"caf\xE9.txb", "abc"}});
  ModalScript script;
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
  EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "1,246,969");  // 3 + 3 * 17 + 12345 + 1234567 + 3
  EXPECT_EQ(Text(&e.window, "Lbl_MsnExist"), "No");
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "");
  EXPECT_TRUE(e.state.LockoutOn);

  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  e.ClickRow(1);
  EXPECT_EQ(e.window.SelectedIndex(), 1);
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "1,234,567");
  QTest::keyClick(e.List(), Qt::Key_Up);
  EXPECT_EQ(Text(&e.window, "Lbl_FileSize"), "12,345");
  Screenshot(&e.window, "main_window");
}

TEST(MainWindow, TheSwitchLiftsTheLockAndOpensNothing) {
  Editor e;
  WriteFile(e.prog + "/ZALTRO.INI", "[Preferences]\nX=1500\nY=3000\nTiled Background=0\n");
  ASSERT_TRUE(e.Load({"VantSkirelBux"}));
  EXPECT_FALSE(e.state.LockoutOn);
  EXPECT_EQ(e.window.Model()->rowCount(), 0);
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "0");
  EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "3");
  EXPECT_EQ(Text(&e.window, "Lbl_HogName"), "Untitled.Hog");
  EXPECT_FALSE(Child<QCheckBox>(&e.window, "chk_tiled")->isChecked());
  EXPECT_EQ(e.window.pos(), QPoint(100, 200));
}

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
  EXPECT_EQ(Child<QWidget>(&e.window, "Shp_File")->geometry(), QRect(276, 52, 97, 193));
}

// The New/Open question's answers, on a changed untitled archive.
struct Answer {
  QMessageBox::StandardButton press;
  bool goesOn;
  bool saveAsShown;
};
// Yes with the Save As dialog cancelled keeps the changes: nothing was written.
const Answer Answers[] = {{QMessageBox::Yes, false, true},
                          {QMessageBox::No, true, false},
                          {QMessageBox::Cancel, false, false}};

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
    const std::string hog = e.Hog("open.hog", {{"one.rdl", "1"}, {"two.rdl", "22"}});
    ASSERT_TRUE(e.Load({}));
    e.MakeChanged();
    ModalScript script;
    script.Message(a.press);
    if (a.saveAsShown) script.FileDialog("");
    if (a.goesOn) {
      script.FileDialog(QString::fromStdString(hog));
      script.Message(QMessageBox::Ok);  // no mission beside it
    }
    Click(&e.window, "Btn_Open");
    if (!a.goesOn) {
      EXPECT_EQ(script.dialogs.size(), a.saveAsShown ? 1 : 0);  // no open dialog
      EXPECT_EQ(e.window.Model()->rowCount(), 1);
      continue;
    }
    ASSERT_FALSE(script.dialogs.isEmpty());
    EXPECT_EQ(script.dialogs.back(), "Open Hog File");
    EXPECT_EQ(script.filters, (QStringList{"Hog Files (*.HOG *.hog)", "All Files (*)"}));
    EXPECT_EQ(e.window.Model()->rowCount(), 2);
    EXPECT_EQ(e.Row(1), "two.rdl");
    EXPECT_EQ(Text(&e.window, "Lbl_HogName"), QString::fromStdString(hog));
    EXPECT_EQ(Text(&e.window, "Lbl_HogSize"), "40");
    EXPECT_EQ(e.state.OpenPath, e.data);
    EXPECT_FALSE(e.state.HogChanged);
  }
}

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
    EXPECT_EQ(e.window.isVisible(), !a.goesOn);
    // Closing writes the settings; staying open writes nothing.
    EXPECT_EQ(fs::exists(e.prog + "/ZALTRO.INI"), a.goesOn);
    if (a.goesOn) {
      EXPECT_NE(ReadFile(e.prog + "/ZALTRO.INI").find("Version=1.3"), std::string::npos);
    }
  }
}

QMimeData* Files(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  return mime;
}

// Delivers a drag of paths and its drop to target, as the window system would.
bool Drop(QWidget* target, const std::vector<std::string>& paths) {
  std::unique_ptr<QMimeData> mime(Files(paths));
  const QPoint at = target->rect().center();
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
  EXPECT_TRUE(Drop(e.List()->viewport(), {e.data + "/brief.txb", e.data + "/LEVEL1.RDL"}));
  EXPECT_EQ(e.window.Model()->rowCount(), 0);  // not yet: the drop has only just returned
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
    script.Then(PressCaption(shown, captions, "Add"));
    EXPECT_TRUE(Drop(e.List()->viewport(), {hog}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(shown.empty());
    QTest::qWait(50);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "dropped.HOG\nOpen it, or add it to this archive as an entry?");
  EXPECT_EQ(shown[0].icon, QMessageBox::Question);
  EXPECT_EQ(captions, (QStringList{"Open", "Add", "Cancel"}));
  EXPECT_EQ(e.window.Model()->rowCount(), 3);
  EXPECT_EQ(e.Row(2), "dropped.HOG");

  {
    // Beside the list: Open, after the question about the changes.
    ModalScript script;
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
  e.ClickRow(1);
  ModalScript script;
  script.Message(QMessageBox::Yes);
  QTest::keyClick(e.List(), Qt::Key_Delete);
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, "Delete file gone.rdl?");
  EXPECT_EQ(script.messages[0].title, "Delete file");
  EXPECT_EQ(e.window.Model()->rowCount(), 1);
  EXPECT_EQ(e.Row(0), "keep.rdl");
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
  auto colour = [&] { return e.window.grab().toImage().pixel(spot); };
  EXPECT_EQ(colour(), TileImage().pixel(6, 0));
  // The sunken frame of the list: ring 1 black on the left, white on the right.
  const QImage frames = e.window.grab().toImage();
  const QRect list = e.List()->geometry();
  EXPECT_EQ(frames.pixel(list.x() - 1, list.center().y()), qRgb(0, 0, 0));
  EXPECT_EQ(frames.pixel(list.right() + 2, list.center().y()), qRgb(255, 255, 255));

  auto* tiled = Child<QCheckBox>(&e.window, "chk_tiled");
  QTest::mouseClick(tiled, Qt::LeftButton, {}, QPoint(6, tiled->height() / 2));
  EXPECT_FALSE(tiled->isChecked());
  EXPECT_EQ(colour(), qRgb(192, 192, 192));
  QTest::mouseClick(tiled, Qt::LeftButton, {}, QPoint(6, tiled->height() / 2));
  EXPECT_EQ(colour(), qRgb(255, 255, 255));
  EXPECT_FALSE(e.state.HogChanged);
  EXPECT_EQ(e.state.HogPath, hog);
  EXPECT_EQ(e.window.Model()->rowCount(), 1);
}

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
    EXPECT_EQ(e.window.MsgBox("line one\rline <two>", c.flags), c.answer);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "line one\nline <two>");
    EXPECT_EQ(script.messages[0].title, "Zaltro V1.3");
    EXPECT_EQ(script.messages[0].icon, c.icon);
    EXPECT_EQ(script.messages[0].buttons, c.buttons);
  }
}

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
  for (const Case& c : cases) EXPECT_EQ(frm_main::DialogFilters(c.filter), c.expected) << c.filter;
}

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
    dialog->reject();
  });
  CommonDialogRequest request;
  request.Title = "First";
  request.Filter = "Hog Files (*.hog)|*.HOG";
  request.FileMustExist = true;
  EXPECT_EQ(e.window.CommonDialog(request), hog);
  request.InitialDir = e.data;
  EXPECT_EQ(e.window.CommonDialog(request), std::nullopt);
  EXPECT_EQ(selectedSecondTime, QString::fromStdString(hog));
}

// An open dialog that starts in a folder without the last name offers no name there.
TEST(MainWindow, TheOpenDialogOffersNoNameThatIsNotInItsFolder) {
  Editor e;
  const std::string hog = e.Hog("picked.hog", {});
  const std::string other = fs::weakly_canonical(e.home.Dir("other")).string();
  ModalScript script;
  script.FileDialog(QString::fromStdString(hog));
  QString offered = "unset";
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(other));
    offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    dialog->reject();
  });
  CommonDialogRequest request;
  request.Title = OpenHogTitle;
  request.Filter = OpenHogFilter;
  request.FileMustExist = true;
  EXPECT_EQ(e.window.CommonDialog(request), hog);
  request.InitialDir = other;
  EXPECT_EQ(e.window.CommonDialog(request), std::nullopt);
  EXPECT_EQ(offered, "");
}

TEST(MainWindow, AHundredThousandEntriesAreRowsOfTheTable) {
  Editor e;
  e.state.Entries.resize(100000);
  for (size_t i = 0; i < e.state.Entries.size(); ++i) e.state.Entries[i].Listed = "e" + std::to_string(i);
  e.window.TableChanged();
  EXPECT_EQ(e.window.Model()->rowCount(), 100000);
  EXPECT_EQ(Text(&e.window, "Lbl_NumFiles"), "100000");
  e.window.SelectIndex(99999);
  EXPECT_EQ(e.window.SelectedIndex(), 99999);
  EXPECT_EQ(e.Row(99999), "e99999");
  // A change that keeps the count keeps the selection; one that changes it clears it.
  e.state.Entries[99999].Listed = "renamed";
  e.window.TableChanged();
  EXPECT_EQ(e.window.SelectedIndex(), 99999);
  e.state.Entries.pop_back();
  e.window.TableChanged();
  EXPECT_EQ(e.window.SelectedIndex(), -1);
}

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
  const std::string hog = e.Hog("descent2.hog", {{"a", "1"}});
  ModalScript script;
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
    auto* okay = w->findChild<QPushButton*>("Btn_Okay");
    ASSERT_NE(okay, nullptr);
    okay->click();
  });
  Click(&e.window, "Btn_EditMission");
  EXPECT_EQ(shown, "Frm_Mission");
  EXPECT_EQ(Text(&e.window, "Lbl_MsnExist"), "Yes");
  EXPECT_TRUE(e.state.HogChanged);
  EXPECT_EQ(e.state.Mission.Levels, std::vector<std::string>{"level01.rdl"});
}

TEST(MainWindow, TxtToTxbConvertsAFileOnDiskThroughTheCompanionLibrary) {
  Editor e;
  ASSERT_TRUE(e.Load({}));
  WriteFile(e.data + "/hello.txt", "Hello\r\n");
  ModalScript script;
  script.FileDialog(QString::fromStdString(e.data + "/hello.txt"));
  script.FileDialog(QString::fromStdString(e.data + "/hello.txb"));
  Click(&e.window, "Btn_TxtToTxb");
  EXPECT_EQ(script.dialogs.size(), 2);
  EXPECT_EQ(ReadFile(e.data + "/hello.txb"), "\xFB\xB0\xF2\xF2\x32\n");
  EXPECT_EQ(e.window.Model()->rowCount(), 0);  // the archive is not touched
}

TEST(Splash, StartupAndAboutRoles) {
  QWidget main;
  {
    QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &main);
    splash->show();
    EXPECT_EQ(splash->size(), QSize(417, 253));
    EXPECT_TRUE(splash->Timer1().isActive());
    EXPECT_EQ(splash->Timer1().interval(), 3000);
    EXPECT_FALSE(splash->Label1()->isVisible());
    EXPECT_EQ(splash->VersionLabel()->text(), "Version 1.3");
    const QImage shot = splash->grab().toImage();
    EXPECT_EQ(shot.pixel(3, 100), qRgb(128, 128, 0));   // the border
    EXPECT_EQ(shot.pixel(12, 100), qRgb(0, 0, 0));      // black ground
    Screenshot(splash, "splash");
    // A click on a text closes it and shows the main window.
    QTest::mouseClick(splash->findChild<QLabel*>("Lbl_Intro"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_TRUE(main.isVisible());
  }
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
    splash->Clicked();  // the timer firing under a message box
    EXPECT_FALSE(splash.isNull());
    EXPECT_FALSE(main.isVisible());
    modal->close();
  });
  QMessageBox box(QMessageBox::NoIcon, "t", "x");
  box.exec();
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
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<SplashWindow*>(w); s && s->isVisible()) about = s;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Role(), SplashRole::About);
  EXPECT_FALSE(about->Timer1().isActive());
  QTest::mouseClick(about, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<SplashWindow*>(w), nullptr);
}

}  // namespace
}  // namespace zaltro
