// Entries found by their names through one array of 32-bit slots, for tables of hundreds
// of thousands of names: no node, string or hash is kept per name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace zaltro {

// FNV-1a over the bytes, letter case folded when fold; mixed so that the low bits vary.
inline uint64_t HashOf(std::string_view text, bool fold) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text)
    h = (h ^ static_cast<unsigned char>(fold ? ToLowerAscii(c) : c)) * 1099511628211ull;
  return h ^ (h >> 32);  // the low bits choose the slot
}

// Indexes (of entries, of files) found by a 64-bit hash of their names, for hundreds of
// thousands of them: one array of 32-bit slots probed in turn, no node, string or hash kept per
// name, so that the look-ups stay in the cache and 300,000 names cost some 7 bytes each.
// A slot holds the entry's index + 1 in its low bits and, in the bits the index leaves
// free, the top bits of the name's hash: a probe compares names (where the entries hold
// them, all over memory) only when those bits agree. same(j) says whether entry j's name
// is the one looked for.
class NameSlots {
 public:
  static constexpr size_t None = static_cast<size_t>(-1);

  explicit NameSlots(size_t count) {
    size_t slots = 16;
    while (slots < count + count / 2) slots *= 2;
    slots_.assign(slots, 0);
    while (indexBits_ < 32 && (uint64_t{1} << indexBits_) <= count) ++indexBits_;
  }
  // The index of the first entry added whose name is the same, or else index, added.
  template <class Same>
  size_t FindOrAdd(uint64_t hash, size_t index, Same same) {
    const uint32_t tag = Tag(hash);
    for (size_t at = Start(hash);; at = Next(at)) {
      if (slots_[at] == 0) {
        slots_[at] = tag | static_cast<uint32_t>(index + 1);
        return index;
      }
      if (Matches(slots_[at], tag, same)) return IndexIn(slots_[at]);
    }
  }
  // Empty again, for another set of names of the same entries.
  void Clear() { std::fill(slots_.begin(), slots_.end(), 0); }
  // The entry found for the name, None when none was added.
  template <class Same>
  size_t Find(uint64_t hash, Same same) const {
    const uint32_t tag = Tag(hash);
    for (size_t at = Start(hash); slots_[at] != 0; at = Next(at))
      if (Matches(slots_[at], tag, same)) return IndexIn(slots_[at]);
    return None;
  }

 private:
  size_t Start(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }
  size_t Next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
  uint32_t Tag(uint64_t hash) const {
    return indexBits_ >= 32 ? 0 : static_cast<uint32_t>(hash >> 32) & ~((uint32_t{1} << indexBits_) - 1);
  }
  size_t IndexIn(uint32_t slot) const {
    const uint32_t index = indexBits_ >= 32 ? slot : slot & ((uint32_t{1} << indexBits_) - 1);
    return static_cast<size_t>(index) - 1;
  }
  template <class Same>
  bool Matches(uint32_t slot, uint32_t tag, Same same) const {
    return (indexBits_ >= 32 || (slot & ~((uint32_t{1} << indexBits_) - 1)) == tag) && same(IndexIn(slot));
  }
  std::vector<uint32_t> slots_;  // 0 is free
  unsigned indexBits_ = 1;       // bits that hold the largest index + 1
};

}  // namespace zaltro
