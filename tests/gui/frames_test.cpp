// Pixel rules of the frames and the tiled background, checked on images the routines painted.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui/frames.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

const QRgb Untouched = qRgb(255, 0, 0);
const QRgb B = qRgb(0, 0, 0);
const QRgb W = qRgb(255, 255, 255);

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Untouched);
  return img;
}

template <typename Draw>
QImage Paint(int w, int h, Draw draw) {
  QImage img = Blank(w, h);
  QPainter p(&img);
  draw(p);
  p.end();
  return img;
}

// The colours of ring i around (x, y, w, h), read at the middle of each side.
struct Sides {
  QRgb left, top, right, bottom;
};
Sides RingSides(const QImage& img, int x, int y, int w, int h, int i) {
  const int L = x - i, T = y - i, R = x + w + i, Bt = y + h + i;
  const int mx = x + w / 2, my = y + h / 2;
  return {img.pixel(L, my), img.pixel(mx, T), img.pixel(R, my), img.pixel(mx, Bt)};
}

// 'S' sunken, 'R' raised, '-' not drawn; one letter a ring, innermost first.
struct FrameCase {
  int style;
  int thickness;
  const char* rings;
};
void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << "style " << c.style << ", thickness " << c.thickness << ", rings " << c.rings;
}

class FrameRings : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRings, EachRingHasItsLook) {
  const FrameCase c = GetParam();
  const int x = 16, y = 16, w = 20, h = 10;
  const QImage img = Paint(64, 48, [&](QPainter& p) { DDDRect(p, x, y, w, h, c.style, c.thickness); });
  const std::string rings = c.rings;
  for (size_t n = 0; n < rings.size(); ++n) {
    const int i = static_cast<int>(n) + 1;
    const Sides s = RingSides(img, x, y, w, h, i);
    SCOPED_TRACE("ring " + std::to_string(i));
    switch (rings[n]) {
      case 'S':
        EXPECT_EQ(s.left, B); EXPECT_EQ(s.top, B); EXPECT_EQ(s.right, W); EXPECT_EQ(s.bottom, W);
        break;
      case 'R':
        EXPECT_EQ(s.left, W); EXPECT_EQ(s.top, W); EXPECT_EQ(s.right, B); EXPECT_EQ(s.bottom, B);
        break;
      default:
        EXPECT_EQ(s.left, Untouched); EXPECT_EQ(s.top, Untouched);
        EXPECT_EQ(s.right, Untouched); EXPECT_EQ(s.bottom, Untouched);
    }
  }
  // The rectangle itself and the free column and row beside it are never painted.
  for (int yy = y; yy <= y + h; ++yy)
    for (int xx = x; xx <= x + w; ++xx) ASSERT_EQ(img.pixel(xx, yy), Untouched) << xx << "," << yy;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FrameRings,
    ::testing::Values(FrameCase{DDD_INSET, 0, "-"}, FrameCase{DDD_RAISED, 0, "-"},
                      FrameCase{DDD_INSET, 2, "SS-"}, FrameCase{DDD_RAISED, 3, "RRR-"},
                      FrameCase{DDD_GROOVE, 0, "RS-"}, FrameCase{DDD_RIDGE, 1, "SR-"},
                      FrameCase{DDD_GROOVE, 3, "RSS-"}, FrameCase{DDD_GROOVE, 4, "RRSS-"},
                      FrameCase{DDD_RIDGE, 4, "SSRR-"}, FrameCase{DDD_RIDGE, 3, "SRR-"},
                      // Unknown styles: black first in two halves, no two-ring minimum.
                      FrameCase{7, 1, "S-"}, FrameCase{-1, 2, "RS-"}, FrameCase{7, 0, "-"}));

TEST(FrameCorners, PlainAndSplitRingsOwnTheirCornersAsDrawn) {
  const int x = 5, y = 5, w = 10, h = 6;
  const int L = x - 1, T = y - 1, R = x + w + 1, Bt = y + h + 1;
  struct Row {
    int style, thickness;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  };
  // Ring 1 of each: the plain method gives the bottom-left corner to the first pen, the
  // two-part method gives it to the second.
  const Row rows[] = {
      {DDD_INSET, 1, B, W, B, W},
      {DDD_RAISED, 1, W, B, W, B},
      {DDD_GROOVE, 2, W, B, B, B},  // ring 1 of a groove is raised
      {DDD_RIDGE, 2, B, W, W, W},   // ring 1 of a ridge is sunken
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("style " + std::to_string(r.style));
    const QImage img = Paint(32, 32, [&](QPainter& p) { DDDRect(p, x, y, w, h, r.style, r.thickness); });
    EXPECT_EQ(img.pixel(L, T), r.topLeft);
    EXPECT_EQ(img.pixel(R, T), r.topRight);
    EXPECT_EQ(img.pixel(L, Bt), r.bottomLeft);
    EXPECT_EQ(img.pixel(R, Bt), r.bottomRight);
  }
}

