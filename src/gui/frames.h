// Three-dimensional frames: one-pixel black and white rings drawn around a rectangle,
// a control or the inside edge of a window. Nothing is kept between calls; windows call
// these from their paintEvent every time they repaint, after any tiled background.
//
// Two forms of each routine: one takes the QPainter the caller already holds (use it
// when the paintEvent paints more than frames, since a widget accepts one painter at a
// time), the other opens a painter on the target window itself (only valid while that
// window is in its paintEvent; when no painter can be had, nothing is drawn).
#pragma once

#include <QSize>

class QPainter;
class QWidget;

namespace zaltro {

inline constexpr int DDD_INSET = 0;   // sunken: top and left black, bottom and right white
inline constexpr int DDD_RAISED = 1;  // raised: top and left white, bottom and right black
inline constexpr int DDD_GROOVE = 2;  // etched: sunken outer half, raised inner half
inline constexpr int DDD_RIDGE = 3;   // ridge: raised outer half, sunken inner half

// Ring i (1 = innermost) has the edges L = x - i, T = y - i, R = x + w + i, B = y + h + i,
// so the column x + w and the row y + h stay free between the rectangle and ring 1.
// Styles 2 and 3 draw at least two rings. A style outside 0..3 is drawn in two halves
// with black first, like a groove, without the two-ring minimum.
void DDDRect(QPainter& painter, int x, int y, int w, int h, int style, int thickness);
void DDDRect(QWidget* window, int x, int y, int w, int h, int style, int thickness);

// Around a control, on the window it lies in (its parent): x, y = its top-left corner in
// the parent, w and h = its outer width and height.
void DDDCtrl(QPainter& painter, const QWidget* control, int style, int thickness);
void DDDCtrl(const QWidget* control, int style, int thickness);

// Along the inside edge of a client area: the outermost ring is on its first and last
// column and row.
void DDDForm(QPainter& painter, QSize client, int style, int thickness);
void DDDForm(QWidget* window, int style, int thickness);

// Around a label that lies (at any depth) inside container, drawn on container. A label
// that is not inside container is not framed.
void DDDPicLbl(QPainter& painter, const QWidget* container, const QWidget* label, int style,
               int thickness);
void DDDPicLbl(QWidget* container, const QWidget* label, int style, int thickness);

}  // namespace zaltro
