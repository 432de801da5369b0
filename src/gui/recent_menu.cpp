// The recent archives of the main window: right-click on "Open Hog" (or Ctrl+R) lists them;
// choosing one opens it as a dropped archive does, after the question about changes.
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <sys/stat.h>

#include "app/main_commands.h"
#include "gui/main_window.h"
#include "app/recent_archives.h"
#include "gui/dialog_look.h"

namespace zaltro {

namespace {
// Reads the whole path through Latin1 as soon as one byte fails to decode as UTF-8, so a name with
// the lone byte E9 still shows as é. The result is only the menu's label; the archive is opened by
// its stored bytes.
QString PathText(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return utf8.hasError() ? Latin1(bytes) : text;
}
}  // namespace

void MainWindow::BuildRecent() {
  auto* open = findChild<QPushButton*>("Btn_Open");
  // Without the button, Ctrl+R is not set up either.
  if (!open) return;
  open->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(open, &QWidget::customContextMenuRequested, this, &MainWindow::ShowRecentMenu);
  auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  key->setObjectName("key_recent");
  connect(key, &QShortcut::activated, this, &MainWindow::ShowRecentMenu);
}

void MainWindow::NoteRecent() {
  // An untitled archive has no file to reopen, and without a settings file there is nowhere to
  // keep the list.
  if (state_.HogPath == UntitledName || settingsFile_.empty()) return;
  struct stat st {};
  if (::stat(state_.HogPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!recent_.empty() && recent_.front() == state_.HogPath) return;
  RememberRecent(recent_, state_.HogPath);
  SaveRecentArchives(settingsFile_, recent_);  // quietly, as the other settings
}

void MainWindow::ShowRecentMenu() {
  auto* open = findChild<QPushButton*>("Btn_Open");
  QMenu menu(this);
  menu.setObjectName("Mnu_Recent");
  if (recent_.empty()) menu.addAction(QStringLiteral("No recent archives"))->setEnabled(false);
  for (const std::string& path : recent_) {
    QAction* item = menu.addAction(PathText(path));
    // path is captured by value: a reference would point into recent_, from which the handler may
    // erase that very entry.
    connect(item, &QAction::triggered, this, [this, path] {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        MsgBox("The Hog file " + path + " is no longer there", mb::IconExclamation, "Open Hog File");
        recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
        SaveRecentArchives(settingsFile_, recent_);
        return;
      }
      OpenDroppedArchive(state_, *this, path);
      AfterOpen();
      ShowCaption();
    });
  }
  // exec blocks until the menu closes, so the menu can live on the stack. Right-click and Ctrl+R
  // both place it at the button's lower left corner.
  menu.exec(open ? open->mapToGlobal(open->rect().bottomLeft()) : QCursor::pos());
}

}  // namespace zaltro
