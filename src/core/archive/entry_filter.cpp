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

std::string FilteredCountText(size_t shown, size_t total) {
  return FormatCount(static_cast<int64_t>(shown)) + " of " + FormatCount(static_cast<int64_t>(total));
}

}  // namespace zaltro
