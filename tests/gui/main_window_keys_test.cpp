// The keyboard shortcuts of the main window press the buttons of their commands.
#include <QSignalSpy>

#include "editor_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;

// Every case builds its own editor, so what one command opens or closes cannot reach the next. The
// spy sits on the button itself, so a shortcut that ran the command without pressing its button
// would fail the count.
TEST(MainWindowKeys, EachShortcutPressesItsButton) {
  struct Case {
    QKeyCombination keys;
    const char* button;
    const char* window;  // the title of what the command shows first ("": nothing)
  };
  const Case cases[] = {
      {Qt::CTRL | Qt::Key_N, "Btn_NEw", ""},
      {Qt::CTRL | Qt::Key_O, "Btn_Open", "Open Hog File"},
      {Qt::CTRL | Qt::Key_S, "Btn_Save", "Output file"},  // untitled: Save As
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Btn_SaveAs", "Output file"},
      {Qt::CTRL | Qt::Key_E, "Btn_Extract", "Zaltro V1.3"},  // nothing selected
      {Qt::CTRL | Qt::Key_D, "Btn_Add", "Open"},               // the own file window
      {QKeyCombination(Qt::Key_Insert), "Btn_Add", "Open"},
      {QKeyCombination(Qt::Key_F2), "Btn_Rename", "Zaltro V1.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EditorOnHome e;  // an untitled archive, nothing selected
    ASSERT_TRUE(e.Load({}));
    e.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
    QSignalSpy pressed(e.Get<QPushButton>(c.button), &QPushButton::clicked);
    QString shown;
    Script script;
    // A step is queued where a window is expected. It has to close that window, because keyClick
    // returns after the modal command has ended. For Ctrl+N nothing is queued and the null string
    // equals "".
    if (*c.window) script.Then([&shown](QWidget* w) {
      shown = w->windowTitle();
      w->close();
    });
    e.List()->setFocus();
    // keyClick takes the key and the modifiers apart: Ctrl+Shift+S goes in as Key_S with both
    // modifiers.
    QTest::keyClick(e.List(), c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(shown, QLatin1String(c.window));
  }
}

TEST(MainWindowKeys, CtrlQClosesWithTheCloseQuestion) {
  EditorOnHome e;
  e.Open("q.hog", {{"a.rdl", "1"}});
  test::WriteFile(e.data + "/b.rdl", "2");
  DropFiles(e.state, e.window, {e.data + "/b.rdl"});
  ASSERT_TRUE(e.state.HogChanged);
  {
    // The block ends this script before the second one is made, so two scripts are never alive
    // together.
    Script script;
    script.Message(QMessageBox::Cancel);
    QTest::keyClick(e.List(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "File has changed\nSave Changes?");
  }
  EXPECT_TRUE(e.window.isVisible());
  e.window.activateWindow();  // back from the question
  ASSERT_TRUE(QTest::qWaitForWindowActive(&e.window));
  Script script;
  // No gives up the added b.rdl, and the window closes without a Save As dialog.
  script.Message(QMessageBox::No);
  QTest::keyClick(e.List(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(e.window.isVisible());
}

}  // namespace
}  // namespace zaltro
