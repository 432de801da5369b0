/*
 * Gives Qt dialogs a common grey look and small font, runs message boxes, and converts between
 * Qt's values and the program's own. Message flags pack an icon and a button set into one int;
 * RunMessageBox separates them by mask and maps Qt's answer back to an mb id. ShowWindowMessage
 * goes through it for messages that need no answer.
 */
#include "ui/dialog_look_qt.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QWidget>

#include "shell/app_state.h"
#include "shell/ui.h"

namespace zaltro {

// Units up to 0xFF become one byte each, so a name shown byte for byte gets its bytes back. Others
// become UTF-8: U+20AC gives the three bytes E2 82 AC.
std::string FileNameBytes(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c <= 0xFF) {
      out += static_cast<char>(c);
      continue;
    }
    // A surrogate pair must be converted together, as its halves have no UTF-8 form alone; n is
    // then 2 and the loop skips the second half.
    const qsizetype n =
        QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QByteArray utf8 = text.mid(i, n).toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    i += n - 1;
  }
  return out;
}

// Qt can keep a current item that is not selected; that counts as no row, -1.
int SelectedRow(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->row(item) : -1;
}

void ApplyDialogLook(QWidget* window) {
  QPalette palette = window->palette();
  const QColor grey(192, 192, 192);
  palette.setColor(QPalette::Window, grey);
  palette.setColor(QPalette::Button, grey);
  window->setPalette(palette);
  // Child widgets do not paint their own background by default, so the grey would not show on
  // them.
  window->setAutoFillBackground(true);
  QFont font = window->font();
  font.setPixelSize(11);
  window->setFont(font);
}

int RunMessageBox(QWidget* parent, const QString& text, int flags, const QString& title) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & mb::IconMask) {
    case mb::IconStop: icon = QMessageBox::Critical; break;
    case mb::IconQuestion: icon = QMessageBox::Question; break;
    case mb::IconExclamation: icon = QMessageBox::Warning; break;
    case mb::IconInformation: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (flags & mb::ButtonMask) {
    case mb::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case mb::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
  }
  QString body = text;
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(icon, title, body, buttons, parent);
  box.setObjectName("MsgBox");
  box.setTextFormat(Qt::PlainText);  // names may hold "<"
  // A message can come up in the middle of a long command: show the normal pointer on it.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  // Override cursors stack: this removes only the arrow, bringing back any pointer the running
  // command had set.
  QApplication::restoreOverrideCursor();
  switch (answer) {
    case QMessageBox::Yes: return mb::IdYes;
    case QMessageBox::No: return mb::IdNo;
    case QMessageBox::Cancel: return mb::IdCancel;
    default:
      // For any other result, take the answer that agrees to least: Cancel if offered, else No,
      // else OK.
      switch (flags & mb::ButtonMask) {
        case mb::YesNoCancel: return mb::IdCancel;
        case mb::YesNo: return mb::IdNo;
        default: return mb::IdOk;
      }
  }
}

void ShowWindowMessage(QWidget* parent, const std::string& text, int flags,
                       const std::string& title) {
  // Clearing the button bits leaves a lone OK button while the icon bits stay.
  RunMessageBox(parent, Latin1(text), flags & ~mb::ButtonMask,
                Latin1(title.empty() ? std::string(ProgramTitle) : title));
}

}  // namespace zaltro
