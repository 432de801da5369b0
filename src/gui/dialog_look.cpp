/*
 * Gives the program's small dialogs one fixed look and shared behaviour: palette and font, Enter
 * on buttons, labels that elide, and modal message boxes. ApplyDialogLook takes its colours from
 * OriginalLookPalette, and ShowWindowMessage goes through RunMessageBox, while RunChoiceBox builds
 * its own box for free captions. Both box runners put an arrow cursor on Qt's override stack for
 * the time the box is open and take it off afterwards.
 */
#include "gui/dialog_look.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <vector>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QPalette>
#include <QWidget>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

std::string FileNameBytes(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c <= 0xFF) {
      out += static_cast<char>(c);
      continue;
    }
    // A surrogate pair must be converted as one piece, since neither half is a character by
    // itself. U+20AC takes one unit and gives the bytes E2 82 AC; U+1F600 takes two and gives F0
    // 9F 98 80.
    const qsizetype n =
        QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QByteArray utf8 = text.mid(i, n).toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    // The loop's own ++i counts one unit, so a pair skips one more here.
    i += n - 1;
  }
  return out;
}

int SelectedRow(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->row(item) : -1;
}

QPalette OriginalLookPalette() {
  // The style's own light palette, never the desktop's: the tiled ground, the grey faces
  // and the black and white frames are drawn in fixed colours, so the text on them must
  // be as fixed. Every role is set in every group, so nothing of a dark theme leaks in.
  QPalette palette = QApplication::style()->standardPalette();
  // Without a group, setColor sets the colour for all groups, disabled widgets included. The text
  // roles in the loop name their groups, so disabled text keeps the style's own colour and still
  // looks disabled.
  const QColor grey(192, 192, 192);
  palette.setColor(QPalette::Window, grey);
  palette.setColor(QPalette::Button, grey);
  palette.setColor(QPalette::Base, Qt::white);
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  return palette;
}

void ApplyDialogLook(QWidget* window) {
  window->setPalette(OriginalLookPalette());
  // Makes the window paint its grey ground itself even when it is a child widget, which would
  // otherwise let its parent show through.
  window->setAutoFillBackground(true);
  QFont font = window->font();
  font.setPixelSize(11);
  window->setFont(font);
}

namespace {

// Watches the key presses of the buttons it is installed on. Returning true ends the event there,
// so it does not travel on to the dialog, which would press its default button instead.
class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out; with Ctrl,
    // Shift or Alt held the key is left alone.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void EnterPressesFocusedButton(QWidget* window) {
  // The window owns the filter, so it lives as long as the buttons it serves. Buttons added after
  // this call are not covered.
  auto* filter = new EnterPressesButton(window);
  for (QPushButton* button : window->findChildren<QPushButton*>()) button->installEventFilter(filter);
}

// Splitting at single spaces and joining with the same character keeps runs of spaces and empty
// lines intact. In a label without word wrap the whole line is one part, so it is elided as a
// whole.
QString ElidedLabel::ShownText() const {
  const QFontMetrics metrics(font());
  const int room = contentsRect().width() - 2 * margin();
  // Line by line; in a wrapped label word by word, since the words are what must fit.
  QStringList lines = text().split(QLatin1Char('\n'));
  for (QString& line : lines) {
    QStringList parts = wordWrap() ? line.split(QLatin1Char(' ')) : QStringList{line};
    for (QString& part : parts)
      if (metrics.horizontalAdvance(part) > room)
        part = metrics.elidedText(part, Qt::ElideMiddle, room);
    line = parts.join(QLatin1Char(' '));
  }
  return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = ShownText();
  // The tooltip is renewed at each paint, so it follows changes of text and size, and is empty
  // while everything fits.
  setToolTip(shown == text() ? QString() : text());
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room,
                        static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0),
                        palette(), isEnabled(), shown, foregroundRole());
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
  // Qt breaks plain text at "\n", not at "\r".
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(icon, title, body, buttons, parent);
  box.setObjectName("MsgBox");
  box.setTextFormat(Qt::PlainText);  // names may hold "<"
  // A message can come up in the middle of a long command: show the normal pointer on it.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  QApplication::restoreOverrideCursor();
  switch (answer) {
    case QMessageBox::Yes: return mb::IdYes;
    case QMessageBox::No: return mb::IdNo;
    case QMessageBox::Cancel: return mb::IdCancel;
    // An OK box always ends here, as does any answer that is none of the three above; the buttons
    // asked for then decide the result.
    default:
      switch (flags & mb::ButtonMask) {
        case mb::YesNoCancel: return mb::IdCancel;
        case mb::YesNo: return mb::IdNo;
        default: return mb::IdOk;
      }
  }
}

int RunChoiceBox(QWidget* parent, const QString& text, const QString& title,
                 const QStringList& buttons) {
  QString body = text;
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::Question, title, body, QMessageBox::NoButton, parent);
  box.setObjectName("MsgBox");
  box.setTextFormat(Qt::PlainText);
  std::vector<QAbstractButton*> made;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    // The last button gets the reject role; a single button is both first and last, so it is the
    // default and the Esc answer at once.
    const bool last = i + 1 == buttons.size();
    made.push_back(box.addButton(buttons[i], last ? QMessageBox::RejectRole
                                                  : QMessageBox::AcceptRole));
  }
  // An empty list of captions still needs a way out of the box, and front() and back() below need
  // an element; the answer is then 0.
  if (made.empty()) made.push_back(box.addButton(QMessageBox::Ok));
  box.setDefaultButton(qobject_cast<QPushButton*>(made.front()));
  box.setEscapeButton(made.back());
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  // With custom buttons the value of exec() does not tell which was pressed, so the button itself
  // is looked up. The index follows the order of the captions, not the order in which the style
  // lays the buttons out.
  for (std::size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return static_cast<int>(i);
  return static_cast<int>(made.size()) - 1;
}

void ShowWindowMessage(QWidget* parent, const std::string& text, int flags,
                       const std::string& title) {
  // Clearing the button bits makes RunMessageBox fall back to its lone OK button, so there is no
  // answer worth returning.
  RunMessageBox(parent, Latin1(text), flags & ~mb::ButtonMask,
                Latin1(title.empty() ? std::string(ProgramTitle) : title));
}

}  // namespace zaltro
