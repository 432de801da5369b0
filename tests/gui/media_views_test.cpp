// The viewer's views of the game's own files, opened from the editor as a user opens them:
// a PIG's bitmaps as thumbnails through the archive's palette (filled in without blocking
// the window) with the chosen one at 1x, 2x and fit; a POG's replacements; a sound file's
// sounds with Play; the palette's fade tables; a font's glyph sheet; music summarised;
// and damaged files that say what is wrong.
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "dialog_driving.h"
#include "editor_driving.h"
#include "game_fixtures.h"
#include "image_fixtures.h"
#include "archive/music_files.h"
#include "gui/viewer_window.h"
#include "viewer_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
namespace fs = std::filesystem;

// The window as it looks, in the light palette and then a dark one (when screenshots are
// asked for).
void Screenshot(QWidget* window, const char* name) {
  gui_test::Screenshot(window, name);
  if (!std::getenv("ZALTRO_SCREENSHOT_DIR")) return;
  const QPalette light = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(55, 55, 58));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  QApplication::setPalette(dark);
  QCoreApplication::processEvents();
  gui_test::Screenshot(window, (std::string(name) + "_dark").c_str());
  QApplication::setPalette(light);
  QCoreApplication::processEvents();
}

using gui_test::CloseViewers;

ViewerWindow* ViewRow(EditorOnHome& e, int row) {
  e.ClickRow(row);
  e.Click("Btn_View");
  return gui_test::OpenViewer();
}

uint32_t FixturePaletteColour(int i) { return 0xff000000u | test::Palette256Colour(i); }

// 2,600 small bitmaps, as many as the game's own PIG holds, and a few of each kind.
std::vector<test::FixtureBitmap> ManyBitmaps() {
  std::vector<test::FixtureBitmap> b;
  for (int i = 0; i < 2600; ++i) {
    std::vector<uint8_t> pixels(16 * 16);
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>((i + k / 16) * 5 % 254);
    b.push_back(test::Bitmap("tex" + std::to_string(i), 16, 16, i % 3 == 0 ? 8 : 0, pixels, i % 7 == 0 ? i % 5 : -1));
  }
  b[1].Pixels.assign(b[1].Pixels.size(), 255);  // a transparent one
  b[1].Flags = 1;
  b[1].Data = std::string(b[1].Pixels.begin(), b[1].Pixels.end());
  return b;
}

