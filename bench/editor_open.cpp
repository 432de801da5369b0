// Opens ARCHIVE the way the editor does at start (its main window's start-up with the
// archive on the command line), shows the window on the offscreen platform, lets the
// entry list lay out and paint, prints the number of rows and quits. scripts/bench.sh
// times the whole process.
//
//   editor_open ARCHIVE
#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>

#include "app/app_state.h"
#include "gui/main_window.h"
#include "platform/program_dir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_open ARCHIVE\n");
    return 2;
  }
  zaltro::AppState state;
  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (!window.Form_Load({argv[1]})) return 1;
  window.show();
  QApplication::processEvents();
  const auto* list = window.findChild<QTreeView*>();
  if (!list || !list->model()) return 1;
  const int rows = list->model()->rowCount();
  std::printf("%d\n", rows);
  return rows == static_cast<int>(state.Entries.size()) && rows > 0 ? 0 : 1;
}
