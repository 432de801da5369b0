// Lets a window laid out at fixed places grow: each control keeps its designed place and
// follows one edge of the window, or stretches with it, by as much as the window has grown
// beyond its design size. The window never gets smaller than that size.
#pragma once

#include <vector>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace zaltro {

class GrowLayout {
 public:
  enum class Rule {
    Stay,          // keeps its place
    FollowRight,   // keeps its distance to the right edge
    GrowWidth,     // keeps its left edge and its distance to the right edge
    GrowBoth,      // keeps its top-left corner; grows with the window both ways
    FollowBottom,  // keeps its distance to the bottom edge and grows in width
  };

  // design is the window's size at which every control stands at its recorded place.
  explicit GrowLayout(QSize design) : design_(design) {}

  // Records w's present geometry as its designed one.
  void Add(QWidget* w, Rule rule);
  // Puts every recorded control in its place for a window of size now.
  void Apply(QSize now) const;

 private:
  struct Item {
    QPointer<QWidget> Widget;
    QRect Design;
    Rule How;
  };
  QSize design_;
  std::vector<Item> items_;
};

}  // namespace zaltro
