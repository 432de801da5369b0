#include "gui/version_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>
#include <QPainter>
#include <QPushButton>

#include "gui/center.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

namespace {
constexpr int CaptionTwips = 270;  // the window's own title strip
}

VersionWindow::VersionWindow(QWidget* parent, const QString& files)
    // No frame of the window manager's: some managers give every framed window a close
    // box whatever it asks for, and here only the two buttons answer. The window draws
    // its own title strip, by which it is moved.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("Frm_AskForVersion");
  ApplyDialogLook(this);
  // Room for the title strip, and for the two file names under the question when there
  // are names to show.
  const int extra = files.isEmpty() ? 0 : 450;
  const int top = CaptionTwips;
  setFixedSize(FromTwips(0, 0, 4170, 1395 + top + extra).size());
  setWindowTitle("Which Descent?");

  label1_ = new QLabel(
      "Two mission files were found for this hog. One is for Descent 1 and the other is for "
      "Descent 2. Which Descent is this Hog file for?",
      this);
  label1_->setObjectName("Label1");
  label1_->setGeometry(FromTwips(180, 135 + top, 3810, 630));
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  if (!files.isEmpty()) {
    files_ = new ElidedLabel(files, this);
    files_->setObjectName("Lbl_Files");
    files_->setTextFormat(Qt::PlainText);
    files_->setGeometry(FromTwips(180, 780 + top, 3810, 420));
    files_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  one_ = new QPushButton("Descent 1", this);
  one_->setObjectName("Btn_One");
  one_->setGeometry(FromTwips(660, 870 + top + extra, 1215, 375));

  two_ = new QPushButton("Descent 2", this);
  two_->setObjectName("Btn_Two");
  two_->setGeometry(FromTwips(2295, 870 + top + extra, 1215, 375));

  connect(one_, &QPushButton::clicked, this, [this] { Choose(1); });
  connect(two_, &QPushButton::clicked, this, [this] { Choose(2); });
  one_->setFocus();
  EnterPressesFocusedButton(this);
}

void VersionWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
}

QRect VersionWindow::CaptionRect() const {
  return QRect(3, 3, width() - 6, FromTwips(0, 0, 0, CaptionTwips).height());
}

void VersionWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && CaptionRect().contains(event->position().toPoint()) &&
      windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  QDialog::mousePressEvent(event);
}

void VersionWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DDDForm(painter, size(), DDD_RAISED, 3);
  const QRect caption = CaptionRect();
  painter.fillRect(caption, QColor(0, 0, 128));
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(Qt::white);
  painter.drawText(caption, Qt::AlignCenter, windowTitle());
  DDDCtrl(painter, one_, DDD_INSET, 2);
  DDDCtrl(painter, two_, DDD_INSET, 2);
}

void VersionWindow::reject() {
  if (answer_ != 0) QDialog::reject();
}

void VersionWindow::closeEvent(QCloseEvent* event) {
  if (answer_ == 0)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

void VersionWindow::Choose(int version) {
  answer_ = version;
  accept();
}

int RunVersionWindow(QWidget* parent, const QString& files) {
  VersionWindow window(parent, files);
  // exec() returns only after a button; should the loop be ended from outside (the
  // program quitting), the question counts as answered for Descent 1.
  window.exec();
  return window.Answer() == 2 ? 2 : 1;
}

}  // namespace zaltro
