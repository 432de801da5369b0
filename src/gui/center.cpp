#include "gui/center.h"

#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "app/screen_fit.h"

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

namespace {

std::vector<ScreenRect> AvailableScreens() {
  std::vector<ScreenRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  return screens;
}

int TitleBar(const QWidget* window) {
  return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

// The frame around a window of this size: before the window manager has framed the window
// its frame is unknown, so a title bar of the style's height is counted above the window.
QSize FrameOf(const QWidget* window, const QSize& size) {
  const QSize frame = window->frameGeometry().size();
  if (!window->isVisible() || frame == window->size()) return size + QSize(0, TitleBar(window));
  return size + (frame - window->size());
}

}  // namespace

void MoveReachable(QWidget* window, const QPoint& topLeft) {
  if (!window) return;
  const QSize frame = FrameOf(window, window->size());
  const ScreenRect placed = KeepReachable({topLeft.x(), topLeft.y(), frame.width(), frame.height()},
                                          TitleBar(window), AvailableScreens());
  window->move(placed.X, placed.Y);
}

void PlaceSaved(QWidget* window, const QPoint& topLeft, const QSize& size) {
  if (!window) return;
  const QSize wanted = size.expandedTo(window->minimumSize());
  const QSize frame = FrameOf(window, wanted);
  const QSize border = frame - wanted;
  const ScreenRect placed = FitOnScreen({topLeft.x(), topLeft.y(), frame.width(), frame.height()},
                                        TitleBar(window), AvailableScreens());
  window->resize((QSize(placed.Width, placed.Height) - border).expandedTo(window->minimumSize()));
  window->move(placed.X, placed.Y);
}

}  // namespace zaltro
