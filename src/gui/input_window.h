// The input window Frm_Input: one line of text, asked with a prompt. The default answer
// starts selected, so typing replaces it and Enter keeps it.
#pragma once

#include <string>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zaltro {

class InputWindow : public QDialog {
  Q_OBJECT

 public:
  InputWindow(QWidget* parent, const std::string& prompt, const std::string& title,
              const std::string& defaultAnswer);

  // The typed text after OK; empty after Cancel, Esc or the close box.
  const QString& Tag() const { return tag_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Btn_Ok_Click();
  void Btn_Cancel_Click();

  QLabel* caption_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QWidget* shape1_;
  QLineEdit* input_;
  QString tag_;
  bool centred_ = false;
};

// Shows the window modally and returns its answer as bytes ("" when cancelled).
std::string RunInputWindow(QWidget* parent, const std::string& prompt, const std::string& title,
                           const std::string& defaultAnswer);

}  // namespace zaltro
