// Types into the editor's filter box as a user does, one key at a time, with ARCHIVE open
// in its main window on the offscreen platform, made wide enough for the list's size and
// type columns: "12" then ".rdl" (the rows narrow), then
// Backspace to empty (they come back), then "RDL". Each key is timed from its press until
// the list has been laid out and painted again. Prints the slowest key and the median, in
// microseconds, and the number of keys. scripts/bench.sh reports the slowest.
//
//   editor_filter ARCHIVE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include "app/app_state.h"
#include "gui/main_window.h"
#include "platform/program_dir.h"

namespace {

void Press(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_filter ARCHIVE\n");
    return 2;
  }
  zaltro::AppState state;
  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (!window.Form_Load({argv[1]})) return 1;
  window.show();
  window.resize(1000, 600);  // the columns beside the names
  QApplication::processEvents();
  auto* box = window.findChild<QLineEdit*>("txt_filter");
  auto* list = window.findChild<QTreeView*>("lst_hog");
  if (!box || !list || state.Entries.empty() || list->isColumnHidden(1)) return 1;
  box->setFocus();

  std::vector<long> times;
  auto timedKey = [&](int key, const QString& text) {
    const auto t0 = std::chrono::steady_clock::now();
    Press(box, key, text);
    list->viewport()->repaint();  // the layout and paint the user waits for
    QApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    times.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
  };
  const QString typed = QStringLiteral("12.rdl");
  for (const QChar c : typed) timedKey(c.toUpper().unicode(), QString(c));
  const int narrowed = list->model()->rowCount();
  for (qsizetype i = 0; i < typed.size(); ++i) timedKey(Qt::Key_Backspace, QString());
  if (list->model()->rowCount() != static_cast<int>(state.Entries.size())) return 1;
  for (const QChar c : QStringLiteral("RDL")) timedKey(c.unicode(), QString(c));

  std::vector<long> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%ld %ld %zu %d\n", sorted.back(), sorted[sorted.size() / 2], sorted.size(), narrowed);
  return narrowed < static_cast<int>(state.Entries.size()) ? 0 : 1;
}
