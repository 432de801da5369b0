// The main window's progress window: entry N of M and the bytes, and Cancel, which the
// next step answers with "stop".
#include <QLabel>
#include <QProgressDialog>

#include "dialog_driving.h"
#include "editor_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Screenshot;

TEST(ProgressWindow, ShowsTheEntryAndBytesAndCancelStops) {
  EditorOnHome e;
  e.Open("p.hog", {{"a.rdl", "1"}});
  EXPECT_TRUE(e.window.Progress("Saving", 0, 3, 0, 3 * 1024 * 1024));
  auto* dialog = e.window.findChild<QProgressDialog*>("Frm_Progress");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Saving");
  EXPECT_EQ(dialog->minimumDuration(), 1000);  // short work never shows it
  EXPECT_TRUE(e.window.Progress("Saving", 1, 3, 1024 * 1024, 3 * 1024 * 1024));
  EXPECT_EQ(dialog->labelText(), "Entry 2 of 3\n1,048,576 of 3,145,728 bytes");
  EXPECT_EQ(dialog->value(), 1024);
  EXPECT_EQ(dialog->maximum(), 3072);
  dialog->show();
  QCoreApplication::processEvents();
  Screenshot(dialog, "progress");
  dialog->cancel();
  EXPECT_FALSE(e.window.Progress("Saving", 2, 3, 2 * 1024 * 1024, 3 * 1024 * 1024));
  e.window.ProgressDone();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(e.window.findChild<QProgressDialog*>("Frm_Progress"), nullptr);
  // The next command starts afresh.
  EXPECT_TRUE(e.window.Progress("Extract Files", 0, 2, 0, 0));
  e.window.ProgressDone();
}

}  // namespace
}  // namespace zaltro
