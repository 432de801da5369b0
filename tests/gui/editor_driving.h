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
#include <QTreeView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialog_driving.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "temp_home.h"

namespace zaltro::gui_test {

// The editor tests answer modal windows with the dialogs' own script.
using ShownBox = Shown;
using Script = ModalScript;

// One editor on a temporary home: its program folder holds the settings.
struct EditorOnHome {
  test::TempHome home;
  std::string prog = home.Dir("prog").string();
  std::string data = std::filesystem::weakly_canonical(home.Dir("data")).string();
  AppState state;
  MainWindow window{state, prog};

  bool Load(const std::vector<std::string>& args) {
    StartupSteps steps;
    steps.CheckAssociation = [](const std::string&) {};
    return window.Form_Load(args, steps);
  }
  // Starts with an archive of these entries (no mission beside it), shown on the screen.
  std::string Open(const std::string& name,
                   std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = data + "/" + name;
    test::WriteFile(path, test::MakeHog(entries));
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
  QTreeView* List() { return Get<QTreeView>("lst_hog"); }
  QString Row(int i) {
    return window.Model()->data(window.Model()->index(i), Qt::DisplayRole).toString();
  }
  QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < window.Model()->rowCount(); ++i) rows << Row(i);
    return rows;
  }
  void ClickRow(int i, Qt::KeyboardModifiers with = {}) {
    QTreeView* list = List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, with,
                      list->visualRect(window.Model()->index(i)).center());
  }
  void Click(const char* button) { QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton); }
};

}  // namespace zaltro::gui_test
