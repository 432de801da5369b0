// The main window on a temporary home, driven as a user would: modal windows answered
// in order from a script, rows clicked, keys pressed.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/main_commands.h"
#include "shell/main_window.h"
#include "temp_home.h"

namespace zaltro::gui_testing {

// What a message box showed.
struct ShownBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Answers the modal windows that open, in order, one step each. A step left over at the
// end is a failure; a modal window without a step is closed so the test cannot hang.
class Script {
 public:
  using Step = std::function<void(QWidget*)>;
  Script() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  ~Script() {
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
  // A file dialog: record its title, then choose path (a file or a folder) or cancel ("").
  void FileDialog(const QString& path) {
    Then([this, path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected, not " << w->metaObject()->className();
      dialogs.push_back(dialog->windowTitle());
      modes.push_back(dialog->fileMode());
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the name
      }
    });
  }
  std::vector<ShownBox> messages;
  QStringList dialogs;
  std::vector<QFileDialog::FileMode> modes;

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == last_) return;
    last_ = modal;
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
  QPointer<QWidget> last_;
};

// One editor on a temporary home: its program folder holds the settings.
struct EditorOnHome {
  testing::TempHome home;
  std::string prog = home.Dir("prog").string();
  std::string data = std::filesystem::weakly_canonical(home.Dir("data")).string();
  AppState state;
  frm_main window{state, prog};

  bool Load(const std::vector<std::string>& args) {
    StartupSteps steps;
    steps.CheckAssociation = [](const std::string&) {};
    return window.Form_Load(args, steps);
  }
  // Starts with an archive of these entries (no mission beside it), shown on the screen.
  std::string Open(const std::string& name,
                   std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = data + "/" + name;
    testing::WriteFile(path, testing::MakeHog(entries));
    {
      Script script;
      script.Message(QMessageBox::Ok);  // no mission file
      EXPECT_TRUE(Load({path}));
    }
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return path;
  }
  template <typename T = QWidget>
  T* Get(const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QListView* List() { return Get<QListView>("lst_hog"); }
  QString Row(int i) {
    return window.Model()->data(window.Model()->index(i), Qt::DisplayRole).toString();
  }
  QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < window.Model()->rowCount(); ++i) rows << Row(i);
    return rows;
  }
  void ClickRow(int i, Qt::KeyboardModifiers with = {}) {
    QListView* list = List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, with,
                      list->visualRect(window.Model()->index(i)).center());
  }
  void Click(const char* button) { QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton); }
};

}  // namespace zaltro::gui_testing
