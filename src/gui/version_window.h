// "Which Descent?": asked when an archive has both a Descent 1 and a Descent 2 mission
// file beside it. The two buttons are the only way out: no close box, no system menu,
// and Esc does nothing. It has no window-manager frame, and draws its own title strip.
#pragma once

#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;

namespace zaltro {

class VersionWindow : public QDialog {
  Q_OBJECT

 public:
  // files: the two mission files found, one line each, shown under the question ("" for
  // none; the window then has its design height).
  explicit VersionWindow(QWidget* parent, const QString& files = QString());

  // 1 or 2 once a button was pressed, 0 before.
  int Answer() const { return answer_; }

  void reject() override;  // Esc and the window manager's close requests end up here

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Choose(int version);
  // The title strip the window draws at its top.
  QRect CaptionRect() const;

  QLabel* label1_;
  QLabel* files_ = nullptr;
  QPushButton* one_;
  QPushButton* two_;
  int answer_ = 0;
  bool centred_ = false;
};

// Shows the question modally; returns 1 or 2.
int RunVersionWindow(QWidget* parent, const QString& files = QString());

}  // namespace zaltro
