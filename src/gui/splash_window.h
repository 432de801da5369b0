// Frm_Splash: the borderless black window that opens the program and, later, serves as
// the about box. At start-up it closes by itself after three seconds; as the about box
// it shows "Click to Continue" and waits. A click anywhere on it or a key closes it and
// brings the main window forward.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace zaltro {

enum class SplashRole { Startup, About };

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  // mainWindow is shown when the splash ends (it may be set later, see SetMainWindow).
  SplashWindow(SplashRole role, QWidget* mainWindow = nullptr);

  void SetMainWindow(QWidget* mainWindow) { main_ = mainWindow; }
  SplashRole Role() const { return role_; }

  // Ends the splash: shows the main window (or brings it forward) and destroys this one.
  // While a modal window is open nothing happens; the start-up timer tries again later.
  void Clicked();

  // The program's logo, 300 x 100 pixels.
  static QPixmap Logo();

  // For tests: the controls.
  QLabel* Label1() const { return label1_; }
  QLabel* VersionLabel() const { return version_; }
  const QTimer& Timer1() const { return timer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* AddLabel(const QString& text, int topTwips, int heightTwips);

  SplashRole role_;
  QPointer<QWidget> main_;
  QTimer timer_;
  QLabel* image1_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* label1_ = nullptr;
  bool centred_ = false;
};

}  // namespace zaltro