TEST(MediaViews, APigShowsItsBitmapsThroughTheArchivesPalette) {
  EditorOnHome e;
  const auto bitmaps = ManyBitmaps();
  e.Open("t.hog", {{"GROUPA.PIG", test::MakeD2Pig(bitmaps)}, {"GROUPA.256", test::MakePalette256()}});
  ViewerWindow* v = ViewRow(e, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Textures);
  TextureView* t = v->Textures();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Failure().isEmpty()) << t->Failure().toStdString();
  ASSERT_EQ(t->Model()->rowCount(), 2600);
  const auto cell = [&](int row, int column) { return t->Model()->data(t->Model()->index(row, column), Qt::DisplayRole).toString(); };
  EXPECT_EQ(cell(7, BitmapListModel::Name), "tex7#2");
  EXPECT_EQ(cell(7, BitmapListModel::Size), "16x16");
  EXPECT_EQ(cell(7, BitmapListModel::Frame), "2");
  EXPECT_EQ(cell(3, BitmapListModel::Flags), "RLE");
  EXPECT_EQ(t->Model()->columnCount(), 5);  // no "Replaces" but in a POG
  // The thumbnails come while the window goes on taking events.
  QTRY_COMPARE_WITH_TIMEOUT(t->Model()->Filled(), 2600, 20000);
  const QImage thumb = t->Model()->data(t->Model()->index(3, 0), Qt::DecorationRole).value<QImage>();
  ASSERT_EQ(thumb.size(), QSize(64, 64));  // four pixels a pixel
  EXPECT_EQ(thumb.pixel(0, 2 * 4), FixturePaletteColour(bitmaps[3].Pixels[2 * 16]));
  auto* palette = v->findChild<QComboBox*>("Cmb_Palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->currentText(), "GROUPA.256");
  // A bitmap at 1x, 2x and the view's size; a transparent one's 255 is clear.
  t->Select(3);
  ASSERT_EQ(t->Shown().size(), QSize(16, 16));
  EXPECT_EQ(t->Shown().pixel(5, 9), FixturePaletteColour(bitmaps[3].Pixels[9 * 16 + 5]));
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_TexZoom2x"), Qt::LeftButton);
  EXPECT_EQ(t->ShownLabel()->size(), QSize(32, 32));
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_TexZoomFit"), Qt::LeftButton);
  EXPECT_GT(t->ShownLabel()->width(), 32);
  EXPECT_EQ(t->ShownLabel()->width(), t->ShownLabel()->height());
  Screenshot(v, "viewer_pig");
  t->Select(1);
  EXPECT_EQ(qAlpha(t->Shown().pixel(0, 0)), 0);
  // Another palette: the grey ramp shows index i as (i, i, i).
  const int grey = palette->findText("Grey ramp");
  ASSERT_GE(grey, 0);
  t->ChoosePalette(grey);
  t->Select(3);
  const int p = bitmaps[3].Pixels[0];
  EXPECT_EQ(t->Shown().pixel(0, 0), qRgb(p, p, p));
  QTRY_COMPARE_WITH_TIMEOUT(t->Model()->Filled(), 2600, 20000);
  EXPECT_EQ(t->Model()->data(t->Model()->index(3, 0), Qt::DecorationRole).value<QImage>().pixel(0, 0), qRgb(p, p, p));
  CloseViewers();
}

TEST(MediaViews, APogSaysWhatEachBitmapReplacesAndDamageIsNamed) {
  EditorOnHome e;
  std::string cut = test::MakeD2Pig({test::Bitmap("whole", 2, 2, 0, {1, 2, 3, 4}),
                                     test::Bitmap("cut", 8, 8, 0, std::vector<uint8_t>(64, 9))});
  cut.resize(cut.size() - 10);
  e.Open("p.hog", {{"LEVEL1.POG", test::MakePog({17}, {test::Bitmap("new", 2, 1, 0, {5, 6})})},
                   {"CUT.PIG", cut},
                   {"BAD.PIG", "PPIG\x03\0\0\0"}});
  ViewerWindow* v = ViewRow(e, 0);
  ASSERT_NE(v, nullptr);
  TextureView* t = v->Textures();
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->Model()->data(t->Model()->index(0, 0), Qt::ToolTipRole).toString().indexOf("replaces bitmap 17"), -1);
  EXPECT_EQ(t->Model()->data(t->Model()->index(0, BitmapListModel::Replaces), Qt::DisplayRole).toInt(), 17);
  CloseViewers();

  v = ViewRow(e, 1);
  ASSERT_NE(v, nullptr);
  t = v->Textures();
  QTRY_COMPARE_WITH_TIMEOUT(t->Model()->Filled(), 2, 5000);
  EXPECT_NE(t->Model()->data(t->Model()->index(1, 0), Qt::ToolTipRole).toString().indexOf(
                "bitmap cut lies past the end of the file"),
            -1);
  EXPECT_NE(v->findChild<QLabel*>("Lbl_TexAbout")->text().indexOf("bitmap cut lies past the end of the file"), -1);
  t->Select(1);
  EXPECT_TRUE(t->Shown().isNull());
  EXPECT_NE(t->ShownLabel()->text().indexOf("bitmap cut lies past the end of the file"), -1);
  Screenshot(v, "viewer_pig_damaged");
  CloseViewers();

  v = ViewRow(e, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Textures()->Failure(), "BAD.PIG: it ends inside its header");
  CloseViewers();
}

