// The tiled window background: an 8 x 8 picture of short light strokes on light grey,
// repeated from the top-left corner of the client area. The main window and the mission
// editor paint it first in their paintEvent when "Tiled background" is ticked.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;
class QWidget;

namespace zaltro {

// The 8 x 8 tile, made once from its pixel table (RGB32).
const QImage& TileImage();

// Fills area with the tile; client pixel (x, y) takes tile pixel (x mod 8, y mod 8),
// counted from the painter's origin (the window's top-left corner in a paintEvent).
void TileForm(QPainter& painter, const QRect& area);
// The whole client area of window; valid while window is in its paintEvent.
void TileForm(QWidget* window);

}  // namespace zaltro
