#include "archive/entry_filter.h"

#include <gtest/gtest.h>

namespace zaltro {
namespace {

TEST(EntryFilter, NamesContainTheTextWithoutRegardToLatin1Case) {
  struct Case {
    const char* listed;
    const char* needle;
    bool found;
  };
  const Case cases[] = {
      {"LEVEL01.RDL", "vel0", true},
      {"level01.rdl", "EL01.R", true},
      {"level01.rdl", "", true},
      {"level01.rdl", "level01.rdl", true},
      {"level01.rdl", "level01.rdlx", false},
      {"level01.rdl", "02", false},
      {"caf\xE9.txb", "CAF\xC9", true},  // é and É
      {"\xC0\xDE", "\xE0\xFE", true},    // the ends of the Latin-1 capitals
      {"a\xD7" "b", "a\xF7" "b", false},  // × is no capital of ÷
      {"a\xF7" "b", "A\xD7" "B", false},
      {"abab", "bab", true},             // a match after a false start
      {"ab", "b", true},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameContains(c.listed, c.needle), c.found) << c.listed << " / " << c.needle;
}

TEST(EntryFilter, TheShownEntriesInOrderAndTheCount) {
  std::vector<HogEntry> entries(5);
  const char* names[] = {"brief.txb", "LEVEL1.RDL", "level2.rdl", "ending.TXB", "x.pcx"};
  for (int i = 0; i < 5; ++i) entries[static_cast<size_t>(i)].Listed = names[i];
  EXPECT_EQ(FilterEntries(entries, "txb"), (std::vector<int>{0, 3}));
  EXPECT_EQ(FilterEntries(entries, "LEVEL"), (std::vector<int>{1, 2}));
  EXPECT_EQ(FilterEntries(entries, ""), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(FilterEntries(entries, "zzz").empty());
  EXPECT_EQ(FilteredCountText(2, 100000), "2 of 100000");
  EXPECT_EQ(FoldCase("AbC\xC9\xD7"), "abc\xE9\xD7");
}

}  // namespace
}  // namespace zaltro
