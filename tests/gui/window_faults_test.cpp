// What a user trips over in the windows: Enter on a focused button, the window a box
// belongs to, the rename that the mission follows, one question before a file is replaced,
// Enter and typed paths in the file window, the names "Which Descent?" shows, the chooser's
// first row and texts too long for their labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "app/hog_commands.h"
#include "gui/mission_window.h"
#include "gui/secret_window.h"
#include "gui/txb_pick_window.h"
#include "gui/version_window.h"
#include "scripted_ui.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "temp_home.h"
#include "gui/dialog_look.h"
#include "gui/file_window.h"
#include "gui/input_window.h"
#include "gui/sort_window.h"
#include "gui/splash_window.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using gui_test::Child;
using gui_test::ModalDriver;
using gui_test::ModalScript;
using test::MakeHog;
using test::ScriptedUi;
using test::WriteFile;

void PressEnterOn(QWidget* window, const char* button) {
  auto* b = Child<QPushButton>(window, button);
  ASSERT_NE(b, nullptr);
  b->setFocus();
  ASSERT_TRUE(b->hasFocus()) << button;
  QTest::keyClick(b, Qt::Key_Return);
}

StartupSteps QuietStart() {
  StartupSteps steps;
  steps.CheckAssociation = [](const std::string&) {};
  steps.CheckCompanion = [](Ui&) { return true; };
  return steps;
}

// ---- Enter on a focused button ---------------------------------------------------------

