/*
 * Add stores each control's designed rectangle once, and Apply works out the places afresh from it
 * and the window's present size, so repeated resizes never accumulate.
 */
#include "gui/grow_layout.h"

#include <algorithm>

namespace zaltro {

void GrowLayout::Add(QWidget* w, Rule rule) { items_.push_back({w, w->geometry(), rule}); }

void GrowLayout::Apply(QSize now) const {
  // A window made smaller than its design (the window manager may try) keeps the design.
  const int dx = std::max(0, now.width() - design_.width());
  const int dy = std::max(0, now.height() - design_.height());
  for (const Item& item : items_) {
    // QPointer turns null once its widget is deleted, so an entry may outlive its control and is
    // then skipped.
    if (!item.Widget) continue;
    QRect r = item.Design;
    switch (item.How) {
      case Rule::Stay: break;
      case Rule::FollowRight: r.translate(dx, 0); break;
      case Rule::GrowWidth: r.setWidth(r.width() + dx); break;
      case Rule::GrowBoth: r.setSize(r.size() + QSize(dx, dy)); break;
      case Rule::FollowBottom:
        r.translate(0, dy);
        r.setWidth(r.width() + dx);
        break;
    }
    if (item.Widget->geometry() != r) item.Widget->setGeometry(r);
  }
}

}  // namespace zaltro
