/*
 * A modal dialog that edits one text, the position from which a secret level is reached.
 * RunEditSecret builds it, runs it and reads the result with Answer once exec has returned.
 * marker_ carries the outcome between them: it starts as "canceled", and only an Okay that passes
 * the optional check clears it, so every other way out counts as a cancel.
 */
#include "gui/secret_window.h"

#include <limits>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "gui/center.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

SecretLevelWindow::SecretLevelWindow(QWidget* parent, const std::string& levelName,
                               const std::string& position, Check check)
    : QDialog(parent), oldPosition_(Latin1(position)), check_(std::move(check)) {
  setObjectName("Frm_EditSecret");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ApplyDialogLook(this);
  setFixedSize(FromTwips(0, 0, 4950, 1650).size());
  setWindowTitle("Edit Secret Level");

  // The shape only marks where the groove goes; it must not take clicks.
  frame_ = new QWidget(this);
  frame_->setObjectName("Shp_Frame");
  frame_->setGeometry(FromTwips(150, 135, 3075, 720));
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);

  label1_ = new QLabel("Level Name", this);
  label1_->setObjectName("Label1");
  label1_->setGeometry(FromTwips(255, 210, 1305, 240));

  levelName_ = new QLabel(Latin1(levelName), this);
  levelName_->setObjectName("Lbl_LevelName");
  // Plain text keeps a level name with characters such as < or & from being read as markup.
  levelName_->setTextFormat(Qt::PlainText);
  levelName_->setGeometry(FromTwips(1620, 210, 1500, 240));

  label2_ = new QLabel("Accessed from", this);
  label2_->setObjectName("Label2");
  label2_->setGeometry(FromTwips(255, 540, 1305, 240));

  position_ = new QLineEdit(Latin1(position), this);
  position_->setObjectName("Txt_Position");
  position_->setFrame(false);  // the sunken frame is painted around it
  // Lifts the line edit's default limit of 32767 characters, so a long old value is not cut short.
  position_->setMaxLength(std::numeric_limits<int>::max());
  position_->setGeometry(FromTwips(1620, 540, 1500, 240));
  label2_->setBuddy(position_);

  editMsg_ = new QLabel(
      "Note: To add or remove a secret level, double click on the levels or secret levels "
      "list boxes respectivly on the mission editor window",
      this);
  editMsg_->setObjectName("Lbl_Editmsg");
  editMsg_->setWordWrap(true);
  editMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  editMsg_->setGeometry(FromTwips(150, 975, 4650, 540));

  okay_ = new QPushButton("Okay", this);
  okay_->setObjectName("Btn_Okay");
  okay_->setGeometry(FromTwips(3435, 135, 1365, 330));
  okay_->setDefault(true);

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Btn_Cancel");
  cancel_->setGeometry(FromTwips(3435, 525, 1365, 330));
  // Keeps Cancel from becoming the default button when it gets the focus; Okay stays the default.
  cancel_->setAutoDefault(false);

  connect(okay_, &QPushButton::clicked, this, &SecretLevelWindow::Btn_Okay_Click);
  connect(cancel_, &QPushButton::clicked, this, &SecretLevelWindow::reject);
  EnterPressesFocusedButton(this);
}

// Position is filled in only after Okay, so a caller has to look at Canceled first.
SecretEditAnswer SecretLevelWindow::Answer() const {
  SecretEditAnswer answer;
  answer.Canceled = marker_ == "canceled";
  if (!answer.Canceled) answer.Position = Bytes(position_->text());
  return answer;
}

void SecretLevelWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the first showing only, so a window the user has moved stays put if it is shown
  // again. The text is selected on each showing, so typing replaces the old number.
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
  position_->selectAll();
  position_->setFocus(Qt::ActiveWindowFocusReason);
}

void SecretLevelWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DDDForm(painter, size(), DDD_RAISED, 3);
  DDDCtrl(painter, position_, DDD_INSET, 2);
  DDDCtrl(painter, levelName_, DDD_RIDGE, 2);
  DDDCtrl(painter, frame_, DDD_GROOVE, 4);
}

void SecretLevelWindow::Btn_Okay_Click() {
  // The check gets the same bytes that Answer returns later. Without a check any text is taken,
  // even an empty one. If the old value is "3" and a typed "x" is refused, the box shows "3"
  // again, selected, and marker_ still says "canceled".
  if (check_ && !check_(Bytes(position_->text()))) {
    // Asked again, from the item's old values.
    position_->setText(oldPosition_);
    position_->selectAll();
    position_->setFocus();
    return;
  }
  marker_.clear();
  accept();
}

// Cancel, Esc and the close box all end here, as QDialog routes the last two through reject.
// Setting the marker again matters when the window is reused after an Okay had cleared it.
void SecretLevelWindow::reject() {
  marker_ = "canceled";
  QDialog::reject();
}

// The answer is returned by value, since the window and its text box are destroyed on return.
SecretEditAnswer RunEditSecret(QWidget* parent, const std::string& levelName,
                               const std::string& position, SecretLevelWindow::Check check) {
  SecretLevelWindow window(parent, levelName, position, std::move(check));
  window.exec();
  return window.Answer();
}

}  // namespace zaltro
