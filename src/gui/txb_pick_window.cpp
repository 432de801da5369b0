/*
 * Lets the user pick one name from a list in a modal dialog and leaves the outcome in the shared
 * AppState. The constructor takes the names from ChooserItems; Okay and a double click pass the
 * selected row to ChooserOkay, while the ways of cancelling meet in reject, which calls
 * ChooserCancel. RunTxbPick drops the result of exec(), so callers look at the state afterwards.
 */
#include "gui/txb_pick_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "app/mission_commands.h"
#include "gui/center.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

TxbPickWindow::TxbPickWindow(QWidget* parent, AppState& state, const std::string& prompt)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      items_(ChooserItems(state)) {
  setObjectName("Frm_TxbPick");
  ApplyDialogLook(this);
  setFixedSize(FromTwips(0, 0, 3765, 1980).size());
  setWindowTitle("Mission Editor");

  caption_ = new QLabel(Latin1(prompt), this);
  caption_->setObjectName("Lbl_Caption");
  caption_->setTextFormat(Qt::PlainText);
  caption_->setGeometry(FromTwips(120, 90, 3525, 240));

  list_ = new QListWidget(this);
  list_->setObjectName("Lst_Txb");
  list_->setFrameShape(QFrame::NoFrame);  // the sunken frame is painted around it
  list_->setGeometry(FromTwips(165, 420, 2100, 1380));
  caption_->setBuddy(list_);
  list_->setAccessibleName(caption_->text());  // a list is not named by its buddy
  // Rows are added in the order of items_, so a row number is also an index into items_. Sorting
  // the list widget would break that, because Btn_Okay_Click passes the row and items_ together.
  for (const std::string& item : items_) list_->addItem(Latin1(item));
  // The first row gets the focus mark anyway: make it the selection, so Enter takes it.
  if (list_->count() > 0) list_->setCurrentRow(0);

  // The shape only marks where the groove goes; it must not take the buttons' clicks.
  frame_ = new QWidget(this);
  frame_->setObjectName("Shp_Frame");
  frame_->setGeometry(FromTwips(2445, 420, 1155, 885));
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  frame_->lower();

  okay_ = new QPushButton("Okay", this);
  okay_->setObjectName("Btn_Okay");
  okay_->setGeometry(FromTwips(2520, 495, 1005, 330));
  okay_->setDefault(true);

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Btn_Cancel");
  cancel_->setGeometry(FromTwips(2520, 900, 1005, 330));
  cancel_->setAutoDefault(false);

  connect(okay_, &QPushButton::clicked, this, &TxbPickWindow::Btn_Okay_Click);
  connect(cancel_, &QPushButton::clicked, this, &TxbPickWindow::Btn_Cancel_Click);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Btn_Okay_Click(); });
  list_->setFocus();
  EnterPressesFocusedButton(this);
}

void TxbPickWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
}

void TxbPickWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DDDForm(painter, size(), DDD_RAISED, 3);
  DDDCtrl(painter, list_, DDD_INSET, 3);
  DDDCtrl(painter, frame_, DDD_GROOVE, 2);
}

void TxbPickWindow::Btn_Okay_Click() {
  // When ChooserOkay returns false the dialog stays open, and the user can choose again or cancel.
  if (ChooserOkay(state_, items_, SelectedRow(list_))) accept();
}

void TxbPickWindow::Btn_Cancel_Click() { reject(); }

// The state is told of the cancel before the dialog ends, so it is up to date when exec() returns.
void TxbPickWindow::reject() {
  ChooserCancel(state_);
  QDialog::reject();
}

void RunTxbPick(QWidget* parent, AppState& state, const std::string& prompt) {
  TxbPickWindow window(parent, state, prompt);
  window.exec();
}

}  // namespace zaltro
