// Orders the editor's list by a click on each column header as a user does, with ARCHIVE
// open in its main window on the offscreen platform, wide enough for the columns: Name,
// Size, Type (each ascending), then Type twice more (descending, then the archive's own
// order). Each click is timed from its press until the list has been laid out and painted
// again. Prints the slowest click and the median, in microseconds, and the number of
// clicks. scripts/bench.sh reports the slowest.
//
//   editor_order ARCHIVE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include "app/app_state.h"
#include "gui/main_window.h"
#include "platform/program_dir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_order ARCHIVE\n");
    return 2;
  }
  zaltro::AppState state;
  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (!window.Form_Load({argv[1]})) return 1;
  window.show();
  window.resize(1000, 600);
  QApplication::processEvents();
  auto* list = window.findChild<QTreeView*>("lst_hog");
  if (!list || state.Entries.empty() || list->header()->isHidden()) return 1;
  QHeaderView* header = list->header();

  std::vector<long> times;
  auto timedClick = [&](int section) {
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    const auto t0 = std::chrono::steady_clock::now();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    list->viewport()->repaint();  // the layout and paint the user waits for
    QApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    times.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
  };
  for (const int section : {0, 1, 2, 2, 2}) timedClick(section);
  // The last click showed the archive's order again: the first row is the first entry.
  const bool archiveOrder = header->sortIndicatorSection() == -1 &&
                            list->model()->index(0, 0).data().toString() ==
                                QString::fromLatin1(state.Entries[0].Listed.c_str());

  std::vector<long> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%ld %ld %zu\n", sorted.back(), sorted[sorted.size() / 2], sorted.size());
  return archiveOrder ? 0 : 1;
}
