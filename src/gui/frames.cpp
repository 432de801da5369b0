#include "gui/frames.h"

#include <QPainter>
#include <QWidget>

namespace zaltro {
namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

// The lines of a frame set whole pixels; rectangles of one pixel width set exactly the
// pixels a line with its end point excluded would, with no pen geometry involved.
void Column(QPainter& p, int x, int y0, int y1, const QColor& c) {  // y0..y1 inclusive
  if (y1 >= y0) p.fillRect(x, y0, 1, y1 - y0 + 1, c);
}
void Row(QPainter& p, int x0, int x1, int y, const QColor& c) {  // x0..x1 inclusive
  if (x1 >= x0) p.fillRect(x0, y, x1 - x0 + 1, 1, c);
}

// Ring of a plain sunken or raised frame: first colour on the left (bottom-left corner
// included) and top, second on the right (top-right included) and bottom.
void PlainRing(QPainter& p, int L, int T, int R, int B, const QColor& a, const QColor& b) {
  Column(p, L, T + 1, B, a);
  Row(p, L, R - 1, T, a);
  Column(p, R, T, B - 1, b);
  Row(p, L + 1, R, B, b);
}

// Ring of the two-part method: the bottom-left corner goes to the second colour.
void SplitRing(QPainter& p, int L, int T, int R, int B, const QColor& first,
               const QColor& second) {
  Column(p, L, T + 1, B - 1, first);
  Row(p, L, R - 1, T, first);
  Column(p, R, T, B - 1, second);
  Row(p, L, R, B, second);
}

bool IsInside(const QWidget* container, const QWidget* w) {
  for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (p == container) return true;
  return false;
}

}  // namespace

void DDDRect(QPainter& painter, int x, int y, int w, int h, int style, int thickness) {
  if ((style == DDD_GROOVE || style == DDD_RIDGE) && thickness < 2) thickness = 2;
  const bool whiteFirst = style == DDD_RAISED || style == DDD_RIDGE;
  const QColor& penA = whiteFirst ? White : Black;
  const QColor& penB = whiteFirst ? Black : White;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (style == DDD_INSET || style == DDD_RAISED) {
    for (int i = 1; i <= thickness; ++i)
      PlainRing(painter, x - i, y - i, x + w + i, y + h + i, penA, penB);
  } else {
    const int half = thickness / 2;
    for (int i = 1; i <= thickness; ++i) {
      const bool inner = i <= half;
      SplitRing(painter, x - i, y - i, x + w + i, y + h + i, inner ? penB : penA,
                inner ? penA : penB);
    }
  }
  painter.restore();
}

void DDDRect(QWidget* window, int x, int y, int w, int h, int style, int thickness) {
  if (!window) return;
  QPainter painter;
  if (!painter.begin(window)) return;
  DDDRect(painter, x, y, w, h, style, thickness);
}

void DDDCtrl(QPainter& painter, const QWidget* control, int style, int thickness) {
  if (!control) return;
  const QRect g = control->geometry();  // outer rectangle in the parent's coordinates
  DDDRect(painter, g.x(), g.y(), g.width(), g.height(), style, thickness);
}

void DDDCtrl(const QWidget* control, int style, int thickness) {
  if (!control || !control->parentWidget()) return;
  QPainter painter;
  if (!painter.begin(control->parentWidget())) return;
  DDDCtrl(painter, control, style, thickness);
}

void DDDForm(QPainter& painter, QSize client, int style, int thickness) {
  DDDRect(painter, thickness, thickness, client.width() - 2 * thickness - 1,
          client.height() - 2 * thickness - 1, style, thickness);
}

void DDDForm(QWidget* window, int style, int thickness) {
  if (!window) return;
  QPainter painter;
  if (!painter.begin(window)) return;
  DDDForm(painter, window->size(), style, thickness);
}

void DDDPicLbl(QPainter& painter, const QWidget* container, const QWidget* label, int style,
               int thickness) {
  if (!container || !IsInside(container, label)) return;
  const QPoint at = label->mapTo(container, QPoint(0, 0));
  DDDRect(painter, at.x(), at.y(), label->width(), label->height(), style, thickness);
}

void DDDPicLbl(QWidget* container, const QWidget* label, int style, int thickness) {
  if (!container) return;
  QPainter painter;
  if (!painter.begin(container)) return;
  DDDPicLbl(painter, container, label, style, thickness);
}

}  // namespace zaltro
