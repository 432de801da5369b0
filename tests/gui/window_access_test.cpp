// Every window reached without a mouse and announced to a screen reader: Tab goes round
// every control that takes the focus, each once, and each such control has a name that
// the accessibility interface gives (its caption, its label's text, or its own name).
#include <QAccessible>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editor_driving.h"
#include "gui/file_window.h"
#include "gui/input_window.h"
#include "gui/mission_window.h"
#include "gui/secret_window.h"
#include "gui/sort_window.h"
#include "gui/txb_pick_window.h"
#include "gui/version_window.h"
#include "scripted_ui.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;

// The controls Tab can reach: shown, enabled, taking the focus by Tab.
QList<QWidget*> Reachable(QWidget* window) {
  QList<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy() && w->window() == window)
      controls << w;
  return controls;
}

QString Described(QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName();
}

void ExpectTabAndNames(QWidget* window) {
  SCOPED_TRACE(window->objectName().toStdString());
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const QList<QWidget*> controls = Reachable(window);
  ASSERT_FALSE(controls.isEmpty());
  controls.first()->setFocus(Qt::TabFocusReason);
  QWidget* start = QApplication::focusWidget();
  ASSERT_NE(start, nullptr);
  QList<QWidget*> visited;
  for (int i = 0; i < 3 * controls.size() + 3; ++i) {
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    if (!visited.isEmpty() && now == start) break;
    EXPECT_FALSE(visited.contains(now)) << "reached twice: " << Described(now).toStdString();
    visited << now;
    QTest::keyClick(now, Qt::Key_Tab);
  }
  EXPECT_EQ(QApplication::focusWidget(), start) << "Tab does not come round";
  for (QWidget* w : controls) {
    // A radio button of a group is reached by the arrows, once its group has the focus.
    if (qobject_cast<QRadioButton*>(w)) continue;
    EXPECT_TRUE(visited.contains(w)) << "never reached: " << Described(w).toStdString();
  }
  for (QWidget* w : visited) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty())
        << "no name: " << Described(w).toStdString();
  }
  window->close();
}

TEST(WindowAccess, EveryWindowIsReachedByTabAndNamesItsControls) {
  EditorOnHome e;
  e.Open("acc.hog", {{"a.rdl", "1"}, {"brief.txb", "x"}});
  ExpectTabAndNames(&e.window);
  e.window.show();

  test::ScriptedUi ui;
  MissionWindow mission(nullptr, e.state, ui, true);
  ExpectTabAndNames(&mission);
  InputWindow input(nullptr, "Rename file a.rdl", "Rename File", "a.rdl");
  ExpectTabAndNames(&input);
  SortWindow sort(nullptr);
  ExpectTabAndNames(&sort);
  TxbPickWindow pick(nullptr, e.state, "Pick a TXB for your briefing");
  ExpectTabAndNames(&pick);
  SecretLevelWindow secret(nullptr, "a.rdl", "1");
  ExpectTabAndNames(&secret);
  FileWindowRequest request;
  request.Caption = "Open";
  request.ConfirmCaption = "Open";
  request.Patterns = {"*.hog"};
  request.Folder = e.data;
  FileWindow file(nullptr, request);
  ExpectTabAndNames(&file);
  VersionWindow version(nullptr);
  ExpectTabAndNames(&version);
}

}  // namespace
}  // namespace zaltro
