/*
 * Asks the user for a sort order in a modal dialog and hands the answer back as a short string.
 * RunSortWindow keeps the window on the stack and blocks in exec(); a button's clicked signal
 * leads to Answer, which stores the tag and ends the loop, and the tag is read before the window
 * is destroyed. Esc clicks the Cancel button, so it takes the same path as the mouse.
 */
#include "gui/sort_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

SortWindow::SortWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_Sort");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ApplyDialogLook(this);
  setFixedSize(FromTwips(0, 0, 4515, 1770).size());
  setWindowTitle("Sort Files in Hog");
  // Not centred: the window always opens at the same place of the screen.
  move(FromTwips(3390, 3870, 0, 0).topLeft());

  frame_ = new QWidget(this);
  frame_->setObjectName("shp_frame");
  frame_->setGeometry(FromTwips(60, 60, 4395, 1635));
  // The widget only marks the rectangle in which paintEvent draws the groove, so it must not catch
  // clicks meant for the buttons.
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  frame_->lower();

  label1_ = new QLabel("How would you like the list sorted?", this);
  label1_->setObjectName("Label1");
  label1_->setGeometry(FromTwips(240, 240, 4035, 255));

  byType_ = new QPushButton("Sort by Type", this);
  byType_->setObjectName("btn_ByType");
  byType_->setGeometry(FromTwips(240, 780, 1215, 495));
  byType_->setDefault(true);

  byName_ = new QPushButton("Sort by Name", this);
  byName_->setObjectName("btn_ByName");
  byName_->setGeometry(FromTwips(1680, 780, 1215, 495));

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("btn_Cancel");
  cancel_->setGeometry(FromTwips(3060, 780, 1215, 495));

  connect(byType_, &QPushButton::clicked, this, [this] { Answer("1"); });
  connect(byName_, &QPushButton::clicked, this, [this] { Answer("2"); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Answer("0"); });
  byType_->setFocus();
  EnterPressesFocusedButton(this);
}

void SortWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DDDCtrl(painter, frame_, DDD_GROOVE, 2);
}

// Esc is the Cancel button (answer 0); only the close box leaves the tag empty.
void SortWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancel_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Cancel ends in accept() as well, so the result of exec() does not tell the answers apart; only
// tag_ does.
void SortWindow::Answer(const char* tag) {
  tag_ = QString::fromLatin1(tag);
  accept();
}

std::string RunSortWindow(QWidget* parent) {
  SortWindow window(parent);
  window.exec();
  return Bytes(window.Tag());
}

}  // namespace zaltro
