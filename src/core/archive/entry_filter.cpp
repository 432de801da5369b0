#include "archive/entry_filter.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

namespace {

// Up to eight folded bytes of text from offset on, big-endian, zero after its end: keys
// compare as the bytes do, as far as they reach.
uint64_t Packed(std::string_view text, size_t offset) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = offset + i;
    key = (key << 8) | (at < text.size() ? Fold[static_cast<unsigned char>(text[at])] : 0u);
  }
  return key;
}

struct OrderKey {
  uint64_t First, Second;  // compared first; equal keys are compared in full
  int Index;
};

}  // namespace

void OrderShown(const std::vector<HogEntry>& entries, std::vector<int>& shown, ViewOrder by,
                bool descending) {
  auto entry = [&](int i) -> const HogEntry& { return entries[static_cast<size_t>(i)]; };
  if (by == ViewOrder::Archive) {
    std::sort(shown.begin(), shown.end());
    if (descending) std::reverse(shown.begin(), shown.end());
    return;
  }
  // The sort compares keys held side by side (sixteen bytes of each name, or the size),
  // not the entries themselves, which lie far apart in memory: 300,000 names order in a
  // few tens of milliseconds. Keys that are equal so far are compared in full.
  std::vector<OrderKey> keys(shown.size());
  for (size_t k = 0; k < shown.size(); ++k) {
    const std::string& name = entry(shown[k]).Listed;
    OrderKey& key = keys[k];
    key.Index = shown[k];
    switch (by) {
      case ViewOrder::Size:
        key.First = static_cast<uint64_t>(static_cast<uint32_t>(entry(shown[k]).Size) ^ 0x80000000u);
        key.Second = 0;
        break;
      case ViewOrder::Type:
        key.First = Packed(TypeOf(name), 0);
        key.Second = Packed(name, 0);
        break;
      default:
        key.First = Packed(name, 0);
        key.Second = Packed(name, 8);
        break;
    }
  }
  // <0, 0, >0 for a before, with or after b, in full.
  auto full = [&](const OrderKey& a, const OrderKey& b) {
    const std::string& x = entry(a.Index).Listed;
    const std::string& y = entry(b.Index).Listed;
    switch (by) {
      case ViewOrder::Size: return 0;  // the key is the whole size
      case ViewOrder::Type:
        if (const int c = CompareFolded(TypeOf(x), TypeOf(y)); c != 0) return c;
        return CompareFolded(x, y);
      default: return CompareFolded(x, y);
    }
  };
  auto compare = [&](const OrderKey& a, const OrderKey& b) {
    if (a.First != b.First) return a.First < b.First ? -1 : 1;
    if (a.Second != b.Second) return a.Second < b.Second ? -1 : 1;
    return full(a, b);
  };
  // Each comparison ends on the index, so the order is total and equal keys keep the
  // archive's order whichever way the rest goes.
  std::sort(keys.begin(), keys.end(), [&](const OrderKey& a, const OrderKey& b) {
    const int c = descending ? compare(b, a) : compare(a, b);
    return c != 0 ? c < 0 : a.Index < b.Index;
  });
  for (size_t k = 0; k < keys.size(); ++k) shown[k] = keys[k].Index;
}

std::string FilteredCountText(size_t shown, size_t total) {
  return FormatCount(static_cast<int64_t>(shown)) + " of " + FormatCount(static_cast<int64_t>(total));
}

}  // namespace zaltro
