// A fixed-size window on a screen too small for it (a netbook, a large scale): the window
// keeps its designed layout on a page of the designed size, shown in a scroll area as large
// as the screen has room for. A window that fits is left exactly as it is.
#pragma once

#include <functional>

#include <QRect>
#include <QSize>

class QPainter;
class QScrollArea;
class QWidget;

namespace zaltro {

// The room a window on the screen of window has for itself: the screen's free area less
// the window's frame (a title bar of the style's height while the frame is not known).
QSize RoomOnScreen(const QWidget* window);

// When window's fixed size is larger than room: its controls move onto a page of that size
// inside a scroll area that fills the window, the window takes the room it has, and paint
// (what the window drew on itself) draws on the page instead. Returns the scroll area, or
// nullptr when the window fits and nothing changed. Call once, before the window shows.
QScrollArea* ScrollIfTooLarge(QWidget* window, const QSize& room,
                              std::function<void(QPainter&, const QRect&)> paint);

}  // namespace zaltro
