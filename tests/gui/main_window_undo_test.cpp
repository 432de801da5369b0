// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the main window: the list, the labels and the title
// follow each step; Open starts a new history.
#include <cstdio>

#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "editor_driving.h"
#include "hog_fixture.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
using test::MakeHog;
using test::ReadFile;
using test::WriteFile;

// A window shortcut, once the window is active again after the last modal window.
void Key(EditorOnHome& e, Qt::Key key, Qt::KeyboardModifiers with) {
  e.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&e.window));
  QTest::keyClick(e.List(), key, with);
}

void DropOnList(EditorOnHome& e, const std::string& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QWidget* viewport = e.List()->viewport();
  const QPoint at = viewport->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  // The drop returns at once; its work runs from the event loop just after.
  QCoreApplication::processEvents();
}

// The open archive, changed on disk by another program, dropped on the window and opened
// again: a new history begins, as Open's does. A step kept from before would point at
// places of the old file inside the new one.
TEST(MainWindowUndo, TheOpenArchiveDroppedAndOpenedAnewStartsANewHistory) {
  EditorOnHome e;
  const std::string hog = e.Open("SAME.HOG", {{"a.rdl", "1"}, {"b.rdl", "22"}});
  e.ClickRow(0);
  {
    Script script;
    script.Message(QMessageBox::Yes);  // delete a.rdl?
    e.Click("Btn_Remove");
  }
  ASSERT_TRUE(e.window.History().CanUndo());
  // Another program writes the archive anew, its data at other places.
  WriteFile(hog, test::MakeHog({{"new.rdl", "0123456789"}, {"a.rdl", "X"}, {"b.rdl", "YY"}}));
  {
    Script script;
    script.Then([](QWidget* w) {  // Open, Add or Cancel: Open
      for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == "Open") return b->click();
      ADD_FAILURE() << "no Open button";
    });
    script.Message(QMessageBox::No);  // save the changes? no
    script.Message(QMessageBox::Ok);  // no mission file
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(hog))});
    const QPoint at = e.window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e.window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e.window, &drop);
    QTest::qWait(100);
  }
  EXPECT_EQ(e.Rows(), (QStringList{"new.rdl", "a.rdl", "b.rdl"}));
  EXPECT_FALSE(e.window.History().CanUndo());
  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"new.rdl", "a.rdl", "b.rdl"}));
  EXPECT_FALSE(e.state.HogChanged);
}

TEST(MainWindowUndo, TheKeysStepThroughDropDeleteAndSave) {
  EditorOnHome e;
  const std::string hog = e.Open("UNDO.HOG", {{"a.rdl", "1"}, {"b.rdl", "22"}});
  WriteFile(e.data + "/c.rdl", "333");
  DropOnList(e, e.data + "/c.rdl");
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl", "c.rdl"}));
  e.ClickRow(0);
  {
    Script script;
    script.Message(QMessageBox::Yes);
    QTest::keyClick(e.List(), Qt::Key_Delete);
  }
  EXPECT_EQ(e.Rows(), (QStringList{"b.rdl", "c.rdl"}));
  EXPECT_EQ(e.window.windowTitle(), "UNDO.HOG* - Zaltro Hog Editor 1.3");

  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl", "c.rdl"}));
  EXPECT_EQ(e.Get<QLabel>("Lbl_NumFiles")->text(), "3");
  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl"}));
  EXPECT_FALSE(e.state.HogChanged);
  EXPECT_EQ(e.window.windowTitle(), "UNDO.HOG - Zaltro Hog Editor 1.3");
  Key(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl", "c.rdl"}));
  Key(e, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"b.rdl", "c.rdl"}));
  EXPECT_TRUE(e.state.HogChanged);

  {
    Script script;
    e.Click("Btn_Save");
  }
  EXPECT_EQ(e.window.windowTitle(), "UNDO.HOG - Zaltro Hog Editor 1.3");
  EXPECT_EQ(ReadFile(hog), MakeHog({{"b.rdl", "22"}, {"c.rdl", "333"}}));
  // The deleted entry's data was in the archive the save replaced: there is no way back to it.
  EXPECT_FALSE(e.window.History().CanUndo());
  {
    // Undo says why it does nothing.
    Script script;
    script.Message(QMessageBox::Ok);
    Key(e, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text.toStdString(), UndoLostAtSaveText);
    EXPECT_EQ(script.messages[0].title, "Undo");
  }
  EXPECT_EQ(e.Rows(), (QStringList{"b.rdl", "c.rdl"}));
  EXPECT_FALSE(e.state.HogChanged);

  // An entry added after the save comes and goes across the next save.
  WriteFile(e.data + "/d.rdl", "4444");
  DropOnList(e, e.data + "/d.rdl");
  Key(e, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(hog), MakeHog({{"b.rdl", "22"}, {"c.rdl", "333"}, {"d.rdl", "4444"}}));
  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"b.rdl", "c.rdl"}));
  EXPECT_EQ(e.window.windowTitle(), "UNDO.HOG* - Zaltro Hog Editor 1.3");
  Key(e, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(hog), MakeHog({{"b.rdl", "22"}, {"c.rdl", "333"}}));
  Key(e, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"b.rdl", "c.rdl", "d.rdl"}));
  Key(e, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(hog), MakeHog({{"b.rdl", "22"}, {"c.rdl", "333"}, {"d.rdl", "4444"}}));
}

