#include "archive/entry_filter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "archive/hog.h"

namespace zaltro {

namespace {

// Latin-1 upper-case letters are A-Z and C0-DE except D7 (the multiplication sign); each
// lower case is 0x20 above.
constexpr std::array<unsigned char, 256> MakeFold() {
  std::array<unsigned char, 256> fold{};
  for (int b = 0; b < 256; ++b) {
    const bool upper = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
    fold[static_cast<size_t>(b)] = static_cast<unsigned char>(upper ? b + 0x20 : b);
  }
  return fold;
}
constexpr std::array<unsigned char, 256> Fold = MakeFold();

bool FoldedContains(std::string_view listed, std::string_view folded) {
  if (folded.empty()) return true;
  if (folded.size() > listed.size()) return false;
  const auto first = static_cast<unsigned char>(folded[0]);
  for (size_t i = 0; i + folded.size() <= listed.size(); ++i) {
    if (Fold[static_cast<unsigned char>(listed[i])] != first) continue;
    size_t k = 1;
    while (k < folded.size() &&
           Fold[static_cast<unsigned char>(listed[i + k])] == static_cast<unsigned char>(folded[k]))
      ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

}  // namespace

std::string FoldCase(std::string text) {
  for (char& c : text) c = static_cast<char>(Fold[static_cast<unsigned char>(c)]);
  return text;
}

bool NameContains(const std::string& listed, const std::string& needle) {
  return FoldedContains(listed, FoldCase(needle));
}

std::vector<int> FilterEntries(const std::vector<HogEntry>& entries, const std::string& needle) {
  const std::string folded = FoldCase(needle);
  std::vector<int> shown;
  for (size_t i = 0; i < entries.size(); ++i)
    if (FoldedContains(entries[i].Listed, folded)) shown.push_back(static_cast<int>(i));
  return shown;
}

std::string EntryType(const std::string& listed) {
  const auto dot = listed.rfind('.');
  if (dot == std::string::npos) return {};
  std::string type = listed.substr(dot + 1);
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return type;
}

namespace {

// <0, 0, >0 as a's folded bytes sort before, with or after b's.
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = Fold[static_cast<unsigned char>(a[i])];
    const int y = Fold[static_cast<unsigned char>(b[i])];
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string_view TypeOf(std::string_view listed) {
  const auto dot = listed.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : listed.substr(dot + 1);
}

}  // namespace

void OrderShown(const std::vector<HogEntry>& entries, std::vector<int>& shown, ViewOrder by,
                bool descending) {
  // Each comparison ends on the index, so the order is total and equal keys keep the
  // archive's order whichever way the rest goes.
  auto sortBy = [&](auto less) {
    if (descending)
      std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        const int c = less(b, a);
        return c != 0 ? c < 0 : a < b;
      });
    else
      std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        const int c = less(a, b);
        return c != 0 ? c < 0 : a < b;
      });
  };
  auto entry = [&](int i) -> const HogEntry& { return entries[static_cast<size_t>(i)]; };
  switch (by) {
    case ViewOrder::Archive:
      std::sort(shown.begin(), shown.end());
      if (descending) std::reverse(shown.begin(), shown.end());
      return;
    case ViewOrder::Name:
      return sortBy([&](int a, int b) { return CompareFolded(entry(a).Listed, entry(b).Listed); });
    case ViewOrder::Size:
      return sortBy([&](int a, int b) {
        const int32_t x = entry(a).Size, y = entry(b).Size;
        return x < y ? -1 : (x > y ? 1 : 0);
      });
    case ViewOrder::Type:
      return sortBy([&](int a, int b) {
        const int c = CompareFolded(TypeOf(entry(a).Listed), TypeOf(entry(b).Listed));
        return c != 0 ? c : CompareFolded(entry(a).Listed, entry(b).Listed);
      });
  }
}

std::string FilteredCountText(size_t shown, size_t total) {
  return FormatCount(static_cast<int64_t>(shown)) + " of " + FormatCount(static_cast<int64_t>(total));
}

}  // namespace zaltro
