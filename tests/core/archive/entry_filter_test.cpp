/*
 * Checks the filter and the sort order of the entry list, both of which ignore Latin-1 case.
 * Filtering yields the indices of the entries whose name contains a text, and ordering rearranges
 * such an index list in place while the entries stay put. An index is therefore also the entry's
 * place in the archive, which settles ties between equal keys.
 */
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
  // Some literals are split after a hex escape because a following b would be read as another hex
  // digit.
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

TEST(EntryOrder, TheViewOrdersByEachColumnAndKeepsTheArchiveOrderOfEqualKeys) {
  struct Named {
    const char* listed;
    int32_t size;
  };
  // Sizes repeat on purpose: 30 at 0 and 4, 10 at 1 and 2, 5 at 5 and 6. The accented names sort
  // after "noext", so bytes above 0x7F must compare as unsigned.
  const Named named[] = {{"b.RDL", 30}, {"A.txb", 10}, {"c.rdl", 10}, {"a.TXB", 20},
                         {"noext", 30}, {"\xC9t\xE9.pcx", 5}, {"\xE9" "a.pcx", 5}};
  std::vector<HogEntry> entries;
  for (const Named& n : named) {
    HogEntry e;
    e.Listed = n.listed;
    e.Size = n.size;
    entries.push_back(e);
  }
  struct Case {
    ViewOrder by;
    bool descending;
    std::vector<int> from;
    std::vector<int> expected;
  };
  const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
  // Descending is not the ascending result reversed: ties still run in archive order, so by size 1
  // comes before 2 in both directions.
  const Case cases[] = {
      // "A.txb" and "a.TXB" are equal without case: the archive's order decides.
      {ViewOrder::Name, false, all, {1, 3, 0, 2, 4, 6, 5}},
      {ViewOrder::Name, true, all, {5, 6, 4, 2, 0, 1, 3}},
      {ViewOrder::Size, false, all, {5, 6, 1, 2, 3, 0, 4}},
      {ViewOrder::Size, true, all, {0, 4, 3, 1, 2, 5, 6}},
      // No type first; "RDL" and "rdl" are one type, ordered by name within it.
      {ViewOrder::Type, false, all, {4, 6, 5, 0, 2, 1, 3}},
      {ViewOrder::Archive, false, {4, 2, 6, 0}, {0, 2, 4, 6}},
      {ViewOrder::Archive, true, {4, 2, 6, 0}, {6, 4, 2, 0}},
      // A filtered view orders only what it shows.
      {ViewOrder::Name, false, {6, 2, 0}, {0, 2, 6}},
      {ViewOrder::Size, false, {}, {}},
  };
  for (const Case& c : cases) {
    // OrderShown sorts the list it is given, so each case works on a copy.
    std::vector<int> shown = c.from;
    OrderShown(entries, shown, c.by, c.descending);
    EXPECT_EQ(shown, c.expected) << static_cast<int>(c.by) << " descending " << c.descending;
  }
  // The type is folded to upper case, which puts "b.RDL" and "c.rdl" in one group.
  EXPECT_EQ(EntryType("level01.rdl"), "RDL");
  EXPECT_EQ(EntryType("a.b.txb"), "TXB");
  EXPECT_EQ(EntryType("noext"), "");
  EXPECT_EQ(EntryType("dot."), "");
}

}  // namespace
}  // namespace zaltro
