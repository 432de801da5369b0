// What the program's own small dialogs share: positions given in twips, the flat grey
// look with a small font on which the black and white frames show, the Latin-1 bridge
// that keeps every byte of a name, and a plain message box for the few messages a
// window gives by itself.
#pragma once

#include <string>

#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QWidget;

namespace zaltro {

inline constexpr int TwipsPerPixel = 15;

// A rectangle given in twips, in pixels (rounded to the nearest pixel).
inline QRect FromTwips(int left, int top, int width, int height) {
  auto px = [](int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; };
  return QRect(px(left), px(top), px(width), px(height));
}

// Raw 8-bit text shown one byte a character, and back: a round trip keeps every byte.
inline QString Latin1(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string Bytes(const QString& text) {
  const QByteArray b = text.toLatin1();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// A typed file name as bytes: characters up to U+00FF as their Latin-1 byte, like Bytes,
// and any other character as its UTF-8 bytes, the way this system spells it in a file
// name. (Bytes would make it a "?", which a file window takes for a wildcard.)
std::string FileNameBytes(const QString& text);

// The row of a list's selected item, -1 when none: a current item that is not selected
// does not count.
int SelectedRow(const QListWidget* list);

// The complete palette of the original look: grey faces, white fields, black text, in
// every theme.
QPalette OriginalLookPalette();

// Grey window colour and the small dialog font, for a window and its children: the
// original look keeps its own palette whatever the desktop's theme.
void ApplyDialogLook(QWidget* window);

// Enter (or the keypad's Enter) on a focused push button of window presses that button,
// as Space does, whatever the window's default button is. Call once the buttons exist.
void EnterPressesFocusedButton(QWidget* window);

// A label whose text, when too long for it, is shown elided in the middle ("/home/me/…/
// levels"), with the whole text as its tooltip. A word-wrapped label elides each word that
// is wider than a line. text() is always the whole text.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // What is drawn: the text, elided where it does not fit.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A modal message box with the mb:: icon and buttons of flags; lines of text are
// separated by "\r", shown as they are (never as markup). Returns the mb::Id* answer; a
// box closed another way answers Cancel, or No when it has no Cancel.
int RunMessageBox(QWidget* parent, const QString& text, int flags, const QString& title);

// A question box with buttons of the given captions (the first the default, the last
// what Esc and the close box answer): the index of the one pressed.
int RunChoiceBox(QWidget* parent, const QString& text, const QString& title,
                 const QStringList& buttons);

// RunMessageBox for the few messages a window gives by itself: the bytes shown as Latin-1,
// an OK button, the program's title when title is empty.
void ShowWindowMessage(QWidget* parent, const std::string& text, int flags,
                       const std::string& title);

}  // namespace zaltro
