// Centres a top-level window on its screen (the primary screen when it has none yet), and
// keeps a window that is placed by a saved position where the user can reach it.
#pragma once

class QPoint;
class QSize;
class QWidget;

namespace zaltro {

void CenterForm(QWidget* window);

// Moves window's frame to topLeft, or onto the nearest screen when too little of it would
// show there (the rule of KeepReachable, over every screen's available area).
void MoveReachable(QWidget* window, const QPoint& topLeft);

// Resizes window to size and moves it to topLeft by the rule of FitOnScreen: no larger than
// the screen it comes on, never below its minimum size.
void PlaceSaved(QWidget* window, const QPoint& topLeft, const QSize& size);

}  // namespace zaltro
