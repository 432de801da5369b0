#include "ui/center_qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

}  // namespace zaltro
