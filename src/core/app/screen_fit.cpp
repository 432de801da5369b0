#include "app/screen_fit.h"

#include <algorithm>
#include <limits>

namespace zaltro {
namespace {

bool ReachableOn(const ScreenRect& w, int titleBar, const ScreenRect& s) {
  // The top of the title bar must be on the screen, or the window cannot be dragged.
  if (w.Y < s.Y || w.Y >= s.Bottom()) return false;
  const int across = std::min(w.Right(), s.Right()) - std::max(w.X, s.X);
  const int down = std::min(w.Bottom(), s.Bottom()) - w.Y;
  const int needAcross = std::min(ReachablePixels, w.Width);
  const int needDown = titleBar + std::min(ReachablePixels, std::max(0, w.Height - titleBar));
  return across >= needAcross && down >= needDown;
}

// Squared distance between the two rectangles (0 when they overlap).
long long Distance(const ScreenRect& a, const ScreenRect& b) {
  const long long dx = std::max({0, b.X - a.Right(), a.X - b.Right()});
  const long long dy = std::max({0, b.Y - a.Bottom(), a.Y - b.Bottom()});
  return dx * dx + dy * dy;
}

long long Overlap(const ScreenRect& a, const ScreenRect& b) {
  const long long w = std::min(a.Right(), b.Right()) - std::max(a.X, b.X);
  const long long h = std::min(a.Bottom(), b.Bottom()) - std::max(a.Y, b.Y);
  return w > 0 && h > 0 ? w * h : 0;
}

int Clamp(int value, int low, int high) { return high < low ? low : std::clamp(value, low, high); }

// The nearest screen: the one the window overlaps most, else the closest one.
const ScreenRect& NearestScreen(const ScreenRect& frame, const std::vector<ScreenRect>& screens) {
  const ScreenRect* best = &screens.front();
  long long bestOverlap = -1;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (const ScreenRect& s : screens) {
    const long long overlap = Overlap(frame, s);
    const long long distance = Distance(frame, s);
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
      best = &s;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  return *best;
}

}  // namespace

ScreenRect KeepReachable(const ScreenRect& frame, int titleBarHeight,
                         const std::vector<ScreenRect>& screens) {
  if (screens.empty()) return frame;
  for (const ScreenRect& s : screens)
    if (ReachableOn(frame, titleBarHeight, s)) return frame;

  const ScreenRect* best = &NearestScreen(frame, screens);
  ScreenRect moved = frame;
  // As far as it fits: a window larger than the screen keeps its top-left corner on it.
  moved.X = Clamp(frame.X, best->X, best->Right() - frame.Width);
  moved.Y = Clamp(frame.Y, best->Y, best->Bottom() - frame.Height);
  return moved;
}

ScreenRect FitOnScreen(const ScreenRect& frame, int titleBarHeight,
                       const std::vector<ScreenRect>& screens) {
  ScreenRect placed = KeepReachable(frame, titleBarHeight, screens);
  if (screens.empty()) return placed;
  const ScreenRect& s = NearestScreen(placed, screens);
  // What fits stands wholly on the screen (the first run's place on a small screen would
  // leave the bottom out of reach); what does not is made as large as the screen.
  placed.Width = std::min(placed.Width, s.Width);
  placed.Height = std::min(placed.Height, s.Height);
  placed.X = Clamp(placed.X, s.X, s.Right() - placed.Width);
  placed.Y = Clamp(placed.Y, s.Y, s.Bottom() - placed.Height);
  return placed;
}

}  // namespace zaltro