// In every window Enter presses the button that has the focus, as Space does, also when
// another button is the window's default.
TEST(EnterOnAFocusedButton, PressesThatButtonInEveryWindow) {
  test::TempHome home;
  const fs::path data = home.Dir("data");
  fs::current_path(data);

  {  // main window: New on an unchanged archive empties it
    AppState state;
    MainWindow window(state, home.Dir("prog").string());
    const std::string hog = (data / "a.hog").string();
    WriteFile(hog, MakeHog({{"x.rdl", "1"}}));
    WriteFile(data / "a.msn", "name = A\r\ntype = normal\r\nnum_levels = 0\r\n");
    ASSERT_TRUE(window.Form_Load({hog}, QuietStart()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_NEw");
    EXPECT_EQ(state.HogPath, UntitledName);
    EXPECT_TRUE(state.Entries.empty());
  }
  {  // mission editor: Remove takes the selected level; no button is its default
    AppState state;
    state.Mission.Present = true;
    state.Mission.Version = 1;
    state.Mission.NumLevels = 2;
    state.Mission.Levels = {"one.rdl", "two.rdl"};
    ScriptedUi ui;
    MissionWindow window(nullptr, state, ui, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Child<QListWidget>(&window, "Lst_Levels")->setCurrentRow(0);
    PressEnterOn(&window, "Btn_Remove");
    EXPECT_EQ(window.Editor().Levels, std::vector<std::string>{"two.rdl"});
    // Enter in a text box still presses nothing.
    QTest::keyClick(Child<QLineEdit>(&window, "Txt_Name"), Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Editor().Levels, std::vector<std::string>{"two.rdl"});
  }
  {  // secret level editor: Cancel, not the default Okay
    SecretLevelWindow window(nullptr, "s.rdl", "2");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Marker(), "canceled");
  }
  {  // chooser: Cancel, not the default Okay
    AppState state = {};
    state.Entries.resize(1);
    state.Entries[0].Listed = "a.rdl";
    state.Entries[0].Name = {'a', '.', 'r', 'd', 'l'};
    state.PickerText = "Levels";
    TxbPickWindow window(nullptr, state, "Pick a level to add");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(state.PickerText, "");
  }
  {  // "Which Descent?": the second button
    VersionWindow window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_Two");
    EXPECT_EQ(window.Answer(), 2);
  }
  {  // input window: Cancel, not the default OK
    InputWindow window(nullptr, "Rename file A", "Rename File", "A");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(window.Tag(), "");
  }
  {  // sort window: by name, not the default by type
    SortWindow window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "btn_ByName");
    EXPECT_EQ(window.Tag(), "2");
  }
  {  // file window: Cancel, not the default Save
    FileWindow window(nullptr, {"Save file", "Save", {"*.*"}, "X.TXT", ""}, {"/"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressEnterOn(&window, "Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Answer().File, "");
  }
}

// ---- the window a box belongs to -------------------------------------------------------

// A main window whose archive has a Descent 1 mission with levels and a secret level.
struct Editor {
  test::TempHome home;
  fs::path data = fs::weakly_canonical(home.Dir("data"));
  AppState state;
  MainWindow window{state, home.Dir("prog").string()};

  void Open() {
    WriteFile(data / "m.hog", MakeHog({{"one.rdl", "1"}, {"two.rdl", "2"}, {"s.rdl", "3"}}));
    WriteFile(data / "m.msn",
              "name = M\r\ntype = normal\r\nnum_levels = 2\r\none.rdl\r\ntwo.rdl\r\n"
              "num_secrets = 1\r\ns.rdl,1\r\n");
    ASSERT_TRUE(window.Form_Load({(data / "m.hog").string()}, QuietStart()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void Click(const char* button) {
    QTest::mouseClick(Child<QPushButton>(&window, button), Qt::LeftButton);
  }
  void Select(int row) {
    auto* list = Child<QTreeView>(&window, "lst_hog");
    list->setCurrentIndex(window.Model()->index(row));
    ASSERT_EQ(window.SelectedIndex(), row);
  }
};

// Each box raised in the mission editor or the secret level editor is that window's child,
// so it comes up over it, not over the main window.
TEST(BoxParents, TheEditorsBoxesBelongToTheEditors) {
  Editor e;
  e.Open();
  QString tooFewParent, secretBoxParent;  // the windows are gone once the editor has closed
  QString secretBoxText, positionAfter;
  ModalScript script;
  script.Then([&](QWidget* mission) {
    ASSERT_EQ(mission->objectName(), "Frm_Mission");
    // Descent 1 with two levels: making one secret is refused with a box.
    auto* levels = Child<QListWidget>(mission, "Lst_Levels");
    levels->setCurrentRow(0);
    QTimer::singleShot(0, [levels] {
      gui_test::DoubleClickItem(levels, "one.rdl");
    });
  });
  script.Then([&](QWidget* box) {
    tooFewParent = box->parentWidget() ? box->parentWidget()->objectName() : "none";
    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    QWidget* mission = QApplication::activeModalWidget();
    Child<QListWidget>(mission, "Lst_Secret")->setCurrentRow(0);
    QTimer::singleShot(0, [mission] {
      QTest::mouseClick(Child<QPushButton>(mission, "Btn_Edit"), Qt::LeftButton);
    });
  });
  script.Then([&](QWidget* secret) {
    ASSERT_EQ(secret->objectName(), "Frm_EditSecret");
    auto* box = Child<QLineEdit>(secret, "Txt_Position");
    box->selectAll();
    QTest::keyClicks(box, "x");
    QTimer::singleShot(0, [box] { QTest::keyClick(box, Qt::Key_Return); });
  });
  script.Then([&](QWidget* box) {
    secretBoxParent = box->parentWidget() ? box->parentWidget()->objectName() : "none";
    secretBoxText = qobject_cast<QMessageBox*>(box)->text();
    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    QWidget* secret = QApplication::activeModalWidget();
    ASSERT_EQ(secret->objectName(), "Frm_EditSecret");  // still up, asking again
    QTimer::singleShot(0, [secret, &positionAfter] {
      positionAfter = Child<QLineEdit>(secret, "Txt_Position")->text();
      QTest::mouseClick(Child<QPushButton>(secret, "Btn_Cancel"), Qt::LeftButton);
      QTimer::singleShot(0, [] {
        QTest::mouseClick(Child<QPushButton>(QApplication::activeModalWidget(), "Btn_Cancel"),
                          Qt::LeftButton);
      });
    });
  });
  e.Click("Btn_EditMission");
  EXPECT_EQ(tooFewParent, "Frm_Mission");
  EXPECT_EQ(secretBoxParent, "Frm_EditSecret");
  EXPECT_EQ(secretBoxText, "The number must be a level number from 1 to 2");
  EXPECT_EQ(positionAfter, "1");  // the old number again
}

// A box raised during start-up, while the splash is up and the main window is not yet:
// the main window comes up first (the splash gives way) and the box is its child, centred
// over it, not over the splash in the screen's corner.
TEST(BoxParents, AStartUpBoxComesOverTheMainWindow) {
  test::TempHome home;
  const fs::path data = home.Dir("data");
  WriteFile(data / "lonely.hog", MakeHog({{"x.rdl", "1"}}));  // no mission file beside it
  AppState state;
  MainWindow window(state, home.Dir("prog").string());
  QPointer<SplashWindow> splash = new SplashWindow(SplashRole::Startup, &window);
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
  window.SetStartupSplash(splash);
  QWidget* parent = nullptr;
  bool shown = false, windowUp = false, splashUp = true;
  QPoint boxCentre, windowCentre;
  ModalScript script;
  script.Then([&](QWidget* box) {
    parent = box->parentWidget();
    shown = box->isVisible();
    windowUp = window.isVisible();
    splashUp = splash && splash->isVisible();
    boxCentre = box->geometry().center();
    windowCentre = window.geometry().center();
    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  ASSERT_TRUE(window.Form_Load({(data / "lonely.hog").string()}, QuietStart()));
  EXPECT_EQ(parent, &window);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(windowUp);
  EXPECT_FALSE(splashUp);
  EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 4)
      << boxCentre.x() << "," << boxCentre.y() << " against " << windowCentre.x() << ","
      << windowCentre.y();
  EXPECT_EQ(window.DialogParent(), &window);
}

// ---- rename in the mission -------------------------------------------------------------

TEST(RenameInMission, TheQuestionBothWays) {
  for (const auto press : {QMessageBox::Yes, QMessageBox::No}) {
    SCOPED_TRACE(press == QMessageBox::Yes ? "Yes" : "No");
    Editor e;
    e.Open();
    e.Select(0);
    ModalScript script;
    script.Then([](QWidget* input) {
      ASSERT_EQ(input->objectName(), "Frm_Input");
      auto* box = Child<QLineEdit>(input, "Txt_Input");
      QTest::keyClicks(box, "first.rdl");
      QTimer::singleShot(0, [box] { QTest::keyClick(box, Qt::Key_Return); });
    });
    script.Message(press);
    e.Click("Btn_Rename");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text,
              "The mission names one.rdl as a level\nRename it in the mission too?");
    EXPECT_EQ(script.messages[0].title, "Rename File");
    EXPECT_EQ(script.messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(e.state.Entries[0].Listed, "first.rdl");
    EXPECT_TRUE(e.state.HogChanged);
    EXPECT_EQ(e.state.Mission.Levels[0], press == QMessageBox::Yes ? "first.rdl" : "one.rdl");
  }
}

// ---- one question before Save As replaces a file ---------------------------------------

TEST(SaveAsOverAFile, AsksOnceWithTheProgramsQuestion) {
  Editor e;
  e.Open();
  const std::string target = (e.data / "other.hog").string();
  WriteFile(target, MakeHog({}));
  ModalScript script;
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(target));
    // QFileDialog's own accept: it would ask here if told to.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  });
  script.Message(QMessageBox::Yes);
  e.Click("Btn_SaveAs");
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, "File already exists\nOverwrite?");
  EXPECT_EQ(script.messages[0].title, "Save Hog");
  EXPECT_EQ(e.state.HogPath, target);
  EXPECT_EQ(e.state.CurrentFolder, e.data.string());
}

// A name typed without an extension is written in the format of the filter left chosen.
TEST(SaveAsOverAFile, TheChosenFilterSaysTheFormatOfANameWithoutOne) {
  Editor e;
  e.Open();
  const std::string target = (e.data / "movies").string();
  ModalScript script;
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->nameFilters().size(), 3);
    dialog->selectNameFilter(dialog->nameFilters()[1]);  // Movie Libraries (*.MVL *.mvl)
    dialog->selectFile(QString::fromStdString(target));
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  });
  e.Click("Btn_SaveAs");
  EXPECT_EQ(e.state.HogPath, target);
  EXPECT_EQ(test::ReadFile(target).substr(0, 4), "DMVL");
}

// ---- the file window: Enter on a folder, a typed path -----------------------------------

class FileWindowPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::weakly_canonical(home_.Dir("work"));
    fs::create_directories(dir_ / "Sub" / "Deeper");
    WriteFile(dir_ / "Sub" / "in.txt", "x");
    fs::current_path(dir_);
  }
  test::TempHome home_;
  fs::path dir_;
};

TEST_F(FileWindowPaths, EnterOnAHighlightedFolderEntersIt) {
  FileWindow w(nullptr, {"Save file", "Save", {"*.*"}, "X.TXT", ""}, {"/"});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* folders = Child<QListWidget>(&w, "Directory");
  const auto sub = folders->findItems("Sub", Qt::MatchEndsWith);
  ASSERT_EQ(sub.size(), 1);
  folders->setFocus();
  folders->setCurrentItem(sub.front());
  QTest::keyClick(folders, Qt::Key_Return);
  EXPECT_TRUE(w.isVisible());  // not confirmed
  EXPECT_EQ(Child<QLabel>(&w, "Lbl_Directory")->text().toStdString(), (dir_ / "Sub").string());
  EXPECT_EQ(fs::current_path(), dir_ / "Sub");
  // Enter on the folder shown confirms, as anywhere else.
  QTest::keyClick(folders, Qt::Key_Return);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.Answer().Dir, (dir_ / "Sub").string());
  EXPECT_EQ(w.Answer().File, "X.TXT");
}

