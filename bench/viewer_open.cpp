// Opens entry 0 of ARCHIVE (a texture file) in the viewer as the editor does, on the
// offscreen platform, and prints three times in microseconds: until the window shows its
// list of bitmaps, until every thumbnail is filled in, and the longest the window went
// without taking an event meanwhile (a 5 ms timer's longest gap between ticks).
//
//   viewer_open ARCHIVE
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QTimer>
#include <QTreeView>

#include "app/app_state.h"
#include "gui/main_window.h"
#include "gui/viewer_window.h"
#include "platform/program_dir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: viewer_open ARCHIVE\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const auto us = [](Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  };
  zaltro::AppState state;
  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (!window.Form_Load({argv[1]})) return 1;
  window.show();
  QApplication::processEvents();
  const auto start = Clock::now();
  zaltro::ViewerWindow* viewer = zaltro::OpenViewerWindow(&window, state, window, 0);
  if (!viewer || !viewer->Textures()) return 1;
  QApplication::processEvents();
  auto* list = viewer->findChild<QTreeView*>("Lst_Bitmaps");
  if (!list || list->model()->rowCount() == 0) return 1;
  const auto listed = Clock::now();
  zaltro::BitmapListModel* model = viewer->Textures()->Model();
  auto last = Clock::now();
  Clock::duration stall{};
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    stall = std::max(stall, now - last);
    last = now;
    if (model->Filled() == model->rowCount()) app.quit();
  });
  tick.start(5);
  app.exec();
  const auto filled = Clock::now();
  std::printf("%lld %lld %lld\n", us(listed - start), us(filled - start), us(stall));
  return 0;
}