TEST(MediaViews, ASoundFileListsItsSoundsAndPlaysThem) {
  // SDL's silent driver: the test plays without a sound card, and the sound goes nowhere.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EditorOnHome e;
  e.Open("s.hog", {{"DESCENT2.S22", test::MakeSoundFile({{"laser", std::string(2205, '\x90'), 0},
                                                          {"boom", std::string(100, '\x10'), 0}})},
                   {"DESCENT.PIG", test::MakeD1Pig({test::Bitmap("b", 1, 1, 0, {3})},
                                                   {{"door", std::string(11025, '\x70'), 0}})}});
  ViewerWindow* v = ViewRow(e, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Sounds);
  SoundView* s = v->Sounds();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->List()->topLevelItemCount(), 2);
  EXPECT_EQ(s->List()->topLevelItem(0)->text(0), "laser");
  EXPECT_EQ(s->List()->topLevelItem(0)->text(2), "22050");
  EXPECT_EQ(s->List()->topLevelItem(0)->text(3), "0.10");
  EXPECT_TRUE(s->Play(0)) << s->Status().toStdString();
  EXPECT_EQ(s->Status(), "Playing laser (0.10 s)");
  QTest::mouseClick(v->findChild<QPushButton*>("Btn_Stop"), Qt::LeftButton);
  EXPECT_EQ(s->Status(), "Stopped");
  Screenshot(v, "viewer_sounds");
  CloseViewers();
  // A D1 PIG offers its sounds beside its bitmaps.
  v = ViewRow(e, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Textures);
  auto* as = v->findChild<QComboBox*>("Cmb_ViewAs");
  ASSERT_GE(as->findText("Sounds"), 0);
  v->ShowAs(ViewKind::Sounds);
  ASSERT_EQ(v->Sounds()->List()->topLevelItemCount(), 1);
  EXPECT_EQ(v->Sounds()->List()->topLevelItem(0)->text(3), "1.00");
  CloseViewers();
}

