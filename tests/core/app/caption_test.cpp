/*
 * Builds a fresh AppState per row from a path and a changed flag, then compares the window
 * caption.
 */
#include "app/caption.h"

#include <gtest/gtest.h>

namespace zaltro {
namespace {

TEST(Caption, NamesTheArchiveAndMarksUnsavedChanges) {
  struct Case {
    const char* path;
    bool changed;
    const char* caption;
  };
  // An unchanged untitled archive shows the program name alone; a change brings in its name and a
  // star. Other paths lose their folders.
  const Case cases[] = {
      {UntitledName, false, "Zaltro Hog Editor 1.3"},
      {UntitledName, true, "Untitled.Hog* - Zaltro Hog Editor 1.3"},
      {"/games/d2/MISSION.HOG", false, "MISSION.HOG - Zaltro Hog Editor 1.3"},
      {"/games/d2/MISSION.HOG", true, "MISSION.HOG* - Zaltro Hog Editor 1.3"},
      {"/x/caf\xE9.hog", true, "caf\xE9.hog* - Zaltro Hog Editor 1.3"},  // bytes kept
  };
  for (const Case& c : cases) {
    AppState state;
    state.HogPath = c.path;
    state.HogChanged = c.changed;
    EXPECT_EQ(MainWindowCaption(state), c.caption) << c.path << " " << c.changed;
  }
}

}  // namespace
}  // namespace zaltro
