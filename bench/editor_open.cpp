// Opens ARCHIVE the way the editor does at start (its main window's start-up with the
// archive on the command line), shows the window on the offscreen platform, lets the
// entry list lay out and paint, prints the number of rows and quits.
//
//   editor_open ARCHIVE [LAUNCHED]
//
// LAUNCHED: when the caller started this program, in microseconds since the epoch (bash's
// $EPOCHREALTIME without its point). The program then prints, after the number of rows,
// the microseconds from then until the list was laid out and painted: the open as a user
// waits for it, from the start of the process (its loading, Qt's start-up) to the list,
// without the close that follows (taking down the window and a table of 300,000 entries).
// Without it, scripts/bench.sh times the whole process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: editor_open ARCHIVE [LAUNCHED]\n");
    return 2;
  }
  zaltro::AppState state;
  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (!window.Form_Load({argv[1]})) return 1;
  window.show();
  QApplication::processEvents();
  const auto shown = std::chrono::system_clock::now();
  const auto* list = window.findChild<QTreeView*>();
  if (!list || !list->model()) return 1;
  const int rows = list->model()->rowCount();
  if (argc == 3) {
    const long long launched = std::atoll(argv[2]);
    const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                              shown.time_since_epoch()).count();
    std::printf("%d %lld\n", rows, now - launched);
  } else {
    std::printf("%d\n", rows);
  }
  return rows == static_cast<int>(state.Entries.size()) && rows > 0 ? 0 : 1;
}