TEST_F(FileWindowPaths, ATypedPathIsTakenAsAPath) {
  const struct {
    std::string typed;
    bool closes;
    std::string folder;   // shown afterwards
    std::string file;     // answered (when it closes) or left in the box
    std::string message;  // "" for none
  } cases[] = {
      {(dir_ / "Sub" / "new.txt").string(), true, (dir_ / "Sub").string(), "new.txt", ""},
      {"Sub/Deeper/x.rdl", true, (dir_ / "Sub" / "Deeper").string(), "x.rdl", ""},
      {(dir_ / "Sub").string(), false, (dir_ / "Sub").string(), "", ""},
      {"Sub", false, (dir_ / "Sub").string(), "", ""},
      {(dir_ / "Nope" / "x.txt").string(), false, dir_.string(),
       (dir_ / "Nope" / "x.txt").string(), "Could not find folder " + (dir_ / "Nope").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::current_path(dir_);
    FileWindow w(nullptr, {"Save file", "Save", {"*.*"}, "", ""}, {"/"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* name = Child<QLineEdit>(&w, "Txt_FileName");
    QTest::keyClicks(name, QString::fromStdString(c.typed));
    std::string message;
    {
      std::optional<ModalDriver> modal;
      if (!c.message.empty())
        modal.emplace().Start<QMessageBox>([&](QMessageBox* box) {
          message = box->text().toStdString();
          box->accept();
        });
      QTest::keyClick(name, Qt::Key_Return);
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(w.isVisible(), !c.closes);
    EXPECT_EQ(Child<QLabel>(&w, "Lbl_Directory")->text().toStdString(), c.folder);
    if (c.closes) {
      EXPECT_EQ(w.Answer().Dir, c.folder);
      EXPECT_EQ(w.Answer().File, c.file);
    } else {
      EXPECT_EQ(name->text().toStdString(), c.file);
      w.reject();
    }
  }
}

// ---- "Which Descent?", the chooser, long texts ------------------------------------------

TEST(WhichDescent, NamesBothFilesAndHasNoCloseBox) {
  test::TempHome home;
  const fs::path data = fs::weakly_canonical(home.Dir("data"));
  WriteFile(data / "both.hog", MakeHog({{"a.rdl", "1"}}));
  WriteFile(data / "BOTH.MSN", "name = D1\r\nnum_levels = 0\r\n");
  WriteFile(data / "both.mn2", "name = D2\r\nnum_levels = 0\r\n");
  AppState state;
  MainWindow window(state, home.Dir("prog").string());
  QString files;
  bool closeBox = true;
  ModalScript script;
  script.Then([&](QWidget* w) {
    ASSERT_EQ(w->objectName(), "Frm_AskForVersion");
    files = Child<QLabel>(w, "Lbl_Files")->text();
    closeBox = w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
    gui_test::Screenshot(w, "which-descent");
    QTest::mouseClick(Child<QPushButton>(w, "Btn_Two"), Qt::LeftButton);
  });
  ASSERT_TRUE(window.Form_Load({(data / "both.hog").string()}, QuietStart()));
  EXPECT_EQ(files, "Descent 1: BOTH.MSN\nDescent 2: both.mn2");
  EXPECT_FALSE(closeBox);
  EXPECT_EQ(state.Mission.Version, 2);
  EXPECT_TRUE(state.Mission.FileName.ends_with("both.mn2")) << state.Mission.FileName;
}

TEST(TxbChooser, TheFirstRowIsSelectedAndEnterTakesIt) {
  AppState state;
  for (const char* n : {"a.rdl", "b.rdl"}) {
    HogEntry entry;
    entry.Listed = n;
    std::copy(n, n + std::strlen(n), entry.Name.begin());
    state.Entries.push_back(entry);
  }
  state.PickerText = "Levels";
  TxbPickWindow pick(nullptr, state, "Pick a level to add");
  pick.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pick));
  EXPECT_EQ(SelectedRow(Child<QListWidget>(&pick, "Lst_Txb")), 0);
  QTest::keyClick(Child<QListWidget>(&pick, "Lst_Txb"), Qt::Key_Return);
  EXPECT_FALSE(pick.isVisible());
  EXPECT_EQ(state.PickerText, "a.rdl");
}

TEST(LongTexts, AreElidedInTheMiddleWithTheWholeTextAsTooltip) {
  const std::string name = "a-very-long-entry-name-that-cannot-wrap-anywhere.rdl";
  InputWindow input(nullptr, "Rename file " + name, "Rename File", name);
  input.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&input));
  auto* caption = Child<ElidedLabel>(&input, "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text().toStdString(), "Rename file " + name);
  const QString shown = caption->ShownText();
  EXPECT_TRUE(shown.startsWith("Rename file a-very")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("here.rdl")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  for (const QString& word : shown.split(' '))
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(word), caption->contentsRect().width());
  caption->repaint();
  EXPECT_EQ(caption->toolTip(), caption->text());
  gui_test::Screenshot(&input, "rename-long");

  test::TempHome home;
  const fs::path deep = home.Dir("a/rather/deep/folder/with/many/levels/of/names/inside");
  fs::current_path(deep);
  FileWindow files(nullptr, {"Open", "Open", {"*.*"}, "", ""}, {"/"});
  files.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
  auto* folder = Child<ElidedLabel>(&files, "Lbl_Directory");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->text().toStdString(), fs::current_path().string());
  EXPECT_NE(folder->ShownText(), folder->text());
  EXPECT_TRUE(folder->ShownText().endsWith("inside"));
  folder->repaint();
  EXPECT_EQ(folder->toolTip(), folder->text());
  gui_test::Screenshot(&files, "file-window-deep");
}

}  // namespace
}  // namespace zaltro
