/*
 * Asks for one line of text in a modal dialog. The constructor lays out the controls, each show
 * selects the answer, and the window itself paints the frames around them. Only Btn_Ok_Click
 * stores the text; closing any other way leaves it empty, and RunInputWindow hands back whatever
 * was stored.
 */
#include "gui/input_window.h"

#include <limits>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "gui/center.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

InputWindow::InputWindow(QWidget* parent, const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer)
    : QDialog(parent) {
  setObjectName("Frm_Input");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ApplyDialogLook(this);
  setFixedSize(FromTwips(0, 0, 3840, 2325).size());
  setWindowTitle(Latin1(title));

  caption_ = new ElidedLabel(Latin1(prompt), this);
  caption_->setObjectName("Caption");
  caption_->setGeometry(FromTwips(180, 240, 2055, 1395));
  caption_->setWordWrap(true);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  caption_->setTextFormat(Qt::PlainText);

  // The shape only marks where the groove goes; it must not take the buttons' clicks.
  shape1_ = new QWidget(this);
  shape1_->setObjectName("Shape1");
  // Leaves 60 twips around the two buttons: they span 2400 to 3555 across and 240 to 975 down, the
  // shape 2340 to 3615 and 180 to 1035.
  shape1_->setGeometry(FromTwips(2340, 180, 1275, 855));
  shape1_->setAttribute(Qt::WA_TransparentForMouseEvents);
  shape1_->lower();

  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("Btn_Ok");
  ok_->setGeometry(FromTwips(2400, 240, 1155, 315));
  ok_->setDefault(true);

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Btn_Cancel");
  cancel_->setGeometry(FromTwips(2400, 660, 1155, 315));

  input_ = new QLineEdit(Latin1(defaultAnswer), this);
  input_->setObjectName("Txt_Input");
  input_->setGeometry(FromTwips(240, 1800, 3315, 195));
  input_->setFrame(false);  // the sunken frame is painted around it
  caption_->setBuddy(input_);  // a screen reader names the box by the question
  // QLineEdit otherwise stops at 32767 characters and cuts longer pasted text.
  input_->setMaxLength(std::numeric_limits<int>::max());

  setTabOrder(ok_, cancel_);
  setTabOrder(cancel_, input_);

  connect(ok_, &QPushButton::clicked, this, &InputWindow::Btn_Ok_Click);
  connect(cancel_, &QPushButton::clicked, this, &InputWindow::Btn_Cancel_Click);
  EnterPressesFocusedButton(this);
}

void InputWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show centres the window, so a later one keeps where the user moved it.
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
  input_->selectAll();
  input_->setFocus(Qt::ActiveWindowFocusReason);
}

void InputWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DDDForm(painter, size(), DDD_RAISED, 3);
  DDDCtrl(painter, input_, DDD_INSET, 2);
  DDDCtrl(painter, shape1_, DDD_GROOVE, 2);
}

void InputWindow::keyPressEvent(QKeyEvent* event) {
  // Esc goes through the button, so whatever is connected to its clicked signal runs; other keys,
  // Enter included, are left to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancel_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void InputWindow::Btn_Ok_Click() {
  tag_ = input_->text();
  accept();
}

void InputWindow::Btn_Cancel_Click() { reject(); }

std::string RunInputWindow(QWidget* parent, const std::string& prompt, const std::string& title,
                           const std::string& defaultAnswer) {
  InputWindow window(parent, prompt, title, defaultAnswer);
  // The result of exec is not needed: an empty answer confirmed with OK and a cancelled window
  // both return an empty string.
  window.exec();
  return Bytes(window.Tag());
}

}  // namespace zaltro
