/*
 * Fills a window's background with one small picture repeated in both directions. TileImage builds
 * the picture from a letter table on its first call and keeps it, and both TileForm overloads
 * paint with it.
 */
#include "gui/tile.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace zaltro {
namespace {

// G light grey, D dark grey, W white; row 0 at the top.
constexpr const char* TileRows[8] = {
    "GGGGGGWD", "GGGGGWDG", "GGGGWDGG", "GGGGDGGG",
    "WGGGGGGG", "DWGGGGGG", "GDWGGGGG", "GGDGGGGG",
};

QRgb TileColour(char c) {
  switch (c) {
    case 'W': return qRgb(255, 255, 255);
    case 'D': return qRgb(128, 128, 128);
    default: return qRgb(192, 192, 192);
  }
}

QImage MakeTile() {
  QImage tile(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.setPixel(x, y, TileColour(TileRows[y][x]));
  return tile;
}

}  // namespace

const QImage& TileImage() {
  static const QImage tile = MakeTile();
  return tile;
}

void TileForm(QPainter& painter, const QRect& area) {
  painter.save();
  // Ties the pattern to the painter's origin, not to area, so separately painted parts join up: an
  // area starting at x = 13 begins with tile column 5.
  painter.setBrushOrigin(0, 0);
  painter.fillRect(area, QBrush(TileImage()));
  painter.restore();
}

void TileForm(QWidget* window) {
  if (!window) return;
  QPainter painter;
  if (!painter.begin(window)) return;
  TileForm(painter, window->rect());
}

}  // namespace zaltro
