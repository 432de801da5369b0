// Centres a top-level window on its screen (the primary screen when it has none yet).
#pragma once

class QWidget;

namespace zaltro {

void CenterForm(QWidget* window);

}  // namespace zaltro
