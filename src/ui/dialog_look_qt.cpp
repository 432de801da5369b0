#include "ui/dialog_look_qt.h"

#include <QMessageBox>
#include <QPalette>
#include <QWidget>

#include "shell/app_state.h"
#include "shell/ui.h"

namespace zaltro {

void ApplyDialogLook(QWidget* window) {
  QPalette palette = window->palette();
  const QColor grey(192, 192, 192);
  palette.setColor(QPalette::Window, grey);
  palette.setColor(QPalette::Button, grey);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  QFont font = window->font();
  font.setPixelSize(11);
  window->setFont(font);
}

void ShowWindowMessage(QWidget* parent, const std::string& text, int flags,
                       const std::string& title) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & mb::IconMask) {
    case mb::IconStop: icon = QMessageBox::Critical; break;
    case mb::IconQuestion: icon = QMessageBox::Question; break;
    case mb::IconExclamation: icon = QMessageBox::Warning; break;
    case mb::IconInformation: icon = QMessageBox::Information; break;
    default: break;
  }
  QString body = Latin1(text);
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(icon, Latin1(title.empty() ? std::string(ProgramTitle) : title), body, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace zaltro
