// The program's icon, for its windows: the window manager shows it in task bars and
// window switchers (_NET_WM_ICON), which do not look at the desktop file.
#pragma once

#include <QIcon>

namespace zaltro {

// The installed theme's "zaltro" icon when there is one, else the built-in pictures
// (48 and 256 pixels, the ones installed into the hicolor theme).
QIcon ApplicationIcon();

}  // namespace zaltro