TEST(MediaViews, AnAnimatedBrushShowsItsFramesOneAfterAnother) {
  EditorOnHome e;
  // 4 x 2 frames: the first stored, the second changing its first row by a literal run.
  const std::string body("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const std::string delta = std::string("\0\0\0\x04", 4) + std::string("\x01\x04\x09\x09\x09\x09", 6) + std::string("\x01\x84", 2);
  e.Open("a.hog", {{"DOOR.ABM", test::MakeAnimBrush(4, 2, 0, body, {delta, delta})},
                   {"BAD.ABM", test::MakeAnimBrush(4, 2, 0, body.substr(0, 5), {})}});
  ViewerWindow* v = ViewRow(e, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Frames);
  const QImage& sheet = v->Picture();
  ASSERT_EQ(sheet.size(), QSize(3 * 5 + 1, 2 + 2));
  // The CMAP gives index i as (i, 255 - i, 7).
  EXPECT_EQ(sheet.pixel(1, 1), qRgb(1, 254, 7));      // frame 0, pixel (0, 0)
  EXPECT_EQ(sheet.pixel(1 + 5, 1), qRgb(9, 246, 7));  // frame 1, pixel (0, 0)
  EXPECT_EQ(sheet.pixel(1 + 5, 2), qRgb(5, 250, 7));  // frame 1, row 1 kept
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_ZoomFit"), Qt::LeftButton);
  Screenshot(v, "viewer_frames");
  CloseViewers();
  v = ViewRow(e, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->findChild<QLabel*>("Lbl_PictureNote")->text(), "BAD.ABM: frame 0: its BODY does not hold the picture's rows");
  CloseViewers();
}

TEST(MediaViews, FadeTablesFontsAndMusic) {
  EditorOnHome e;
  std::string palette = test::MakePalette256();
  for (int level = 0; level < 34; ++level)
    for (int c = 0; c < 256; ++c) palette[768 + static_cast<size_t>(level * 256 + c)] = static_cast<char>(c * (34 - level) / 34);
  std::vector<test::FixtureGlyph> glyphs;
  for (int g = 0; g < 26; ++g) {
    test::FixtureGlyph glyph{8, std::vector<uint8_t>(64, 0)};
    for (int k = 0; k < 8; ++k) glyph.Pixels[static_cast<size_t>(k * 8 + (k + g) % 8)] = 1;
    glyphs.push_back(glyph);
  }
  e.Open("f.hog", {{"GROUPA.256", palette},
                   {"FONT1-1.FNT", test::MakeFont(8, 8, 0, 'A', glyphs)},
                   {"GAME01.HMP", test::MakeHmp({std::string("\x80\xff\x2f\x00", 4), std::string("\x80\x90\x3c\x64\x80\xff\x2f\x00", 8)})}});
  ViewerWindow* v = ViewRow(e, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Palette);
  Screenshot(v, "viewer_palette_fades");
  CloseViewers();

  v = ViewRow(e, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Font);
  const QImage& sheet = v->Picture();
  // 16 glyphs a row, each 8 wide and a pixel apart: 26 glyphs make two rows.
  ASSERT_EQ(sheet.size(), QSize(16 * 9 + 1, 2 * 9 + 1));
  EXPECT_EQ(sheet.pixel(1, 1), qRgb(0, 0, 0));  // glyph A, row 0, pixel 0: ink
  EXPECT_EQ(sheet.pixel(2, 1), qRgb(255, 255, 255));  // paper
  EXPECT_EQ(sheet.pixel(1 + 9 + 1, 1), qRgb(0, 0, 0));  // glyph B, row 0, pixel 1
  EXPECT_EQ(qAlpha(sheet.pixel(0, 0)), 0);              // between the cells
  QTest::mouseClick(v->findChild<QToolButton*>("Btn_Zoom2x"), Qt::LeftButton);
  Screenshot(v, "viewer_font");
  CloseViewers();

  v = ViewRow(e, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Kind(), ViewKind::Music);
  ASSERT_NE(v->Music(), nullptr);
  EXPECT_TRUE(v->Music()->Summary().startsWith("HMP music: 2 tracks, tempo 120")) << v->Music()->Summary().toStdString();
  CloseViewers();
}

// Music plays through a synthesizer on the PATH, given the MIDI file the conversion makes;
// without one, Play is off and the view says why.
TEST(MediaViews, MusicPlaysThroughASynthesizerWhenThereIsOne) {
  EditorOnHome e;
  const std::string hmp = test::MakeHmp({std::string("\x80\xff\x2f\x00", 4), std::string("\x80\x90\x3c\x64\x10\x81\x80\x3c\x00\x80\xff\x2f\x00", 13)});
  e.Open("m.hog", {{"GAME01.HMP", hmp}});
  const std::string bin = e.home.Dir("bin").string(), heard = e.data + "/heard.mid";
  // A stand-in timidity: it keeps the file it is given and the arguments before it.
  test::WriteFile(bin + "/timidity", "#!/bin/sh\necho \"$1\" > '" + e.data + "/args'\ncp \"$2\" '" + heard + "'\n");
  fs::permissions(bin + "/timidity", fs::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin));
  ViewerWindow* v = ViewRow(e, 0);
  qputenv("PATH", path);
  ASSERT_NE(v, nullptr);
  MusicView* m = v->Music();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Player().size(), 2);
  QTest::mouseClick(v->findChild<QPushButton*>("Btn_Play"), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(m->Status(), QStringLiteral("Played"), 10000);
  std::string error;
  EXPECT_EQ(test::ReadFile(heard), *HmpToMidi(hmp, error));
  EXPECT_EQ(test::ReadFile(e.data + "/args"), "-q\n");
  Screenshot(v, "viewer_music");
  CloseViewers();

  qputenv("PATH", QByteArray::fromStdString(e.home.Dir("empty").string()));
  v = ViewRow(e, 0);
  qputenv("PATH", path);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->findChild<QPushButton*>("Btn_Play")->isEnabled());
  EXPECT_EQ(v->Music()->Status(), "No MIDI synthesizer (timidity or fluidsynth) is installed to play it");
  CloseViewers();
}

}  // namespace
}  // namespace zaltro
