// The editor: the splash window first, then the main window, whose start-up may end the
// program before it is ever shown.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>

#include "platform/file_io.h"
#include "gui/app_icon.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "gui/main_window.h"
#include "platform/program_dir.h"
#include "gui/splash_window.h"

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they work without a display.
  if (const auto text = zaltro::InformationRequested(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }

  // A save cut short by Ctrl-C or a logout leaves no partial archive behind.
  zaltro::RemoveScratchFileOnSignals();
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Zaltro"));
  QApplication::setApplicationVersion(QLatin1String(zaltro::ProgramVersion));
  // Wayland compositors find the icon and name through the desktop file's name.
  QGuiApplication::setDesktopFileName(QStringLiteral("zaltro"));
  QApplication::setWindowIcon(zaltro::ApplicationIcon());
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's unload ends the program

  // The command line as the bytes it was given, so that any file name opens.
  std::vector<std::string> args(argv + 1, argv + argc);

  zaltro::AppState state;
  QPointer<zaltro::SplashWindow> splash = new zaltro::SplashWindow(zaltro::SplashRole::Startup);
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  zaltro::MainWindow window(state, zaltro::ProgramDir());
  if (splash) {
    splash->SetMainWindow(&window);
    window.SetStartupSplash(splash);
  }
  if (!window.Form_Load(args)) return 1;
  // A splash closed before the window existed could not show it.
  if (!splash) window.show();
  return QApplication::exec();
}
