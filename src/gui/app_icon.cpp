#include "gui/app_icon.h"

#include <QString>

// Outside any namespace, as Qt's macro wants: the resources live in a static library,
// whose unreferenced objects the linker would leave out.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace zaltro {

QIcon ApplicationIcon() {
  InitIconResources();
  QIcon builtIn;
  builtIn.addFile(QStringLiteral(":/zaltro/zaltro-48.png"), QSize(48, 48));
  builtIn.addFile(QStringLiteral(":/zaltro/zaltro-256.png"), QSize(256, 256));
  return QIcon::fromTheme(QStringLiteral("zaltro"), builtIn);
}

}  // namespace zaltro
