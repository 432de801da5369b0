// The program's icon reaches its windows: built into the program (the resource linked in
// from the static library) with the very pictures the hicolor theme gets installed.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui/app_icon.h"

namespace zaltro {
namespace {

TEST(AppIcon, TheBuiltInPicturesAreTheInstalledOnesAndWindowsTakeThem) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : {48, 256}) {
    const QString file = QStringLiteral(ZALTRO_SOURCE_DIR "/data/icons/zaltro-%1.png").arg(size);
    const QImage installed(file);
    ASSERT_FALSE(installed.isNull()) << file.toStdString();
    const QImage builtIn(QStringLiteral(":/zaltro/zaltro-%1.png").arg(size));
    EXPECT_EQ(builtIn.convertToFormat(QImage::Format_ARGB32),
              installed.convertToFormat(QImage::Format_ARGB32))
        << size;
    EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
  }

  const QIcon before = QApplication::windowIcon();
  QApplication::setWindowIcon(icon);
  QWidget window;
  window.show();
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(window.windowIcon().pixmap(48, 48).toImage(), icon.pixmap(48, 48).toImage());
  QApplication::setWindowIcon(before);
}

}  // namespace
}  // namespace zaltro
