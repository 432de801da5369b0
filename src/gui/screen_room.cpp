/*
 * Measures the space a window can take on its screen and, when the window's designed size exceeds
 * the room given, puts a scroll area with a page of that designed size into it. The page takes
 * over the window's own painting through the paint callback, so the background scrolls with the
 * page. The window is then fixed to a size within the room.
 */
#include "gui/screen_room.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace zaltro {

namespace {

// The designed surface: the window's controls and what the window painted behind them.
class Page : public QWidget {
 public:
  Page(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (paint_) paint_(painter, rect());
  }

 private:
  std::function<void(QPainter&, const QRect&)> paint_;
};

}  // namespace

QSize RoomOnScreen(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen to measure, the room is so large that no window is made to scroll.
  if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QSize room = screen->availableGeometry().size();
  const QSize frame = window->frameGeometry().size() - window->size();
  // Before the window shows, its frame size is zero. isEmpty is also true when just one side is
  // zero, so a frame with only a title bar takes the style's height as well.
  if (window->isVisible() && !frame.isEmpty())
    room -= frame;
  else
    room.rheight() -= window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return room;
}

QScrollArea* ScrollIfTooLarge(QWidget* window, const QSize& room,
                              std::function<void(QPainter&, const QRect&)> paint) {
  if (auto* done = window->findChild<QScrollArea*>("Scr_Room", Qt::FindDirectChildrenOnly))
    return done;  // fitted once already
  const QSize design = window->size();
  if (design.width() <= room.width() && design.height() <= room.height()) return nullptr;
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName("Scr_Room");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(false);
  auto* page = new Page(std::move(paint), scroll);
  page->setObjectName("Pic_Page");
  page->setFixedSize(design);
  for (QObject* child : window->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w == scroll || w->isWindow()) continue;
    const QRect at = w->geometry();
    const bool hidden = w->isHidden();
    w->setParent(page);
    w->setGeometry(at);
    w->setVisible(!hidden);
  }
  scroll->setWidget(page);
  // A bar along one side takes room from the other.
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  // Height goes first, because its bar widens the window and may push the width over the limit.
  // With a bar of 16, a 600x500 design in a room of 800x400 becomes 616x400; in a room of 610x400
  // the width is cut to 610 and both bars are needed.
  QSize size = design;
  if (size.height() > room.height()) {
    size.setHeight(room.height());
    size.rwidth() += bar;
  }
  if (size.width() > room.width()) {
    size.setWidth(room.width());
    size.rheight() = std::min(size.height() + bar, room.height());
  }
  window->setFixedSize(size);
  scroll->setGeometry(0, 0, size.width(), size.height());
  scroll->show();  // made while the window shows: its children are shown already
  return scroll;
}

}  // namespace zaltro
