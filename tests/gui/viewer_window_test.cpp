// The look inside an entry: Enter, a double click or "View File" opens the viewer, which
// shows each kind of entry as its kind asks; a 1 GiB entry opens at once in hex.
#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>

#include "dialog_driving.h"
#include "editor_driving.h"
#include "game_fixtures.h"
#include "image_fixtures.h"
#include "archive/level_file.h"
#include "gui/viewer_window.h"
#include "viewer_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Screenshot;
using gui_test::Script;
namespace fs = std::filesystem;

const std::string kTxb = "\xFB\xB0\xF2\xF2\x32\x0A\x3C\x32\x75\xF2\xF0\x0A";  // Hello / World

using gui_test::CloseViewers;
using gui_test::OpenViewer;

TEST(Viewer, EachKindOfEntryShowsAsItsKindAsks) {
  EditorOnHome e;
  const test::PictureFixture pcx = test::MakePcx();
  e.Open("v.hog", {{"BRIEF.TXB", kTxb},
                   {"MISSION.MSN", "name = Test\r\ntype = normal\r\n"},
                   {"level01.rdl", test::LevelFile({.Version = 1})},
                   {"TITLE.PCX", pcx.Bytes},
                   {"GROUPA.256", test::MakePalette256()}});
  struct Case {
    int row;
    ViewKind kind;
    const char* shown;  // the text view's text, or the current page's object name
  };
  const Case cases[] = {
      {0, ViewKind::Txb, "Hello\nWorld\n"},
      {1, ViewKind::Text, "name = Test\ntype = normal\n"},
      {2, ViewKind::Level, "level01.rdl"},
      {3, ViewKind::Image, "Scr_Picture"},
      {4, ViewKind::Palette, "Pal_View"},
  };
  const char* shots[] = {"viewer_txb", "viewer_text", "viewer_level", "viewer_picture", "viewer_palette"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    e.ClickRow(c.row);
    QTest::keyClick(e.List(), Qt::Key_Return);  // Enter opens it
    ViewerWindow* v = OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Kind(), c.kind);
    auto* stack = v->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    if (c.kind == ViewKind::Txb || c.kind == ViewKind::Text)
      EXPECT_EQ(v->findChild<QPlainTextEdit*>("Txt_View")->toPlainText(), QString::fromLatin1(c.shown));
    else if (c.kind == ViewKind::Level)  // the level's summary, as zaltro-cli info gives it
      EXPECT_EQ(v->findChild<QPlainTextEdit*>("Txt_View")->toPlainText(),
                QString::fromLatin1(LevelSummaryText(ReadLevel(test::LevelFile({.Version = 1}), c.shown)).c_str()));
    else
      EXPECT_EQ(stack->currentWidget()->objectName(), QLatin1String(c.shown));
    Screenshot(v, shots[c.row]);
    CloseViewers();
  }
}

// The "View File" button came after the window's other buttons: Enter on it, focused, still
// presses it, as on every other button of the window (and Enter on a row opens it too).
TEST(Viewer, EnterOnTheFocusedViewButtonOpensIt) {
  EditorOnHome e;
  e.Open("e.hog", {{"BRIEF.TXB", kTxb}});
  e.ClickRow(0);
  auto* view = e.window.findChild<QPushButton*>("Btn_View");
  ASSERT_NE(view, nullptr);
  view->setFocus();
  ASSERT_TRUE(view->hasFocus());
  QTest::keyClick(view, Qt::Key_Return);
  ViewerWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Txb);
  CloseViewers();
}

TEST(Viewer, APictureShowsAtOneTwoAndTheWindowsSize) {
  EditorOnHome e;
  const test::PictureFixture pcx = test::MakePcx();
  e.Open("p.hog", {{"TITLE.PCX", pcx.Bytes}});
  e.ClickRow(0);
  e.Click("Btn_View");
  ViewerWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  const QImage& picture = v->Picture();
  ASSERT_EQ(picture.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(picture.pixel(x, y), pcx.Pixels[static_cast<size_t>(y * 3 + x)]) << x << "," << y;
  auto* shown = v->findChild<QLabel*>("Pic_View");
  EXPECT_EQ(shown->size(), QSize(3, 2));
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_Zoom2x"), Qt::LeftButton);
  EXPECT_EQ(shown->size(), QSize(6, 4));
  EXPECT_EQ(shown->pixmap().toImage().pixel(5, 3), pcx.Pixels[5]);  // pixels as blocks
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_ZoomFit"), Qt::LeftButton);
  EXPECT_GT(shown->width(), 100);
  EXPECT_NEAR(shown->width() * 2, shown->height() * 3, 3);  // the picture's own shape
  Screenshot(v, "viewer_picture_fit");
  // Any entry can be seen in hex as well.
  auto* as = v->findChild<QComboBox*>("Cmb_ViewAs");
  const int hex = as->findText("Hex");
  ASSERT_GE(hex, 0);
  v->ShowAs(ViewKind::Hex);
  EXPECT_EQ(v->findChild<QStackedWidget*>()->currentWidget()->objectName(), "Lst_Hex");
  CloseViewers();
}

TEST(Viewer, AGibibyteEntryOpensAtOnceInHexAndPages) {
  EditorOnHome e;
  const int64_t size = 1LL << 30;
  std::string header = "big.dat";
  header.resize(13, '\0');
  for (int i = 0; i < 4; ++i) header += static_cast<char>((size >> (8 * i)) & 0xff);
  const std::string hog = e.data + "/BIG.HOG";
  test::WriteFile(hog, "DHF" + header);
  const int fd = ::open(hog.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "THE END!", 8, 20 + size - 8), 8);
  ::close(fd);
  {
    Script script;
    script.Message(QMessageBox::Ok);
    ASSERT_TRUE(e.Load({hog}));
  }
  e.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.window));
  e.ClickRow(0);
  QTest::mouseDClick(e.List()->viewport(), Qt::LeftButton, {},
                     e.List()->visualRect(e.window.Model()->index(0)).center());
  ViewerWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Hex);
  auto* hex = v->findChild<HexView*>("Lst_Hex");
  ASSERT_NE(hex, nullptr);
  EXPECT_EQ(hex->LineCount(), 1 << 26);
  EXPECT_EQ(hex->LineText((1 << 26) - 1),
            "3ffffff0  00 00 00 00 00 00 00 00  54 48 45 20 45 4e 44 21  |........THE END!|");
  hex->setFocus();
  QTest::keyClick(hex, Qt::Key_End);  // pages to the end
  const int64_t end = hex->TopLine();
  EXPECT_GT(end, (1 << 26) - 100);
  QTest::keyClick(hex, Qt::Key_PageUp);  // a screen of lines back
  EXPECT_GT(end - hex->TopLine(), 10);
  Screenshot(v, "viewer_hex_1gib");
  CloseViewers();
}

TEST(Viewer, NothingSelectedSaysSo) {
  EditorOnHome e;
  e.Open("n.hog", {{"a.rdl", "1"}});
  Script script;
  script.Message(QMessageBox::Ok);
  e.Click("Btn_View");
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, "You need to select a file in the Hog before you can view it");
  EXPECT_EQ(OpenViewer(), nullptr);
}

}  // namespace
}  // namespace zaltro
