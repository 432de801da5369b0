// Driving modal windows from a test: a modal window runs its own event loop, so the test
// acts on it from a timer once it is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <vector>
#include <functional>
#include <memory>

namespace zaltro::gui_test {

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

// What a message box showed.
struct Shown {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Answers the modal windows that open, in order, one step each. A step left over at the
// end is a failure; a modal window without a step is closed so the test cannot hang.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  ~ModalScript() {
    timer_.stop();
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " expected window(s) did not open";
  }
  void Then(Step step) { steps_.push_back(std::move(step)); }
  // A message box: record it and press the button.
  void Message(QMessageBox::StandardButton press) {
    Then([this, press](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr) << "a message box was expected, not " << w->metaObject()->className();
      messages.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      ASSERT_NE(box->button(press), nullptr) << "the box has no such button";
      box->button(press)->click();
    });
  }
  // The common file dialog: record its title, filters and mode, then choose path (a file
  // or a folder) or cancel ("").
  void FileDialog(const QString& path) {
    Then([this, path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected, not " << w->metaObject()->className();
      dialogs.push_back(dialog->windowTitle());
      filters = dialog->nameFilters();
      modes.push_back(dialog->fileMode());
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the name
      }
    });
  }
  std::vector<Shown> messages;
  QStringList dialogs;
  QStringList filters;
  std::vector<QFileDialog::FileMode> modes;

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // A window that comes back to the top when the one over it closes is not a new one.
    for (const QPointer<QWidget>& seen : seen_)
      if (seen == modal) return;
    seen_.push_back(modal);
    if (steps_.empty()) {
      ADD_FAILURE() << "unexpected modal window " << modal->windowTitle().toStdString();
      modal->close();
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
  }
  std::deque<Step> steps_;
  QTimer timer_;
  std::vector<QPointer<QWidget>> seen_;
};

// Presses the button captioned caption of the question box that is up, after recording it.
inline ModalScript::Step PressCaption(std::vector<Shown>& shown, QStringList& captions,
                               const QString& caption) {
  return [&shown, &captions, caption](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    shown.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    captions.clear();
    QAbstractButton* press = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      captions << b->text();
      if (b->text() == caption) press = b;
    }
    ASSERT_NE(press, nullptr) << caption.toStdString();
    press->click();
  };
}

}  // namespace zaltro::gui_test
