// Driving modal windows from a test: a modal window runs its own event loop, so the test
// acts on it from a timer once it is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

namespace zaltro::gui_testing {

// Runs action on the next modal window of type T once it is on the screen, while the
// returned driver lives. A window the action leaves open is closed afterwards, and a
// window that never came is a failure, so a broken case cannot leave a test waiting.
class ModalDriver {
 public:
  ModalDriver() = default;
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;
  ~ModalDriver() {
    timer_.stop();
    if (!*done_) ADD_FAILURE() << "the expected modal window did not open";
  }

  template <typename T>
  void Start(std::function<void(T*)> action) {
    timer_.setInterval(5);
    auto done = done_;
    QObject::connect(&timer_, &QTimer::timeout, [this, done, action] {
      auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!window || !window->isVisible()) return;
      timer_.stop();
      *done = true;
      action(window);
      if (window->isVisible()) {
        ADD_FAILURE() << "the window was left open: " << window->objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

template <typename T = QWidget>
T* Child(QWidget* window, const char* name) {
  T* child = window->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// A key as the user presses it: to the control that has the focus.
inline void Press(QWidget* window, Qt::Key key) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QTest::keyClick(target, key);
}

// The centre of the screen, where a centred window's frame centre lies.
inline QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->geometry().center(); }

// Where a test may keep screenshots: ZALTRO_SCREENSHOT_DIR names a folder.
inline void Screenshot(QWidget* window, const char* name) {
  if (const char* dir = std::getenv("ZALTRO_SCREENSHOT_DIR"))
    window->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// A real double click on the item of list whose text ends with text: press and release,
// then the second press as a double click.
inline void DoubleClickItem(QListWidget* list, const QString& text) {
  ASSERT_NE(list, nullptr);
  const auto items = list->findItems(text, Qt::MatchEndsWith);
  ASSERT_EQ(items.size(), 1) << text.toStdString();
  const QPoint at = list->visualItemRect(items.front()).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace zaltro::gui_testing
