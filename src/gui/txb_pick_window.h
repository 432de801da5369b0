// TxbPickWindow: picks one entry of the open archive, a level file ("Levels" mode) or a
// text file (any other mode), and hands the name back through AppState::PickerText.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "app/app_state.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zaltro {

class TxbPickWindow : public QDialog {
  Q_OBJECT

 public:
  // Fills the list from state's entries in the mode state.PickerText holds.
  TxbPickWindow(QWidget* parent, AppState& state, const std::string& prompt);

  void reject() override;  // Cancel, Esc and the window manager's close all cancel

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Btn_Okay_Click();
  void Btn_Cancel_Click();

  AppState& state_;
  std::vector<std::string> items_;
  QLabel* caption_;
  QListWidget* list_;
  QPushButton* okay_;
  QPushButton* cancel_;
  QWidget* frame_;
  bool centred_ = false;
};

// Shows the chooser modally; afterwards state.PickerText holds the chosen name or "".
void RunTxbPick(QWidget* parent, AppState& state, const std::string& prompt);

}  // namespace zaltro