TEST(FrameForm, ThreeRingsFillTheEdgeOfAHundredByFifty) {
  const QImage img = Paint(100, 50, [](QPainter& p) { DDDForm(p, QSize(100, 50), DDD_RAISED, 3); });
  auto drawn = [&](int px, int py) { return img.pixel(px, py) != Untouched; };
  for (int c : {0, 1, 2, 97, 98, 99}) EXPECT_TRUE(drawn(c, 25)) << "column " << c;
  for (int r : {0, 1, 2, 47, 48, 49}) EXPECT_TRUE(drawn(50, r)) << "row " << r;
  for (int c : {3, 50, 96}) EXPECT_FALSE(drawn(c, 25)) << "column " << c;
  for (int r : {3, 25, 46}) EXPECT_FALSE(drawn(50, r)) << "row " << r;
  EXPECT_EQ(img.pixel(0, 25), W);  // outermost ring raised: white left
  EXPECT_EQ(img.pixel(99, 25), B);
  EXPECT_EQ(img.pixel(50, 49), B);
}

TEST(FrameForm, GrooveOfThicknessOneDrawsTwoRingsTheOuterClipped) {
  const QImage img = Paint(40, 30, [](QPainter& p) { DDDForm(p, QSize(40, 30), DDD_GROOVE, 1); });
  // Rectangle at 1, 1 with w = 37, h = 27: ring 1 at column 0 and 39, ring 2 outside.
  EXPECT_EQ(img.pixel(0, 15), W);  // ring 1 of a groove is raised
  EXPECT_EQ(img.pixel(39, 15), B);
  EXPECT_EQ(img.pixel(20, 0), W);
  EXPECT_EQ(img.pixel(20, 29), B);
  EXPECT_EQ(img.pixel(1, 15), Untouched);
}

TEST(FrameControls, CtrlAndPicLblMeasureTheControlInItsWindow) {
  QWidget form;
  form.resize(200, 100);
  QWidget text(&form);
  text.setGeometry(10, 10, 100, 20);
  QWidget box(&form);
  box.setGeometry(40, 50, 80, 40);
  QWidget label(&box);
  label.setGeometry(5, 6, 30, 10);

  const QImage ctrl = Paint(200, 100, [&](QPainter& p) { DDDCtrl(p, &text, DDD_INSET, 1); });
  EXPECT_EQ(ctrl.pixel(9, 20), B);     // x - 1
  EXPECT_EQ(ctrl.pixel(111, 20), W);   // x + w + 1
  EXPECT_EQ(ctrl.pixel(50, 9), B);     // y - 1
  EXPECT_EQ(ctrl.pixel(50, 31), W);    // y + h + 1
  EXPECT_EQ(ctrl.pixel(110, 20), Untouched);

  // The label is framed on its container, in the container's coordinates.
  const QImage pic = Paint(80, 40, [&](QPainter& p) { DDDPicLbl(p, &box, &label, DDD_RAISED, 1); });
  EXPECT_EQ(pic.pixel(4, 10), W);
  EXPECT_EQ(pic.pixel(36, 10), B);
  EXPECT_EQ(pic.pixel(20, 5), W);
  EXPECT_EQ(pic.pixel(20, 17), B);

  // A label outside the container gets no frame.
  const QImage none = Paint(80, 40, [&](QPainter& p) { DDDPicLbl(p, &box, &text, DDD_RAISED, 1); });
  EXPECT_EQ(none, Blank(80, 40));
}

TEST(Tile, PatternFollowsItsTableAndRepeatsFromTheCorner) {
  const QImage& tile = TileImage();
  ASSERT_EQ(tile.size(), QSize(8, 8));
  const QRgb G = qRgb(192, 192, 192), D = qRgb(128, 128, 128);
  struct Cell { int x, y; QRgb c; };
  for (const Cell& cell : {Cell{0, 0, G}, Cell{6, 0, W}, Cell{7, 0, D}, Cell{5, 1, W}, Cell{4, 3, D},
                           Cell{0, 4, W}, Cell{0, 5, D}, Cell{1, 5, W}, Cell{2, 7, D}, Cell{7, 7, G}})
    EXPECT_EQ(tile.pixel(cell.x, cell.y), cell.c) << cell.x << "," << cell.y;

  const QImage img = Paint(100, 50, [](QPainter& p) { TileForm(p, QRect(0, 0, 100, 50)); });
  EXPECT_EQ(img.pixel(8, 0), tile.pixel(0, 0));
  EXPECT_EQ(img.pixel(14, 8), W);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(img.pixel(x, y), tile.pixel(x % 8, y % 8)) << x << "," << y;
}

// The background tile, every pixel of it: G light grey, D dark grey, W white.
TEST(Tile, EveryPixelOfTheTile) {
  const char* rows[8] = {"GGGGGGWD", "GGGGGWDG", "GGGGWDGG", "GGGGDGGG",
                         "WGGGGGGG", "DWGGGGGG", "GDWGGGGG", "GGDGGGGG"};
  const QImage& tile = TileImage();
  ASSERT_EQ(tile.size(), QSize(8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const char c = rows[y][x];
      const QRgb expected = c == 'W' ? W : c == 'D' ? qRgb(128, 128, 128) : qRgb(192, 192, 192);
      EXPECT_EQ(tile.pixel(x, y), expected) << x << "," << y;
    }
}

}  // namespace
}  // namespace zaltro
