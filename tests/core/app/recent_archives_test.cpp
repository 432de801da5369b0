/*
 * Checks the list of recently opened archives, first in memory and then in the settings file. The
 * first test feeds paths one by one and looks at order, duplicates and the length limit. The
 * second saves lists to an INI file that already holds preferences, reads them back, and makes
 * sure that the preferences survive.
 */
#include "app/recent_archives.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "temp_home.h"

namespace zaltro {
namespace {

using test::ReadFile;
using test::TempHome;
using test::WriteFile;

TEST(RecentArchives, NewestFirstOnceAndTheOldestFallOff) {
  std::vector<std::string> list;
  for (const char* p : {"/a.hog", "/b.hog", "/a.hog"}) RememberRecent(list, p);
  EXPECT_EQ(list, (std::vector<std::string>{"/a.hog", "/b.hog"}));
  // With /a.hog and /b.hog already there, ten new paths make twelve. The list holds eight, so /b,
  // /a, /0 and /1 drop off the back and /9 down to /2 remain.
  for (int i = 0; i < 10; ++i) {
    std::string path = "/";  // appended: GCC 12 misreads the joined form (-Wrestrict)
    path += std::to_string(i);
    path += ".hog";
    RememberRecent(list, path);
  }
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), "/9.hog");
  EXPECT_EQ(list.back(), "/2.hog");
}

TEST(RecentArchives, KeptInTheirOwnSectionBesideTheOtherSettings) {
  TempHome home;
  const std::string file = (home.Dir("prog") / "ZALTRO.INI").string();
  WriteFile(file, "[Preferences]\nX=15\nMine=keep\n");
  ASSERT_TRUE(SaveRecentArchives(file, {"/games/b.hog", "/games/my levels/a.HOG", "/c.hog"}));
  EXPECT_EQ(LoadRecentArchives(file),
            (std::vector<std::string>{"/games/b.hog", "/games/my levels/a.HOG", "/c.hog"}));
  // A shorter list removes the keys after it; the other settings stay as they were.
  ASSERT_TRUE(SaveRecentArchives(file, {"/c.hog"}));
  EXPECT_EQ(LoadRecentArchives(file), std::vector<std::string>{"/c.hog"});
  const std::string ini = ReadFile(file);
  EXPECT_EQ(ini.find("File2"), std::string::npos) << ini;
  // rfind with position 0 matches at the very start only, so the preferences must still open the
  // file byte for byte.
  EXPECT_EQ(ini.rfind("[Preferences]\nX=15\nMine=keep\n", 0), 0u) << ini;
  EXPECT_EQ(LoadPreferences(file, Preferences{}, "/p").X, 15);
  // A settings file that does not exist gives an empty list, not an error.
  EXPECT_TRUE(LoadRecentArchives((home.Root() / "none.ini").string()).empty());
}

}  // namespace
}  // namespace zaltro
