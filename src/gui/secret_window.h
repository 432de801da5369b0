// SecretLevelWindow: the number of the level from which a secret level is reached. The
// mission editor shows it once per try; the rules of a try are EditSecretLevel's.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QString>

#include "app/mission_commands.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zaltro {

class SecretLevelWindow : public QDialog {
  Q_OBJECT

 public:
  // check, when given, decides at Okay whether the typed number can be taken (it says why
  // not, over this window); when it cannot, the window stays with the old number shown.
  using Check = std::function<bool(const std::string& typed)>;
  SecretLevelWindow(QWidget* parent, const std::string& levelName, const std::string& position,
                 Check check = nullptr);

  // "" after Okay, "canceled" after Cancel, Esc or the close box.
  const QString& Marker() const { return marker_; }
  SecretEditAnswer Answer() const;

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Btn_Okay_Click();

  QLabel* label1_;
  QLabel* levelName_;
  QLabel* label2_;
  QLineEdit* position_;
  QLabel* editMsg_;
  QWidget* frame_;
  QPushButton* okay_;
  QPushButton* cancel_;
  QString marker_ = "canceled";
  QString oldPosition_;
  Check check_;
  bool centred_ = false;
};

// One showing of the window, modally.
SecretEditAnswer RunEditSecret(QWidget* parent, const std::string& levelName,
                               const std::string& position, SecretLevelWindow::Check check = nullptr);

}  // namespace zaltro
