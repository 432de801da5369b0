/*
 * Draws a borderless window with a logo and a few lines of text, and hands over to the main window
 * when it ends. The timer, a mouse press and a key press all lead to Clicked, which shows the main
 * window and then closes this one. The role decides only whether the timer runs or the "Click to
 * Continue" line shows. The logo is painted by code into a pixmap, so no picture has to be loaded.
 */
#include "gui/splash_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/app_state.h"
#include "gui/center.h"
#include "gui/dialog_look.h"

namespace zaltro {
namespace {

const QColor DarkYellow(128, 128, 0);
constexpr int WidthTwips = 6255;
constexpr int HeightTwips = 3795;
constexpr int BorderPixels = 8;

}  // namespace

SplashWindow::SplashWindow(SplashRole role, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), role_(role), main_(mainWindow) {
  setObjectName("Frm_Splash");
  // close() also deletes the object, so it must be created with new and no pointer to it may be
  // used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(FromTwips(0, 0, WidthTwips, HeightTwips).size());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, DarkYellow);
  setPalette(pal);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);

  image1_ = new QLabel(this);
  image1_->setObjectName("Image1");
  const QPixmap logo = Logo();
  image1_->setPixmap(logo);
  // Centred across the inner width; its top stays where it was designed.
  image1_->setGeometry((width() - logo.width()) / 2, FromTwips(0, 420, 0, 0).y(), logo.width(),
                       logo.height());

  version_ = AddLabel(QStringLiteral("Version ") + QLatin1String(ProgramVersion), 1860, 255);
  version_->setObjectName("Lbl_Version");
  AddLabel(QStringLiteral("For Descent 1 and 2"), 2100, 255)->setObjectName("Lbl_Intro");
  label1_ = AddLabel(QStringLiteral("Click to Continue"), 2400, 315);
  label1_->setObjectName("Label1");
  AddLabel(QStringLiteral("Copyright \u00A9 the Zaltro developers"), 3000, 255)
      ->setObjectName("Lbl_Copyright");
  AddLabel(QStringLiteral("All rights reserved"), 3240, 255)->setObjectName("Lbl_rights");

  // The timer repeats, so a Clicked that returns early because of a modal window is called again
  // three seconds later. In the About role it is not started.
  timer_.setInterval(3000);
  connect(&timer_, &QTimer::timeout, this, &SplashWindow::Clicked);
  if (role_ == SplashRole::About) {
    label1_->setVisible(true);
  } else {
    label1_->setVisible(false);
    timer_.start();
  }
}

QLabel* SplashWindow::AddLabel(const QString& text, int topTwips, int heightTwips) {
  auto* label = new QLabel(text, this);
  label->setGeometry(FromTwips(0, topTwips, WidthTwips, heightTwips));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QFont f = label->font();
  f.setPixelSize(12);
  label->setFont(f);
  return label;
}

QPixmap SplashWindow::Logo() {
  QPixmap pix(300, 100);
  pix.fill(Qt::black);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing, true);

  // A stack of three archive slabs on the left, the wordmark to their right.
  for (int i = 0; i < 3; ++i) {
    // The slabs go up from (14, 58) through (20, 40) to (26, 22). Each is 14 high and 18 above the
    // last, which leaves gaps of 4 pixels; the top one ends at x = 80, just before the word at 86.
    const QRectF slab(14 + i * 6, 58 - i * 18, 54, 14);
    QLinearGradient g(slab.topLeft(), slab.bottomLeft());
    g.setColorAt(0, QColor(200, 200, 40));
    g.setColorAt(1, DarkYellow);
    p.setPen(QPen(QColor(230, 230, 90), 1));
    p.setBrush(g);
    p.drawRoundedRect(slab, 3, 3);
  }

  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  // As large as fits beside the slabs, whatever font the system gives us.
  for (int size = 52; size > 12; --size) {
    // If no size fits, the loop runs out with 13 set, and the word is drawn at that size.
    f.setPixelSize(size);
    if (QFontMetrics(f).horizontalAdvance(QStringLiteral("ZALTRO")) <= 200) break;
  }
  QPainterPath word;
  word.addText(86, 70, f, QStringLiteral("ZALTRO"));
  QLinearGradient fill(0, 20, 0, 75);
  fill.setColorAt(0, QColor(220, 220, 60));
  fill.setColorAt(1, DarkYellow);
  p.setBrush(fill);
  p.setPen(QPen(QColor(60, 60, 0), 2));
  p.drawPath(word);

  // An underline streak that fades out to the right.
  QLinearGradient streak(86, 0, 296, 0);
  streak.setColorAt(0, QColor(200, 200, 40));
  streak.setColorAt(1, Qt::black);
  p.setPen(Qt::NoPen);
  p.setBrush(streak);
  p.drawRect(QRectF(86, 80, 210, 4));
  return pix;
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Shape1: the border line along the window's edge.
  const int b = BorderPixels;
  p.fillRect(0, 0, width(), b, DarkYellow);
  p.fillRect(0, height() - b, width(), b, DarkYellow);
  p.fillRect(0, 0, b, height(), DarkYellow);
  p.fillRect(width() - b, 0, b, height(), DarkYellow);
}

void SplashWindow::showEvent(QShowEvent* event) {
  // Only the first show centres the window; a later one leaves it where it is.
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
  QWidget::showEvent(event);
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Clicked();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
  event->accept();
  Clicked();
}

void SplashWindow::Clicked() {
  // A window cannot come forward over a modal one: stay, and let the timer try again.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) return;
  // main_ is a QPointer and turns null if the main window is destroyed first. The main window is
  // shown before close(), because by default Qt quits the program when its last visible window
  // closes.
  if (main_) {
    main_->show();
    main_->raise();
    main_->activateWindow();
  }
  timer_.stop();
  close();  // deletes the window
}

}  // namespace zaltro
