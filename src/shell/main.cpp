// The editor: the splash window first, then the main window, whose start-up may end the
// program before it is ever shown.
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>

#include "shell/app_state.h"
#include "shell/main_window.h"
#include "shell/program_dir.h"
#include "ui/splash_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Zaltro"));
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's unload ends the program

  // The command line as the bytes it was given, so that any file name opens.
  std::vector<std::string> args(argv + 1, argv + argc);

  zaltro::AppState state;
  QPointer<zaltro::SplashWindow> splash = new zaltro::SplashWindow(zaltro::SplashRole::Startup);
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  zaltro::frm_main window(state, zaltro::ProgramDir());
  if (splash) {
    splash->SetMainWindow(&window);
    window.SetStartupSplash(splash);
  }
  if (!window.Form_Load(args)) return 1;
  // A splash closed before the window existed could not show it.
  if (!splash) window.show();
  return QApplication::exec();
}
