// Where a window with a saved position comes up: where it was when enough of it shows on
// a screen, otherwise on the nearest screen.
#include <gtest/gtest.h>

#include <vector>

#include "app/screen_fit.h"

namespace zaltro {
namespace {

TEST(KeepReachable, MovesOnlyAWindowThatCannotBeReached) {
  const ScreenRect one{0, 0, 1280, 1024};
  const ScreenRect two{1280, 0, 1920, 1080};
  // Height of the title bar in pixels, the part by which a window is dragged.
  constexpr int bar = 20;
  const struct {
    const char* what;
    std::vector<ScreenRect> screens;
    ScreenRect frame;
    // The moved places follow from the screen size: 1280 - 515 = 765 and 1024 - 308 = 716 put the
    // window against the right and bottom edges, and on the second screen 1280 + 1920 - 515 =
    // 2685. Downwards the limit is the bar plus 100 px: 904 + 20 + 100 = 1024 just fits and stays,
    // while 905 needs 1025 and is moved up to 716.
    ScreenRect expected;
  } cases[] = {
      {"the built-in place", {one}, {127, 136, 515, 308}, {127, 136, 515, 308}},
      {"saved far outside (X=40000, Y=30000 twips)", {one}, {2666, 2000, 515, 308},
       {765, 716, 515, 308}},
      {"far above and left", {one}, {-2000, -2000, 515, 308}, {0, 0, 515, 308}},
      {"80 px across showing", {one}, {1200, 100, 515, 308}, {765, 100, 515, 308}},
      {"100 px across showing", {one}, {1180, 100, 515, 308}, {1180, 100, 515, 308}},
      {"100 px showing left of the screen", {one}, {-415, 100, 515, 308}, {-415, 100, 515, 308}},
      {"title bar above the screen", {one}, {100, -5, 515, 308}, {100, 0, 515, 308}},
      {"bar and 100 px below it showing", {one}, {100, 904, 515, 308}, {100, 904, 515, 308}},
      {"one pixel less below the bar", {one}, {100, 905, 515, 308}, {100, 716, 515, 308}},
      {"beyond the second screen", {one, two}, {5000, 200, 515, 308}, {2685, 200, 515, 308}},
      {"mostly on the second screen", {one, two}, {1270, 100, 515, 308}, {1270, 100, 515, 308}},
      {"below both, nearer the first", {one, two}, {300, 1500, 515, 308}, {300, 716, 515, 308}},
      {"larger than the screen", {one}, {5000, 5000, 2000, 1500}, {0, 0, 2000, 1500}},
      {"a small window needs only itself", {one}, {1230, 980, 50, 40}, {1230, 980, 50, 40}},
      {"no screen known", {}, {5000, 5000, 515, 308}, {5000, 5000, 515, 308}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect got = KeepReachable(c.frame, bar, c.screens);
    EXPECT_EQ(got.X, c.expected.X);
    EXPECT_EQ(got.Y, c.expected.Y);
    // The size is compared with the frame passed in: the window is moved but not resized, even
    // when it is larger than the screen.
    EXPECT_EQ(got.Width, c.frame.Width);
    EXPECT_EQ(got.Height, c.frame.Height);
  }
}

// A size saved on a larger monitor: as large as the screen it comes on, and wholly on it.
TEST(FitOnScreen, ASizeLargerThanTheScreenIsMadeToFit) {
  const ScreenRect one{0, 0, 1280, 1024};
  const ScreenRect two{1280, 0, 1920, 1080};
  constexpr int bar = 20;
  const struct {
    const char* what;
    std::vector<ScreenRect> screens;
    // A size that fits is kept and the window pushed in from the edge it crosses: 400 - 313 = 87,
    // 1280 - 515 = 765. A side that is too long is cut to the screen's and starts at its edge,
    // while the other axis keeps its values. On the second screen 1300 + 1900 = 3200 and 10 + 1070
    // = 1080 end exactly on its edges, so nothing moves.
    ScreenRect frame, expected;
  } cases[] = {
      {"fits: as KeepReachable", {one}, {127, 136, 900, 650}, {127, 136, 900, 650}},
      // The first run's place on a 1024x600 screen at scale 1.5 (683x400).
      {"fits, but hangs off the bottom", {{0, 0, 683, 400}}, {127, 136, 515, 313}, {127, 87, 515, 313}},
      {"fits, but hangs off the right", {one}, {1000, 100, 515, 313}, {765, 100, 515, 313}},
      {"wider and taller than the screen", {one}, {0, 0, 2666, 2020}, {0, 0, 1280, 1024}},
      {"wider only, placed right", {one}, {600, 100, 2000, 400}, {0, 100, 1280, 400}},
      {"taller only", {one}, {100, 500, 600, 1500}, {100, 0, 600, 1024}},
      {"far outside and too large", {one}, {40000, 30000, 3000, 3000}, {0, 0, 1280, 1024}},
      {"on the second, larger screen", {one, two}, {1300, 10, 1900, 1070}, {1300, 10, 1900, 1070}},
      {"too large for the second", {one, two}, {1400, 50, 2500, 1200}, {1280, 0, 1920, 1080}},
      {"no screen known", {}, {5000, 5000, 3000, 3000}, {5000, 5000, 3000, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares place and size together, since here both may change. With no screen known the frame
    // comes back as it was.
    EXPECT_EQ(FitOnScreen(c.frame, bar, c.screens), c.expected);
  }
}

}  // namespace
}  // namespace zaltro