// An archive of many entries with its mission beside opens without a question, the window
// still hidden: its first step is made while the list is laid out, and the list shown
// afterwards has rows of the height the shown window gives them, down to the last entry.
TEST(MainWindowUndo, ManyEntriesOpenWithTheirListLaidOutAndTheirFirstStep) {
  EditorOnHome e;
  const int count = static_cast<int>(UndoHistory::StepThreadFrom) + 5;
  std::string bytes = "DHF";
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "e%06d.rdl", i);
    bytes += test::RawHeader(name, i % 3) + std::string(static_cast<size_t>(i % 3), 'd');
  }
  const std::string hog = e.data + "/many.hog";
  WriteFile(hog, bytes);
  WriteFile(e.data + "/many.mn2", "name = Many\r\ntype = normal\r\nnum_levels = 1\r\ne000000.rdl\r\n");
  {
    Script script;  // nothing is asked
    ASSERT_TRUE(e.Load({hog}));
    EXPECT_TRUE(script.messages.empty());
  }
  EXPECT_FALSE(e.window.isVisible());
  EXPECT_EQ(e.Get<QLabel>("Lbl_MsnExist")->text(), "Yes");
  EXPECT_EQ(e.Get<QLabel>("Lbl_NumFiles")->text(), "20005");
  EXPECT_EQ(e.Get<QLabel>("Lbl_HogSize")->text(), "360,092");  // 3 + 20,005 * 17 + 20,004
  EXPECT_EQ(e.window.History().Steps(), 1u);
  EXPECT_FALSE(e.window.History().CanUndo());

  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  QTreeView* list = e.List();
  const int height = list->sizeHintForRow(0);
  ASSERT_GT(height, 0);
  EXPECT_EQ(list->visualRect(e.window.Model()->index(0)).height(), height);
  const int bottom = list->viewport()->height() - 1;
  EXPECT_EQ(list->indexAt(QPoint(2, bottom)).row(), bottom / height);
  list->scrollToBottom();
  const QRect last = list->visualRect(e.window.Model()->index(count - 1));
  EXPECT_TRUE(list->viewport()->rect().contains(last));
  EXPECT_EQ(list->indexAt(last.center()).row(), count - 1);
  EXPECT_EQ(e.Row(count - 1), "e020004.rdl");

  list->scrollToTop();
  e.ClickRow(3);
  {
    Script script;
    script.Message(QMessageBox::Yes);  // delete e000003.rdl?
    e.Click("Btn_Remove");
  }
  ASSERT_EQ(e.window.Model()->rowCount(), count - 1);
  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.window.Model()->rowCount(), count);
  EXPECT_EQ(e.Row(3), "e000003.rdl");
  EXPECT_FALSE(e.state.HogChanged);
  EXPECT_EQ(e.window.windowTitle(), "many.hog - Zaltro Hog Editor 1.3");
}

TEST(MainWindowUndo, OpenStartsANewHistory) {
  EditorOnHome e;
  e.Open("one.hog", {{"a.rdl", "1"}});
  e.ClickRow(0);
  {
    Script script;
    script.Message(QMessageBox::Yes);
    QTest::keyClick(e.List(), Qt::Key_Delete);
  }
  EXPECT_TRUE(e.window.History().CanUndo());
  const std::string other = e.data + "/two.hog";
  WriteFile(other, MakeHog({{"x.rdl", "x"}}));
  {
    Script script;
    script.Message(QMessageBox::No);  // drop the changes
    script.FileDialog(QString::fromStdString(other));
    script.Message(QMessageBox::Ok);  // no mission
    e.Click("Btn_Open");
  }
  EXPECT_EQ(e.Rows(), QStringList{"x.rdl"});
  EXPECT_FALSE(e.window.History().CanUndo());
  Key(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Rows(), QStringList{"x.rdl"});
  EXPECT_FALSE(e.state.HogChanged);
}

}  // namespace
}  // namespace zaltro
