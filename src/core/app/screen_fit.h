// Keeping a window where the user can reach it: a saved position may point at a monitor
// that is no longer there (or at a far corner of a smaller one).
#pragma once

#include <vector>

namespace zaltro {

struct ScreenRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  int Right() const { return X + Width; }
  int Bottom() const { return Y + Height; }
  bool operator==(const ScreenRect&) const = default;
};

// How much of a window must show on one screen for it to count as reachable: its whole
// title bar height and this much of the window, across and below the bar.
inline constexpr int ReachablePixels = 100;

// Where the window (its frame, title bar included; X and Y its top-left corner) is to
// stand. Unchanged when one screen shows its title bar from the top and at least
// ReachablePixels of it across and below the bar (less for a smaller window); otherwise
// moved onto the nearest screen, as far as it fits there. No screens: unchanged.
ScreenRect KeepReachable(const ScreenRect& frame, int titleBarHeight,
                         const std::vector<ScreenRect>& screens);

// KeepReachable for a window whose size was saved too: it is put wholly on the screen it
// comes on, and one larger than that screen (saved on a bigger monitor) is made as large as
// the screen, since what follows its right and bottom edges would otherwise be out of reach.
ScreenRect FitOnScreen(const ScreenRect& frame, int titleBarHeight,
                       const std::vector<ScreenRect>& screens);

}  // namespace zaltro
