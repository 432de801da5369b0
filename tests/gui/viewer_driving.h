// What the viewer's tests share: the viewer the editor has open, and closing every one.
#pragma once

#include <QApplication>

#include "gui/viewer_window.h"

namespace zaltro::gui_test {

// The viewer shown, or null.
inline ViewerWindow* OpenViewer() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<ViewerWindow*>(w); v && v->isVisible()) return v;
  return nullptr;
}

inline void CloseViewers() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<ViewerWindow*>(w)) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace zaltro::gui_test
