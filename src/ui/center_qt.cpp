#include "ui/center_qt.h"

#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "ui/screen_fit.h"

namespace zaltro {

void CenterForm(QWidget* window) {
  if (!window) return;
  QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // The frame is only known once the window is shown; before that its size is the best guess.
  QSize size = window->frameGeometry().size();
  if (!window->isVisible() || size.isEmpty()) size = window->size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

void MoveReachable(QWidget* window, const QPoint& topLeft) {
  if (!window) return;
  // Before the window manager has framed the window its frame is unknown: count a title
  // bar of the style's height above the window.
  const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  QSize frame = window->frameGeometry().size();
  if (!window->isVisible() || frame == window->size())
    frame = window->size() + QSize(0, titleBar);
  std::vector<ScreenRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  const ScreenRect placed =
      KeepReachable({topLeft.x(), topLeft.y(), frame.width(), frame.height()}, titleBar, screens);
  window->move(placed.X, placed.Y);
}

}  // namespace zaltro
